#pragma once

#include "themes/app_theme.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace velto {
class PrimaryButton;
}

namespace velto::pos_ui {

// A white page or panel.
void paintWhite(QWidget* widget);
// The password field's "Password is required" rule (the text as typed, not trimmed).
std::optional<QString> requirePassword(const QString& text);

// A primary button that runs `onPressed`; `width` fixes its width, else it fills the width it gets.
PrimaryButton* primary(const QString& label, std::function<void()> onPressed, QWidget* parent,
                       std::optional<int> width = std::nullopt);

}  // namespace velto::pos_ui

#pragma once

#include "themes/app_theme.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace velto {
class CustomTextField;
class PrimaryButton;
}  // namespace velto

namespace velto::pos_ui {

// A white page or panel.
void paintWhite(QWidget* widget);
// The password field's "Password is required" rule (the text as typed, not trimmed).
std::optional<QString> requirePassword(const QString& text);

// The owner's password field of the POS mode dialogs: "Admin Password" over hidden text. `validator`
// checks it, `onEdited` runs on every change of its text and Enter runs `onEnter`.
CustomTextField* adminPasswordField(std::function<std::optional<QString>(const QString&)> validator,
                                    std::function<void()> onEdited, std::function<void()> onEnter, QWidget* parent);
// Opens a POS mode dialog over the window of `from`, in a rounded sheet at most `maxWidth` wide that
// tapping outside closes when `dismissible`, with the keyboard in `field`.
void openDialog(QWidget* dialog, int maxWidth, bool dismissible, QWidget* from, CustomTextField* field);

// A primary button that runs `onPressed`; `width` fixes its width, else it fills the width it gets.
PrimaryButton* primary(const QString& label, std::function<void()> onPressed, QWidget* parent,
                       std::optional<int> width = std::nullopt);

}  // namespace velto::pos_ui

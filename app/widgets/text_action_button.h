#pragma once

#include <QFont>
#include <QString>

#include <optional>

class QPushButton;
class QWidget;

namespace velto::kit {

// A flat button of words in the theme's text action look (the primary colour, or the error colour
// when `danger`), named `name`, with the pointing hand; Enter presses it as Space does. `font`, when
// given, is the button's font in place of the application's.
QPushButton* textActionButton(const QString& text, const QString& name, bool danger, QWidget* parent,
                              const std::optional<QFont>& font = std::nullopt);

}  // namespace velto::kit

#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace velto::kit {

// A flat button of words in the theme's text action look (the primary colour, or the error colour
// when `danger`), named `name`, with the pointing hand; Enter presses it as Space does.
QPushButton* textActionButton(const QString& text, const QString& name, bool danger, QWidget* parent);

}  // namespace velto::kit

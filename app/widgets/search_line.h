#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace velto::kit {

// The search field of a list or a picker: the search glyph at its start, 44 pixels high, the text
// at 14 pixels, in the theme's search field look; `hint` shows while it is empty and a screen reader
// calls it `spokenName`.
QLineEdit* searchLine(const QString& hint, const QString& spokenName, QWidget* parent);

}  // namespace velto::kit

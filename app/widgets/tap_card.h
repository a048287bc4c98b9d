#pragma once

#include <QString>

class QWidget;

namespace velto {

class OrderTapCard;

namespace kit {

// A card named `name` that acts as one button (a row of a choice sheet, a picker field, a filter box,
// a chip): it takes the keyboard focus, shows the pointing hand and is pressed by Enter as by Space.
OrderTapCard* tapCard(const QString& name, QWidget* parent);

// Shows whether `card` holds the chosen value: a faint primary fill inside a primary border
// `chosenBorder` pixels wide, else white inside a 1 pixel divider line; corners of `radius`. A screen
// reader is told which.
void markChoice(OrderTapCard* card, bool chosen, int chosenBorder, int radius);

}  // namespace kit
}  // namespace velto

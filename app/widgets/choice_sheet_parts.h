#pragma once

#include <QString>

class QHBoxLayout;
class QWidget;

namespace velto {

class OrderTapCard;
class PrimaryButton;

// The parts the choice sheets of the catalogue share (a category, a department, a product type, a
// diet): their rows of choices and the buttons at their foot.
namespace kit {

// A row (or tile) of a choice sheet named `name`: a card that takes the keyboard focus and is
// pressed by Enter as by Space.
OrderTapCard* choiceCard(const QString& name, QWidget* parent);

// Shows whether `card` holds the chosen value: a faint primary fill inside a primary border
// `chosenBorder` pixels wide, else white inside a 1 pixel divider line; corners of `radius`.
void markChoice(OrderTapCard* card, bool chosen, int chosenBorder, int radius);

// The foot of a choice sheet: "Cancel" (light grey; closes the sheet without a value) and the
// confirming button (`confirmText`, named `confirmName`, without a handler until one is set), side by
// side at equal widths. The caller adds `row` to its column.
struct SheetButtons {
  QHBoxLayout* row = nullptr;
  PrimaryButton* cancel = nullptr;
  PrimaryButton* confirm = nullptr;
};
SheetButtons sheetButtons(const QString& confirmText, const QString& confirmName, QWidget* sheet);

}  // namespace kit
}  // namespace velto

#pragma once

#include <QString>

class QHBoxLayout;
class QWidget;

namespace velto {

class PrimaryButton;

namespace kit {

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

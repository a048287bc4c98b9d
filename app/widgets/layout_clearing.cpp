/*
 * Takes items out until none remain, emptying nested layouts before deleting them.
 */
#include "widgets/layout_clearing.h"

#include <QLayout>
#include <QWidget>

namespace velto::kit {

void clearLayout(QLayout* layout, bool hideWidgets) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      if (hideWidgets) {
        widget->hide();
      }
      widget->deleteLater();
    } else if (QLayout* inner = item->layout()) {
      clearLayout(inner, hideWidgets);
    }
    // takeAt gives up ownership, and a nested layout is its own item.
    delete item;
  }
}

}  // namespace velto::kit

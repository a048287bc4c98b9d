#pragma once

#include "widgets/list_page.h"

#include <QList>

namespace velto::kit {

// The rows of `page` that are a `Row` (a card type of the screen's), in order.
template <typename Row>
QList<Row*> rowsOf(const ListPage* page) {
  QList<Row*> rows;
  for (QWidget* shown : page->rows()) {
    if (auto* row = qobject_cast<Row*>(shown)) {
      rows << row;
    }
  }
  return rows;
}

}  // namespace velto::kit

#pragma once

#include "models/inventory/stock_model.h"

#include <QList>
#include <QString>

class QWidget;

namespace velto {

// The balance box of a stock-in or closing row: the remaining total, then, when the item has
// packaged or loose balances, one line per packaging and per loose amount and the total again.
struct BalanceBreakdown {
  struct Line {
    QString left;
    QString right;
    bool loose = false;
    bool operator==(const Line&) const = default;
  };
  QString heading;  // "Remaining: 12.50 kg"
  QList<Line> lines;
  QString total;  // empty when there are no lines

  static BalanceBreakdown of(const StockModel& stock);
  QWidget* widget(QWidget* parent) const;
};

}  // namespace velto

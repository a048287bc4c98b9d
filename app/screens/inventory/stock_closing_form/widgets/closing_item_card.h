#pragma once

#include "core/utils/await_guard.h"
#include "models/inventory/stock_model.h"
#include "screens/inventory/stock_closing_form/closing_item_entry.h"

#include <qcoro/qcorotask.h>
#include <QSet>
#include <QWidget>

#include <functional>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velto {

class CustomTextField;
class IconButton;
class TextEditingController;

// The controls of one source of a closing row: its title, what remains, the steppers and the count.
struct CloseSourceRow {
  QWidget* widget = nullptr;
  QLabel* title = nullptr;
  QLabel* remaining = nullptr;
  QPushButton* minus = nullptr;
  QLineEdit* count = nullptr;
  QPushButton* plus = nullptr;
  QLabel* word = nullptr;
  // Why the count cannot be sent, shown once the rows were checked.
  QLabel* error = nullptr;
};

// The card of one closing row: the stock (picked in the stock picker without the stocks of the
// other rows), its balance, one counter per source and a remark. It edits the row it is given.
class ClosingItemCard : public QWidget {
  Q_OBJECT
 public:
  // `stocks` and `takenIds` are read when the picker opens (the form owns them).
  ClosingItemCard(ClosingItemEntry& entry, const QList<StockModel>& stocks, std::function<QSet<qint64>()> takenIds,
                  QWidget* parent = nullptr);

  ClosingItemEntry& entry() const { return m_entry; }
  // Draws the balance and the sources again (after the row's stock or sources changed).
  void rebuild();
  bool validate();
  // The first field of the card whose check fails (the stock, else the first count that cannot be
  // sent) and the part of the card that shows it with its message (none when the card passes).
  std::pair<QWidget*, QWidget*> failingField() const;

  QPushButton* stockButton() const { return m_stockButton; }
  QLabel* stockError() const { return m_stockError; }
  IconButton* removeButton() const { return m_remove; }
  QList<CloseSourceRow> sourceRows() const { return m_rows; }
  CustomTextField* remarkField() const { return m_remarkField; }

 Q_SIGNALS:
  void removeRequested(int index);
  void stockChanged(int index, qint64 stockId);

 private:
  QCoro::Task<> pickStock();
  void setStockError(bool failed);
  void refreshRow(int at);
  void showCountError(int at, bool checked);

  ClosingItemEntry& m_entry;
  const QList<StockModel>& m_stocks;
  std::function<QSet<qint64>()> m_takenIds;
  IconButton* m_remove = nullptr;
  QPushButton* m_stockButton = nullptr;
  QLabel* m_stockError = nullptr;
  QWidget* m_details = nullptr;
  QVBoxLayout* m_detailsLayout = nullptr;
  QList<CloseSourceRow> m_rows;
  TextEditingController* m_remark = nullptr;
  CustomTextField* m_remarkField = nullptr;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto

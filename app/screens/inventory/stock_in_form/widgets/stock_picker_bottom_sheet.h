#pragma once

#include "models/inventory/stock_model.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace velto {

class IconButton;

// The sheet in which a row of the stock-in or closing form picks its stock item from the items
// the form loaded, narrowed by name as the user types (no request of its own). It closes with the
// chosen item, or with none.
class StockPickerBottomSheet : public QWidget {
  Q_OBJECT
 public:
  StockPickerBottomSheet(QList<StockModel> stocks, std::optional<qint64> selectedStockId, QSet<qint64> excludedStockIds,
                         int windowHeight, QWidget* parent = nullptr);

  // Opens the picker over `context` and resumes with the tapped item, or none.
  static QCoro::Task<std::optional<StockModel>> show(QWidget* context, QList<StockModel> stocks,
                                                     std::optional<qint64> selectedStockId,
                                                     QSet<qint64> excludedStockIds);

  QLineEdit* searchField() const { return m_search; }
  IconButton* clearButton() const { return m_clear; }
  QListWidget* list() const { return m_list; }
  QLabel* noResults() const { return m_none; }
  // The items listed now, in order.
  QList<StockModel> shownStocks() const { return m_filtered; }
  void choose(int row);
  QSize sizeHint() const override;

 private:
  void onSearchChanged(const QString& text);
  void rebuild();

  QList<StockModel> m_stocks;
  std::optional<qint64> m_selected;
  QSet<qint64> m_excluded;
  QList<StockModel> m_filtered;
  int m_windowHeight;
  QLineEdit* m_search = nullptr;
  IconButton* m_clear = nullptr;
  QListWidget* m_list = nullptr;
  QLabel* m_none = nullptr;
};

}  // namespace velto

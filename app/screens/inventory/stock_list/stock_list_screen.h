#pragma once

#include "blocs/stock_bloc/stock_state.h"
#include "enums/stock_stock_type.h"
#include "widgets/list_page.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velto {

struct AppContext;
class IconButton;
class StockBloc;

// The branch's stock items ("/inventory/stocks"): a search field, the type tabs when the remote
// setting shows them, and one row per item that opens its detail; the add button opens the
// add-stock form.
class StockListScreen : public QWidget {
  Q_OBJECT
 public:
  explicit StockListScreen(AppContext& context, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return m_search; }
  IconButton* clearButton() const { return m_clear; }
  // The filter tabs, "All", "By products", "By materials" (empty when the bar is not shown).
  QList<QPushButton*> filterTabs() const { return m_tabs; }
  QPushButton* addButton() const { return m_add; }
  QWidget* listArea() const { return m_page; }

 private:
  void fetchStocks(std::optional<QString> query, bool refresh);
  void selectFilter(std::optional<StockStockType> filter);
  void render(const StockState& state);

  AppContext& m_context;
  QPointer<StockBloc> m_stocks;
  std::optional<StockStockType> m_filter;
  QLineEdit* m_search = nullptr;
  IconButton* m_clear = nullptr;
  QList<QPushButton*> m_tabs;
  QPushButton* m_add = nullptr;
  ListPage* m_page = nullptr;
};

}  // namespace velto

#pragma once

#include "blocs/ledger_bloc/ledger_state.h"
#include "models/inventory/stock_ledger_item_model.h"
#include "models/inventory/stock_model.h"
#include "widgets/list_page.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace velto {

struct AppContext;
class LedgerBloc;

// One stock item's balance and its ledger ("/inventory/stock-ledger"): every addition and removal
// as a timeline, newest first.
class StockLedgerScreen : public QWidget {
  Q_OBJECT
 public:
  StockLedgerScreen(AppContext& context, StockModel stock, QWidget* parent = nullptr);

  // Whether a ledger entry's type adds stock ("PURCHASE", "stock-in", "add" ...).
  static bool isAddition(const QString& type);
  // The first line's amount of an entry: "+3.50 kg" or "-0.25 l".
  static QString amountText(const StockLedgerItemModel& entry);

  QLabel* balanceLabel() const { return m_balance; }
  QPushButton* switchButton() const { return m_switch; }
  QWidget* body() const { return m_page; }

 private:
  void fetch();
  void render(const LedgerState& state);
  void renderBalance();
  QString ledgerUnit() const;

  AppContext& m_context;
  StockModel m_stock;
  bool m_baseUnit = true;
  QPointer<LedgerBloc> m_ledger;
  ListPage* m_page = nullptr;
  QLabel* m_balance = nullptr;
  QPushButton* m_switch = nullptr;
};

}  // namespace velto

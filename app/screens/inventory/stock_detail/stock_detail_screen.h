#pragma once

#include "blocs/stock_detail_bloc/stock_detail_state.h"
#include "core/utils/await_guard.h"
#include "models/inventory/stock_conversion_model.h"
#include "models/inventory/stock_model.h"
#include "widgets/list_page.h"
#include "widgets/submission_gate.h"

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QMenu;
class QToolButton;

namespace velto {

// "Last updated N minutes ago" / "N hours ago" / "N days ago", or "Last updated unknown".
QString lastUpdatedText(const std::optional<QString>& updatedAt, const QDateTime& now);

struct AppContext;
class ConversionMutationBloc;
class StockDetailBloc;
class StockMutationBloc;

// One stock item ("/inventory/stock-detail"): its balance in the base unit or in its own unit, when
// it was last updated, and its packagings, which a sheet adds and edits; the item can be deleted
// while it has none.
class StockDetailScreen : public QWidget {
  Q_OBJECT
 public:
  // The balance line: the number, its unit label and the other unit as a hint (empty when none).
  struct BalanceView {
    QString number;
    QString unit;
    QString hint;
    bool operator==(const BalanceView&) const = default;
  };
  static BalanceView balanceView(const StockModel& stock, bool baseUnit);

  StockDetailScreen(AppContext& context, StockModel stock, QWidget* parent = nullptr);

  bool showsBaseUnit() const { return m_baseUnit; }
  QAbstractButton* balanceButton() const { return m_balanceButton; }
  QToolButton* editMenuButton() const { return m_edit; }
  QMenu* editMenu() const { return m_menu; }
  QWidget* body() const { return m_page; }

 private:
  void fetchDetail();
  void render(const StockDetailState& state);
  void renderBalance();
  void onStockMutation();
  void onConversionMutation();
  QWidget* packagingCard(const StockConversionModel& packaging, QWidget* parent);
  QCoro::Task<> openPackagingSheet(std::optional<StockConversionModel> packaging);
  QCoro::Task<> confirmDelete();
  QCoro::Task<> confirmDeletePackaging(StockConversionModel packaging);
  QString stockName() const;

  AppContext& m_context;
  StockModel m_stock;
  std::optional<qint64> m_branchId;
  bool m_baseUnit = true;
  QPointer<StockDetailBloc> m_detail;
  QPointer<StockMutationBloc> m_stockMutation;
  QPointer<ConversionMutationBloc> m_conversionMutation;
  // The request name of this screen's deletion under way (empty when none): the outcomes of other
  // screens' stock changes (a deletion sent from another item's page before the user left it, an
  // add) are not this screen's to report.
  QString m_deleteRequest;
  QToolButton* m_edit = nullptr;
  QMenu* m_menu = nullptr;
  ListPage* m_page = nullptr;
  QAbstractButton* m_balanceButton = nullptr;
  QLabel* m_number = nullptr;
  QLabel* m_unit = nullptr;
  QLabel* m_hint = nullptr;
  SubmissionGate* m_deleteGate = new SubmissionGate(this);
  AwaitScope m_awaits;
};

}  // namespace velto

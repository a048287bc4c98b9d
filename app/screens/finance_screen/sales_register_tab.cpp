/*
 * Describes the tab of sales bills and chooses which of them it lists. The setup function gives
 * the base class its titles, icons, colours and export name, and the base works with the bloc read
 * from the providers; the filter here drops cancelled bills.
 */
#include "screens/finance_screen/sales_register_tab.h"

#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "themes/app_theme.h"
#include "widgets/app_icons.h"

namespace velto {

namespace {

RegisterTab::Setup salesRegisterSetup() {
  const QColor accent = AppTheme::success;
  const QColor amountAccent = AppTheme::primary;
  RegisterTab::Setup setup;
  setup.countTitle = QStringLiteral("Total Orders");
  setup.amountTitle = QStringLiteral("Total Sales");
  setup.countIcon = AppIcons::pixmap(AppIcon::BillHistory, 24, accent);
  setup.amountIcon = AppIcons::pixmap(AppIcon::Finance, 24, amountAccent);
  setup.countAccent = accent;
  setup.amountAccent = amountAccent;
  setup.table.name = QStringLiteral("Sales invoices");
  setup.table.emptyTitle = SalesRegisterTab::kEmptyTitle;
  setup.exportBaseName = QStringLiteral("sales_invoice");
  return setup;
}

}  // namespace

SalesRegisterTab::SalesRegisterTab(AppContext& context, QWidget* parent)
    : BillRegisterTab(context, salesRegisterSetup(), context.providers.read<SalesInvoiceBloc>(), &shownInvoices,
                      parent) {
  setObjectName(QStringLiteral("SalesRegisterTab"));
  // Called in this body because a virtual call made during base construction would not reach this
  // class's filtered().
  render();
}

QList<BillSummaryModel> SalesRegisterTab::filtered(const QList<BillSummaryModel>& rows) const {
  QList<BillSummaryModel> kept;
  for (const BillSummaryModel& row : rows) {
    // Letter case is ignored, so "Cancelled" and "CANCELLED" are both dropped; kept rows stay in
    // the order given.
    if (row.status.toLower() != QLatin1String("cancelled")) {
      kept.append(row);
    }
  }
  return kept;
}

}  // namespace velto

#include "screens/finance_screen/sales_register_tab.h"

#include "blocs/sales_invoice_bloc/sales_invoice_bloc.h"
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
    : RegisterTab(context, salesRegisterSetup(), parent), m_bloc(context.providers.read<SalesInvoiceBloc>()) {
  setObjectName(QStringLiteral("SalesRegisterTab"));
  connect(&m_bloc, &BlocBase::stateChanged, this, &SalesRegisterTab::render);
  render();
}

QList<BillSummaryModel> SalesRegisterTab::stateRows() const { return shownInvoices(m_bloc.state()); }

bool SalesRegisterTab::loadingWithoutRows() const {
  const auto* loading = std::get_if<SalesInvoiceLoading>(&m_bloc.state());
  return loading && loading->currentInvoices.isEmpty();
}

std::optional<QString> SalesRegisterTab::failure() const {
  // A branch the billing server does not know has no bills: that is the empty register, no failure.
  const auto* failed = std::get_if<SalesInvoiceError>(&m_bloc.state());
  return failed && !failed->branchNotFound ? std::optional<QString>(failed->message) : std::nullopt;
}

void SalesRegisterTab::sendFetch(qint64 branchId, GetBillsInput input) {
  m_bloc.add(FetchSalesInvoices{branchId, std::move(input), false});
}

QList<BillSummaryModel> SalesRegisterTab::filtered(const QList<BillSummaryModel>& rows) const {
  QList<BillSummaryModel> kept;
  for (const BillSummaryModel& row : rows) {
    if (row.status.toLower() != QLatin1String("cancelled")) {
      kept.append(row);
    }
  }
  return kept;
}

}  // namespace velto

#pragma once

#include "blocs/sales_invoice_bloc/sales_invoice_bloc.h"
#include "screens/finance_screen/register_tab.h"

namespace velto {

// The "Sales Invoice" tab: the branch's bills that are not cancelled for the chosen range, "Total
// Orders" and "Total Sales" over them, copy of a bill's ID and the export dialog.
class SalesRegisterTab : public BillRegisterTab<SalesInvoiceBloc> {
  Q_OBJECT
 public:
  static inline const QString kEmptyTitle = QStringLiteral("No sales invoices found");

  explicit SalesRegisterTab(AppContext& context, QWidget* parent = nullptr);

 protected:
  QList<BillSummaryModel> filtered(const QList<BillSummaryModel>& rows) const override;
};

}  // namespace velto

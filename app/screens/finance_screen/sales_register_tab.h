#pragma once

#include "screens/finance_screen/register_tab.h"

namespace velto {

class SalesInvoiceBloc;

// The "Sales Invoice" tab: the branch's bills that are not cancelled for the chosen range, "Total
// Orders" and "Total Sales" over them, copy of a bill's ID and the export dialog.
class SalesRegisterTab : public RegisterTab {
  Q_OBJECT
 public:
  static inline const QString kEmptyTitle = QStringLiteral("No sales invoices found");

  explicit SalesRegisterTab(AppContext& context, QWidget* parent = nullptr);

 protected:
  QList<BillSummaryModel> stateRows() const override;
  bool loadingWithoutRows() const override;
  std::optional<QString> failure() const override;
  void sendFetch(qint64 branchId, GetBillsInput input) override;
  QList<BillSummaryModel> filtered(const QList<BillSummaryModel>& rows) const override;

 private:
  SalesInvoiceBloc& m_bloc;
};

}  // namespace velto

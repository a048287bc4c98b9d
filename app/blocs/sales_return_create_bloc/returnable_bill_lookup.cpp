#include "blocs/sales_return_create_bloc/returnable_bill_lookup.h"

#include "models/bill_model/bill_summary_model.h"
#include "repositories/billing_repo/billing_repo.h"
#include "repositories/sales_return_repo/sales_return_repo.h"

namespace velto {

QCoro::Task<std::optional<ReturnableBill>> ReturnableBillLookup::load(qint64 branchId, qint64 billId) {
  const std::optional<BillModel> bill = co_await m_billing.getBill(billId);
  if (!bill || bill->branchId != branchId || bill->isCreditNote) {
    co_return std::nullopt;
  }
  // A credit note carries the order of the bill it returns: only those are read in full.
  const QList<BillSummaryModel> notes = co_await m_returns.getSalesReturns(branchId, GetBillsInput{});
  QList<BillModel> against;
  for (const BillSummaryModel& note : notes) {
    if (note.orderId != bill->orderId || note.status.compare(QStringLiteral("cancelled"), Qt::CaseInsensitive) == 0) {
      continue;
    }
    if (const std::optional<BillModel> full = co_await m_billing.getBill(note.id)) {
      against.append(*full);
    }
  }
  co_return ReturnableBill::of(*bill, against);
}

}  // namespace velto

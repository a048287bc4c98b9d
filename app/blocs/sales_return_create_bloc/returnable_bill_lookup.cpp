#include "blocs/sales_return_create_bloc/returnable_bill_lookup.h"

#include "models/bill_model/bill_summary_model.h"
#include "repositories/billing_repo/billing_repo.h"
#include "repositories/sales_return_repo/sales_return_repo.h"

#include <QSet>

namespace velto {

QCoro::Task<std::optional<ReturnableBill>> ReturnableBillLookup::load(qint64 branchId, qint64 billId) {
  const std::optional<BillModel> bill = co_await m_billing.getBill(billId);
  if (!bill || bill->branchId != branchId || bill->isCreditNote) {
    co_return std::nullopt;
  }
  // The list of credit notes cannot be filtered by bill: the branch's notes are read page by page,
  // to the last page. A credit note carries the order of the bill it returns: only those are read in
  // full.
  QList<BillModel> against;
  QSet<qint64> seen;
  GetBillsInput page;
  page.perPage = kCreditNotesPerPage;
  for (qint64 number = 1;; ++number) {
    page.page = number;
    const QList<BillSummaryModel> notes = co_await m_returns.getSalesReturns(branchId, page);
    bool fresh = false;
    for (const BillSummaryModel& note : notes) {
      if (seen.contains(note.id)) {
        continue;  // a server that pages otherwise answers a note again: it is counted once
      }
      seen.insert(note.id);
      fresh = true;
      if (note.orderId != bill->orderId || note.status.compare(QStringLiteral("cancelled"), Qt::CaseInsensitive) == 0) {
        continue;
      }
      if (const std::optional<BillModel> full = co_await m_billing.getBill(note.id)) {
        against.append(*full);
      }
    }
    // A short page is the last one; a page of notes already read means the server ignores paging.
    if (notes.size() < kCreditNotesPerPage || !fresh) {
      break;
    }
  }
  co_return ReturnableBill::of(*bill, against);
}

}  // namespace velto

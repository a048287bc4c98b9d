#pragma once

#include "models/bill_model/returnable_bill.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace velto {

class BillingRepo;
class SalesReturnRepo;

// Reads what of an issued bill of the branch can still be returned, for the credit note form: the
// bill, and the credit notes of the branch raised against it. Failures reach the caller unchanged.
class ReturnableBillLookup {
 public:
  // The credit notes of the branch are read in pages of this many.
  static constexpr qint64 kCreditNotesPerPage = 100;

  ReturnableBillLookup(BillingRepo& billing, SalesReturnRepo& returns) : m_billing(billing), m_returns(returns) {}

  // None when the branch has no issued bill of that id (a credit note is no bill to return).
  QCoro::Task<std::optional<ReturnableBill>> load(qint64 branchId, qint64 billId);

 private:
  BillingRepo& m_billing;
  SalesReturnRepo& m_returns;
};

}  // namespace velto

#pragma once

#include "models/bill_model/bill_model.h"

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

namespace velto {

// Records the prints of a bill on the billing endpoint: the first print (the original) and every
// later copy. The bill preview's state holder asks through this interface; `BillingRepo` serves it.
class BillPrintRecorder {
 public:
  virtual ~BillPrintRecorder() = default;
  virtual QCoro::Task<BillModel> recordBillPrint(qint64 billId) = 0;
  virtual QCoro::Task<BillModel> reprintBill(qint64 billId) = 0;
  // The bill as the server holds it now (nothing when it holds none).
  virtual QCoro::Task<std::optional<BillModel>> getBill(qint64 billId) = 0;
};

}  // namespace velto

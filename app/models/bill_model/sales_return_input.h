#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One returned item of a credit note.
struct SalesReturnLineInput {
  std::optional<qint64> lineId;  // never set by this program
  qint64 returnQty = 0;
  QString productName;
  double unitPrice = 0;

  VELTO_RECORD(SalesReturnLineInput);
};

// The input that raises a credit note against an issued bill. `idempotencyKey` is made once per
// creation form: a request sent again with it answers the credit note already made. `branchId` is
// the branch the form returns in: the server refuses a bill of another branch.
struct CreateSalesReturnInput {
  qint64 billId = 0;
  QString reason;
  std::optional<double> discountAmount;
  std::optional<double> discountRate;  // never set by this program
  std::optional<QString> remarks;
  QList<SalesReturnLineInput> lines;
  QString idempotencyKey;
  std::optional<qint64> branchId;

  // Every key is written, absent values as null; "lines" is always an array.
  VELTO_RECORD(CreateSalesReturnInput);
};

}  // namespace velto

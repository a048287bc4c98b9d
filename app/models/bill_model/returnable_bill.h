#pragma once

#include "models/bill_model/bill_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace velto {

// One item of an issued bill and how many of it can still be returned.
struct ReturnableLine {
  QString productName;
  double unitPrice = 0;
  qint64 sold = 0;
  qint64 remaining = 0;

  bool operator==(const ReturnableLine&) const = default;
};

// What of an issued bill its live credit notes have not taken back yet: per item (by name, as the
// server matches returned lines) and in money.
struct ReturnableBill {
  BillModel bill;
  QList<ReturnableLine> lines;  // the bill's items in bill order, one per name
  double returnedTaxable = 0;   // positive
  double returnedVat = 0;       // positive

  bool operator==(const ReturnableBill&) const = default;

  // Items are told apart by their name, trimmed, in any letter case.
  static QString itemKey(const QString& name);
  // How many of the item named `name` can still be returned; none when the bill has no such item.
  std::optional<qint64> remainingOf(const QString& name) const;
  // The bill with the credit notes made against it (full records with their lines); notes of other
  // bills, and cancelled ones, are left out.
  static ReturnableBill of(const BillModel& bill, const QList<BillModel>& creditNotes);
};

}  // namespace velto

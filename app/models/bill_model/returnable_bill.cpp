/*
 * Works out what can still be returned of an issued bill. `of` first folds the bill's lines into
 * one entry per item, then goes through the credit notes, adding up their money and lowering the
 * remaining quantities. `remainingOf` reads the result through the same `itemKey`, so both sides
 * must keep matching names by that one rule.
 */
#include "models/bill_model/returnable_bill.h"

#include "core/utils/money.h"

#include <algorithm>
#include <cmath>

namespace velto {

QString ReturnableBill::itemKey(const QString& name) { return name.trimmed().toCaseFolded(); }

std::optional<qint64> ReturnableBill::remainingOf(const QString& name) const {
  const QString key = itemKey(name);
  for (const ReturnableLine& line : lines) {
    if (itemKey(line.productName) == key) {
      return line.remaining;
    }
  }
  return std::nullopt;
}

ReturnableBill ReturnableBill::of(const BillModel& bill, const QList<BillModel>& creditNotes) {
  ReturnableBill returnable;
  returnable.bill = bill;
  for (const BillLineModel& line : bill.lines) {
    bool merged = false;
    // A later line of the same item adds to the first one's quantities, and the entry keeps the
    // first line's name and unit price.
    for (ReturnableLine& known : returnable.lines) {
      if (itemKey(known.productName) == itemKey(line.productName)) {
        known.sold += line.quantity;
        known.remaining += line.quantity;
        merged = true;
        break;
      }
    }
    if (!merged) {
      returnable.lines.append(ReturnableLine{line.productName, line.unitPrice, line.quantity, line.quantity});
    }
  }
  for (const BillModel& note : creditNotes) {
    if (!note.isCreditNote || note.referenceInvoiceNumber != bill.invoiceNumber ||
        note.status.compare(QStringLiteral("cancelled"), Qt::CaseInsensitive) == 0) {
      continue;
    }
    // Notes may carry either sign, so the absolute value is added; rounding after each note keeps
    // binary fractions from piling up.
    returnable.returnedTaxable = money::roundToCents(returnable.returnedTaxable + std::fabs(note.taxableAmount));
    returnable.returnedVat = money::roundToCents(returnable.returnedVat + std::fabs(note.vatAmount));
    for (const BillLineModel& line : note.lines) {
      for (ReturnableLine& known : returnable.lines) {
        if (itemKey(known.productName) == itemKey(line.productName)) {
          // Stops at zero: of 3 sold, two notes of 2 each leave 1, then 0.
          known.remaining = std::max<qint64>(0, known.remaining - line.quantity);
          break;
        }
      }
    }
  }
  return returnable;
}

}  // namespace velto

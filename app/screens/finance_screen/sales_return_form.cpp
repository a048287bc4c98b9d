/*
 * Turns the texts typed into a credit note form into messages, display totals and a request,
 * without touching a widget. Two kinds of reading run side by side: strict readers give nothing
 * for a bad text and decide whether the form may be sent, while a lenient reader counts a bad text
 * as 0 so that totals can be shown during typing. inputOf() builds the request after firstFault()
 * finds nothing, and amountsOf() works out the tax from the same rows and the bill. The functions
 * keep no state between calls.
 */
#include "screens/finance_screen/sales_return_form.h"

#include "core/utils/money.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace velto::sales_return_form {

namespace {

std::optional<qint64> returnFormWhole(const QString& text, qint64 least) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
  const QString trimmed = text.trimmed();
  if (!digits.match(trimmed).hasMatch()) {
    return std::nullopt;
  }
  bool ok = false;
  const qint64 value = trimmed.toLongLong(&ok);
  // Ten digits always fit a qint64 but can still pass the limit: "2147483648" matches the pattern
  // and is refused here. With `least` at 1, "0" is refused too.
  if (!ok || value < least || value > kMaxWhole) {
    return std::nullopt;
  }
  return value;
}

// A typed number for the display only: what the text reads as, else 0.
double returnFormShownNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(value) ? value : 0.0;
}

}  // namespace

std::optional<qint64> billIdOf(const QString& text) { return returnFormWhole(text, 1); }

std::optional<qint64> quantityOf(const QString& text) { return returnFormWhole(text, 1); }

std::optional<double> amountOf(const QString& text) {
  // Takes "12", "12.5" and ".50"; refuses "12.", "1.234" and "-1". Nine whole digits can exceed
  // the price limit, hence the second check below.
  static const QRegularExpression decimal(QStringLiteral("^(?:[0-9]{1,9}(?:\\.[0-9]{1,2})?|\\.[0-9]{1,2})$"));
  const QString trimmed = text.trimmed();
  if (!decimal.match(trimmed).hasMatch()) {
    return std::nullopt;
  }
  const double value = money::roundToCents(trimmed.toDouble());
  if (value > money::kMaxPrice) {
    return std::nullopt;
  }
  return value;
}

QString rowAmountText(const ItemRow& row) {
  return money::formatAmount(returnFormShownNumber(row.quantity) * returnFormShownNumber(row.rate));
}

QString itemCountText(const QList<ItemRow>& rows) {
  const auto counted = std::count_if(rows.begin(), rows.end(),
                                     [](const ItemRow& row) { return returnFormShownNumber(row.quantity) > 0; });
  return QString::number(counted) + QStringLiteral(" Items");
}

QString totalText(const QList<ItemRow>& rows, const QString& discount) {
  double sum = 0;
  for (const ItemRow& row : rows) {
    sum += returnFormShownNumber(row.quantity) * returnFormShownNumber(row.rate);
  }
  // A discount larger than the rows shows zero: rows of 100 less 120 give 0, not -20.
  return money::formatRupees(std::max(0.0, sum - returnFormShownNumber(discount)));
}

QString remainingMessage(qint64 remaining) {
  return remaining <= 0 ? QStringLiteral("Nothing left to return")
                        : QStringLiteral("Only %1 left to return").arg(remaining);
}

// Names are compared by itemKey(), and the row itself is counted through `rows`, so it must be in
// that list. With 3 pieces left, two rows of 2 for the same item ask for 4, and each of them gets
// "Only 3 left to return".
std::optional<QString> billFault(const ItemRow& row, const QList<ItemRow>& rows, const ReturnableBill& bill) {
  const std::optional<qint64> remaining = bill.remainingOf(row.name);
  if (!remaining) {
    return kNotOnBill;
  }
  qint64 asked = 0;
  for (const ItemRow& other : rows) {
    if (ReturnableBill::itemKey(other.name) == ReturnableBill::itemKey(row.name)) {
      // A quantity that cannot be read adds 0; firstFault() has already refused such rows before
      // it comes here.
      asked += quantityOf(other.quantity).value_or(0);
    }
  }
  if (asked > *remaining) {
    return remainingMessage(*remaining);
  }
  return std::nullopt;
}

std::optional<QString> firstFault(const Values& values, const ReturnableBill* bill) {
  if (values.billNo.trimmed().isEmpty()) {
    return kBillRequired;
  }
  if (!billIdOf(values.billNo)) {
    return kBillIdMessage;
  }
  // A blank discount is allowed and means none; a typed one must be readable.
  if (!values.discount.trimmed().isEmpty() && !amountOf(values.discount)) {
    return kAmountMessage;
  }
  if (values.rows.isEmpty()) {
    return kNoItemsMessage;
  }
  for (const ItemRow& row : values.rows) {
    // Blank texts are caught before the number checks, so an empty field says "Required" and not
    // that its number is wrong.
    if (row.name.trimmed().isEmpty() || row.quantity.trimmed().isEmpty() || row.rate.trimmed().isEmpty()) {
      return kRequired;
    }
    if (!quantityOf(row.quantity)) {
      return kQuantityMessage;
    }
    if (!amountOf(row.rate)) {
      return kAmountMessage;
    }
  }
  // Runs after every row has passed its own checks, so the sums per item are built from readable
  // quantities.
  if (bill) {
    for (const ItemRow& row : values.rows) {
      if (const std::optional<QString> fault = billFault(row, values.rows, *bill)) {
        return fault;
      }
    }
  }
  return std::nullopt;
}

std::optional<CreateSalesReturnInput> inputOf(const Values& values, const QString& reason, const QString& key,
                                              const ReturnableBill* bill, std::optional<qint64> branchId) {
  // This check is what allows the optionals below to be dereferenced without a test: firstFault()
  // has read the same texts with the same functions.
  if (firstFault(values, bill) || reason.trimmed().isEmpty()) {
    return std::nullopt;
  }
  CreateSalesReturnInput input;
  input.billId = *billIdOf(values.billNo);
  input.reason = reason.trimmed();
  // A blank discount leaves the field unset instead of sending 0.
  if (!values.discount.trimmed().isEmpty()) {
    input.discountAmount = amountOf(values.discount);
  }
  input.remarks = values.remarks;
  for (const ItemRow& row : values.rows) {
    input.lines.append(SalesReturnLineInput{std::nullopt, *quantityOf(row.quantity), row.name, *amountOf(row.rate)});
  }
  input.idempotencyKey = key;
  input.branchId = branchId;
  return input;
}

ReturnAmounts amountsOf(const Values& values, const ReturnableBill* bill) {
  double subtotal = 0;
  for (const ItemRow& row : values.rows) {
    // Each row is rounded before it is added, so the subtotal is a sum of whole paisa amounts.
    subtotal += money::roundToCents(returnFormShownNumber(row.quantity) * returnFormShownNumber(row.rate));
  }
  ReturnAmounts amounts;
  amounts.taxable = money::roundToCents(std::max(0.0, subtotal - returnFormShownNumber(values.discount)));
  if (!bill) {
    return amounts;
  }
  // The VAT not yet returned, and the ceiling for this return. fabs() makes the sign of the bill's
  // own figure irrelevant.
  const double vatLeft = money::roundToCents(std::max(0.0, std::fabs(bill->bill.vatAmount) - bill->returnedVat));
  // The last return: every piece of the bill comes back and the taxable amount is the bill's rest.
  bool takesEverything = true;
  for (const ReturnableLine& line : bill->lines) {
    qint64 asked = 0;
    for (const ItemRow& row : values.rows) {
      if (ReturnableBill::itemKey(row.name) == ReturnableBill::itemKey(line.productName)) {
        asked += quantityOf(row.quantity).value_or(0);
      }
    }
    // A line with nothing remaining fits when no row asks for it (0 == 0), so earlier full returns
    // of an item do not prevent this from being the last one.
    takesEverything = takesEverything && asked == line.remaining;
  }
  const double taxableLeft = std::fabs(bill->bill.taxableAmount) - bill->returnedTaxable;
  // Rounding each return can leave a paisa over, which the last one takes. A bill of 100.00 at 13%
  // has VAT 13.00; returned as 33.33, 33.33 and 33.34, the first two take 4.33 each and the last
  // takes 4.34, where the rate alone would give 4.33. The 0.001 tolerance absorbs floating-point
  // error and stays below one paisa.
  if (takesEverything && std::fabs(taxableLeft - amounts.taxable) < 0.001) {
    amounts.vat = vatLeft;
  } else {
    amounts.vat = std::min(money::roundToCents(amounts.taxable * bill->bill.vatRate / 100.0), vatLeft);
  }
  amounts.total = money::roundToCents(amounts.taxable + *amounts.vat);
  return amounts;
}

QString vatLabel(const ReturnableBill* bill) {
  if (!bill) {
    return QStringLiteral("VAT");
  }
  // Four significant digits without trailing zeros: 13.0 shows as "13" and 12.5 as "12.5".
  return QStringLiteral("VAT (%1%)").arg(QString::number(bill->bill.vatRate, 'g', 4));
}

QString shownRupees(const std::optional<double>& rupees) {
  return rupees ? money::formatRupees(*rupees) : QStringLiteral("-");
}

QList<ItemRow> rowsOf(const ReturnableBill& bill) {
  QList<ItemRow> rows;
  for (const ReturnableLine& line : bill.lines) {
    if (line.remaining > 0) {
      // Two fixed decimals keep the rate in a form amountOf() can read: 12.5 becomes "12.50".
      rows.append(ItemRow{line.productName, QString::number(line.remaining), QString::number(line.unitPrice, 'f', 2)});
    }
  }
  return rows;
}

}  // namespace velto::sales_return_form

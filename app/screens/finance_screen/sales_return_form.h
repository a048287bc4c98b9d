#pragma once

#include "models/bill_model/returnable_bill.h"
#include "models/bill_model/sales_return_input.h"

#include <QList>
#include <QString>

#include <optional>

// The rules of the credit note form, apart from its widgets: how each typed text is read and
// checked, what the totals show, and the input a valid form sends.
namespace velto::sales_return_form {

inline const QString kBillRequired = QStringLiteral("Bill number is required");
inline const QString kBillIdMessage = QStringLiteral("Enter the bill ID (a whole number)");
inline const QString kRequired = QStringLiteral("Required");
inline const QString kQuantityMessage = QStringLiteral("Enter a whole number of 1 or more");
inline const QString kAmountMessage = QStringLiteral("Enter an amount of 0 or more (at most 2 decimals)");
inline const QString kNoItemsMessage = QStringLiteral("Add at least one item to return");
inline const QString kNotOnBill = QStringLiteral("Not on this bill");
inline const QString kBillNotFound = QStringLiteral("No issued bill with this ID in this branch");
// "Only 2 left to return", or "Nothing left to return" once every piece came back.
QString remainingMessage(qint64 remaining);

// The largest id or quantity the server takes (its integers are 32-bit).
inline constexpr qint64 kMaxWhole = 2147483647;

// A bill id: digits only (after trimming), above 0 and at most kMaxWhole.
std::optional<qint64> billIdOf(const QString& text);
// A returned quantity: digits only, 1 or more, at most kMaxWhole.
std::optional<qint64> quantityOf(const QString& text);
// An amount in rupees: digits with an optional point and one or two decimals, 0 or more, at most
// one crore. A sign, an exponent or a lone point is refused.
std::optional<double> amountOf(const QString& text);

// One item row as typed.
struct ItemRow {
  QString name;
  QString quantity;
  QString rate;

  bool operator==(const ItemRow&) const = default;
};

// A row's amount for display: quantity × rate as typed numbers (a text that reads as no number
// counts 0), two decimals ("241.00").
QString rowAmountText(const ItemRow& row);
// "3 Items": the rows whose quantity reads as a number above 0.
QString itemCountText(const QList<ItemRow>& rows);
// "Rs. 241.00": the rows' amounts less the discount, never below 0.
QString totalText(const QList<ItemRow>& rows, const QString& discount);

// The form's values as typed.
struct Values {
  QString billNo;
  QString discount;
  std::optional<QString> remarks;  // none when never typed in
  QList<ItemRow> rows;
};

// The fault of one row against the bill: an item the bill does not have, or more pieces than remain
// unreturned (counting the other rows of the same item); nothing when it fits.
std::optional<QString> billFault(const ItemRow& row, const QList<ItemRow>& rows, const ReturnableBill& bill);

// The first fault of the form for the user, or nothing when every check passes; with the bill
// known, the rows are checked against it too.
std::optional<QString> firstFault(const Values& values, const ReturnableBill* bill = nullptr);
// The input a valid form sends with the confirmed reason (trimmed) and the form's idempotency key,
// from the branch `branchId` when given; nothing when a check fails.
std::optional<CreateSalesReturnInput> inputOf(const Values& values, const QString& reason, const QString& key,
                                              const ReturnableBill* bill = nullptr,
                                              std::optional<qint64> branchId = std::nullopt);

// What the credit note will hold, as the server works it out: the rows' amounts (each to the paisa)
// less the discount, VAT at the bill's rate, and the total. The return that takes the rest of the
// bill takes exactly the VAT that remains. VAT and total are known only with the bill.
struct ReturnAmounts {
  double taxable = 0;
  std::optional<double> vat;
  std::optional<double> total;
};
ReturnAmounts amountsOf(const Values& values, const ReturnableBill* bill);
// "VAT (13%)" with the bill known, else "VAT".
QString vatLabel(const ReturnableBill* bill);
// "Rs. 13.00", or "-" when not known.
QString shownRupees(const std::optional<double>& rupees);

// The rows a bill offers: each item with pieces left, all of them at the bill's rate.
QList<ItemRow> rowsOf(const ReturnableBill& bill);

}  // namespace velto::sales_return_form

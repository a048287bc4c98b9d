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
  return money::formatRupees(std::max(0.0, sum - returnFormShownNumber(discount)));
}

std::optional<QString> firstFault(const Values& values) {
  if (values.billNo.trimmed().isEmpty()) {
    return kBillRequired;
  }
  if (!billIdOf(values.billNo)) {
    return kBillIdMessage;
  }
  if (!values.discount.trimmed().isEmpty() && !amountOf(values.discount)) {
    return kAmountMessage;
  }
  if (values.rows.isEmpty()) {
    return kNoItemsMessage;
  }
  for (const ItemRow& row : values.rows) {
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
  return std::nullopt;
}

std::optional<CreateSalesReturnInput> inputOf(const Values& values, const QString& reason, const QString& key) {
  if (firstFault(values) || reason.trimmed().isEmpty()) {
    return std::nullopt;
  }
  CreateSalesReturnInput input;
  input.billId = *billIdOf(values.billNo);
  input.reason = reason.trimmed();
  if (!values.discount.trimmed().isEmpty()) {
    input.discountAmount = amountOf(values.discount);
  }
  input.remarks = values.remarks;
  for (const ItemRow& row : values.rows) {
    input.lines.append(SalesReturnLineInput{std::nullopt, *quantityOf(row.quantity), row.name, *amountOf(row.rate)});
  }
  input.idempotencyKey = key;
  return input;
}

}  // namespace velto::sales_return_form

#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One row of the Annex 5 schedule (one bill of a fiscal year) as the billing server's materialized
// view serves it. Integer fields take any JSON number, cut toward zero; decimals are rupees.
struct ScheduleRowModel {
  std::optional<qint64> serialNo;
  QString fiscalYear;
  std::optional<QString> billNo;
  std::optional<QString> invoiceNumber;
  std::optional<QString> billDate;
  std::optional<QString> billDateBs;
  std::optional<QString> customerName;
  std::optional<QString> customerPan;
  std::optional<double> amount;
  std::optional<double> discount;
  std::optional<double> taxableAmount;
  std::optional<double> taxAmount;
  std::optional<double> totalAmount;
  std::optional<double> grandTotal;
  std::optional<double> vatAmount;
  std::optional<double> vatRebateAmount;
  std::optional<bool> syncWithIrd;
  std::optional<bool> isBillPrinted;
  std::optional<bool> isBillActive;
  std::optional<QString> printedTime;
  std::optional<QString> enteredBy;
  std::optional<qint64> enteredById;
  std::optional<QString> printedBy;
  std::optional<qint64> printedById;
  std::optional<QString> paymentMethod;
  std::optional<double> vatRefundAmount;
  std::optional<bool> isRealtime;
  std::optional<QString> transactionId;
  std::optional<qint64> reprintCount;
  std::optional<QString> saleDate;
  std::optional<qint64> billCount;
  std::optional<double> totalRevenue;
  std::optional<double> totalVat;
  std::optional<QString> referenceBillNo;
  std::optional<QString> reason;
  std::optional<QString> cancelledAt;

  // Fails with json::JsonTypeError on a value of another JSON type or a fiscal year that is no text.
  // All 36 keys in declared order, absent values as null.
  VELTO_RECORD(ScheduleRowModel);
  // The 36 keys in declared order: the selection set of the schedule query.
  static QString selectionSet();
};

}  // namespace velto

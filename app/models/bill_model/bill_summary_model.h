#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One row of a bill list (bill history, the sales-invoice and sales-return registers, the export).
// Unlike BillModel, `isCreditNote` and `wasOffline` are required.
struct BillSummaryModel {
  qint64 id = 0;
  qint64 orderId = 0;
  std::optional<QString> orderUuid;
  qint64 branchId = 0;
  QString billType;
  QString category;
  double subtotal = 0;
  double discountAmount = 0;
  double taxableAmount = 0;
  double vatRate = 0;
  double vatAmount = 0;
  double grandTotal = 0;
  double vatRebateAmount = 0;
  QString status;
  QString fiscalYear;
  QString invoiceDateBs;
  QString invoiceDateAd;
  std::optional<QString> customerName;
  std::optional<QString> customerPan;
  bool isCreditNote = false;
  bool wasOffline = false;
  std::optional<QString> syncStatus;
  std::optional<QString> deviceId;
  QString invoiceFormat;
  std::optional<QString> createdBy;
  QString createdAt;
  QString updatedAt;

  VELTO_RECORD(BillSummaryModel);
};

}  // namespace velto

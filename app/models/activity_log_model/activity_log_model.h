#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One entry of a branch's billing activity (audit) log.
struct BillAuditEntry {
  QString id;  // the JSON value's text form: a string as it is, a number in decimal
  QString action;
  std::optional<qint64> billId;
  qint64 branchId = 0;
  std::optional<qint64> userId;
  std::optional<QString> userDisplayName;
  std::optional<QString> description;
  std::optional<qint64> entityId;
  std::optional<QString> entityType;
  std::optional<QString> reason;
  std::optional<QString> deviceId;
  std::optional<QString> invoiceNumber;
  std::optional<QString> invoiceFormat;
  std::optional<double> grandTotal;
  QString createdAt;

  VELTO_RECORD(BillAuditEntry);
};

}  // namespace velto

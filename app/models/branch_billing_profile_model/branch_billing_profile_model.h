#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// The branch as the billing service knows it.
struct BillingBranchModel {
  qint64 id = 0;                // the billing service's own id
  qint64 externalBranchId = 0;  // the branch's id on the main API
  qint64 businessId = 0;
  QString name;
  std::optional<QString> branchCode;
  std::optional<QString> irdBranchRegRef;
  std::optional<bool> attestedVatCopyDisplayed;

  // Integer fields take the integer part of any JSON number; text and boolean fields must have
  // that kind. Fails with json::JsonTypeError when a required key is missing, null or mistyped.
  // The same keys in the same order; absent optional fields as null.
  VELTO_RECORD(BillingBranchModel);
};

// A branch's billing profile: the seller's tax registration as the billing service holds it.
struct BranchBillingProfileModel {
  qint64 id = 0;
  qint64 branchId = 0;
  BillingBranchModel branch;
  QString panNumber;
  std::optional<QString> vatNumber;
  QString businessNameEn;
  std::optional<QString> businessNameNp;
  QString businessAddress;
  std::optional<qint64> createdBy;
  QString setupStatus;
  QString billType;  // "vat" or "pan"; every reader compares it without regard to case
  bool isVatInclusive = false;
  bool cbmsEnabled = false;
  bool offlineSyncEnabled = false;

  // Same reading rules as BillingBranchModel; no field has a default.
  VELTO_RECORD(BranchBillingProfileModel);
};

}  // namespace velto

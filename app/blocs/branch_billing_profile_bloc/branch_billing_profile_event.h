#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>

namespace velto::billing_profile {

struct FetchProfile {
  qint64 branchId = 0;
  bool operator==(const FetchProfile&) const = default;
};

// The first set-up of a branch's profile. The CBMS user name travels in `cbmsEmail`.
struct SetupProfile {
  qint64 branchId = 0;
  QString panNumber;
  std::optional<QString> vatNumber;
  QString businessNameEn;
  std::optional<QString> businessNameNp;
  QString businessAddress;
  QString billType;  // "vat" or "pan"
  bool isVatInclusive = true;
  bool cbmsEnabled = false;
  std::optional<QString> cbmsEmail;
  std::optional<QString> cbmsPassword;
  QString branchCode;
  QString branchName;
  std::optional<QString> brandName;
  std::optional<QString> ocrRegistrationNumber;
  QString irdBranchRegistrationRef;
  std::optional<QString> municipality;
  std::optional<QString> province;
  bool attestedVatCopyDisplayed = false;
  bool offlineSyncEnabled = false;
  bool operator==(const SetupProfile&) const = default;
};

// A change of an existing profile; credentials, when both are given with CBMS on, are sent after.
struct UpdateProfile {
  qint64 branchId = 0;
  QString panNumber;
  std::optional<QString> vatNumber;
  QString businessNameEn;
  std::optional<QString> businessNameNp;
  QString businessAddress;
  QString billType;
  bool isVatInclusive = true;
  bool cbmsEnabled = false;
  std::optional<QString> cbmsEmail;
  std::optional<QString> cbmsPassword;
  bool offlineSyncEnabled = false;
  bool operator==(const UpdateProfile&) const = default;
};

struct AddBranchToEntity {
  qint64 existingBranchId = 0;
  QString branchCode;
  std::optional<QString> branchName;
  std::optional<QString> brandName;
  qint64 externalBranchId = 0;
  QString address;
  std::optional<QString> municipality;
  std::optional<QString> province;
  QString irdBranchRegRef;
  bool attestedVatCopyDisplayed = false;
  bool operator==(const AddBranchToEntity&) const = default;
};

struct UpdateCbmsCredentials {
  qint64 branchId = 0;
  QString cbmsUsername;
  QString cbmsPassword;
  bool operator==(const UpdateCbmsCredentials&) const = default;
};

}  // namespace velto::billing_profile

namespace velto {

using BranchBillingProfileEvent =
    std::variant<billing_profile::FetchProfile, billing_profile::SetupProfile, billing_profile::UpdateProfile,
                 billing_profile::AddBranchToEntity, billing_profile::UpdateCbmsCredentials>;

// The diagnostic text form; CBMS passwords never appear in it (only whether one is given).
QString toString(const BranchBillingProfileEvent& event);

}  // namespace velto

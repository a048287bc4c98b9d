#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

// One branch (a shop or a restaurant) of the business.
struct BranchModel {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<qint64> userId;
  std::optional<qint64> branchTypeId;
  std::optional<qint64> countryId;
  std::optional<QString> address;
  std::optional<QString> description;
  std::optional<QString> phone;
  std::optional<double> latitude;
  std::optional<double> longitude;
  std::optional<QString> logo;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  // All thirteen keys, absent values as null. Its JSON text is the stored "cachedBranchJson".
  VELTO_RECORD(BranchModel);
};

// A kind of branch (restaurant, mart …).
struct BranchTypeModel {
  qint64 id = 0;
  std::optional<QString> shortName;
  std::optional<QString> name;
  std::optional<QString> shortDescription;
  std::optional<QString> description;
  std::optional<QString> className;

  bool operator==(const BranchTypeModel&) const = default;
  static BranchTypeModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
};

struct CurrencyModel {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<QString> isoCode;
  std::optional<QString> symbol;

  bool operator==(const CurrencyModel&) const = default;
  static CurrencyModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
};

struct CountryCodeModel {
  qint64 id = 0;
  std::optional<QString> callingCode;

  bool operator==(const CountryCodeModel&) const = default;
  static CountryCodeModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
};

// One country the branch form offers, with its currencies and calling codes.
struct BranchSettingsModel {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<QString> isoCode;
  QList<CurrencyModel> currencies;
  QList<CountryCodeModel> countryCallingCodes;

  bool operator==(const BranchSettingsModel&) const = default;
  static BranchSettingsModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
};

}  // namespace velto

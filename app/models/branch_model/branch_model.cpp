#include "models/branch_model/branch_model.h"

#include "models/user_model/json_read.h"

#include <QJsonArray>

namespace velto {

namespace {
template <typename T>
QList<T> readList(const QJsonObject& json, const QString& key) {
  const QJsonValue value = json.value(key);
  if (value.isUndefined() || value.isNull()) {
    return {};
  }
  if (!value.isArray()) {
    throw json::ReadError(QStringLiteral("Expected a list for \"%1\"").arg(key));
  }
  return json::readObjects<T>(value.toArray(), QStringLiteral("Expected objects in \"%1\"").arg(key));
}

template <typename T>
QJsonArray writeList(const QList<T>& list) {
  QJsonArray array;
  for (const T& element : list) {
    array.append(element.toJson());
  }
  return array;
}
}  // namespace

BranchModel BranchModel::fromJson(const QJsonObject& json) {
  BranchModel branch;
  branch.id = json::requireInt(json, QStringLiteral("id"));
  branch.name = json::optionalString(json, QStringLiteral("name"));
  branch.userId = json::optionalInt(json, QStringLiteral("userId"));
  branch.branchTypeId = json::optionalInt(json, QStringLiteral("branchTypeId"));
  branch.countryId = json::optionalInt(json, QStringLiteral("countryId"));
  branch.address = json::optionalString(json, QStringLiteral("address"));
  branch.description = json::optionalString(json, QStringLiteral("description"));
  branch.phone = json::optionalString(json, QStringLiteral("phone"));
  branch.latitude = json::optionalDouble(json, QStringLiteral("latitude"));
  branch.longitude = json::optionalDouble(json, QStringLiteral("longitude"));
  branch.logo = json::optionalString(json, QStringLiteral("logo"));
  branch.createdAt = json::optionalString(json, QStringLiteral("createdAt"));
  branch.updatedAt = json::optionalString(json, QStringLiteral("updatedAt"));
  return branch;
}

QJsonObject BranchModel::toJson() const {
  return QJsonObject{
      {QStringLiteral("id"), static_cast<double>(id)},
      {QStringLiteral("name"), json::orNull(name)},
      {QStringLiteral("userId"), json::orNull(userId)},
      {QStringLiteral("branchTypeId"), json::orNull(branchTypeId)},
      {QStringLiteral("countryId"), json::orNull(countryId)},
      {QStringLiteral("address"), json::orNull(address)},
      {QStringLiteral("description"), json::orNull(description)},
      {QStringLiteral("phone"), json::orNull(phone)},
      {QStringLiteral("latitude"), json::orNull(latitude)},
      {QStringLiteral("longitude"), json::orNull(longitude)},
      {QStringLiteral("logo"), json::orNull(logo)},
      {QStringLiteral("createdAt"), json::orNull(createdAt)},
      {QStringLiteral("updatedAt"), json::orNull(updatedAt)},
  };
}

QString BranchModel::toString() const {
  return QStringLiteral("BranchModel(id: %1, name: %2, branchTypeId: %3)")
      .arg(QString::number(id), json::show(name), json::show(branchTypeId));
}

BranchTypeModel BranchTypeModel::fromJson(const QJsonObject& json) {
  BranchTypeModel type;
  type.id = json::requireInt(json, QStringLiteral("id"));
  type.shortName = json::optionalString(json, QStringLiteral("shortName"));
  type.name = json::optionalString(json, QStringLiteral("name"));
  type.shortDescription = json::optionalString(json, QStringLiteral("shortDescription"));
  type.description = json::optionalString(json, QStringLiteral("description"));
  type.className = json::optionalString(json, QStringLiteral("className"));
  return type;
}

QJsonObject BranchTypeModel::toJson() const {
  return QJsonObject{
      {QStringLiteral("id"), static_cast<double>(id)},
      {QStringLiteral("shortName"), json::orNull(shortName)},
      {QStringLiteral("name"), json::orNull(name)},
      {QStringLiteral("shortDescription"), json::orNull(shortDescription)},
      {QStringLiteral("description"), json::orNull(description)},
      {QStringLiteral("className"), json::orNull(className)},
  };
}

CurrencyModel CurrencyModel::fromJson(const QJsonObject& json) {
  CurrencyModel currency;
  currency.id = json::requireInt(json, QStringLiteral("id"));
  currency.name = json::optionalString(json, QStringLiteral("name"));
  currency.isoCode = json::optionalString(json, QStringLiteral("isoCode"));
  currency.symbol = json::optionalString(json, QStringLiteral("symbol"));
  return currency;
}

QJsonObject CurrencyModel::toJson() const {
  return QJsonObject{
      {QStringLiteral("id"), static_cast<double>(id)},
      {QStringLiteral("name"), json::orNull(name)},
      {QStringLiteral("isoCode"), json::orNull(isoCode)},
      {QStringLiteral("symbol"), json::orNull(symbol)},
  };
}

CountryCodeModel CountryCodeModel::fromJson(const QJsonObject& json) {
  CountryCodeModel code;
  code.id = json::requireInt(json, QStringLiteral("id"));
  code.callingCode = json::optionalString(json, QStringLiteral("callingCode"));
  return code;
}

QJsonObject CountryCodeModel::toJson() const {
  return QJsonObject{
      {QStringLiteral("id"), static_cast<double>(id)},
      {QStringLiteral("callingCode"), json::orNull(callingCode)},
  };
}

BranchSettingsModel BranchSettingsModel::fromJson(const QJsonObject& json) {
  BranchSettingsModel country;
  country.id = json::requireInt(json, QStringLiteral("id"));
  country.name = json::optionalString(json, QStringLiteral("name"));
  country.isoCode = json::optionalString(json, QStringLiteral("isoCode"));
  country.currencies = readList<CurrencyModel>(json, QStringLiteral("currencies"));
  country.countryCallingCodes = readList<CountryCodeModel>(json, QStringLiteral("countryCallingCodes"));
  return country;
}

QJsonObject BranchSettingsModel::toJson() const {
  return QJsonObject{
      {QStringLiteral("id"), static_cast<double>(id)},
      {QStringLiteral("name"), json::orNull(name)},
      {QStringLiteral("isoCode"), json::orNull(isoCode)},
      {QStringLiteral("currencies"), writeList(currencies)},
      {QStringLiteral("countryCallingCodes"), writeList(countryCallingCodes)},
  };
}

}  // namespace velto

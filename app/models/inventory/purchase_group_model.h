#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One purchase row of a stock item.
struct RawItemModel {
  double quantity = 0;
  std::optional<QString> unit;
  qint64 cost = 0;
  qint64 conversionId = 0;

  bool operator==(const RawItemModel&) const = default;
  // Fails with json::JsonTypeError (a required key missing or null, a value of another JSON kind)
  // or EnumValueError (a text outside an enumeration's wire values).
  static RawItemModel fromJson(const QJsonObject& json);
  // Every key present, absent fields as null, in declaration order.
  QJsonObject toJson() const;
  // "RawItemModel(" and every field in declaration order.
  QString toString() const;
};

// A packaging in flat text form: one `packagingUnit` holds `value` of `unit`, and one `unit` makes
// `baseMultiplier` of `baseUnit`.
struct ConversionRuleModel {
  qint64 id = 0;
  double value = 0;
  std::optional<QString> unit;
  std::optional<QString> packagingUnit;
  double baseMultiplier = 1;
  std::optional<QString> baseUnit;

  bool operator==(const ConversionRuleModel&) const = default;
  // Fails with json::JsonTypeError (a required key missing or null, a value of another JSON kind)
  // or EnumValueError (a text outside an enumeration's wire values).
  static ConversionRuleModel fromJson(const QJsonObject& json);
  // Every key present, absent fields as null, in declaration order.
  QJsonObject toJson() const;
  // "ConversionRuleModel(" and every field in declaration order.
  QString toString() const;
};

// Purchase figures of a stock item, carried with the record.
struct PurchaseGroupModel {
  QList<RawItemModel> raw;
  QList<ConversionRuleModel> conversion;

  bool operator==(const PurchaseGroupModel&) const = default;
  // Fails with json::JsonTypeError (a required key missing or null, a value of another JSON kind)
  // or EnumValueError (a text outside an enumeration's wire values).
  static PurchaseGroupModel fromJson(const QJsonObject& json);
  // Every key present, absent fields as null, in declaration order.
  QJsonObject toJson() const;
  // "PurchaseGroupModel(" and every field in declaration order.
  QString toString() const;
};

size_t qHash(const RawItemModel& value, size_t seed = 0);
size_t qHash(const ConversionRuleModel& value, size_t seed = 0);
size_t qHash(const PurchaseGroupModel& value, size_t seed = 0);

}  // namespace velto

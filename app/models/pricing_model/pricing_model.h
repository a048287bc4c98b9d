#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One price line of a variant. `id` 0: a line not saved yet.
struct PricingModel {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<QString> currency;
  std::optional<double> price;
  std::optional<qint64> basePricingId;
  std::optional<qint64> variantId;
  std::optional<qint64> version;

  bool operator==(const PricingModel&) const = default;
  // Fails with json::JsonTypeError on a missing or non-numeric id or a value of the wrong kind.
  static PricingModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

size_t qHash(const PricingModel& value, size_t seed = 0);

}  // namespace velto

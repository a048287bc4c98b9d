#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// A measurement type (mass, volume, quantity). The type named "quantity" (compared lower-cased) holds
// the package units.
struct MeasurementTypeModel {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  bool operator==(const MeasurementTypeModel&) const = default;
  // Fails with json::JsonTypeError (a required key missing or null, a value of another JSON kind)
  // or EnumValueError (a text outside an enumeration's wire values).
  static MeasurementTypeModel fromJson(const QJsonObject& json);
  // Every key present, absent fields as null, in declaration order.
  QJsonObject toJson() const;
  // "MeasurementTypeModel(" and every field in declaration order.
  QString toString() const;
};

size_t qHash(const MeasurementTypeModel& value, size_t seed = 0);

}  // namespace velto

#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// A diet type (vegetarian, alcoholic …) that a variant can carry.
struct DietTypeModel {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  bool operator==(const DietTypeModel&) const = default;
  static DietTypeModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

size_t qHash(const DietTypeModel& value, size_t seed = 0);

}  // namespace velto

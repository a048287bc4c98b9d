#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One dining table of a restaurant branch.
struct PropertyModel {
  qint64 id = 0;
  QString name;
  qint64 branchPropertyTypeId = 0;
  qint64 capacity = 0;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  std::optional<QString> status;

  bool operator==(const PropertyModel&) const = default;
  // id, name, branchPropertyTypeId and capacity are required.
  static PropertyModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

size_t qHash(const PropertyModel& value, size_t seed = 0);

}  // namespace velto

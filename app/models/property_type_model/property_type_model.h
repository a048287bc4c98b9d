#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

namespace velto {

// A kind of dining table.
struct PropertyTypeModel {
  qint64 id = 0;
  QString name;

  bool operator==(const PropertyTypeModel&) const = default;
  static PropertyTypeModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

size_t qHash(const PropertyTypeModel& value, size_t seed = 0);

}  // namespace velto

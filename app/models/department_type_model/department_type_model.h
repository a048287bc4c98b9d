#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

namespace velto {

// A department of the branch (kitchen, bar …) that a finished product's tickets go to.
struct DepartmentTypeModel {
  qint64 id = 0;
  QString name;
  QString shortName;

  bool operator==(const DepartmentTypeModel&) const = default;
  static DepartmentTypeModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

size_t qHash(const DepartmentTypeModel& value, size_t seed = 0);

}  // namespace velto

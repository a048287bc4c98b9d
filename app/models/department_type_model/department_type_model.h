#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

namespace velto {

// A department of the branch (kitchen, bar …) that a finished product's tickets go to.
struct DepartmentTypeModel {
  qint64 id = 0;
  QString name;
  QString shortName;

  VELTO_RECORD(DepartmentTypeModel);
};

}  // namespace velto

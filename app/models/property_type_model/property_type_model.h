#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

namespace velto {

// A kind of dining table.
struct PropertyTypeModel {
  qint64 id = 0;
  QString name;

  VELTO_RECORD(PropertyTypeModel);
};

}  // namespace velto

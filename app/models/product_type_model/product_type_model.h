#pragma once

#include "core/json/record.h"
#include "models/diet_type_model/diet_type_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

// A product type, shown to users as a menu.
struct ProductTypeModel {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<qint64> branchTypeId;
  std::optional<qint64> styleId;
  std::optional<QString> className;  // icon class name, such as "ri-bowl-fill"
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  std::optional<QList<DietTypeModel>> dietTypes;

  VELTO_RECORD(ProductTypeModel);
};

}  // namespace velto

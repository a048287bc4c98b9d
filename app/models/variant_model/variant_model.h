#pragma once

#include "core/json/record.h"
#include "models/pricing_model/pricing_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

// One variant of a product (a size, a flavour). `id` 0: a variant not saved yet.
struct VariantModel {
  qint64 id = 0;
  std::optional<qint64> baseVariantId;
  QString name;
  std::optional<qint64> productDietTypeId;
  std::optional<qint64> productId;
  std::optional<QList<PricingModel>> pricings;
  std::optional<qint64> version;

  // A missing or null name fails, as does any price line that fails.
  VELTO_RECORD(VariantModel);
};

}  // namespace velto

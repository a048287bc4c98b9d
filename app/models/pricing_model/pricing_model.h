#pragma once

#include "core/json/record.h"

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

  // Fails with json::JsonTypeError on a missing or non-numeric id or a value of the wrong kind.
  VELTO_RECORD(PricingModel);
};

}  // namespace velto

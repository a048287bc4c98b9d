#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One purchase row of a stock item.
struct RawItemModel {
  double quantity = 0;
  std::optional<QString> unit;
  qint64 cost = 0;
  qint64 conversionId = 0;

  VELTO_RECORD(RawItemModel);
};

// A packaging in flat text form: one `packagingUnit` holds `value` of `unit`, and one `unit` makes
// `baseMultiplier` of `baseUnit`.
struct ConversionRuleModel {
  qint64 id = 0;
  double value = 0;
  std::optional<QString> unit;
  std::optional<QString> packagingUnit;
  double baseMultiplier = 1;
  std::optional<QString> baseUnit;

  VELTO_RECORD(ConversionRuleModel);
};

// Purchase figures of a stock item, carried with the record.
struct PurchaseGroupModel {
  QList<RawItemModel> raw;
  QList<ConversionRuleModel> conversion;

  VELTO_RECORD(PurchaseGroupModel);
};

}  // namespace velto

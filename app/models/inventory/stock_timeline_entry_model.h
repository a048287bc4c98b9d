#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One batch in a branch's activity timeline: "PURCHASE" for a stock-in, "CLOSING" for a closing.
struct StockTimelineEntryModel {
  qint64 id = 0;
  QString type;
  QString date;
  qint64 itemCount = 0;
  std::optional<QString> note;
  std::optional<QString> supplierName;

  VELTO_RECORD(StockTimelineEntryModel);
};

}  // namespace velto

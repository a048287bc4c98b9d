#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One editable line of a cart or of an order being edited. `id` is the pricing id in decimal for a
// line not yet on the server ("42"), and the server's item id, "_" and the pricing id for a line
// already on the server ("7_42").
struct OrderItemModel {
  QString id;
  qint64 productId = 0;
  QString name;
  QString variant;
  double price = 0;
  qint64 quantity = 0;

  VELTO_RECORD(OrderItemModel);

  // The server item id of a line already on the server (the integer before the first "_"); none
  // for a new line or when that part is not a number.
  std::optional<qint64> serverItemId() const;
  bool isServerLine() const { return id.contains(QLatin1Char('_')); }
  // The pricing id: the whole id for a new line, the text after the last "_" for a server line;
  // 0 when it is not a number.
  qint64 pricingId() const;
};

}  // namespace velto

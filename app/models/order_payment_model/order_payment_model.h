#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QString>

namespace velto {

// A payment the user has entered and that is about to be added (written only). `method` is the
// entry's label: "Cash", "Card" or "Online Transfer".
struct OrderPaymentModel {
  QString method;
  double amount = 0;
  QString note;

  VELTO_WRITTEN_RECORD(OrderPaymentModel);
};

}  // namespace velto

#pragma once

#include <QJsonObject>
#include <QString>

namespace velto {

// A payment the user has entered and that is about to be added (written only). `method` is the
// entry's label: "Cash", "Card" or "Online Transfer".
struct OrderPaymentModel {
  QString method;
  double amount = 0;
  QString note;

  bool operator==(const OrderPaymentModel&) const = default;
  QJsonObject toJson() const;
  QString toString() const;
};

size_t qHash(const OrderPaymentModel& value, size_t seed = 0);

}  // namespace velto

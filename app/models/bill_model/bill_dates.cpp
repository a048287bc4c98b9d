#include "models/bill_model/bill_dates.h"

#include <QTimeZone>

namespace velto {

QDateTime toNepalTime(const QDateTime& instant) {
  static const QTimeZone zone = [] {
    QTimeZone named(QByteArrayLiteral("Asia/Kathmandu"));
    // Without time-zone data the fixed offset gives the same answer: the zone has had no
    // daylight-saving time and no change of offset since 1986.
    return named.isValid() ? named : QTimeZone(5 * 3600 + 45 * 60);
  }();
  return instant.toTimeZone(zone);
}

QString nepalIsoDateTime(const QDateTime& instant) {
  return toNepalTime(instant).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

}  // namespace velto

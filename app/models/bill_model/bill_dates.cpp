/*
 * Converts instants to the zone TimeHelper gives and formats them there to whole seconds, with no
 * offset.
 */
#include "models/bill_model/bill_dates.h"

#include "core/utils/time_helper.h"

#include <QTimeZone>

namespace velto {

QDateTime toBillLocalTime(const QDateTime& instant) { return instant.toTimeZone(TimeHelper::localZone()); }

QString localIsoDateTime(const QDateTime& instant) {
  return toBillLocalTime(instant).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

}  // namespace velto

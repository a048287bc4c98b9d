#pragma once

#include <QDateTime>
#include <QString>

namespace velto {

// An instant in the machine's local time zone, as bills show and print it.
QDateTime toBillLocalTime(const QDateTime& instant);

// The local date and time in ISO-8601 form without a zone, e.g. "2026-12-14T11:45:00".
QString localIsoDateTime(const QDateTime& instant);

}  // namespace velto

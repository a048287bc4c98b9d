#pragma once

#include <QDateTime>
#include <QString>

namespace velto {

// Local time of the bills (Asia/Kathmandu, UTC+05:45) for an instant.
QDateTime toNepalTime(const QDateTime& instant);

// The local date and time in ISO-8601 form without a zone, e.g. "2026-12-14T11:45:00".
QString nepalIsoDateTime(const QDateTime& instant);

}  // namespace velto

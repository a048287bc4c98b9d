#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace velto {

// An ISO-8601 date or date-time shown as a local calendar date "yyyy-MM-dd". A text with "Z" or
// an offset is an instant and is converted to local time; one without is local time already.
// A missing or empty text gives "N/A"; a text that is no date comes back unchanged.
QString formatDate(const std::optional<QString>& text);

// Parses an ISO-8601 date or date-time as formatDate reads it; an invalid QDateTime when it is none.
QDateTime parseIsoDateTime(const QString& text);

}  // namespace velto

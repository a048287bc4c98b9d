#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velto {

// Decides whether a location (a path without query) may be shown: nothing means stay, a location
// means go there instead.
using RedirectFunction = std::function<std::optional<QString>(const QString& location)>;

// Runs a location through a redirect, and each result through it again, until it stays.
struct RedirectOutcome {
  QString location;              // where the chain settled (the last location reached on failure)
  QStringList chain;             // the requested location followed by every redirect's result
  std::optional<QString> error;  // set when the chain loops or exceeds the limit
};
inline constexpr int kRedirectLimit = 5;
RedirectOutcome resolveRedirects(const QString& location, const RedirectFunction& redirect, int limit = kRedirectLimit);

}  // namespace velto

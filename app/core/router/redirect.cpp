/*
 * Follows redirects from the requested location until one stays put, and stops with an error on a
 * loop or beyond the limit.
 */
#include "core/router/redirect.h"

namespace velto {

RedirectOutcome resolveRedirects(const QString& location, const RedirectFunction& redirect, int limit) {
  RedirectOutcome outcome{location, {location}, std::nullopt};
  if (!redirect) {
    return outcome;
  }
  for (;;) {
    const std::optional<QString> next = redirect(outcome.location);
    if (!next || *next == outcome.location) {
      return outcome;
    }
    // Tested before the append, since afterwards the chain would contain the location in any case.
    const bool loops = outcome.chain.contains(*next);
    outcome.chain.append(*next);
    outcome.location = *next;
    if (loops) {
      outcome.error = QStringLiteral("redirect loop detected: ") + outcome.chain.join(QStringLiteral(" => "));
      return outcome;
    }
    // The chain also holds the requested location, hence the minus one: with a limit of 5 the
    // sixth redirect fails.
    if (outcome.chain.size() - 1 > limit) {
      outcome.error = QStringLiteral("too many redirects: ") + outcome.chain.join(QStringLiteral(" => "));
      return outcome;
    }
  }
}

}  // namespace velto

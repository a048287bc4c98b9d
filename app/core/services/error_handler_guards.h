#pragma once

#include <QString>

#include <exception>
#include <utility>

namespace velto {

// Points every failure that nothing else catches at TelemetryService::reportError: failures of
// detached tasks (reported without a context, so their span is "unhandled_error") and failures that
// end the process. Start-up calls it first of all; calling it again changes nothing.
void installErrorGuards();

// Reports a failure that escaped a slot or event handler, with `context` naming where it happened,
// and writes it to the developer log. Call from inside a catch block.
void reportEscapedError(const QString& context);

// Runs a slot or event handler body; a failure that escapes it is reported with `context` and
// swallowed, so it never unwinds into the event loop.
template <typename Fn>
void guardEventHandler(const QString& context, Fn&& handler) noexcept {
  try {
    std::forward<Fn>(handler)();
  } catch (...) {
    reportEscapedError(context);
  }
}

}  // namespace velto

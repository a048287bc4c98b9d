#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"

#include <QString>

#include <functional>
#include <variant>

namespace velto {

using ExportInitial = Marker<"ExportState.initial">;

struct ExportSuccess {
  QString fileName;

  bool operator==(const ExportSuccess&) const = default;
  QString toString() const { return textForm("ExportState.success", {{"fileName", fileName}}); }
};

struct ExportError {
  QString error;

  bool operator==(const ExportError&) const = default;
  QString toString() const { return textForm("ExportState.error", {{"error", error}}); }
};

using ExportState = std::variant<ExportInitial, ExportSuccess, ExportError>;

inline QString toString(const ExportState& value) { return alternativeText(value); }

// Calls `success` with the file name of ExportSuccess or `error` with the text of ExportError;
// nothing for any other state.
inline void whenOrNull(const ExportState& state, const std::function<void(const QString&)>& success,
                       const std::function<void(const QString&)>& error) {
  if (const auto* done = std::get_if<ExportSuccess>(&state); done && success) {
    success(done->fileName);
  } else if (const auto* failed = std::get_if<ExportError>(&state); failed && error) {
    error(failed->error);
  }
}

}  // namespace velto

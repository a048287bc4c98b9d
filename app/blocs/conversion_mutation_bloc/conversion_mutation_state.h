#pragma once

#include "core/bloc/bloc_text.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

struct ConversionMutationInitial {
  bool operator==(const ConversionMutationInitial&) const = default;
  QString toString() const { return textForm("ConversionMutationState.initial"); }
};

struct ConversionMutationLoading {
  bool operator==(const ConversionMutationLoading&) const = default;
  QString toString() const { return textForm("ConversionMutationState.loading"); }
};

struct ConversionMutationSuccess {
  QString message;
  qint64 id = 0;

  bool operator==(const ConversionMutationSuccess&) const = default;
  QString toString() const { return textForm("ConversionMutationState.success", {{"message", message}, {"id", id}}); }
};

struct ConversionMutationFailure {
  QString message;

  bool operator==(const ConversionMutationFailure&) const = default;
  QString toString() const { return textForm("ConversionMutationState.failure", {{"message", message}}); }
};

using ConversionMutationState = std::variant<ConversionMutationInitial, ConversionMutationLoading,
                                             ConversionMutationSuccess, ConversionMutationFailure>;

// Diagnostics text such as "ConversionMutationState.initial()".
inline QString toString(const ConversionMutationState& value) { return alternativeText(value); }

}  // namespace velto

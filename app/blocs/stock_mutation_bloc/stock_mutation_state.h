#pragma once

#include "core/bloc/bloc_text.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

struct StockMutationInitial {
  bool operator==(const StockMutationInitial&) const = default;
  QString toString() const { return textForm("StockMutationState.initial"); }
};

struct StockMutationLoading {
  bool operator==(const StockMutationLoading&) const = default;
  QString toString() const { return textForm("StockMutationState.loading"); }
};

struct StockMutationSuccess {
  QString message;
  qint64 id = 0;

  bool operator==(const StockMutationSuccess&) const = default;
  QString toString() const { return textForm("StockMutationState.success", {{"message", message}, {"id", id}}); }
};

struct StockMutationFailure {
  QString message;

  bool operator==(const StockMutationFailure&) const = default;
  QString toString() const { return textForm("StockMutationState.failure", {{"message", message}}); }
};

using StockMutationState =
    std::variant<StockMutationInitial, StockMutationLoading, StockMutationSuccess, StockMutationFailure>;

// Diagnostics text such as "StockMutationState.initial()".
inline QString toString(const StockMutationState& value) { return alternativeText(value); }

}  // namespace velto

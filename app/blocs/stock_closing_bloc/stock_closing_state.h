#pragma once

#include "core/bloc/bloc_text.h"
#include "models/inventory/stock_closing_batch_model.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

struct StockClosingInitial {
  bool operator==(const StockClosingInitial&) const = default;
  QString toString() const { return textForm("StockClosingState.initial"); }
};

struct StockClosingLoading {
  bool operator==(const StockClosingLoading&) const = default;
  QString toString() const { return textForm("StockClosingState.loading"); }
};

struct StockClosingBatchesLoaded {
  QList<StockClosingBatchModel> batches;
  bool isRefreshing = false;

  bool operator==(const StockClosingBatchesLoaded&) const = default;
  QString toString() const {
    return textForm("StockClosingState.batchesLoaded", {{"batches", batches}, {"isRefreshing", isRefreshing}});
  }
};

struct StockClosingSubmitting {
  bool operator==(const StockClosingSubmitting&) const = default;
  QString toString() const { return textForm("StockClosingState.submitting"); }
};

struct StockClosingSuccess {
  QString message;
  qint64 id = 0;

  bool operator==(const StockClosingSuccess&) const = default;
  QString toString() const { return textForm("StockClosingState.success", {{"message", message}, {"id", id}}); }
};

struct StockClosingFailure {
  QString message;

  bool operator==(const StockClosingFailure&) const = default;
  QString toString() const { return textForm("StockClosingState.failure", {{"message", message}}); }
};

using StockClosingState = std::variant<StockClosingInitial, StockClosingLoading, StockClosingBatchesLoaded,
                                       StockClosingSubmitting, StockClosingSuccess, StockClosingFailure>;

// Diagnostics text such as "StockClosingState.initial()".
inline QString toString(const StockClosingState& value) { return alternativeText(value); }

}  // namespace velto

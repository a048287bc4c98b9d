#pragma once

#include "core/bloc/bloc_text.h"
#include "models/inventory/stock_in_batch_model.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

struct StockInInitial {
  bool operator==(const StockInInitial&) const = default;
  QString toString() const { return textForm("StockInState.initial"); }
};

struct StockInLoading {
  bool operator==(const StockInLoading&) const = default;
  QString toString() const { return textForm("StockInState.loading"); }
};

struct StockInBatchesLoaded {
  QList<StockInBatchModel> batches;
  bool isRefreshing = false;

  bool operator==(const StockInBatchesLoaded&) const = default;
  QString toString() const {
    return textForm("StockInState.batchesLoaded", {{"batches", batches}, {"isRefreshing", isRefreshing}});
  }
};

struct StockInSuccess {
  QString message;
  qint64 id = 0;

  bool operator==(const StockInSuccess&) const = default;
  QString toString() const { return textForm("StockInState.success", {{"message", message}, {"id", id}}); }
};

struct StockInFailure {
  QString message;

  bool operator==(const StockInFailure&) const = default;
  QString toString() const { return textForm("StockInState.failure", {{"message", message}}); }
};

using StockInState = std::variant<StockInInitial, StockInLoading, StockInBatchesLoaded, StockInSuccess, StockInFailure>;

// Diagnostics text such as "StockInState.initial()".
inline QString toString(const StockInState& value) { return alternativeText(value); }

}  // namespace velto

#pragma once

#include "core/bloc/bloc_text.h"
#include "models/inventory/stock_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

struct StockInitial {
  bool operator==(const StockInitial&) const = default;
  QString toString() const { return textForm("StockState.initial"); }
};

struct StockLoading {
  bool operator==(const StockLoading&) const = default;
  QString toString() const { return textForm("StockState.loading"); }
};

// `isRefreshing`: a newer fetch runs while these items stay on screen.
struct StockLoaded {
  QList<StockModel> stocks;
  bool isRefreshing = false;

  bool operator==(const StockLoaded&) const = default;
  QString toString() const {
    return textForm("StockState.loaded", {{"stocks", stocks}, {"isRefreshing", isRefreshing}});
  }
};

struct StockFailure {
  QString message;

  bool operator==(const StockFailure&) const = default;
  QString toString() const { return textForm("StockState.failure", {{"message", message}}); }
};

using StockState = std::variant<StockInitial, StockLoading, StockLoaded, StockFailure>;

// Diagnostics text such as "StockState.initial()".
inline QString toString(const StockState& value) { return alternativeText(value); }

}  // namespace velto

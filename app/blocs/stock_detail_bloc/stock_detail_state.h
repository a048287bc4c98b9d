#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "models/inventory/stock_conversion_model.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace velto {

// "{key: value, …}" in key order, for the diagnostics text.
template <typename K, typename V>
QString inventoryMapText(const QMap<K, V>& map) {
  QStringList parts;
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    parts.append(json::show(it.key()) + QStringLiteral(": ") + json::show(it.value()));
  }
  return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

using StockDetailInitial = Marker<"StockDetailState.initial">;
using StockDetailLoading = Marker<"StockDetailState.loading">;

// `unitNames`: unit id to name (empty when it has none); `dailyUsage`: closing date (empty when none) to the summed
// usage.
struct StockDetailLoaded {
  QList<StockConversionModel> conversions;
  QMap<qint64, QString> unitNames;
  QMap<QString, double> dailyUsage;

  bool operator==(const StockDetailLoaded&) const = default;
  QString toString() const {
    return textForm("StockDetailState.loaded", {{"conversions", conversions},
                                                {"unitNames", inventoryMapText(unitNames)},
                                                {"dailyUsage", inventoryMapText(dailyUsage)}});
  }
};

using StockDetailFailure = MessageState<"StockDetailState.failure">;

using StockDetailState = std::variant<StockDetailInitial, StockDetailLoading, StockDetailLoaded, StockDetailFailure>;

// Diagnostics text such as "StockDetailState.initial()".
inline QString toString(const StockDetailState& value) { return alternativeText(value); }

}  // namespace velto

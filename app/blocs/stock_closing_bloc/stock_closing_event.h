#pragma once

#include "core/bloc/bloc_text.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

// List the branch's closing batches (`refresh` is the caller's; the handler does not read it).
struct FetchStockClosingBatches {
  qint64 branchId = 0;
  bool refresh = false;

  bool operator==(const FetchStockClosingBatches&) const = default;
  QString toString() const {
    return textForm("StockClosingEvent.fetchStockClosingBatches", {{"branchId", branchId}, {"refresh", refresh}});
  }
};

// Record one closing count: the batch object and one item object per changed source.
struct CreateStockClosingBatch {
  qint64 branchId = 0;
  QJsonObject batch;
  QList<QJsonObject> items;

  // The sender's name for this command (newInventoryRequest()), handed back with its outcome; the
  // text form leaves it out.
  QString request{};

  bool operator==(const CreateStockClosingBatch&) const = default;
  QString toString() const {
    return textForm("StockClosingEvent.createStockClosingBatch",
                    {{"branchId", branchId}, {"batch", batch}, {"items", items}});
  }
};

using StockClosingEvent = std::variant<FetchStockClosingBatches, CreateStockClosingBatch>;

// Diagnostics text such as "StockClosingEvent.fetchStockClosingBatches()".
inline QString toString(const StockClosingEvent& value) { return alternativeText(value); }

}  // namespace velto

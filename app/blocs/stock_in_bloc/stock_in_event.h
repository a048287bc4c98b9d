#pragma once

#include "core/bloc/bloc_text.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

// List the branch's purchase batches (`refresh` is the caller's; the handler does not read it).
struct FetchStockInBatches {
  qint64 branchId = 0;
  bool refresh = false;

  bool operator==(const FetchStockInBatches&) const = default;
  QString toString() const {
    return textForm("StockInEvent.fetchStockInBatches", {{"branchId", branchId}, {"refresh", refresh}});
  }
};

// Receive one purchase: the batch object and one item object per line, as the stock-in form builds them.
struct CreateStockInBatch {
  qint64 branchId = 0;
  QJsonObject batch;
  QList<QJsonObject> items;

  // The sender's name for this command (newInventoryRequest()), handed back with its outcome; the
  // text form leaves it out.
  QString request{};

  bool operator==(const CreateStockInBatch&) const = default;
  QString toString() const {
    return textForm("StockInEvent.createStockInBatch", {{"branchId", branchId}, {"batch", batch}, {"items", items}});
  }
};

using StockInEvent = std::variant<FetchStockInBatches, CreateStockInBatch>;

// Diagnostics text such as "StockInEvent.fetchStockInBatches()".
inline QString toString(const StockInEvent& value) { return alternativeText(value); }

}  // namespace velto

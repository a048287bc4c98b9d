#pragma once

#include "core/bloc/bloc_text.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

// Add a stock item from the add-stock form's input.
struct AddStockMutation {
  QJsonObject input;

  // The sender's name for this command (newInventoryRequest()), handed back with its outcome; the
  // text form leaves it out.
  QString request{};

  bool operator==(const AddStockMutation&) const = default;
  QString toString() const { return textForm("StockMutationEvent.addStock", {{"input", input}}); }
};

// Delete one stock item.
struct DeleteStockMutation {
  qint64 branchId = 0;
  qint64 id = 0;

  // The sender's name for this command (newInventoryRequest()), handed back with its outcome; the
  // text form leaves it out.
  QString request{};

  bool operator==(const DeleteStockMutation&) const = default;
  QString toString() const { return textForm("StockMutationEvent.deleteStock", {{"branchId", branchId}, {"id", id}}); }
};

using StockMutationEvent = std::variant<AddStockMutation, DeleteStockMutation>;

// Diagnostics text such as "StockMutationEvent.addStock()".
inline QString toString(const StockMutationEvent& value) { return alternativeText(value); }

}  // namespace velto

#pragma once

#include <QtGlobal>

#include <optional>
#include <variant>

namespace velto {

// Load a branch's department types, menus, the order types of its branch type, and its categories.
struct FetchSetupData {
  qint64 branchId = 0;
  std::optional<qint64> branchTypeId;
  bool operator==(const FetchSetupData&) const = default;
};

using ProductSetupEvent = std::variant<FetchSetupData>;
QString toString(const ProductSetupEvent& event);

}  // namespace velto

#pragma once

#include <variant>

#include <QtGlobal>

namespace velto {

// Fetch the signed-in user's role and permissions in this branch (and keep them fresh).
struct FetchRole {
  qint64 branchId = 0;
  bool operator==(const FetchRole&) const = default;
};

// Forget the role and permissions and stop the refresh.
struct ClearRole {
  bool operator==(const ClearRole&) const = default;
};

using RbacEvent = std::variant<FetchRole, ClearRole>;

}  // namespace velto

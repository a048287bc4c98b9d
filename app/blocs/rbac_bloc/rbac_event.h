#pragma once

#include <variant>
#include "blocs/marker_states.h"

#include <QtGlobal>

namespace velto {

// Fetch the signed-in user's role and permissions in this branch (and keep them fresh).
struct FetchRole {
  qint64 branchId = 0;
  bool operator==(const FetchRole&) const = default;
};

// Forget the role and permissions and stop the refresh.
using ClearRole = Marker<"RbacEvent.clearRole">;

using RbacEvent = std::variant<FetchRole, ClearRole>;

}  // namespace velto

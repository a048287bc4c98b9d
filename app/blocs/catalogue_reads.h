#pragma once

#include "enums/app_permission.h"

#include <QtGlobal>

#include <optional>

namespace velto {

struct AppContext;

// What the catalogue screens read of the current branch and the user's rights, looked up in the
// context's providers.
namespace catalogue_ui {

// The selected branch, none when no branch holder is registered or none is selected.
std::optional<qint64> currentBranchId(AppContext& context);
bool isMart(AppContext& context);
// The selected branch and its type; the branch holder must be registered.
std::optional<qint64> branchId(AppContext& context);
std::optional<qint64> branchTypeId(AppContext& context);
bool granted(AppContext& context, AppPermission permission);

}  // namespace catalogue_ui
}  // namespace velto

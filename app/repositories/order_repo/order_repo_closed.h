#pragma once

#include "core/network/graphql_service.h"
#include "core/utils/app_exception.h"

namespace velto::order_repo_parts {

// The order repository's object went away (or was renewed) while one of its steps waited.
[[noreturn]] inline void throwClosed() { throw AppException(GraphQLService::kUnknownMessage); }

}  // namespace velto::order_repo_parts

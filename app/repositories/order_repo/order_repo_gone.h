#pragma once

#include "core/network/graphql_service.h"
#include "core/utils/app_exception.h"

namespace velto::order_repo_parts {

// The order repository's object went away while one of its steps waited.
[[noreturn]] inline void gone() { throw AppException(GraphQLService::kUnknownMessage); }

}  // namespace velto::order_repo_parts

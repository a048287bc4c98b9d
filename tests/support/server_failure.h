#pragma once

#include "core/utils/app_exception.h"
#include "core/utils/graphql_exceptions.h"

namespace velto::test {

// What a repository's caller receives when the server answers with a GraphQL error saying
// `message`: the message, with the kind and code the network layer reads from that error.
inline AppException serverFailure(const QString& message) {
  return AppException(message, GraphQLError{message, QJsonObject()}.classify());
}

}  // namespace velto::test

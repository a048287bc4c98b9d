/*
 * Maps a web domain to JSON through one table that mixes the truncating integer rules of
 * inventory_fields.h with the plain rules for text and flags.
 */
#include "models/domain_model/domain_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

using json::optional;
using json::required;
using json::truncOptional;
using json::truncRequired;

// An id of 7.9 reads as 7. The three flags are required, so a missing one is an error and does not
// pass for false.
const auto kDomainFields =
    std::make_tuple(truncRequired("id", &DomainModel::id), truncOptional("branchId", &DomainModel::branchId),
                    required("domainName", &DomainModel::domainName), required("isActive", &DomainModel::isActive),
                    required("isPrimary", &DomainModel::isPrimary), required("isArchived", &DomainModel::isArchived),
                    required("createdAt", &DomainModel::createdAt), optional("updatedAt", &DomainModel::updatedAt));

}  // namespace

VELTO_RECORD_FIELDS(DomainModel, kDomainFields)

}  // namespace velto

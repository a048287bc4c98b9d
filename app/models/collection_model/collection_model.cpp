/*
 * Binds the JSON keys of a collection and of its picture to struct members. Each type has one
 * tuple of field rules, which VELTO_RECORD_FIELDS then ties to that type. A member added to either
 * struct needs an entry in its tuple too, or the tuple knows nothing of it.
 */
#include "models/collection_model/collection_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::optional;
using json::required;

// All the rules are optional, id included, to match the std::optional members of the struct.
const auto kCollectionImageFields = std::make_tuple(
    optional("id", &CollectionImage::id), optional("collectionId", &CollectionImage::collectionId),
    optional("imageUrl", &CollectionImage::imageUrl), optional("createdAt", &CollectionImage::createdAt),
    optional("updatedAt", &CollectionImage::updatedAt), optional("isThumbnail", &CollectionImage::isThumbnail));

// Only id and name are required, and they are the two members held as plain values.
const auto kCollectionFields = std::make_tuple(
    required("id", &CollectionModel::id), required("name", &CollectionModel::name),
    optional("description", &CollectionModel::description), optional("isActive", &CollectionModel::isActive),
    optional("branchId", &CollectionModel::branchId), optional("createdBy", &CollectionModel::createdBy),
    optional("isArchived", &CollectionModel::isArchived), optional("createdAt", &CollectionModel::createdAt),
    optional("updatedAt", &CollectionModel::updatedAt), optional("productCount", &CollectionModel::productCount),
    optional("image", &CollectionModel::image), optional("products", &CollectionModel::products));
}  // namespace

VELTO_RECORD_FIELDS(CollectionImage, kCollectionImageFields)

VELTO_RECORD_FIELDS(CollectionModel, kCollectionFields)

}  // namespace velto

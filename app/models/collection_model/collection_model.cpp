#include "models/collection_model/collection_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::optional;
using json::required;

const auto kCollectionImageFields = std::make_tuple(
    optional("id", &CollectionImage::id), optional("collectionId", &CollectionImage::collectionId),
    optional("imageUrl", &CollectionImage::imageUrl), optional("createdAt", &CollectionImage::createdAt),
    optional("updatedAt", &CollectionImage::updatedAt), optional("isThumbnail", &CollectionImage::isThumbnail));

const auto kCollectionFields = std::make_tuple(
    required("id", &CollectionModel::id), required("name", &CollectionModel::name),
    optional("description", &CollectionModel::description), optional("isActive", &CollectionModel::isActive),
    optional("branchId", &CollectionModel::branchId), optional("createdBy", &CollectionModel::createdBy),
    optional("isArchived", &CollectionModel::isArchived), optional("createdAt", &CollectionModel::createdAt),
    optional("updatedAt", &CollectionModel::updatedAt), optional("productCount", &CollectionModel::productCount),
    optional("image", &CollectionModel::image), optional("products", &CollectionModel::products));
}  // namespace

CollectionImage CollectionImage::fromJson(const QJsonObject& json) {
  return json::readRecord<CollectionImage>("CollectionImage", json, kCollectionImageFields);
}
QJsonObject CollectionImage::toJson() const { return json::writeRecord(*this, kCollectionImageFields); }
QString CollectionImage::toString() const { return json::recordText("CollectionImage", *this, kCollectionImageFields); }

CollectionModel CollectionModel::fromJson(const QJsonObject& json) {
  return json::readRecord<CollectionModel>("CollectionModel", json, kCollectionFields);
}
QJsonObject CollectionModel::toJson() const { return json::writeRecord(*this, kCollectionFields); }
QString CollectionModel::toString() const { return json::recordText("CollectionModel", *this, kCollectionFields); }

size_t qHash(const CollectionImage& value, size_t seed) {
  return json::hashOf("CollectionImage", value.toJson(), seed);
}
size_t qHash(const CollectionModel& value, size_t seed) {
  return json::hashOf("CollectionModel", value.toJson(), seed);
}

}  // namespace velto

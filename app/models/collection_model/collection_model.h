/*
 * Holds a collection, its picture and its products as plain values, with std::optional marking
 * what an answer may leave out.
 */
#pragma once

#include "core/json/record.h"
#include "models/product_model/product_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

// The picture of a collection.
struct CollectionImage {
  std::optional<qint64> id;
  std::optional<qint64> collectionId;
  std::optional<QString> imageUrl;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  std::optional<bool> isThumbnail;

  VELTO_RECORD(CollectionImage);
};

// A named group of a branch's products with one picture.
struct CollectionModel {
  qint64 id = 0;
  QString name;
  std::optional<QString> description;
  std::optional<bool> isActive;
  std::optional<qint64> branchId;
  std::optional<qint64> createdBy;
  std::optional<bool> isArchived;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  // Read from its own key, not worked out from `products`, so it can be set while the list is
  // absent.
  std::optional<qint64> productCount;
  std::optional<CollectionImage> image;
  // nullopt means that no list came; an empty list is a separate state.
  std::optional<QList<ProductModel>> products;

  VELTO_RECORD(CollectionModel);
};

}  // namespace velto

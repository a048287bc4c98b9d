#pragma once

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

  bool operator==(const CollectionImage&) const = default;
  static CollectionImage fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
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
  std::optional<qint64> productCount;
  std::optional<CollectionImage> image;
  std::optional<QList<ProductModel>> products;

  bool operator==(const CollectionModel&) const = default;
  static CollectionModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

size_t qHash(const CollectionImage& value, size_t seed = 0);
size_t qHash(const CollectionModel& value, size_t seed = 0);

}  // namespace velto

/*
 * Declares the access point for a branch's collections, built on the services and caching that
 * CatalogueCache provides. Reading a list goes through the cache and may start a sync of the local
 * rows, while the single read and the writes talk to the server. The operations are virtual, so a
 * subclass can replace them.
 */
#pragma once

#include "models/collection_model/collection_model.h"
#include "repositories/catalogue_cache/catalogue_cache.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

// A branch's collections (mirrored for offline reads), one collection with its products, and the
// collection writes (creation and a changed picture go up as multipart uploads).
class CollectionRepo : public CatalogueCache {
 public:
  static inline const QString kCollectionNotFound = QStringLiteral("Collection not found");
  static const QString kSearchCollectionsDocument;
  static const QString kCollectionDocument;
  static const QString kCreateCollectionDocument;
  static const QString kUpdateCollectionDocument;
  static const QString kDeleteCollectionDocument;

  explicit CollectionRepo(CatalogueServices services) : CatalogueCache(services) {}

  virtual QCoro::Task<QList<CollectionModel>> searchCollections(qint64 branchId,
                                                                std::optional<QString> query = std::nullopt);
  virtual QCoro::Task<CollectionModel> getCollectionById(qint64 collectionId);
  virtual QCoro::Task<> createCollection(qint64 branchId, QString name, std::optional<QString> description,
                                         QString imagePath, QList<qint64> productIds);
  virtual QCoro::Task<> updateCollection(qint64 collectionId, QString name, std::optional<QString> description,
                                         std::optional<bool> isActive, std::optional<QString> imagePath,
                                         QList<qint64> productIds);
  virtual QCoro::Task<bool> deleteCollection(qint64 collectionId);

  // Pass the branch's full list, not a search result: stored collections missing from it are
  // treated as removed.
  QCoro::Task<> syncCollections(qint64 branchId, QList<CollectionModel> collections);
  // Names the mirror of one branch, so branch 12 gives "collections_12" and branches do not share
  // a key.
  static QString collectionsKey(qint64 branchId) { return QStringLiteral("collections_%1").arg(branchId); }
};

}  // namespace velto

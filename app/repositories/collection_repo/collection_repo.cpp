/*
 * Fetches a branch's collections from the server, keeps local rows of them for offline reads, and
 * sends collection writes straight to the server. An unfiltered search passes its answer to
 * syncCollections, which brings the user's rows for that branch in line with it; the same search
 * also supplies a reader that answers from those rows. The single-collection read has no local
 * counterpart. None of the writes calls syncCollections, so a created, changed or deleted
 * collection reaches the local rows through a later unfiltered search.
 */
#include "repositories/collection_repo/collection_repo.h"

#include "core/database/statement_values.h"
#include "core/database/table_spec.h"
#include "core/database/tables/catalogue.h"
#include "core/utils/app_exception.h"
#include "repositories/graphql_answer.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

namespace velto {

// These fields fill the models handed to callers and, through syncCollections, the local rows. A
// field added here also needs a column in kCollectionColumns and a value in valuesOf, or reads
// from the local rows come back without it.
const QString CollectionRepo::kSearchCollectionsDocument = QStringLiteral(R"(
query SearchCollections($input: CollectionFilterInput!) {
  searchCollections(input: $input) {
    id
    name
    description
    isActive
    branchId
    createdBy
    isArchived
    productCount
    updatedAt
    image { id collectionId imageUrl createdAt updatedAt isThumbnail }
  }
})");

const QString CollectionRepo::kCollectionDocument = QStringLiteral(R"(
query Collection($collectionId: Int!) {
  collection(id: $collectionId) {
    id
    description
    productCount
    name
    image { imageUrl }
    products { id name images { id imageUrl } }
  }
})");

const QString CollectionRepo::kCreateCollectionDocument = QStringLiteral(R"(
mutation CreateCollection($input: CreateCollectionInput!) {
  createCollection(input: $input) { id message }
})");

const QString CollectionRepo::kUpdateCollectionDocument = QStringLiteral(R"(
mutation UpdateCollection($updateCollectionId: Int!, $input: UpdateCollectionInput!) {
  updateCollection(id: $updateCollectionId, input: $input) { message id }
})");

const QString CollectionRepo::kDeleteCollectionDocument = QStringLiteral(R"(
mutation DeleteCollection($deleteCollectionId: Int!) {
  deleteCollection(id: $deleteCollectionId) { id message }
})");

namespace {

using db::nullableBool;
using db::nullableInt;
using db::nullableText;
using db::SqlValue;

// The order is a contract with valuesOf in syncCollections: both hold 14 entries, and value n
// belongs to column n. Moving an entry in one list alone stores values under the wrong column. The
// picture is flattened into the three image_ columns, and user_id keeps the rows of different
// accounts apart.
const QStringList kCollectionColumns{QStringLiteral("id"),
                                     QStringLiteral("name"),
                                     QStringLiteral("description"),
                                     QStringLiteral("is_active"),
                                     QStringLiteral("branch_id"),
                                     QStringLiteral("created_by"),
                                     QStringLiteral("is_archived"),
                                     QStringLiteral("created_at"),
                                     QStringLiteral("updated_at"),
                                     QStringLiteral("product_count"),
                                     QStringLiteral("image_id"),
                                     QStringLiteral("image_url"),
                                     QStringLiteral("image_is_thumbnail"),
                                     QStringLiteral("user_id")};

// Order and duplicates are kept, so {7, 9} becomes [7, 9]. An empty list becomes an empty array,
// not null.
QJsonArray idsOf(const QList<qint64>& ids) {
  QJsonArray array;
  for (qint64 id : ids) {
    array.append(id);
  }
  return array;
}

}  // namespace

// A missing query and an empty one mean the same: the whole list of the branch. The network
// request and the local read are built from the same branch and text, so both answer the same
// question. The parameters are taken by value because a coroutine's frame outlives the caller's
// arguments once it suspends.
QCoro::Task<QList<CollectionModel>> CollectionRepo::searchCollections(qint64 branchId, std::optional<QString> query) {
  const bool filtered = query && !query->isEmpty();
  QJsonObject input{{QStringLiteral("branchId"), branchId}};
  if (filtered) {
    input.insert(QStringLiteral("query"), *query);
  }
  const QString pattern = filtered ? *query : QString();
  const QJsonObject variables{{QStringLiteral("input"), input}};
  // Only an unfiltered answer may reach the mirror, because syncCollections treats collections
  // missing from the list as gone. If a search for "tea" found 2 of 40 collections, mirroring it
  // would put the other 38 up for removal. The sync is detached, not awaited, so the caller's
  // result does not depend on it.
  auto refresh = [this, branchId, filtered](const QList<CollectionModel>& collections) {
    if (!filtered) {
      detach(syncCollections(branchId, collections), QStringLiteral("collection mirror"));
    }
  };
  // Local counterpart of the server query. It captures copies, not references, because it is moved
  // into cachedRead and runs from there. Rows are limited to the given user as well as the branch.
  auto readRows = [branchId, filtered, pattern](SQLite::Database& db, qint64 user) {
    SQLite::Statement select(
        db, filtered ? "SELECT * FROM collections WHERE user_id = ? AND branch_id = ? AND name LIKE '%' || ? || '%' "
                       "ORDER BY created_at DESC"
                     : "SELECT * FROM collections WHERE user_id = ? AND branch_id = ? ORDER BY created_at DESC");
    select.bind(1, static_cast<int64_t>(user));
    select.bind(2, static_cast<int64_t>(branchId));
    // The unfiltered statement has two placeholders, and binding a third would throw. The text is
    // bound as a value and joined with the % signs inside SQL, so a quote in it cannot break the
    // statement; "tea" finds "Iced tea set".
    if (filtered) {
      select.bind(3, pattern.toStdString());
    }
    QList<CollectionModel> collections;
    while (select.executeStep()) {
      collections.append(CollectionCache::read(select).toDomain());
    }
    return collections;
  };
  co_return co_await cachedRead<CollectionModel>(kSearchCollectionsDocument, variables,
                                                 QStringLiteral("searchCollections"), std::move(refresh),
                                                 std::move(readRows));
}

// Expects the complete list of the branch, since rows absent from it are handed to dropUnlisted.
// The work is packed into a callback that owns the list, because refreshMirror supplies the
// database and the user.
QCoro::Task<> CollectionRepo::syncCollections(qint64 branchId, QList<CollectionModel> collections) {
  auto writeRows = [branchId, collections = std::move(collections)](SQLite::Database& db, qint64 user) {
    // Snapshot of the stored rows by id, which both steps below compare with the new list. It is
    // limited to this user and branch so that another branch's collections do not look unlisted.
    QHash<qint64, CollectionCache> cached;
    for (const CollectionCache& row : db::selectRows<CollectionCache>(
             db, QStringLiteral("SELECT * FROM collections WHERE user_id = ? AND branch_id = ?"), {user, branchId})) {
      cached.insert(row.id, row);
    }
    dropUnlisted(db, QStringLiteral("collections"), user, cached, collections);
    // Builds one row in the order of kCollectionColumns. A collection answered without a branch is
    // stored under the requested one: with branchId 12 and no value in the model, the row gets 12.
    // Otherwise the reads, which filter on branch_id, would not find it again.
    auto valuesOf = [branchId, user](const CollectionModel& collection) {
      // Without a picture the three image columns are written as SQL NULL, which also clears what
      // an earlier picture left there.
      const std::optional<CollectionImage>& image = collection.image;
      return std::vector<SqlValue>{collection.id,
                                   collection.name,
                                   nullableText(collection.description),
                                   nullableBool(collection.isActive),
                                   collection.branchId.value_or(branchId),
                                   nullableInt(collection.createdBy),
                                   nullableBool(collection.isArchived),
                                   nullableText(collection.createdAt),
                                   nullableText(collection.updatedAt),
                                   nullableInt(collection.productCount),
                                   image ? nullableInt(image->id) : SqlValue(),
                                   image ? nullableText(image->imageUrl) : SqlValue(),
                                   image ? nullableBool(image->isThumbnail) : SqlValue(),
                                   user};
    };
    return upsertChanged(db, QStringLiteral("collections"), kCollectionColumns, collections, cached, valuesOf);
  };
  co_await refreshMirror(collectionsKey(branchId), std::move(writeRows));
}

// Goes to the server each time and leaves the mirror alone. A missing or null collection fails
// with kCollectionNotFound, while a value of the wrong shape fails with the JSON readers' own
// error.
QCoro::Task<CollectionModel> CollectionRepo::getCollectionById(qint64 collectionId) {
  const QJsonObject variables{{QStringLiteral("collectionId"), collectionId}};
  const std::optional<QJsonObject> data = co_await graphql().query(kCollectionDocument, variables);
  co_return answerValue<CollectionModel>(data, QStringLiteral("collection"), kCollectionNotFound);
}

QCoro::Task<> CollectionRepo::createCollection(qint64 branchId, QString name, std::optional<QString> description,
                                               QString imagePath, QList<qint64> productIds) {
  // An absent description is sent as an explicit null, and a new collection starts active. The
  // null under "file" is the slot that the path "variables.input.file" points at for the uploaded
  // picture, so the key and that path must change together.
  const QJsonObject input{{QStringLiteral("branchId"), branchId},
                          {QStringLiteral("name"), name},
                          {QStringLiteral("description"), description ? QJsonValue(*description) : QJsonValue()},
                          {QStringLiteral("isActive"), true},
                          {QStringLiteral("productIds"), idsOf(productIds)},
                          {QStringLiteral("file"), QJsonValue()}};
  const QJsonObject variables{{QStringLiteral("input"), input}};
  co_await graphql().uploadMultipart(imagePath, QStringLiteral("image/jpeg"), kCreateCollectionDocument,
                                     QStringLiteral("product-service/"), QStringLiteral("variables.input.file"),
                                     variables);
}

// An absent description or isActive is left out of the input, unlike in createCollection, where a
// missing description goes up as null. The product ids are always sent, so a caller changing just
// the name still has to pass the list, and an empty list goes up as [].
QCoro::Task<> CollectionRepo::updateCollection(qint64 collectionId, QString name, std::optional<QString> description,
                                               std::optional<bool> isActive, std::optional<QString> imagePath,
                                               QList<qint64> productIds) {
  QJsonObject input{{QStringLiteral("name"), name}};
  if (description) {
    input.insert(QStringLiteral("description"), *description);
  }
  if (isActive) {
    input.insert(QStringLiteral("isActive"), *isActive);
  }
  input.insert(QStringLiteral("productIds"), idsOf(productIds));
  input.insert(QStringLiteral("file"), QJsonValue());
  const QJsonObject variables{{QStringLiteral("updateCollectionId"), collectionId}, {QStringLiteral("input"), input}};
  // A new picture needs the multipart upload; without one the same document and variables go up as
  // a plain mutation, with "file" left null.
  if (imagePath) {
    co_await graphql().uploadMultipart(*imagePath, QStringLiteral("image/jpeg"), kUpdateCollectionDocument,
                                       QStringLiteral("product-service/"), QStringLiteral("variables.input.file"),
                                       variables);
  } else {
    co_await graphql().mutate(kUpdateCollectionDocument, variables);
  }
}

// The result is true whenever the mutation returns at all, and its answer is not read. A failure
// can reach the caller only as an exception, so there is no false to test for.
QCoro::Task<bool> CollectionRepo::deleteCollection(qint64 collectionId) {
  const QJsonObject variables{{QStringLiteral("deleteCollectionId"), collectionId}};
  co_await graphql().mutate(kDeleteCollectionDocument, variables);
  co_return true;
}

}  // namespace velto

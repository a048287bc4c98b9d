/*
 * Reads and writes a branch's stock data over GraphQL: stocks, packagings, usage, incoming and
 * closing batches, timeline and ledger. Each method puts its arguments into variables, awaits the
 * document that belongs to it and passes the answer to a shared reader, for a page, a plain list
 * or a created id. The variable names and the root field given to the reader must match the
 * document text, since nothing checks them at compile time. No results are kept between calls.
 */
#include "repositories/inventory_repo/inventory_repo.h"

#include "core/json/json_fields.h"
#include "core/network/graphql_service.h"
#include "models/inventory/inventory_fields.h"
#include "repositories/graphql_answer.h"

namespace velto {

// A packaging (how much of a unit one package holds), as every document selects it.
const QString InventoryRepo::kStockConversionFragment =
    QStringLiteral(R"(fragment StockConversionFields on StockConversion {
  id value stockId unitId packagingUnitId
  packagingUnit { id name abbreviation measurementType { id name } }
  unit { id name abbreviation isBase baseMultiplier measurementType { id name } }
  createdAt updatedAt
})");

// The fragment text is appended because a GraphQL request must carry the definition of each
// fragment it spreads. Objects in one source file are initialised from top to bottom, so
// kStockConversionFragment has to stay above the documents that add it; below them, it would be
// read before it is constructed.
const QString InventoryRepo::kStocksDocument = QStringLiteral(
                                                   R"(query Stocks($branchId: Int!, $input: StockFilterInput!) {
  stocks(branchId: $branchId, input: $input) {
    items {
      id
      stockType
      name
      productId
      branchId
      balanceTotal
      balanceUnit
      measurementUnit { id abbreviation isBase baseMultiplier measurementTypeId }
      purchaseData {
        raw { quantity unit cost conversionId }
        conversion { id value unit packagingUnit baseMultiplier baseUnit }
      }
      balanceData {
        raw {
          quantity
          unit
          conversion { ...StockConversionFields }
        }
        conversion {
          value
          unit
          baseValue
          baseUnit
          conversion { ...StockConversionFields }
        }
        loose {
          quantity
          unit
          measurementUnit {
            id measurementTypeId name plural abbreviation isBase system baseMultiplier
            measurementType { id name }
          }
          value
          baseValue
          baseUnit
        }
      }
      createdAt
      updatedAt
    }
    total
    page
    perPage
  }
}
)") + kStockConversionFragment;

// The type variable is nullable, which lets getMeasurementUnits leave it out and ask without
// narrowing by type.
const QString InventoryRepo::kMeasurementUnitsDocument =
    QStringLiteral(R"(query MeasurementUnits($measurementTypeId: Int) {
  measurementUnits(measurementTypeId: $measurementTypeId) {
    id measurementTypeId name plural abbreviation isBase system baseMultiplier
  }
})");

const QString InventoryRepo::kMeasurementTypesDocument = QStringLiteral(R"(query MeasurementTypes {
  measurementTypes { id name createdAt updatedAt }
})");

// Brand name and bar code are selected next to the fragment, so they come with this list and not
// with the packagings nested in stocks or ledger entries.
const QString InventoryRepo::kStockConversionsDocument =
    QStringLiteral(R"(query StockConversions($branchId: Int!, $stockId: Int!) {
  stockConversions(branchId: $branchId, stockId: $stockId) { ...StockConversionFields brandName barCode }
}
)") +
    kStockConversionFragment;

const QString InventoryRepo::kStockUsageItemsDocument =
    QStringLiteral(R"(query StockUsageItems($branchId: Int!, $input: StockUsageFilterInput!) {
  stockUsageItems(branchId: $branchId, input: $input) {
    items { id stockId measurementUnitId value closingDate createdAt updatedAt }
    total
    page
    perPage
  }
})");

const QString InventoryRepo::kAddStockDocument = QStringLiteral(R"(mutation AddStock($input: StockInput!) {
  addStock(input: $input) { message id }
})");

const QString InventoryRepo::kDeleteStockDocument =
    QStringLiteral(R"(mutation DeleteStock($branchId: Int!, $stockId: Int!) {
  deleteStock(branchId: $branchId, id: $stockId) { message id }
})");

const QString InventoryRepo::kAddStockConversionDocument =
    QStringLiteral(R"(mutation AddStockConversion($branchId: Int!, $input: StockConversionInput!) {
  addStockConversion(branchId: $branchId, input: $input) { message id }
})");

const QString InventoryRepo::kUpdateStockConversionDocument = QStringLiteral(
    R"(mutation UpdateStockConversion($branchId: Int!, $conversionId: Int!, $input: StockConversionUpdateInput!) {
  updateStockConversion(branchId: $branchId, id: $conversionId, input: $input) { message id }
})");

const QString InventoryRepo::kDeleteStockConversionDocument =
    QStringLiteral(R"(mutation DeleteStockConversion($branchId: Int!, $conversionId: Int!) {
  deleteStockConversion(branchId: $branchId, id: $conversionId) { message id }
})");

// Takes the same filter input type as the stocks query. lastAdded and lastClosed sit beside the
// items, outside what readInventoryPage reads, so getStockTimeline picks them up itself.
const QString InventoryRepo::kStockTimelineDocument =
    QStringLiteral(R"(query StockTimeline($branchId: Int!, $input: StockFilterInput!) {
  stockTimeline(branchId: $branchId, input: $input) {
    items { id type date itemCount note supplierName }
    total
    page
    perPage
    lastAdded
    lastClosed
  }
})");

// The answer is one of two batch kinds, and each inline fragment applies to its own kind. The
// aliases give the item lists different names, so the raw object returned by getStockActivity
// shows its kind by holding inItems or closingItems. Whoever reads that object depends on these
// aliases, not on the schema's "items".
const QString InventoryRepo::kStockActivityDocument =
    QStringLiteral(R"(query StockActivity($branchId: Int!, $type: StockTimelineEntryType!, $id: Int!) {
  stockActivity(branchId: $branchId, type: $type, id: $id) {
    ... on StockInBatch {
      id purchasedDate purchaseOrderNumber billNumber supplierName enteredById photo createdAt updatedAt
      inItems: items {
        id stockInBatchId stockId
        stock { id name }
        stockConversionId stockType measurementUnitId value baseValue baseUnit balanceBefore balanceAfter
        cost note createdAt updatedAt
      }
    }
    ... on StockClosingBatch {
      id closingDatetime closedById note createdAt updatedAt
      closingItems: items {
        id stockClosingBatchId stockId
        stock { id name }
        stockConversionId stockType measurementUnitId value baseValue baseUnit balanceBefore balanceAfter
        consumption remark createdAt updatedAt
      }
    }
  }
})");

const QString InventoryRepo::kStockInBatchesDocument =
    QStringLiteral(R"(query StockInBatches($branchId: Int!, $input: StockFilterInput!) {
  stockInBatches(branchId: $branchId, input: $input) {
    items {
      id purchasedDate purchaseOrderNumber billNumber supplierName enteredById photo createdAt updatedAt
      items {
        id stockInBatchId stockId stockConversionId stockType measurementUnitId value cost note createdAt updatedAt
      }
    }
    total
    page
    perPage
  }
})");

const QString InventoryRepo::kStockClosingBatchesDocument =
    QStringLiteral(R"(query StockClosingBatches($branchId: Int!, $input: StockFilterInput!) {
  stockClosingBatches(branchId: $branchId, input: $input) {
    items {
      id closingDatetime closedById note createdAt updatedAt
      items {
        id stockClosingBatchId stockId stockConversionId stockType measurementUnitId value remark createdAt updatedAt
      }
    }
    total
    page
    perPage
  }
})");

const QString InventoryRepo::kCreateStockInBatchDocument =
    QStringLiteral(R"(mutation CreateStockInBatch($branchId: Int!, $input: StockInBatchWithItemsInput!) {
  createStockInBatch(branchId: $branchId, input: $input) { message id }
})");

const QString InventoryRepo::kCreateStockClosingBatchDocument =
    QStringLiteral(R"(mutation CreateStockClosingBatch($branchId: Int!, $input: StockClosingBatchWithItemsInput!) {
  createStockClosingBatch(branchId: $branchId, input: $input) { message id }
})");

// The ledger comes back as a plain list without page or total, so it is read with answerList, not
// with readInventoryPage.
const QString InventoryRepo::kStockLedgerDocument = QStringLiteral(
                                                        R"(query StockLedger($branchId: Int!, $stockId: Int!) {
  stockLedger(branchId: $branchId, stockId: $stockId) {
    id type value unitAbbreviation cost reference batchId balanceAfter balanceBefore consumption
    conversion { ...StockConversionFields }
    createdAt
  }
}
)") + kStockConversionFragment;

namespace {

// JSON numbers are doubles, which hold integers exactly up to 2^53 (9007199254740992). The page
// size in stockFilterInput goes through here as well.
QJsonValue inventoryId(qint64 id) { return QJsonValue(static_cast<double>(id)); }

// A page of the root field `field`: its items and its total; an empty page when the data or the
// field is absent or null.
template <typename T>
InventoryPage<T> readInventoryPage(const std::optional<QJsonObject>& data, const QString& field) {
  InventoryPage<T> page;
  const std::optional<QJsonObject> object = json::readOptional<QJsonObject>(answerField(data, field), field);
  if (!object) {
    return page;
  }
  // The second argument is the path of the value, such as "stocks.items", which tells the reader
  // which part of the answer it is working on.
  page.items = json::readList<T>(object->value(QStringLiteral("items")), field + QStringLiteral(".items"));
  const QJsonValue total = object->value(QStringLiteral("total"));
  // A missing total does not discard the page: the items just read are kept and total stays at the
  // default InventoryPage gives it.
  if (!total.isUndefined() && !total.isNull()) {
    page.total = json::readTruncatedInteger(total, field + QStringLiteral(".total"));
  }
  return page;
}

// The "id" of a create answer; 0 when the data, the root field or the id is absent or null.
qint64 readCreatedId(const std::optional<QJsonObject>& data, const QString& field) {
  // For "addStock", {"addStock": {"id": 42}} gives 42 and {"addStock": {"message": "ok"}} gives 0.
  // A result of 0 therefore means that no id was reported, and it should not be passed on as a
  // real one.
  const std::optional<QJsonObject> object = json::readOptional<QJsonObject>(answerField(data, field), field);
  if (!object) {
    return 0;
  }
  const QJsonValue id = object->value(QStringLiteral("id"));
  if (id.isUndefined() || id.isNull()) {
    return 0;
  }
  return json::readTruncatedInteger(id, field + QStringLiteral(".id"));
}

// Shapes the input shared by both batch mutations: the batch's own fields under "batch" and its
// lines beside them under "items". An empty item list is sent as [].
QJsonObject batchWithItems(const QJsonObject& batch, const QJsonArray& items) {
  return {{QStringLiteral("batch"), batch}, {QStringLiteral("items"), items}};
}

}  // namespace

// Builds the filter from what is given and leaves the rest out, so an unset value is never sent as
// null. With perPage 20, an empty query and no type, the result is {"perPage": 20}. A perPage of 0
// counts as given and is sent.
QJsonObject InventoryRepo::stockFilterInput(std::optional<qint64> perPage, std::optional<QString> query,
                                            std::optional<StockStockType> stockType) {
  QJsonObject input;
  if (perPage) {
    input.insert(QStringLiteral("perPage"), inventoryId(*perPage));
  }
  if (query && !query->isEmpty()) {
    input.insert(QStringLiteral("query"), *query);
  }
  if (stockType) {
    input.insert(QStringLiteral("stockType"), apiValue(*stockType));
  }
  return input;
}

// Requests up to 500 entries in one go and names no page, so a longer range is not fetched in
// further steps. The dates are passed on as the caller wrote them. Mind the order: the stock id
// stands between the two dates here, while getStockUsageItems takes it before both.
QJsonObject InventoryRepo::stockUsageFilterInput(QString fromDate, qint64 stockId, QString toDate) {
  return {{QStringLiteral("perPage"), 500},
          {QStringLiteral("stockId"), inventoryId(stockId)},
          {QStringLiteral("fromDate"), fromDate},
          {QStringLiteral("toDate"), toDate}};
}

// The optional filters narrow the request on the server; nothing is filtered here afterwards. An
// answer without a "stocks" field gives an empty page, whereas a failing query leaves as an
// exception.
QCoro::Task<InventoryPage<StockModel>> InventoryRepo::getStocks(qint64 branchId, std::optional<qint64> perPage,
                                                                std::optional<QString> query,
                                                                std::optional<StockStockType> stockType) {
  const QJsonObject variables{{QStringLiteral("branchId"), inventoryId(branchId)},
                              {QStringLiteral("input"), stockFilterInput(perPage, query, stockType)}};
  const std::optional<QJsonObject> data = co_await m_graphql.query(kStocksDocument, variables);
  co_return readInventoryPage<StockModel>(data, QStringLiteral("stocks"));
}

// The empty variables leave $measurementTypeId unset, so units of different types arrive in one
// list and are told apart by their measurementTypeId.
QCoro::Task<QList<MeasurementUnitModel>> InventoryRepo::getMeasurementUnits() {
  const std::optional<QJsonObject> data = co_await m_graphql.query(kMeasurementUnitsDocument, QJsonObject());
  co_return answerList<MeasurementUnitModel>(data, QStringLiteral("measurementUnits"));
}

QCoro::Task<QList<MeasurementTypeModel>> InventoryRepo::getMeasurementTypes() {
  const std::optional<QJsonObject> data = co_await m_graphql.query(kMeasurementTypesDocument, QJsonObject());
  co_return answerList<MeasurementTypeModel>(data, QStringLiteral("measurementTypes"));
}

// An absent or null list reads as empty, so the result does not tell a stock without packagings
// from an answer without the field.
QCoro::Task<QList<StockConversionModel>> InventoryRepo::getStockConversions(qint64 branchId, qint64 stockId) {
  const QJsonObject variables{{QStringLiteral("branchId"), inventoryId(branchId)},
                              {QStringLiteral("stockId"), inventoryId(stockId)}};
  const std::optional<QJsonObject> data = co_await m_graphql.query(kStockConversionsDocument, variables);
  co_return answerList<StockConversionModel>(data, QStringLiteral("stockConversions"));
}

QCoro::Task<InventoryPage<StockUsageItemModel>> InventoryRepo::getStockUsageItems(qint64 branchId, qint64 stockId,
                                                                                  QString fromDate, QString toDate) {
  const QJsonObject variables{{QStringLiteral("branchId"), inventoryId(branchId)},
                              {QStringLiteral("input"), stockUsageFilterInput(fromDate, stockId, toDate)}};
  const std::optional<QJsonObject> data = co_await m_graphql.query(kStockUsageItemsDocument, variables);
  co_return readInventoryPage<StockUsageItemModel>(data, QStringLiteral("stockUsageItems"));
}

// This document declares no $branchId, unlike the other writes here. Anything that ties the stock
// to a branch therefore has to be in the input, which is sent unchanged.
QCoro::Task<qint64> InventoryRepo::addStock(QJsonObject input) {
  const QJsonObject variables{{QStringLiteral("input"), input}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kAddStockDocument, variables);
  co_return readCreatedId(data, QStringLiteral("addStock"));
}

// The answer is not read, so returning normally is the sign of success and a failure shows as an
// exception from the service. The packaging update and delete below work the same way.
QCoro::Task<> InventoryRepo::deleteStock(qint64 branchId, qint64 stockId) {
  const QJsonObject variables{{QStringLiteral("branchId"), inventoryId(branchId)},
                              {QStringLiteral("stockId"), inventoryId(stockId)}};
  co_await m_graphql.mutate(kDeleteStockDocument, variables);
}

// The branch travels as its own variable beside the input, and the input is not checked before it
// is sent.
QCoro::Task<qint64> InventoryRepo::addStockConversion(qint64 branchId, QJsonObject input) {
  const QJsonObject variables{{QStringLiteral("branchId"), inventoryId(branchId)}, {QStringLiteral("input"), input}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kAddStockConversionDocument, variables);
  co_return readCreatedId(data, QStringLiteral("addStockConversion"));
}

// The packaging is chosen by conversionId, not by a key inside the input. The input goes up
// exactly as given, so which fields are changed is up to the caller.
QCoro::Task<> InventoryRepo::updateStockConversion(qint64 branchId, qint64 conversionId, QJsonObject input) {
  const QJsonObject variables{{QStringLiteral("branchId"), inventoryId(branchId)},
                              {QStringLiteral("conversionId"), inventoryId(conversionId)},
                              {QStringLiteral("input"), input}};
  co_await m_graphql.mutate(kUpdateStockConversionDocument, variables);
}

QCoro::Task<> InventoryRepo::deleteStockConversion(qint64 branchId, qint64 conversionId) {
  const QJsonObject variables{{QStringLiteral("branchId"), inventoryId(branchId)},
                              {QStringLiteral("conversionId"), inventoryId(conversionId)}};
  co_await m_graphql.mutate(kDeleteStockConversionDocument, variables);
}

// Reads the answer in two passes: the shared page reader takes the items and the total, then the
// root object is looked up again for the two dates. Query text and stock type are left at the
// defaults of stockFilterInput, so just the page size can be set.
QCoro::Task<StockTimelinePage> InventoryRepo::getStockTimeline(qint64 branchId, std::optional<qint64> perPage) {
  const QJsonObject variables{{QStringLiteral("branchId"), inventoryId(branchId)},
                              {QStringLiteral("input"), stockFilterInput(perPage)}};
  const std::optional<QJsonObject> data = co_await m_graphql.query(kStockTimelineDocument, variables);
  const InventoryPage<StockTimelineEntryModel> page =
      readInventoryPage<StockTimelineEntryModel>(data, QStringLiteral("stockTimeline"));
  // The order follows the members of StockTimelinePage: items, total, then the two dates, which
  // start empty and are filled below when the answer has them.
  StockTimelinePage result{page.items, page.total, std::nullopt, std::nullopt};
  const QJsonValue root = answerField(data, QStringLiteral("stockTimeline"));
  // When the data is absent or the field is null, there is no object to look into; the page is
  // then empty and both dates stay unset. Each date is also optional by itself, so one can be
  // present without the other.
  if (root.isObject()) {
    const QJsonObject object = root.toObject();
    result.lastAdded = json::readOptional<QString>(object.value(QStringLiteral("lastAdded")),
                                                   QStringLiteral("stockTimeline.lastAdded"));
    result.lastClosed = json::readOptional<QString>(object.value(QStringLiteral("lastClosed")),
                                                    QStringLiteral("stockTimeline.lastClosed"));
  }
  co_return result;
}

// Returns the raw object because its shape depends on the kind of batch; the caller picks the
// model by the aliased item list. The type fills an enum variable, which JSON carries as a string,
// so it must be spelled exactly like one of the enum's values. No data or a null field gives
// nullopt.
QCoro::Task<std::optional<QJsonObject>> InventoryRepo::getStockActivity(qint64 branchId, QString type, qint64 id) {
  const QJsonObject variables{{QStringLiteral("branchId"), inventoryId(branchId)},
                              {QStringLiteral("type"), type},
                              {QStringLiteral("id"), inventoryId(id)}};
  const std::optional<QJsonObject> data = co_await m_graphql.query(kStockActivityDocument, variables);
  const QString field = QStringLiteral("stockActivity");
  co_return json::readOptional<QJsonObject>(answerField(data, field), field);
}

QCoro::Task<InventoryPage<StockInBatchModel>> InventoryRepo::getStockInBatches(qint64 branchId) {
  // The document declares $input as required, so an empty object is sent where no filter is
  // wanted; leaving the variable out would make the request invalid. The same holds for
  // getStockClosingBatches.
  const QJsonObject variables{{QStringLiteral("branchId"), inventoryId(branchId)},
                              {QStringLiteral("input"), QJsonObject()}};
  const std::optional<QJsonObject> data = co_await m_graphql.query(kStockInBatchesDocument, variables);
  co_return readInventoryPage<StockInBatchModel>(data, QStringLiteral("stockInBatches"));
}

QCoro::Task<InventoryPage<StockClosingBatchModel>> InventoryRepo::getStockClosingBatches(qint64 branchId) {
  const QJsonObject variables{{QStringLiteral("branchId"), inventoryId(branchId)},
                              {QStringLiteral("input"), QJsonObject()}};
  const std::optional<QJsonObject> data = co_await m_graphql.query(kStockClosingBatchesDocument, variables);
  co_return readInventoryPage<StockClosingBatchModel>(data, QStringLiteral("stockClosingBatches"));
}

// The batch and its items go up in one mutation, not in a request per item. The returned id is
// that of the batch; the ids of its items are not part of the answer.
QCoro::Task<qint64> InventoryRepo::createStockInBatch(qint64 branchId, QJsonObject batch, QJsonArray items) {
  const QJsonObject variables{{QStringLiteral("branchId"), inventoryId(branchId)},
                              {QStringLiteral("input"), batchWithItems(batch, items)}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kCreateStockInBatchDocument, variables);
  co_return readCreatedId(data, QStringLiteral("createStockInBatch"));
}

// Same path as createStockInBatch with the closing document. The two item kinds are both plain
// JSON here, so passing incoming items to this method would not be caught at compile time.
QCoro::Task<qint64> InventoryRepo::createStockClosingBatch(qint64 branchId, QJsonObject batch, QJsonArray items) {
  const QJsonObject variables{{QStringLiteral("branchId"), inventoryId(branchId)},
                              {QStringLiteral("input"), batchWithItems(batch, items)}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kCreateStockClosingBatchDocument, variables);
  co_return readCreatedId(data, QStringLiteral("createStockClosingBatch"));
}

// Entries keep the order in which the server lists them. That order matters to anyone showing the
// balances before and after each entry as a running sequence, since nothing is sorted here.
QCoro::Task<QList<StockLedgerItemModel>> InventoryRepo::getStockLedger(qint64 branchId, qint64 stockId) {
  const QJsonObject variables{{QStringLiteral("branchId"), inventoryId(branchId)},
                              {QStringLiteral("stockId"), inventoryId(stockId)}};
  const std::optional<QJsonObject> data = co_await m_graphql.query(kStockLedgerDocument, variables);
  co_return answerList<StockLedgerItemModel>(data, QStringLiteral("stockLedger"));
}

}  // namespace velto

#pragma once

#include "enums/stock_stock_type.h"
#include "models/inventory/measurement_type_model.h"
#include "models/inventory/measurement_unit_model.h"
#include "models/inventory/stock_closing_batch_model.h"
#include "models/inventory/stock_conversion_model.h"
#include "models/inventory/stock_in_batch_model.h"
#include "models/inventory/stock_ledger_item_model.h"
#include "models/inventory/stock_model.h"
#include "models/inventory/stock_timeline_entry_model.h"
#include "models/inventory/stock_usage_item_model.h"

#include <qcoro/qcorotask.h>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

class GraphQLService;

// One page of a list answer: the records in server order and the server's total (0 when it sent
// none, also for an absent answer).
template <typename T>
struct InventoryPage {
  QList<T> items;
  qint64 total = 0;

  bool operator==(const InventoryPage&) const = default;
};

// The timeline's page, with the server's date-times of the last purchase and the last closing.
struct StockTimelinePage {
  QList<StockTimelineEntryModel> items;
  qint64 total = 0;
  std::optional<QString> lastAdded;
  std::optional<QString> lastClosed;

  bool operator==(const StockTimelinePage&) const = default;
};

// The inventory's one way to the server: every read and write is one operation on the main
// endpoint. It keeps nothing; the branch is always the caller's. Inputs built by the forms are
// passed through unchanged. A missing answer is no failure (an empty list or page, id 0); an answer
// of another shape fails with json::JsonTypeError; a failed request fails with the service's error.
class InventoryRepo {
 public:
  static const QString kStockConversionFragment;
  static const QString kStocksDocument;
  static const QString kMeasurementUnitsDocument;
  static const QString kMeasurementTypesDocument;
  static const QString kStockConversionsDocument;
  static const QString kStockUsageItemsDocument;
  static const QString kAddStockDocument;
  static const QString kDeleteStockDocument;
  static const QString kAddStockConversionDocument;
  static const QString kUpdateStockConversionDocument;
  static const QString kDeleteStockConversionDocument;
  static const QString kStockTimelineDocument;
  static const QString kStockActivityDocument;
  static const QString kStockInBatchesDocument;
  static const QString kStockClosingBatchesDocument;
  static const QString kCreateStockInBatchDocument;
  static const QString kCreateStockClosingBatchDocument;
  static const QString kStockLedgerDocument;

  explicit InventoryRepo(GraphQLService& graphql) : m_graphql(graphql) {}
  virtual ~InventoryRepo() = default;

  // Items, units and packagings.
  virtual QCoro::Task<InventoryPage<StockModel>> getStocks(qint64 branchId,
                                                           std::optional<qint64> perPage = std::nullopt,
                                                           std::optional<QString> query = std::nullopt,
                                                           std::optional<StockStockType> stockType = std::nullopt);
  virtual QCoro::Task<QList<MeasurementUnitModel>> getMeasurementUnits();
  virtual QCoro::Task<QList<MeasurementTypeModel>> getMeasurementTypes();
  virtual QCoro::Task<QList<StockConversionModel>> getStockConversions(qint64 branchId, qint64 stockId);
  virtual QCoro::Task<InventoryPage<StockUsageItemModel>> getStockUsageItems(qint64 branchId, qint64 stockId,
                                                                             QString fromDate, QString toDate);
  virtual QCoro::Task<qint64> addStock(QJsonObject input);
  virtual QCoro::Task<> deleteStock(qint64 branchId, qint64 stockId);
  virtual QCoro::Task<qint64> addStockConversion(qint64 branchId, QJsonObject input);
  virtual QCoro::Task<> updateStockConversion(qint64 branchId, qint64 conversionId, QJsonObject input);
  virtual QCoro::Task<> deleteStockConversion(qint64 branchId, qint64 conversionId);

  // Movements and history.
  virtual QCoro::Task<StockTimelinePage> getStockTimeline(qint64 branchId,
                                                          std::optional<qint64> perPage = std::nullopt);
  // The activity object as the server sent it (unmapped), or none.
  virtual QCoro::Task<std::optional<QJsonObject>> getStockActivity(qint64 branchId, QString type, qint64 id);
  virtual QCoro::Task<InventoryPage<StockInBatchModel>> getStockInBatches(qint64 branchId);
  virtual QCoro::Task<InventoryPage<StockClosingBatchModel>> getStockClosingBatches(qint64 branchId);
  virtual QCoro::Task<qint64> createStockInBatch(qint64 branchId, QJsonObject batch, QJsonArray items);
  virtual QCoro::Task<qint64> createStockClosingBatch(qint64 branchId, QJsonObject batch, QJsonArray items);
  virtual QCoro::Task<QList<StockLedgerItemModel>> getStockLedger(qint64 branchId, qint64 stockId);

  // The filter object of the stock and timeline lists: "perPage", "query" (only when not empty, as
  // typed) and "stockType", each only when given.
  static QJsonObject stockFilterInput(std::optional<qint64> perPage, std::optional<QString> query = std::nullopt,
                                      std::optional<StockStockType> stockType = std::nullopt);
  // The usage filter: always "perPage" 500, "stockId", "fromDate" and "toDate".
  static QJsonObject stockUsageFilterInput(QString fromDate, qint64 stockId, QString toDate);

 private:
  GraphQLService& m_graphql;
};

}  // namespace velto

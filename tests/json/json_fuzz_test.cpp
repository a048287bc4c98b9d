// Seeded mutation fuzzing of every record reader. Each reader gets JSON built from a valid sample of
// its own record and then damaged: out-of-range and fractional numbers, wrong kinds, nulls, missing
// and unknown keys, deep nesting, long strings, and broken JSON text. A reader must return a record
// or throw json::JsonTypeError; a record with an enumeration field may also refuse a text that is none
// of its wire values with EnumValueError (enums/enum_codec.h). Anything else (another exception, a
// crash, a sanitizer report) fails.
//
// Two readers of outside numbers that are no records get the same damage: the merge of the server's
// order list into the local store (an in-memory store here), and the remote settings file kept on
// disk. Neither may fail in any way, and neither may keep a number other than the one it was given.
//
// VELTO_FUZZ_SECONDS bounds the run (default 12 s for all readers together) and VELTO_FUZZ_SEED
// picks the seed (default fixed, so a run can be repeated).

#include "core/database/schema.h"
#include "core/json/json_fields.h"
#include "core/services/remote_config_settings.h"
#include "enums/enum_codec.h"
#include "models/activity_log_model/activity_log_model.h"
#include "models/auth_model/auth_model.h"
#include "models/bill_model/bill_model.h"
#include "models/bill_model/bill_summary_model.h"
#include "models/bill_model/billing_inputs.h"
#include "models/bill_model/sales_return_input.h"
#include "models/billing_device_model/billing_device_model.h"
#include "models/branch_model/branch_model.h"
#include "models/category_model/category_model.h"
#include "models/collection_model/collection_model.h"
#include "models/department_type_model/department_type_model.h"
#include "models/diet_type_model/diet_type_model.h"
#include "models/domain_model/domain_model.h"
#include "models/inventory/stock_closing_batch_model.h"
#include "models/inventory/stock_in_batch_model.h"
#include "models/inventory/stock_ledger_item_model.h"
#include "models/inventory/stock_model.h"
#include "models/inventory/stock_timeline_entry_model.h"
#include "models/inventory/stock_usage_item_model.h"
#include "models/member_model/member_model.h"
#include "models/my_permissions_model/my_permissions_model.h"
#include "models/notification_model/notification_model.h"
#include "models/order_detail_model/order_detail_model.h"
#include "models/order_item_model/order_item_model.h"
#include "models/order_model/order_model.h"
#include "models/order_overview_model/order_overview_model.h"
#include "models/order_payment_record_model/order_payment_record_model.h"
#include "models/order_type_model/order_type_model.h"
#include "models/payment_operation_response_model/payment_operation_response_model.h"
#include "models/pricing_model/pricing_model.h"
#include "models/printer_model/printer_model.h"
#include "models/product_model/product_model.h"
#include "models/product_type_model/product_type_model.h"
#include "models/property_model/property_model.h"
#include "models/property_type_model/property_type_model.h"
#include "models/report_model/report_model.h"
#include "models/report_model/turnover_insight_model.h"
#include "models/schedule_row_model/schedule_row_model.h"
#include "models/user_model/user_model.h"
#include "models/variant_model/variant_model.h"
#include "remote_config/remote_config_plugin.h"
#include "repositories/order_repo/order_cache.h"
#include "support/test_registry.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <limits>
#include <random>

using namespace velto;

namespace {

// What a reader may refuse input with.
enum class Refusal {
  Json,        // json::JsonTypeError only
  JsonOrEnum,  // also EnumValueError: the record (or one inside it) has an enumeration field
};

// Declared ahead of its definition because Reader::sample() calls it.
QJsonObject parseSample(const char* text);

// One row of the reader table. Plain function pointers hide the record type, so records with
// nothing in common can sit in one array and go through the same loops. A row needs either
// sampleText or defaultSample; with neither, sample() would call a null pointer.
struct Reader {
  const char* name;
  Refusal refusal;
  void (*read)(const QJsonObject&);       // throws what `refusal` allows or returns
  QJsonObject (*defaultSample)();         // a valid JSON form of the record, unless sampleText is set
  void (*roundTrip)(const QJsonObject&);  // reads, writes and reads again; null where there is no writer
  const char* sampleText = nullptr;       // a valid JSON form of the record as text

  // The text wins when both are set. The sample is built anew on each call, so a caller may damage
  // its copy freely.
  QJsonObject sample() const { return sampleText ? parseSample(sampleText) : defaultSample(); }
};

template <typename T>
void readRecord(const QJsonObject& json) {
  (void)T::fromJson(json);
}

template <typename T>
QJsonObject sampleOf() {
  // Works only for records whose default-built value their own reader accepts; the others carry a
  // sample text.
  return T{}.toJson();
}

// What a reader accepts, its writer writes back in a form the reader accepts again.
template <typename T>
void roundTripOf(const QJsonObject& json) {
  // Checks only that the second read accepts what the writer made; the two records are not
  // compared, so a field lost on the way would go unnoticed here.
  const T first = T::fromJson(json);
  (void)T::fromJson(first.toJson());
}

QJsonObject parseSample(const char* text) {
  QJsonParseError error{};
  // Broken text gives a null document, which is not an object either, so one check covers both bad
  // syntax and a sample that is, say, an array.
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
  if (!document.isObject()) {
    // Ends the run at once. A mistyped sample would otherwise become an empty object, and the
    // fuzzing would start from almost nothing.
    qFatal("a fuzz sample is not a JSON object: %s", qPrintable(error.errorString()));
  }
  return document.object();
}

// A record whose default value is a valid sample.
#define VELTO_JSON_READER(T) \
  Reader { #T, Refusal::Json, &readRecord < T>, &sampleOf < T>, &roundTripOf < T>, nullptr }
// A record with its sample as JSON text: the default value of these is not readable (required dates
// and nested records), and a full sample reaches the nested readers.
template <typename T>
Reader readerFrom(const char* name, Refusal refusal, const char* sample) {
  // The values are matched to Reader's fields by position, so reordering those fields means
  // changing this line, the macro above and the InventoryConfig entry. The name is passed in
  // because a template, unlike the macro, can't turn its type into text.
  return Reader{name, refusal, &readRecord<T>, nullptr, &roundTripOf<T>, sample};
}

// Every record reader, one line each. A new record adds its line here.
const Reader kReaders[] = {
    VELTO_JSON_READER(BillQrModel),
    VELTO_JSON_READER(BillLineModel),
    VELTO_JSON_READER(BillModel),
    VELTO_JSON_READER(BillSummaryModel),
    VELTO_JSON_READER(GetBillsInput),
    VELTO_JSON_READER(CreateBillLineInput),
    VELTO_JSON_READER(CreateBillInput),
    VELTO_JSON_READER(SalesReturnLineInput),
    VELTO_JSON_READER(CreateSalesReturnInput),
    VELTO_JSON_READER(BranchModel),
    VELTO_JSON_READER(BranchTypeModel),
    VELTO_JSON_READER(CurrencyModel),
    VELTO_JSON_READER(CountryCodeModel),
    VELTO_JSON_READER(BranchSettingsModel),
    VELTO_JSON_READER(PrinterModel),
    VELTO_JSON_READER(UserModel),
    VELTO_JSON_READER(MyPermissionsModel),
    VELTO_JSON_READER(AuthModel),
    VELTO_JSON_READER(BillingDeviceModel),
    VELTO_JSON_READER(DomainModel),
    readerFrom<NotificationModel>("NotificationModel", Refusal::Json, R"({"id": 5, "title": "New order created",
      "notificationType": "new_order", "notificationStatus": "unread", "notificationCategory": "order",
      "notificationSentType": "push_notification", "message": "Order ORD-000005 was placed.", "alert": true,
      "userId": 1, "referenceId": 41, "createdAt": "2026-12-14T18:20:00.000Z", "updatedAt": "2026-12-14T18:20:00Z"})"),
    VELTO_JSON_READER(AppSettingsModel),
    // The catalogue.
    readerFrom<CategoryIconModel>("CategoryIconModel", Refusal::Json,
                                  R"({"id": 3, "name": "coffee", "category": "drinks"})"),
    readerFrom<CategoryImageModel>("CategoryImageModel", Refusal::Json,
                                   R"({"id": 4, "imageUrl": "http://127.0.0.1/c.png"})"),
    readerFrom<CategoryModel>("CategoryModel", Refusal::Json, R"({"id": 1, "name": "Drinks", "description": "Cold",
      "branchId": 1, "parentId": 9, "level": 1, "displayOrder": 2, "slug": "drinks",
      "createdAt": "2024-05-01T10:00:00Z", "updatedAt": "2024-05-02T10:00:00Z",
      "icon": {"id": 3, "name": "coffee"}, "image": {"id": 4, "imageUrl": "http://127.0.0.1/c.png"},
      "products": [{"id": 7, "name": "Tea"}], "parent": {"id": 9, "name": "Menu"},
      "children": [{"id": 2, "name": "Juice", "parentId": 1}], "breadcrumb": [{"id": 9, "name": "Menu"}]})"),
    readerFrom<CollectionImage>("CollectionImage", Refusal::Json, R"({"id": 2, "collectionId": 1, "imageUrl": "u",
      "createdAt": "2024-05-01T10:00:00Z", "updatedAt": "2024-05-01T10:00:00Z", "isThumbnail": true})"),
    readerFrom<CollectionModel>("CollectionModel", Refusal::Json, R"({"id": 1, "name": "Breakfast", "description": "d",
      "isActive": true, "branchId": 1, "createdBy": 4, "isArchived": false, "productCount": 1,
      "image": {"id": 2, "imageUrl": "u", "isThumbnail": true}, "products": [{"id": 7, "name": "Tea"}]})"),
    readerFrom<ProductImageModel>("ProductImageModel", Refusal::Json,
                                  R"({"id": 5, "imageUrl": "u", "isPrimary": true})"),
    readerFrom<ProductModel>("ProductModel", Refusal::Json, R"({"id": 7, "baseProductId": 70, "branchId": 1,
      "name": "Tea", "description": "Milk tea", "productTypeId": 2, "categoryId": 1, "departmentTypeId": 3,
      "category": {"id": 1, "name": "Drinks"}, "departmentType": {"id": 3, "name": "Bar", "shortName": "B"},
      "variants": [{"id": 10, "name": "Large", "productId": 7, "version": 2,
                    "pricings": [{"id": 100, "name": "Full", "currency": "NPR", "price": 120.5, "variantId": 10}]}],
      "isDraft": false, "images": [{"id": 5, "imageUrl": "u", "isPrimary": true}],
      "createdAt": "2024-05-01T10:00:00Z", "updatedAt": "2024-05-01T10:00:00Z"})"),
    readerFrom<VariantModel>("VariantModel", Refusal::Json, R"({"id": 10, "baseVariantId": 11, "name": "Large",
      "productDietTypeId": 2, "productId": 7, "version": 1, "pricings": [{"id": 100, "price": 79.49}]})"),
    readerFrom<PricingModel>("PricingModel", Refusal::Json, R"({"id": 100, "name": "Half", "currency": "NPR",
      "price": 79.49, "basePricingId": 101, "variantId": 10, "version": 3})"),
    readerFrom<PropertyModel>("PropertyModel", Refusal::Json, R"({"id": 5, "name": "T5", "branchPropertyTypeId": 1,
      "capacity": 4, "createdAt": "2024-05-01T10:00:00Z", "updatedAt": "2024-05-01T10:00:00Z", "status": "free"})"),
    readerFrom<PropertyTypeModel>("PropertyTypeModel", Refusal::Json, R"({"id": 1, "name": "Table"})"),
    readerFrom<ProductTypeModel>("ProductTypeModel", Refusal::Json, R"({"id": 2, "name": "Food", "branchTypeId": 1,
      "styleId": 1, "className": "food", "dietTypes": [{"id": 1, "name": "Veg"}]})"),
    readerFrom<DepartmentTypeModel>("DepartmentTypeModel", Refusal::Json,
                                    R"({"id": 3, "name": "Bar", "shortName": "B"})"),
    readerFrom<DietTypeModel>("DietTypeModel", Refusal::Json, R"({"id": 1, "name": "Veg",
      "createdAt": "2024-05-01T10:00:00Z", "updatedAt": "2024-05-01T10:00:00Z"})"),
    // Orders.
    readerFrom<OrderTypeModel>("OrderTypeModel", Refusal::Json, R"({"id": 2, "name": "Delivery", "branchTypeId": 1})"),
    readerFrom<OrderItemModel>("OrderItemModel", Refusal::Json, R"({"id": "7_42", "productId": 1, "name": "Momo",
      "variant": "Chicken", "price": 120.5, "quantity": 2})"),
    readerFrom<OrderPricingDetails>("OrderPricingDetails", Refusal::Json,
                                    R"({"id": 100, "name": "Full", "currency": "NPR",
      "price": 120.5, "variantId": 10})"),
    readerFrom<OrderVariantDetails>("OrderVariantDetails", Refusal::Json, R"({"id": 10, "name": "Chicken"})"),
    readerFrom<OrderProductDetails>("OrderProductDetails", Refusal::Json, R"({"pricing": {"id": 100, "name": "Full",
      "currency": "NPR", "price": 120.5, "variantId": 10}, "variant": {"id": 10, "name": "Chicken"}})"),
    readerFrom<OrderExtendedItem>("OrderExtendedItem", Refusal::Json,
                                  R"({"id": 3, "quantity": 2, "productVariantPriceId": 100,
      "productDetails": {"variant": {"id": 10, "name": "Chicken"}}})"),
    readerFrom<OrderBookedProperty>("OrderBookedProperty", Refusal::Json, R"({"id": 5, "name": "T5"})"),
    readerFrom<OrderBookingDetails>("OrderBookingDetails", Refusal::Json,
                                    R"({"bookedProperties": [{"id": 5, "name": "T5"}]})"),
    readerFrom<OrderModel>("OrderModel", Refusal::JsonOrEnum, R"({"id": 7, "uuid": "u", "trackId": "A-7",
      "description": "d", "address": "a", "phoneNumber": "p", "status": "pending_payment", "totalPrice": 1500,
      "duration": "12", "isArchived": false, "customerName": "c", "bookingId": 3,
      "completedAt": "2024-05-01T11:00:00Z", "createdAt": "2024-05-01T10:00:00Z",
      "updatedAt": "2024-05-01 10:30:00", "branchId": 1, "orderTypeId": 2, "remaningTime": "5",
      "paymentStatus": "unpaid", "discount": 12, "orderType": {"id": 2, "name": "Delivery"},
      "bookingDetails": {"bookedProperties": [{"id": 5, "name": "T5"}]},
      "items": [{"id": 3, "quantity": 2, "productVariantPriceId": 100,
                 "productDetails": {"pricing": {"id": 100, "name": "Full", "currency": "NPR", "price": 120.5,
                                                "variantId": 10}, "variant": {"id": 10, "name": "Chicken"}}}]})"),
    readerFrom<OrderDepartmentTypeModel>("OrderDepartmentTypeModel", Refusal::Json,
                                         R"({"id": 3, "name": "Bar", "shortName": "B",
      "updatedAt": "2024-05-01T10:00:00Z"})"),
    readerFrom<OrderedProductPricingModel>("OrderedProductPricingModel", Refusal::Json,
                                           R"({"id": 5, "name": "Full", "price": 120.5,
      "currency": "NPR"})"),
    readerFrom<OrderedItemDetailModel>("OrderedItemDetailModel", Refusal::Json, R"({"id": 11, "quantity": 1,
      "productVariantPriceId": 5, "orderedProductPricing": {"id": 5, "name": "Full", "price": 120.5, "currency": "NPR"}})"),
    readerFrom<OrderedVariantDetailModel>("OrderedVariantDetailModel", Refusal::Json, R"({"id": 10, "name": "Chicken",
      "orderedItems": [{"id": 11, "quantity": 1, "productVariantPriceId": 5,
                        "orderedProductPricing": {"id": 5, "name": "Full", "price": 120.5, "currency": "NPR"}}]})"),
    readerFrom<OrderedProductDetailModel>("OrderedProductDetailModel", Refusal::Json,
                                          R"({"id": 1, "name": "Momo", "description": "d",
      "orderedVariants": [{"id": 10, "name": "Chicken", "orderedItems": []}],
      "departmentType": {"id": 3, "name": "Kitchen", "shortName": "K", "updatedAt": "2024-05-01T10:00:00Z"}})"),
    readerFrom<BookedPropertyDetailModel>("BookedPropertyDetailModel", Refusal::Json,
                                          R"({"id": 5, "name": "T5", "capacity": 4})"),
    readerFrom<BookingDetailsDetailModel>("BookingDetailsDetailModel", Refusal::Json,
                                          R"({"bookedProperties": [{"id": 5, "name": "T5", "capacity": 4}]})"),
    readerFrom<OrderDetailModel>("OrderDetailModel", Refusal::JsonOrEnum, R"({"id": 9, "uuid": "d", "bookingId": 3,
      "branchId": 1, "createdAt": "2024-05-01T10:00:00+05:45", "orderTypeId": 1, "customerName": "c",
      "address": "a", "phoneNumber": "p", "trackId": "A-9", "description": "d", "duration": "4",
      "paymentStatus": "paid", "settlementNote": "n", "remarks": "r", "discount": 2, "status": "confirmed",
      "totalPrice": 300.5, "orderType": {"id": 1, "name": "Dine in"},
      "bookingDetails": {"bookedProperties": [{"id": 5, "name": "T5", "capacity": 4}]},
      "orderedProducts": [{"id": 1, "name": "Momo", "orderedVariants": [{"id": 10, "name": "Chicken",
        "orderedItems": [{"id": 11, "quantity": 1, "productVariantPriceId": 5,
                          "orderedProductPricing": {"id": 5, "name": "Full", "price": 120.5, "currency": "NPR"}}]}]}]})"),
    readerFrom<StatusBreakdown>("StatusBreakdown", Refusal::JsonOrEnum, R"({"count": 2, "status": "confirmed"})"),
    readerFrom<OrderOverviewModel>("OrderOverviewModel", Refusal::JsonOrEnum,
                                   R"({"totalOrders": 2, "date": "2025-03-04",
      "avgDuration": 12.5, "deliveryCount": 1, "dineInCount": 1,
      "statusBreakdown": [{"count": 1, "status": "pending"}, {"count": 1, "status": "cancelled"}]})"),
    readerFrom<SalesByTypeModel>("SalesByTypeModel", Refusal::Json, R"({"orderTypeId": 1, "orderTypeName": "Dine in",
      "revenue": 300.5, "orderCount": 2})"),
    readerFrom<SalesOverviewModel>("SalesOverviewModel", Refusal::Json, R"({"totalRevenue": 300.5, "date": "2025-03-04",
      "salesByType": [{"orderTypeId": 1, "orderTypeName": "Dine in", "revenue": 300.5, "orderCount": 2}]})"),
    readerFrom<BillingSalesByType>("BillingSalesByType", Refusal::Json, R"({"billType": "", "category": "abbreviated",
      "revenue": 113, "billCount": 1})"),
    readerFrom<BillingTimeSeriesInterval>("BillingTimeSeriesInterval", Refusal::Json, R"({"date": "2024-05",
      "totalRevenue": 339, "salesByType": [{"billType": "VAT", "category": "standard", "revenue": 226, "billCount": 2}]})"),
    readerFrom<TurnoverInsightModel>("TurnoverInsightModel", Refusal::Json, R"({"fiscalYear": "2081-82",
      "totalRevenue": 4500000, "grossRevenue": 4600000, "adjustments": 100000, "billCount": 2, "adjustmentCount": 1,
      "vatThreshold": 5000000, "ebillingThreshold": 100000000, "cbmsThreshold": 250000000, "vatThresholdPercent": 90,
      "ebillingThresholdPercent": 4.5, "cbmsThresholdPercent": 1.8, "warningLevel": "high",
      "recommendedActions": ["Talk to your tax adviser."]})"),
    readerFrom<BillAuditEntry>("BillAuditEntry", Refusal::Json, R"({"id": 42, "action": "BILL_CREATED", "billId": 7,
      "branchId": 1, "userId": 4, "userDisplayName": "Asha", "reason": "r", "deviceId": "d",
      "invoiceNumber": "R-2081-82-00007", "invoiceFormat": "abbreviated", "grandTotal": 113,
      "createdAt": "2024-05-13T09:00:00Z"})"),
    readerFrom<ScheduleRowModel>("ScheduleRowModel", Refusal::Json, R"({"serialNo": 1, "fiscalYear": "2081-82",
      "billNo": "VR-001-2081-82-00001", "invoiceNumber": "VR-001-2081-82-00001", "billDate": "2024-07-16",
      "billDateBs": "2081-04-01", "customerName": "Hari", "customerPan": "301234567", "amount": 500, "discount": 0,
      "taxableAmount": 500, "taxAmount": 65, "totalAmount": 565, "grandTotal": 565, "vatAmount": 65,
      "vatRebateAmount": 0, "syncWithIrd": false, "isBillPrinted": true, "isBillActive": true,
      "printedTime": "2024-07-16T09:05:00Z", "enteredBy": "Demo Owner", "enteredById": 1, "printedBy": "Demo Owner",
      "printedById": 1.5, "paymentMethod": "Cash", "vatRefundAmount": 0, "isRealtime": true, "transactionId": "t-1",
      "reprintCount": 0, "saleDate": "2024-07-16", "billCount": 1, "totalRevenue": 565, "totalVat": 65,
      "referenceBillNo": null, "reason": null, "cancelledAt": null})"),
    readerFrom<OrderPaymentRecordModel>("OrderPaymentRecordModel", Refusal::JsonOrEnum, R"({"id": 1, "orderId": 2,
      "amount": 250.75, "method": "online_transfer", "sourceProvider": "bank", "transactionId": "t",
      "status": "completed", "dueDate": "2024-05-03T10:00:00Z", "note": "n", "createdAt": "2024-05-01T10:00:00Z",
      "updatedAt": "2024-05-01T10:00:00Z", "createdBy": 4, "refundedAmount": 10.5,
      "refundedAt": "2024-05-02T10:00:00Z", "refundReason": "r"})"),
    readerFrom<PaymentOperationResponseModel>("PaymentOperationResponseModel", Refusal::JsonOrEnum, R"({"orderId": 2,
      "paymentStatus": "partially_paid", "totalPaid": 250, "remainingBalance": 50,
      "payment": {"id": 1, "orderId": 2, "amount": 250.75, "method": "cash", "status": "completed",
                  "createdAt": "2024-05-01T10:00:00Z", "updatedAt": "2024-05-01T10:00:00Z"},
      "payments": [{"id": 1, "orderId": 2, "amount": 250.75, "method": "card", "status": "pending",
                    "createdAt": "2024-05-01T10:00:00Z", "updatedAt": "2024-05-01T10:00:00Z"}]})"),
    readerFrom<StockModel>("StockModel", Refusal::JsonOrEnum, R"({"id": 4, "stockType": "raw", "name": "Flour",
      "productId": 3, "branchId": 1, "balanceTotal": 53500, "balanceUnit": "g",
      "measurementUnit": {"id": 2, "abbreviation": "kg", "isBase": false, "baseMultiplier": 1000, "measurementTypeId": 1},
      "conversions": [{"id": 9, "value": 25, "brandName": "b", "barCode": "c"}],
      "purchaseData": {"raw": [{"quantity": 2, "unit": "Sack", "cost": 4200, "conversionId": 9}],
                       "conversion": [{"id": 9, "value": 25, "unit": "kg", "packagingUnit": "Sack", "baseMultiplier": 1000,
                                       "baseUnit": "g"}]},
      "balanceData": {"raw": [{"quantity": 2, "unit": "Sack", "conversion": {"id": 9, "value": 25,
                        "unit": {"id": 2, "name": "Kilogram", "abbreviation": "kg", "isBase": false, "baseMultiplier": 1000,
                                 "measurementType": {"id": 1, "name": "mass"}},
                        "packagingUnit": {"id": 7, "name": "Sack", "abbreviation": "sack"}}}],
                      "conversion": [{"value": 50, "unit": "kg", "baseValue": 50000, "baseUnit": "g",
                                      "conversion": {"id": 9, "value": 25}}],
                      "loose": [{"quantity": 3.5, "unit": "kg", "value": 3.5, "baseValue": 3500, "baseUnit": "g",
                                 "measurementUnit": {"id": 2, "name": "Kilogram", "plural": "Kilograms", "system": "custom"}}]},
      "createdAt": "2026-01-01T06:00:00.000Z", "updatedAt": "2026-01-02T06:00:00.000Z"})"),
    readerFrom<StockUsageItemModel>("StockUsageItemModel", Refusal::Json, R"({"id": 1, "stockId": 4,
      "measurementUnitId": 2, "value": 1.5, "closingDate": "2026-01-02", "createdAt": "t", "updatedAt": "t"})"),
    readerFrom<StockInBatchModel>("StockInBatchModel", Refusal::JsonOrEnum, R"({"id": 3, "purchasedDate": "2026-01-02",
      "purchaseOrderNumber": "PO-1", "billNumber": "B-7", "supplierName": "s", "enteredById": 1, "photo": "p",
      "createdAt": "t", "updatedAt": "t", "items": [{"id": 5, "stockInBatchId": 3, "stockId": 4,
        "stock": {"id": 4, "name": "Flour"}, "stockConversionId": 9, "stockType": "packaged", "measurementUnitId": 2,
        "value": 2, "baseValue": 50000, "baseUnit": "g", "balanceBefore": 0, "balanceAfter": 50000, "cost": 4200,
        "note": "n", "createdAt": "t", "updatedAt": "t"}]})"),
    readerFrom<StockClosingBatchModel>("StockClosingBatchModel", Refusal::JsonOrEnum, R"({"id": 3,
      "closingDatetime": "2026-01-02T18:00:00Z", "closedById": 1, "note": "n", "createdAt": "t", "updatedAt": "t",
      "items": [{"id": 5, "stockClosingBatchId": 3, "stockId": 4, "stock": {"id": 4, "name": "Flour"},
        "stockConversionId": 9, "stockType": "direct", "measurementUnitId": 2, "value": 2, "baseValue": 2000,
        "baseUnit": "g", "balanceBefore": 53500, "balanceAfter": 2000, "consumption": 51500, "remark": "r",
        "createdAt": "t", "updatedAt": "t"}]})"),
    readerFrom<StockLedgerItemModel>("StockLedgerItemModel", Refusal::Json, R"({"id": 1, "type": "PURCHASE",
      "value": 2, "unitAbbreviation": "g", "cost": 4200, "reference": "Purchase #3", "batchId": 3,
      "balanceAfter": 50000, "balanceBefore": 0, "consumption": 50000,
      "conversion": {"id": 9, "value": 25, "stockId": 4, "unitId": 2, "packagingUnitId": 7}, "createdAt": "t"})"),
    readerFrom<StockTimelineEntryModel>("StockTimelineEntryModel", Refusal::Json, R"({"id": 3, "type": "PURCHASE",
      "date": "2026-01-02T06:00:00Z", "itemCount": 3, "note": "n", "supplierName": "s"})"),
    readerFrom<MemberModel>("MemberModel", Refusal::Json, R"({"id": 3, "email": "a@b.test", "firstName": "Asha",
      "lastName": null, "phoneNumber": "98", "memberStatus": "active", "role": "Manager", "isInvited": false,
      "invitationStatus": null})"),
    readerFrom<InvitationModel>("InvitationModel", Refusal::Json, R"({"id": 4, "email": "c@d.test",
      "phoneNumber": null, "role": "Staff", "status": "pending"})"),
    readerFrom<MembersModel>("MembersModel", Refusal::Json, R"({"members": [{"id": 3, "email": "a@b.test",
      "firstName": "Asha", "lastName": "Rai", "phoneNumber": null, "memberStatus": "active", "role": "Owner"}],
      "invitations": [{"id": 4, "email": "c@d.test", "phoneNumber": "98", "role": "Staff", "status": "pending"}]})"),
    Reader{"InventoryConfig", Refusal::Json, [](const QJsonObject& json) { (void)InventoryConfig::fromMap(json); },
           [] {
             // This one is read by fromMap and has no writer in its entry, so neither the macro
             // nor readerFrom fits. The null after it switches the round trip off. Lambdas without
             // captures convert to the function pointers Reader holds.
             return QJsonObject{{QStringLiteral("isEnabled"), true}, {QStringLiteral("showStockFilterTabs"), false}};
           },
           nullptr, nullptr},
};

#undef VELTO_JSON_READER

// Makes damaged input from valid input. Each choice is drawn from the one generator, so what a
// call returns depends on the seed and on all draws made before it; adding a draw or reordering
// calls changes the inputs that follow. The pool lends whole records to be placed where another
// record, or none, is expected.
class Mutator {
 public:
  // An empty pool is allowed; the places that draw from it check for that first.
  Mutator(quint64 seed, QList<QJsonObject> pool) : m_random(seed), m_pool(std::move(pool)) {}

  // Gives 0 to n-1. The distribution needs its lower bound not above its upper one, so n must be
  // at least 1; callers check that a list, array or text is not empty before drawing an index from
  // it. The algorithm is left to the standard library, so one seed can give different inputs on
  // different platforms.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
  // chance(15) is true for the draws 0 to 14 out of 0 to 99, that is 15 times in a hundred.
  bool chance(int percent) { return below(100) < percent; }

  // A value meant to hurt a reader.
  QJsonValue hostileValue(int depth = 0) {
    // Most of these sit on or beside the edge of an integer type, where a check that is off by one
    // step shows. Two of them are not what they look like: the largest qint64 becomes 2^63 as a
    // double, the same as the first entry, and 9007199254740993.0 is rounded to 2^53.
    static const double kNumbers[] = {
        9223372036854775808.0,  // 2^63
        static_cast<double>(std::numeric_limits<qint64>::max()),
        -9223372036854775808.0,  // -2^63, inside
        -9223372036854777856.0,  // just below -2^63
        9223372036854774784.0,   // 2^63 - 1024, inside
        9007199254740993.0,
        2147483648.0,
        -2147483649.0,
        4294967296.0,
        1e300,
        -1e300,
        1.7976931348623157e308,
        5e-324,
        -0.0,
        0.5,
        -1.5,
        1e19,
        1e-7,
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
        0,
        1,
        -1,
    };
    // Twelve kinds with equal chances; the default branch is the twelfth. A new case needs a
    // larger argument to below(), or it is never drawn.
    switch (below(12)) {
      case 0:
        return kNumbers[below(static_cast<int>(std::size(kNumbers)))];
      case 1:
        // A whole number from -1000 to 999 times a power of two up to 2^79, which spreads sizes
        // far more evenly than a plain range would. 3 with exponent 4 gives 48, 1 with exponent 63
        // gives 2^63, and 999 with exponent 79 is about 6e26, far outside qint64.
        return std::ldexp(static_cast<double>(below(2000) - 1000), below(80));
      case 2:
        return QJsonValue(QJsonValue::Null);
      case 3:
        return QJsonValue(chance(50));
      case 4:
        // A number written as text, for a reader that might convert strings without being asked
        // to.
        return QStringLiteral("12");
      case 5:
        // 300 characters, or 65536 one time in four. The character takes three bytes in UTF-8, so
        // the long form is 196608 bytes once written out and differs in length from its QString.
        return QString(below(4) == 0 ? 65536 : 300, QChar(u'\u0915'));
      case 6:
        return QJsonArray{};
      case 7:
        return QJsonObject{};
      case 8:
        // One time in five up to 3000 levels, otherwise up to 40, so the costly deep values stay
        // rare and most runs stay quick.
        return deeplyNested(chance(20) ? 1 + below(3000) : 1 + below(40));
      case 9:
        // A complete record in the wrong place: its own keys are valid, but they may belong to
        // another type than the reader expects there.
        return m_pool.isEmpty() ? QJsonValue(QJsonObject{}) : QJsonValue(m_pool.at(below(m_pool.size())));
      case 10:
        // The depth limit ends the recursion. Arrays can be nested at depths 0, 1 and 2, so at
        // most eight values are made at depth 3, where this case gives a plain 7 instead.
        return depth < 3 ? QJsonValue(QJsonArray{hostileValue(depth + 1), hostileValue(depth + 1)}) : QJsonValue(7);
      default:
        // The largest qint64 as a string: the wrong kind for a number field, yet an ordinary text
        // for a name or a note.
        return QStringLiteral("9223372036854775807");
    }
  }

  QJsonValue deeplyNested(int levels) {
    // The innermost value comes first and each pass of the loop wraps it once more, so thousands
    // of levels need no recursion here.
    QJsonValue value = chance(50) ? QJsonValue(1e300) : QJsonValue(QJsonValue::Null);
    for (int i = 0; i < levels; ++i) {
      if (chance(50)) {
        value = QJsonArray{value};
      } else {
        // Uses the key "id", which many of the samples have too, so part of the nesting looks like
        // a record and gets past a check for unknown keys.
        value = QJsonObject{{QStringLiteral("id"), value}};
      }
    }
    return value;
  }

  // One change somewhere inside `value`, at most a few levels down.
  QJsonValue mutate(const QJsonValue& value, int depth = 0) {
    // Qt's JSON types are values: the changes go into a copy, and a changed child has to be put
    // back into its parent, as the insert calls below do. The caller's value stays as it was. An
    // object always comes back as an object and an array as an array; anything else is replaced.
    if (value.isObject()) {
      QJsonObject object = value.toObject();
      const QStringList keys = object.keys();
      // One time in ten, and whenever there is no key to pick, a key is added instead of changed.
      // Half of the additions are near misses of a real key, such as "idx" from "id"; the others
      // are named "unknown". The empty check has to come before any draw from the keys.
      if (keys.isEmpty() || chance(10)) {
        object.insert(chance(50) && !keys.isEmpty() ? QString(keys.at(below(keys.size())) + QLatin1Char('x'))
                                                    : QStringLiteral("unknown"),
                      hostileValue());
        return object;
      }
      const QString key = keys.at(below(keys.size()));
      // A given nested value below the depth limit is removed in about 13.5% of the calls that
      // pick it (0.9 times 0.15), descended into in about 46% (0.9 times 0.85 times 0.6) and
      // otherwise replaced whole. Plain values are never descended into, so they are replaced far
      // more often.
      if (chance(15)) {
        object.remove(key);
      } else if (depth < 4 && (object.value(key).isObject() || object.value(key).isArray()) && chance(60)) {
        // Going down keeps the outer record intact, which lets the damage reach nested readers
        // instead of being refused at the first level.
        object.insert(key, mutate(object.value(key), depth + 1));
      } else {
        object.insert(key, hostileValue());
      }
      return object;
    }
    if (value.isArray()) {
      QJsonArray array = value.toArray();
      // An empty array can only grow, as there is no element to pick. Otherwise three times in ten
      // an element is added, half of the time a whole record from the pool.
      if (array.isEmpty() || chance(30)) {
        array.append(chance(50) && !m_pool.isEmpty() ? QJsonValue(m_pool.at(below(m_pool.size()))) : hostileValue());
        return array;
      }
      const int index = below(array.size());
      // A plain element ends up as a hostile value on either path, because mutate() replaces
      // whatever is neither an object nor an array. The choice matters only for nested elements,
      // which may be changed inside.
      array[index] = depth < 4 && chance(60) ? mutate(array.at(index), depth + 1) : hostileValue();
      return array;
    }
    return hostileValue();
  }

  // Damaged JSON text: a byte changed, inserted or removed, or a long run of digits inserted.
  QByteArray damageText(QByteArray text) {
    // Characters that mean something in JSON, so that an edit often yields text that is nearly
    // right. The draws use sizeof minus one to leave out the closing zero byte.
    static const char kBytes[] = "{}[]\",:0123456789eE+-.nulltruefalse\\ ";
    const int edits = 1 + below(4);
    // Removals can use up a short text, and below(0) is not allowed, so the loop also stops at an
    // empty one.
    for (int i = 0; i < edits && !text.isEmpty(); ++i) {
      const int at = below(text.size());
      switch (below(4)) {
        case 0:
          text[at] = kBytes[below(sizeof(kBytes) - 1)];
          break;
        case 1:
          text.insert(at, kBytes[below(sizeof(kBytes) - 1)]);
          break;
        case 2:
          text.remove(at, 1);
          break;
        default:
          // Put inside a number, the digits push it out of range: 18 nines still fit a qint64, 19
          // no longer do. Put elsewhere, they mostly break the syntax.
          text.insert(at, QByteArray(1 + below(40), '9'));
          break;
      }
    }
    return text;
  }

 private:
  // Advanced by every draw, so one Mutator gives a different input on each call.
  std::mt19937_64 m_random;
  QList<QJsonObject> m_pool;
};

// A record reader may throw only its own error.
bool readsOrRefuses(const Reader& reader, const QJsonObject& json, QString* failure, qint64* accepted) {
  // The handlers go from the specific errors to the general ones, because the first match wins.
  // Those that count as a refusal return true; the others describe the exception in failure and
  // fall through to the final return. A crash is not caught and ends the whole run.
  try {
    reader.read(json);
    // Counted as soon as the first read returns, before the round trip, so the total in the log is
    // about reading alone.
    ++*accepted;
    if (reader.roundTrip) {
      reader.roundTrip(json);
    }
    return true;
  } catch (const json::JsonTypeError&) {
    return true;
  } catch (const EnumValueError& error) {
    // For a reader marked Json the same exception is a failure. A record that gains an enumeration
    // field, directly or through a nested record, therefore has to be marked JsonOrEnum in the
    // table.
    if (reader.refusal == Refusal::JsonOrEnum) {
      return true;
    }
    *failure =
        QStringLiteral("%1 threw EnumValueError %2").arg(QLatin1String(reader.name), QString::fromUtf8(error.what()));
  } catch (const std::exception& error) {
    *failure = QStringLiteral("%1 threw %2").arg(QLatin1String(reader.name), QString::fromUtf8(error.what()));
  } catch (...) {
    *failure = QStringLiteral("%1 threw an unknown exception").arg(QLatin1String(reader.name));
  }
  return false;
}

// One element of the server's order list as the board's query returns it.
const char* const kServerOrderSample = R"({"id": 41, "status": "pending", "customerName": "c", "description": "d",
  "address": "a", "phoneNumber": "p", "duration": "12", "orderType": {"id": 2, "name": "Delivery"},
  "bookingDetails": {"bookedProperties": [{"id": 5, "name": "T5"}]}, "totalPrice": 241,
  "remaningTime": "5", "paymentStatus": "unpaid", "createdAt": "2024-05-01T10:00:00Z",
  "updatedAt": "2024-05-01T10:30:00Z", "branch": {"name": "Thamel"},
  "items": [{"id": 3, "quantity": 2, "productVariantPriceId": 100,
             "productDetails": {"pricing": {"id": 100, "price": 120.5}, "variant": {"id": 10, "name": "Chicken"}}}]})";

// The remote settings file as the plugin writes it.
const char* const kKeptSettingsSample = R"({"version": 1, "activated": {"appSettings": "{}", "theme": "dark"},
  "endpoint": "http://127.0.0.1:9/config", "lastFetchTime": 1714557600000})";

// The fuzzing budget of one of the two readers that are no records, and the seed.
qint64 sideBudgetMs() {
  // Text that is not a number reads as 0. The time budget is then zero and the loops stop at their
  // minimum number of runs.
  const double seconds =
      qEnvironmentVariableIsSet("VELTO_FUZZ_SECONDS") ? qEnvironmentVariable("VELTO_FUZZ_SECONDS").toDouble() : 12.0;
  // A sixth of the whole, in milliseconds: 12 seconds give 2000 for each of the two tests. This
  // comes on top of the time the record readers take.
  return static_cast<qint64>(seconds * 1000.0 / 6.0);
}

quint64 fuzzSeed() {
  // The variable is read as a decimal number, the form in which the log line of the record test
  // prints the seed. Text that doesn't parse gives seed 0, not the default.
  return qEnvironmentVariableIsSet("VELTO_FUZZ_SEED") ? qEnvironmentVariable("VELTO_FUZZ_SEED").toULongLong()
                                                      : 0x5EED'13A5ULL;
}

// The orders table's columns of the row a server id names, read back as SQLite keeps them.
struct MergedRow {
  // Read as a 64-bit integer, so that it can be compared with the id that was sent without another
  // narrowing.
  qint64 orderTypeId = 0;
};

std::optional<MergedRow> mergedRow(SQLite::Database& db, const QString& serverId) {
  // If several rows carry the same server id, the one with the highest local id is taken.
  SQLite::Statement query(db, "SELECT order_type_id FROM orders WHERE server_id = ? ORDER BY id DESC");
  query.bind(1, serverId.toStdString());
  if (!query.executeStep()) {
    // No row is a result of its own, so the caller can tell an order that was not stored from one
    // stored with type 0.
    return std::nullopt;
  }
  return MergedRow{query.getColumn(0).getInt64()};
}

QString shortText(const QJsonObject& json) {
  // Failing inputs can hold very long strings or deep nesting, so the message keeps only the first
  // 2000 bytes. The cut may fall inside a character, which then shows as a replacement character.
  const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(text.left(2000));
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, so the untouched samples are
// tried before any damaged ones. A failure in that first test means the later results for the same
// reader say little.
class JsonFuzzTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Every sample is read back as it was written: the fuzzing starts from records the readers accept.
  void samplesAreReadable() {
    // Here a refusal is a failure too, unlike in the fuzzing: a sample its reader rejects would
    // make nearly every mutation end at the same early error. The test stops at the first such
    // reader.
    for (const Reader& reader : kReaders) {
      const QJsonObject sample = reader.sample();
      try {
        reader.read(sample);
        if (reader.roundTrip) {
          reader.roundTrip(sample);
        }
      } catch (const std::exception& error) {
        QFAIL(qPrintable(QStringLiteral("%1 refuses its own sample: %2")
                             .arg(QLatin1String(reader.name), QString::fromUtf8(error.what()))));
      }
    }
  }

  void mutatedInputNeverCrashes() {
    const double seconds =
        qEnvironmentVariableIsSet("VELTO_FUZZ_SECONDS") ? qEnvironmentVariable("VELTO_FUZZ_SECONDS").toDouble() : 12.0;
    const quint64 seed = qEnvironmentVariableIsSet("VELTO_FUZZ_SEED")
                             ? qEnvironmentVariable("VELTO_FUZZ_SEED").toULongLong()
                             : 0x5EED'13A5ULL;
    // Holds a sample of every record, so each reader also meets the records of all the others.
    QList<QJsonObject> pool;
    for (const Reader& reader : kReaders) {
      pool.append(reader.sample());
    }
    // One generator serves all readers in turn. Adding or moving a line in the table therefore
    // changes the inputs that the readers after it get.
    Mutator mutator(seed, pool);
    // The time is split evenly, so each new reader shortens the share of the rest. With 100
    // readers, 12 seconds would give 120 ms each.
    const qint64 budgetPerReader = static_cast<qint64>(seconds * 1000.0 / std::size(kReaders));
    qint64 total = 0;
    qint64 accepted = 0;
    for (const Reader& reader : kReaders) {
      QElapsedTimer timer;
      timer.start();
      QJsonObject current = reader.sample();
      qint64 runs = 0;
      // Goes on until the time is used up and at least 50 inputs were tried. A slow reader may
      // overrun its share; with a budget of zero each reader still gets its 50.
      while (timer.elapsed() < budgetPerReader || runs < 50) {
        // Mostly stacked changes on the last input; now and then a fresh start from the sample.
        if (runs % 16 == 0) {
          current = reader.sample();
        }
        // An object in gives an object out, so toObject() loses nothing here.
        QJsonObject input = mutator.mutate(current).toObject();
        if (mutator.chance(20)) {
          // Through text: the parser keeps exact integers and meets broken input.
          const QByteArray text = mutator.damageText(QJsonDocument(input).toJson(QJsonDocument::Compact));
          // Damaged text often no longer parses. The input then stays as the mutator built it and
          // is still tried, so the run is not wasted. If it does parse to an object, that object
          // replaces the input; infinities and NaN have become null by then, since JSON text can't
          // hold them.
          const QJsonDocument document = QJsonDocument::fromJson(text);
          if (document.isObject()) {
            input = document.object();
          }
        }
        QString failure;
        if (!readsOrRefuses(reader, input, &failure, &accepted)) {
          // QFAIL returns from the test, so the first bad input ends the run for all readers after
          // it as well. The message carries the exception and the input that caused it.
          QFAIL(qPrintable(QStringLiteral("%1 on %2").arg(failure, shortText(input))));
        }
        // Carries the damage on even when the reader refused the input, so changes pile up until
        // the next fresh start, at most 16 of them.
        current = input;
        ++runs;
      }
      total += runs;
    }
    // The seed is printed even when the default was used, so that a later run can be given the
    // same one.
    qInfo("fuzzed %lld inputs (%lld accepted) with seed %llu", static_cast<long long>(total),
          static_cast<long long>(accepted), static_cast<unsigned long long>(seed));
    // Follows from the minimum in the loop above; the two values of 50 have to be changed
    // together.
    QVERIFY(total >= 50 * static_cast<qint64>(std::size(kReaders)));
  }

  // The order list merged into the store: never a failure, and an order type id that is no whole
  // number inside qint64 is kept as none (0), never as a converted value.
  void mutatedServerOrdersMergeSafely() {
    // The store lives only in memory and goes away with db. It is filled over the whole test, so
    // later merges meet the rows of earlier ones.
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The tables have to exist before the first merge; the statements run in the order the schema
    // lists them.
    for (const QString& statement : db::allSchemaStatements()) {
      db.exec(statement.toStdString());
    }
    const QJsonObject sample = parseSample(kServerOrderSample);
    // The settings sample is in the pool as a foreign record, something that is clearly no order.
    Mutator mutator(fuzzSeed(), {sample, parseSample(kKeptSettingsSample)});
    // A fixed time on the day of the sample's dates, so the result doesn't depend on when the test
    // is run.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-01T12:00:00Z"), Qt::ISODate);
    QElapsedTimer timer;
    timer.start();
    qint64 runs = 0;
    QJsonObject current = sample;
    // At least 200 runs, more than for a record reader, because only every third one damages the
    // number fields directly and only every fifth gets a fresh id.
    while (timer.elapsed() < sideBudgetMs() || runs < 200) {
      if (runs % 16 == 0) {
        current = sample;
      }
      QJsonObject order = mutator.mutate(current).toObject();
      // A random change seldom hits the order type or an item, so every third run aims at them.
      if (runs % 3 == 0) {
        // The fields that carry numbers, damaged directly.
        QJsonObject type = order.value(QStringLiteral("orderType")).toObject();
        // toObject() gives an empty object when an earlier mutation removed or replaced the order
        // type, so the id always lands inside an object again. The same holds for the items, which
        // start again as an empty array.
        type.insert(QStringLiteral("id"), mutator.hostileValue());
        order.insert(QStringLiteral("orderType"), type);
        QJsonArray items = order.value(QStringLiteral("items")).toArray();
        items.append(QJsonObject{{QStringLiteral("id"), mutator.hostileValue()},
                                 {QStringLiteral("quantity"), mutator.hostileValue()},
                                 {QStringLiteral("productVariantPriceId"), mutator.hostileValue()}});
        order.insert(QStringLiteral("items"), items);
      }
      // A fresh server id now and then, so that both the insert and the update path run.
      const bool fresh = runs % 5 == 0;
      if (fresh) {
        // Set after the mutation, so nothing can damage it any more. Run 5 sends id 1005, and
        // since the order is carried on, runs 6 to 9 normally send 1005 again and meet the stored
        // row. After a fresh start the sample's id 41 is used in the same way.
        order.insert(QStringLiteral("id"), static_cast<qint64>(1000 + runs));
      }
      // Reading the list back after each merge also tests the way out: a value that was stored
      // without complaint could still fail there. The window of 3650 days to either side is wide
      // enough for the dates in the sample.
      try {
        (void)order_cache::mergeServerList(db, 1, 7, QJsonArray{order}, now);
        (void)order_cache::readToday(db, 1, now.addDays(-3650), now.addDays(3650));
      } catch (const std::exception& error) {
        QFAIL(qPrintable(
            QStringLiteral("the merge threw %1 on %2").arg(QString::fromUtf8(error.what()), shortText(order))));
      }
      // Taken from the order as it was sent, after all the damage, so that the check compares with
      // what the merge really got.
      const QJsonValue typeId = order.value(QStringLiteral("orderType")).toObject().value(QStringLiteral("id"));
      // In other runs the id may have been removed or replaced by a mutation, so there is no
      // certain row to look up. An order type id that is not a number is only required not to
      // cause a failure.
      if (fresh && typeId.isDouble()) {
        const std::optional<MergedRow> row = mergedRow(db, QString::number(1000 + runs));
        QVERIFY2(row.has_value(), qPrintable(shortText(order)));
        // The expected number goes through the same conversion rule as the record fields. An id of
        // 2 has to be stored as 2, while 1.5 has to give 0 and not 1.
        QCOMPARE(row->orderTypeId, json::wholeNumber<qint64>(typeId).value_or(0));
      }
      current = order;
      ++runs;
    }
    qInfo("merged %lld mutated orders", static_cast<long long>(runs));
  }

  // The kept remote settings read back: never a failure, and a time of last fetch is kept only as
  // the very number the file holds.
  void mutatedKeptSettingsReadSafely() {
    const QJsonObject sample = parseSample(kKeptSettingsSample);
    // The pool holds only the settings sample, so a borrowed record here is another settings
    // object, nested in the wrong place.
    Mutator mutator(fuzzSeed(), {sample});
    QElapsedTimer timer;
    timer.start();
    qint64 runs = 0;
    qint64 kept = 0;
    QJsonObject current = sample;
    while (timer.elapsed() < sideBudgetMs() || runs < 200) {
      if (runs % 16 == 0) {
        current = sample;
      }
      QJsonObject root = mutator.mutate(current).toObject();
      if (runs % 3 == 0) {
        // Aims at the one number this test checks; left to chance, most runs would change some
        // other key.
        root.insert(QStringLiteral("lastFetchTime"), mutator.hostileValue());
      }
      // This reader takes the bytes of the file, so every input goes through text. Infinities and
      // NaN are written as null and reach it in that form.
      QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Compact);
      if (mutator.chance(20)) {
        text = mutator.damageText(text);
      }
      std::optional<plugins::RemoteConfigPlugin::Kept> read;
      try {
        // Returning nothing is a valid answer to a damaged file; throwing is not, whatever the
        // type of the exception.
        read = plugins::RemoteConfigPlugin::readKept(text);
      } catch (...) {
        QFAIL(qPrintable(QStringLiteral("reading the kept settings threw on %1").arg(QString::fromUtf8(text))));
      }
      // Either the whole file or just the time may have been dropped. Both are allowed, so only a
      // time that was kept is checked.
      if (read && read->lastFetchMs) {
        ++kept;
        // Parsed again from the same text, after any damage, and not taken from root. A value that
        // is no number reads as 0 here, so a time made out of the string "12" would fail as 12
        // against 0. The comparison is between doubles, so above 2^53 it can't tell neighbouring
        // integers apart.
        const double written = QJsonDocument::fromJson(text).object().value(QStringLiteral("lastFetchTime")).toDouble();
        QVERIFY2(static_cast<double>(*read->lastFetchMs) == written, text.constData());
      }
      // Carries on the object and not the damaged text, so broken syntax never piles up from one
      // run to the next.
      current = root;
      ++runs;
    }
    qInfo("read %lld mutated settings files (%lld with a time kept)", static_cast<long long>(runs),
          static_cast<long long>(kept));
    // Without this, a reader that dropped every time would pass, because the comparison above
    // would never run.
    QVERIFY(kept > 0);
  }
};

VELTO_TEST_CLASS(JsonFuzzTest);

#include "json_fuzz_test.moc"

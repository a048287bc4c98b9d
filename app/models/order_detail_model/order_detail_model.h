#pragma once

#include "core/json/record.h"
#include "enums/order_status.h"
#include "models/order_type_model/order_type_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// A department type as the single-order query carries it (with its update time; the catalogue has
// its own DepartmentTypeModel).
struct OrderDepartmentTypeModel {
  qint64 id = 0;
  QString name;
  QString shortName;
  QDateTime updatedAt;

  VELTO_RECORD(OrderDepartmentTypeModel);
};

struct OrderedProductPricingModel {
  qint64 id = 0;
  QString name;
  double price = 0;
  QString currency;

  VELTO_RECORD(OrderedProductPricingModel);
};

// One ordered line.
struct OrderedItemDetailModel {
  qint64 id = 0;
  qint64 quantity = 0;
  qint64 productVariantPriceId = 0;
  OrderedProductPricingModel orderedProductPricing;

  VELTO_RECORD(OrderedItemDetailModel);
};

struct OrderedVariantDetailModel {
  qint64 id = 0;
  QString name;
  QList<OrderedItemDetailModel> orderedItems;

  VELTO_RECORD(OrderedVariantDetailModel);
};

struct OrderedProductDetailModel {
  qint64 id = 0;
  QString name;
  std::optional<QString> description;
  QList<OrderedVariantDetailModel> orderedVariants;
  std::optional<OrderDepartmentTypeModel> departmentType;

  VELTO_RECORD(OrderedProductDetailModel);
};

// A booked dining table of one order.
struct BookedPropertyDetailModel {
  qint64 id = 0;
  QString name;
  std::optional<qint64> capacity;

  VELTO_RECORD(BookedPropertyDetailModel);
};

struct BookingDetailsDetailModel {
  std::optional<QList<BookedPropertyDetailModel>> bookedProperties;

  VELTO_RECORD(BookingDetailsDetailModel);
};

// One order in full, as the single-order query gives it (or as rebuilt from the local store).
struct OrderDetailModel {
  qint64 id = 0;
  QString uuid;
  std::optional<qint64> bookingId;
  qint64 branchId = 0;
  QDateTime createdAt;
  qint64 orderTypeId = 0;
  std::optional<QString> customerName;
  std::optional<QString> address;
  std::optional<QString> phoneNumber;
  std::optional<QString> trackId;
  std::optional<QString> description;
  std::optional<QString> duration;
  std::optional<QString> paymentStatus;
  std::optional<QString> settlementNote;
  std::optional<QString> remarks;
  std::optional<double> discount;  // rupees with paisa
  QList<OrderedProductDetailModel> orderedProducts;
  OrderStatus status = OrderStatus::pending;
  std::optional<BookingDetailsDetailModel> bookingDetails;
  double totalPrice = 0;
  OrderTypeModel orderType;
  // Not part of the server's record: true when this detail was rebuilt from the local store because
  // the server could not be asked (its uuid is the stored one), so no bill lookup, payment or
  // checkout may be offered for it.
  bool fromLocalStore = false;

  // Equality and hash take `fromLocalStore` in, and the text names it when it is set.
  bool operator==(const OrderDetailModel&) const = default;
  static OrderDetailModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

size_t qHash(const OrderDetailModel& value, size_t seed = 0);

}  // namespace velto

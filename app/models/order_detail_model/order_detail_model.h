#pragma once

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

  bool operator==(const OrderDepartmentTypeModel&) const = default;
  static OrderDepartmentTypeModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

struct OrderedProductPricingModel {
  qint64 id = 0;
  QString name;
  double price = 0;
  QString currency;

  bool operator==(const OrderedProductPricingModel&) const = default;
  static OrderedProductPricingModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

// One ordered line.
struct OrderedItemDetailModel {
  qint64 id = 0;
  qint64 quantity = 0;
  qint64 productVariantPriceId = 0;
  OrderedProductPricingModel orderedProductPricing;

  bool operator==(const OrderedItemDetailModel&) const = default;
  static OrderedItemDetailModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

struct OrderedVariantDetailModel {
  qint64 id = 0;
  QString name;
  QList<OrderedItemDetailModel> orderedItems;

  bool operator==(const OrderedVariantDetailModel&) const = default;
  static OrderedVariantDetailModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

struct OrderedProductDetailModel {
  qint64 id = 0;
  QString name;
  std::optional<QString> description;
  QList<OrderedVariantDetailModel> orderedVariants;
  std::optional<OrderDepartmentTypeModel> departmentType;

  bool operator==(const OrderedProductDetailModel&) const = default;
  static OrderedProductDetailModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

// A booked dining table of one order.
struct BookedPropertyDetailModel {
  qint64 id = 0;
  QString name;
  std::optional<qint64> capacity;

  bool operator==(const BookedPropertyDetailModel&) const = default;
  static BookedPropertyDetailModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

struct BookingDetailsDetailModel {
  std::optional<QList<BookedPropertyDetailModel>> bookedProperties;

  bool operator==(const BookingDetailsDetailModel&) const = default;
  static BookingDetailsDetailModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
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

  bool operator==(const OrderDetailModel&) const = default;
  static OrderDetailModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

size_t qHash(const OrderDepartmentTypeModel& value, size_t seed = 0);
size_t qHash(const OrderedProductPricingModel& value, size_t seed = 0);
size_t qHash(const OrderedItemDetailModel& value, size_t seed = 0);
size_t qHash(const OrderedVariantDetailModel& value, size_t seed = 0);
size_t qHash(const OrderedProductDetailModel& value, size_t seed = 0);
size_t qHash(const BookedPropertyDetailModel& value, size_t seed = 0);
size_t qHash(const BookingDetailsDetailModel& value, size_t seed = 0);
size_t qHash(const OrderDetailModel& value, size_t seed = 0);

}  // namespace velto

#pragma once

#include "enums/order_status.h"
#include "models/order_type_model/order_type_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

struct OrderPricingDetails {
  qint64 id = 0;
  std::optional<QString> name;
  QString currency;
  double price = 0;
  qint64 variantId = 0;

  bool operator==(const OrderPricingDetails&) const = default;
  static OrderPricingDetails fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

struct OrderVariantDetails {
  qint64 id = 0;
  std::optional<QString> name;

  bool operator==(const OrderVariantDetails&) const = default;
  static OrderVariantDetails fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

struct OrderProductDetails {
  std::optional<OrderPricingDetails> pricing;
  std::optional<OrderVariantDetails> variant;

  bool operator==(const OrderProductDetails&) const = default;
  static OrderProductDetails fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

// One line of an order as lists carry it.
struct OrderExtendedItem {
  qint64 id = 0;
  qint64 quantity = 0;
  qint64 productVariantPriceId = 0;
  std::optional<OrderProductDetails> productDetails;

  bool operator==(const OrderExtendedItem&) const = default;
  static OrderExtendedItem fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

// A booked dining table.
struct OrderBookedProperty {
  qint64 id = 0;
  QString name;

  bool operator==(const OrderBookedProperty&) const = default;
  static OrderBookedProperty fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

struct OrderBookingDetails {
  std::optional<QList<OrderBookedProperty>> bookedProperties;

  bool operator==(const OrderBookingDetails&) const = default;
  static OrderBookingDetails fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

// An order as lists carry it: the dashboard, the history, live branch updates and the local cache.
// `id` is the server's id; an order that exists only in the local cache carries minus its local row
// id, so the two ranges never meet and a local id is never sent to the server.
struct OrderModel {
  qint64 id = 0;
  QString uuid;
  std::optional<QString> trackId;
  std::optional<QString> description;
  std::optional<QString> address;
  std::optional<QString> phoneNumber;
  OrderStatus status = OrderStatus::pending;
  double totalPrice = 0;
  std::optional<QString> duration;
  std::optional<bool> isArchived;
  std::optional<QString> customerName;
  std::optional<qint64> bookingId;
  std::optional<QString> completedAt;
  QString createdAt;
  std::optional<QString> updatedAt;
  qint64 branchId = 0;
  qint64 orderTypeId = 0;
  std::optional<QString> remaningTime;
  std::optional<QString> paymentStatus;
  std::optional<double> discount;  // rupees with paisa
  std::optional<OrderTypeModel> orderType;
  std::optional<OrderBookingDetails> bookingDetails;
  std::optional<QList<OrderExtendedItem>> items;

  bool operator==(const OrderModel&) const = default;
  // Strict: fails with json::JsonTypeError for a missing, null or mistyped required field at any
  // level, and with EnumValueError for a status that is not one of the six wire values.
  static OrderModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;

  // An order that exists only in the local store (not yet known to the server).
  bool isLocalOnly() const { return id < 0; }
};

size_t qHash(const OrderPricingDetails& value, size_t seed = 0);
size_t qHash(const OrderVariantDetails& value, size_t seed = 0);
size_t qHash(const OrderProductDetails& value, size_t seed = 0);
size_t qHash(const OrderExtendedItem& value, size_t seed = 0);
size_t qHash(const OrderBookedProperty& value, size_t seed = 0);
size_t qHash(const OrderBookingDetails& value, size_t seed = 0);
size_t qHash(const OrderModel& value, size_t seed = 0);

}  // namespace velto

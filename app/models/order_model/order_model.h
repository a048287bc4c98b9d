#pragma once

#include "core/json/record.h"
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

  VELTO_RECORD(OrderPricingDetails);
};

struct OrderVariantDetails {
  qint64 id = 0;
  std::optional<QString> name;

  VELTO_RECORD(OrderVariantDetails);
};

struct OrderProductDetails {
  std::optional<OrderPricingDetails> pricing;
  std::optional<OrderVariantDetails> variant;

  VELTO_RECORD(OrderProductDetails);
};

// One line of an order as lists carry it.
struct OrderExtendedItem {
  qint64 id = 0;
  qint64 quantity = 0;
  qint64 productVariantPriceId = 0;
  std::optional<OrderProductDetails> productDetails;

  VELTO_RECORD(OrderExtendedItem);
};

// A booked dining table.
struct OrderBookedProperty {
  qint64 id = 0;
  QString name;

  VELTO_RECORD(OrderBookedProperty);
};

struct OrderBookingDetails {
  std::optional<QList<OrderBookedProperty>> bookedProperties;

  VELTO_RECORD(OrderBookingDetails);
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

  // Strict: fails with json::JsonTypeError for a missing, null or mistyped required field at any
  // level, and with EnumValueError for a status that is not one of the six wire values.
  VELTO_RECORD(OrderModel);

  // An order that exists only in the local store (not yet known to the server).
  bool isLocalOnly() const { return id < 0; }
};

}  // namespace velto

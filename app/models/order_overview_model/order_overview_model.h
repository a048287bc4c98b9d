#pragma once

#include "enums/order_status.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace velto {

// The number of orders with one status.
struct StatusBreakdown {
  qint64 count = 0;
  OrderStatus status = OrderStatus::pending;

  bool operator==(const StatusBreakdown&) const = default;
  static StatusBreakdown fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

// One interval of the order overview of a branch. Every field is required.
struct OrderOverviewModel {
  qint64 totalOrders = 0;
  QString date;
  double avgDuration = 0;
  qint64 deliveryCount = 0;
  qint64 dineInCount = 0;
  QList<StatusBreakdown> statusBreakdown;

  bool operator==(const OrderOverviewModel&) const = default;
  static OrderOverviewModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

// One order type's share of an interval.
struct SalesByTypeModel {
  qint64 orderTypeId = 0;
  QString orderTypeName;
  double revenue = 0;
  qint64 orderCount = 0;

  bool operator==(const SalesByTypeModel&) const = default;
  static SalesByTypeModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

// The revenue of one interval of a branch. Every field is required.
struct SalesOverviewModel {
  double totalRevenue = 0;
  QList<SalesByTypeModel> salesByType;
  QString date;

  bool operator==(const SalesOverviewModel&) const = default;
  static SalesOverviewModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

size_t qHash(const StatusBreakdown& value, size_t seed = 0);
size_t qHash(const OrderOverviewModel& value, size_t seed = 0);
size_t qHash(const SalesByTypeModel& value, size_t seed = 0);
size_t qHash(const SalesOverviewModel& value, size_t seed = 0);

}  // namespace velto

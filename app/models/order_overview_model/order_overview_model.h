#pragma once

#include "core/json/record.h"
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

  VELTO_RECORD(StatusBreakdown);
};

// One interval of the order overview of a branch. Every field is required.
struct OrderOverviewModel {
  qint64 totalOrders = 0;
  QString date;
  double avgDuration = 0;
  qint64 deliveryCount = 0;
  qint64 dineInCount = 0;
  QList<StatusBreakdown> statusBreakdown;

  VELTO_RECORD(OrderOverviewModel);
};

// One order type's share of an interval.
struct SalesByTypeModel {
  qint64 orderTypeId = 0;
  QString orderTypeName;
  double revenue = 0;
  qint64 orderCount = 0;

  VELTO_RECORD(SalesByTypeModel);
};

// The revenue of one interval of a branch. Every field is required.
struct SalesOverviewModel {
  double totalRevenue = 0;
  QList<SalesByTypeModel> salesByType;
  QString date;

  VELTO_RECORD(SalesOverviewModel);
};

}  // namespace velto

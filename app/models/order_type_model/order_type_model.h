#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// An order type (dine in, delivery, pickup …) offered to a branch type.
struct OrderTypeModel {
  qint64 id = 0;
  QString name;
  std::optional<qint64> branchTypeId;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  bool operator==(const OrderTypeModel&) const = default;
  // A missing id or name fails.
  static OrderTypeModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

size_t qHash(const OrderTypeModel& value, size_t seed = 0);

}  // namespace velto

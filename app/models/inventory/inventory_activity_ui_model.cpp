/*
 * Gives an activity row its printable text and a hash that agrees with its equality.
 */
#include "models/inventory/inventory_activity_ui_model.h"

#include <QHash>

namespace velto {

QString InventoryActivityUiModel::toString() const {
  // One arg() call fills all markers in a single pass, so a title containing "%2" is printed
  // unchanged, where chained calls would substitute into it. This overload takes only strings,
  // hence the conversions of batchId and date.
  return QStringLiteral(
             "InventoryActivityUiModel(title: %1, time: %2, subtitle: %3, actionText: %4, actionType: %5, "
             "batchType: %6, batchId: %7, date: %8)")
      .arg(title, time, subtitle, actionText, actionType, batchType, QString::number(batchId),
           date.toString(Qt::ISODateWithMs));
}

size_t qHash(const InventoryActivityUiModel& value, size_t seed) {
  // Covers the same members as the defaulted operator==, so equal rows hash alike. A new member is
  // compared automatically but has to be added here by hand.
  return qHashMulti(seed, value.title, value.time, value.subtitle, value.actionText, value.actionType, value.batchType,
                    value.batchId, value.date);
}

}  // namespace velto

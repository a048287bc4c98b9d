#pragma once

#include <QDateTime>
#include <QString>

namespace velto {

// One stock movement as the activities screen shows it: a purchase ("PURCHASE") or a closing (any
// other type) with its item count, how long ago it was, and the batch it opens.
struct InventoryActivityUiModel {
  QString title;
  QString time;
  QString subtitle;
  QString actionText;
  QString actionType;
  QString batchType;
  qint64 batchId = 0;
  QDateTime date;

  bool operator==(const InventoryActivityUiModel&) const = default;
  // "InventoryActivityUiModel(title: …, time: …, …, date: …)".
  QString toString() const;
};

size_t qHash(const InventoryActivityUiModel& value, size_t seed = 0);

}  // namespace velto

#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace velto {

// The branch's turnover for a fiscal year against the tax authority's thresholds. Every key is
// required.
struct TurnoverInsightModel {
  QString fiscalYear;
  double totalRevenue = 0;
  double grossRevenue = 0;
  double adjustments = 0;
  qint64 billCount = 0;
  qint64 adjustmentCount = 0;
  double vatThreshold = 0;
  double ebillingThreshold = 0;
  double cbmsThreshold = 0;
  double vatThresholdPercent = 0;
  double ebillingThresholdPercent = 0;
  double cbmsThresholdPercent = 0;
  QString warningLevel;
  QList<QString> recommendedActions;

  VELTO_RECORD(TurnoverInsightModel);
};

}  // namespace velto

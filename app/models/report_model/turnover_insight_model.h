#pragma once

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

  bool operator==(const TurnoverInsightModel&) const = default;
  static TurnoverInsightModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

size_t qHash(const TurnoverInsightModel& value, size_t seed = 0);

}  // namespace velto

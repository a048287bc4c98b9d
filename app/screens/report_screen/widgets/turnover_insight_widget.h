#pragma once

#include "models/report_model/turnover_insight_model.h"

#include <QColor>
#include <QWidget>

namespace velto {

// The Billing Insight tab: the fiscal year's billed sales against the VAT, electronic-billing and
// CBMS thresholds, the server's warning level and its recommended actions.
class TurnoverInsightWidget : public QWidget {
  Q_OBJECT
 public:
  explicit TurnoverInsightWidget(TurnoverInsightModel insight, QWidget* parent = nullptr);

  // "Rs. 1,234,567.89"; "-Rs. 150.00" for a negative amount.
  static QString money(double rupees);
  // Red for "high", amber for "medium" (any case), else the accent colour.
  static QColor warningColour(const QString& level);
  // The bar's fill: percent / 100 held between 0 and 1.
  static double barFill(double percent);
};

}  // namespace velto

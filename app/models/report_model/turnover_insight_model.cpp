/*
 * Ties the JSON keys of a fiscal year's turnover figures to the TurnoverInsightModel members. The
 * two counts go through truncRequired, while amounts and percentages are plain doubles.
 */
#include "models/report_model/turnover_insight_model.h"

#include "core/json/json_fields.h"
#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {
using json::required;
using json::truncRequired;
using M = TurnoverInsightModel;

// Many members share the type double, so a key paired with the wrong one still compiles; check
// both halves of an entry when changing it.
const auto kTurnoverInsightFields = std::make_tuple(
    required("fiscalYear", &M::fiscalYear), required("totalRevenue", &M::totalRevenue),
    required("grossRevenue", &M::grossRevenue), required("adjustments", &M::adjustments),
    truncRequired("billCount", &M::billCount), truncRequired("adjustmentCount", &M::adjustmentCount),
    required("vatThreshold", &M::vatThreshold), required("ebillingThreshold", &M::ebillingThreshold),
    required("cbmsThreshold", &M::cbmsThreshold), required("vatThresholdPercent", &M::vatThresholdPercent),
    required("ebillingThresholdPercent", &M::ebillingThresholdPercent),
    required("cbmsThresholdPercent", &M::cbmsThresholdPercent), required("warningLevel", &M::warningLevel),
    required("recommendedActions", &M::recommendedActions));
}  // namespace

VELTO_RECORD_FIELDS(TurnoverInsightModel, kTurnoverInsightFields)

}  // namespace velto

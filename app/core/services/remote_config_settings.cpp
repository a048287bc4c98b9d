#include "core/services/remote_config_settings.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {

using json::defaulted;
using json::lenient;

using I = InventoryConfig;
// The inventory switches are read leniently: absent, null or not a boolean is false.
const auto kInventoryFields =
    std::make_tuple(lenient("isEnabled", &I::isEnabled), lenient("showStockFilterTabs", &I::showStockFilterTabs));

using M = AppSettingsModel;
// Missing keys and nulls keep the defaults; a value of the wrong JSON kind fails the whole record.
const auto kSettingsFields = std::make_tuple(
    defaulted("androidAppVersion", &M::androidAppVersion), defaulted("iosAppVersion", &M::iosAppVersion),
    defaulted("desktopAppVersion", &M::desktopAppVersion), defaulted("androidForceUpdate", &M::androidForceUpdate),
    defaulted("iosForceUpdate", &M::iosForceUpdate), defaulted("desktopForceUpdate", &M::desktopForceUpdate),
    defaulted("enableOfflineSync", &M::enableOfflineSync),
    defaulted("enableOfflineOrderCreation", &M::enableOfflineOrderCreation),
    defaulted("enablePrinting", &M::enablePrinting), defaulted("enableProductFeature", &M::enableProductFeature),
    defaulted("enableBillingFeature", &M::enableBillingFeature),
    defaulted("enableBillingInsight", &M::enableBillingInsight), defaulted("billingManualUrl", &M::billingManualUrl),
    defaulted("showApplyBilling", &M::showApplyBilling), defaulted("inventory", &M::inventory));

}  // namespace

InventoryConfig InventoryConfig::fromMap(const QJsonObject& map) {
  return json::readRecord<InventoryConfig>("InventoryConfig", map, kInventoryFields);
}

AppSettingsModel AppSettingsModel::fromJson(const QJsonObject& json) {
  return json::readRecord<AppSettingsModel>("appSettings", json, kSettingsFields);
}

QJsonObject AppSettingsModel::toJson() const { return json::writeRecord(*this, kSettingsFields); }

}  // namespace velto

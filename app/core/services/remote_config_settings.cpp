#include "core/services/remote_config_settings.h"

#include <stdexcept>

namespace velto {

namespace {
void readText(const QJsonObject& json, const char* key, QString& target) {
  const QJsonValue value = json.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull()) {
    return;
  }
  if (!value.isString()) {
    throw std::invalid_argument(std::string("appSettings: ") + key + " is not a string");
  }
  target = value.toString();
}

void readBool(const QJsonObject& json, const char* key, bool& target) {
  const QJsonValue value = json.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull()) {
    return;
  }
  if (!value.isBool()) {
    throw std::invalid_argument(std::string("appSettings: ") + key + " is not a boolean");
  }
  target = value.toBool();
}
}  // namespace

InventoryConfig InventoryConfig::fromMap(const QJsonObject& map) {
  InventoryConfig config;
  config.isEnabled = map.value(QStringLiteral("isEnabled")).toBool(false);
  config.showStockFilterTabs = map.value(QStringLiteral("showStockFilterTabs")).toBool(false);
  return config;
}

AppSettingsModel AppSettingsModel::fromJson(const QJsonObject& json) {
  AppSettingsModel model;
  readText(json, "androidAppVersion", model.androidAppVersion);
  readText(json, "iosAppVersion", model.iosAppVersion);
  readText(json, "desktopAppVersion", model.desktopAppVersion);
  readBool(json, "androidForceUpdate", model.androidForceUpdate);
  readBool(json, "iosForceUpdate", model.iosForceUpdate);
  readBool(json, "desktopForceUpdate", model.desktopForceUpdate);
  readBool(json, "enableOfflineSync", model.enableOfflineSync);
  readBool(json, "enableOfflineOrderCreation", model.enableOfflineOrderCreation);
  readBool(json, "enablePrinting", model.enablePrinting);
  readBool(json, "enableProductFeature", model.enableProductFeature);
  readBool(json, "enableBillingFeature", model.enableBillingFeature);
  readBool(json, "enableBillingInsight", model.enableBillingInsight);
  readText(json, "billingManualUrl", model.billingManualUrl);
  readBool(json, "showApplyBilling", model.showApplyBilling);
  const QJsonValue inventory = json.value(QStringLiteral("inventory"));
  if (!inventory.isUndefined() && !inventory.isNull()) {
    if (!inventory.isObject()) {
      throw std::invalid_argument("appSettings: inventory is not an object");
    }
    model.inventory = inventory.toObject();
  }
  return model;
}

QJsonObject AppSettingsModel::toJson() const {
  return {{QStringLiteral("androidAppVersion"), androidAppVersion},
          {QStringLiteral("iosAppVersion"), iosAppVersion},
          {QStringLiteral("desktopAppVersion"), desktopAppVersion},
          {QStringLiteral("androidForceUpdate"), androidForceUpdate},
          {QStringLiteral("iosForceUpdate"), iosForceUpdate},
          {QStringLiteral("desktopForceUpdate"), desktopForceUpdate},
          {QStringLiteral("enableOfflineSync"), enableOfflineSync},
          {QStringLiteral("enableOfflineOrderCreation"), enableOfflineOrderCreation},
          {QStringLiteral("enablePrinting"), enablePrinting},
          {QStringLiteral("enableProductFeature"), enableProductFeature},
          {QStringLiteral("enableBillingFeature"), enableBillingFeature},
          {QStringLiteral("enableBillingInsight"), enableBillingInsight},
          {QStringLiteral("billingManualUrl"), billingManualUrl},
          {QStringLiteral("showApplyBilling"), showApplyBilling},
          {QStringLiteral("inventory"), inventory}};
}

}  // namespace velto

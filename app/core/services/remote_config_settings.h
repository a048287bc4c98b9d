#pragma once

#include <QJsonObject>
#include <QString>

namespace velto {

// The inventory switches nested in the remote settings. Absent, null or non-boolean values are
// false.
struct InventoryConfig {
  bool isEnabled = false;
  bool showStockFilterTabs = false;

  static InventoryConfig fromMap(const QJsonObject& map);
  bool operator==(const InventoryConfig&) const = default;
};

// The remote settings held under the remote-configuration key "appSettings".
struct AppSettingsModel {
  QString androidAppVersion = QStringLiteral("1.0.0");
  QString iosAppVersion = QStringLiteral("1.0.0");
  QString desktopAppVersion = QStringLiteral("1.0.0");
  bool androidForceUpdate = false;
  bool iosForceUpdate = false;
  bool desktopForceUpdate = false;
  bool enableOfflineSync = false;
  bool enableOfflineOrderCreation = false;
  bool enablePrinting = false;
  bool enableProductFeature = false;
  bool enableBillingFeature = false;
  bool enableBillingInsight = false;
  QString billingManualUrl;
  bool showApplyBilling = true;
  QJsonObject inventory;

  // Missing keys and nulls take the defaults. A value of the wrong JSON type throws
  // json::JsonTypeError, so one malformed key discards the whole record.
  static AppSettingsModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  bool operator==(const AppSettingsModel&) const = default;
};

}  // namespace velto

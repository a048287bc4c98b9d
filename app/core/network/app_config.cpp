/*
 * Answers configuration questions from two sources. Feature flags are read from the settings held
 * by the RemoteConfigService singleton, while endpoints come from the environment or, failing
 * that, from constants of the build. Nothing is cached here, so each call looks at its source
 * again.
 */
#include "core/network/app_config.h"

#include "core/services/remote_config_service.h"
#include "velto_build_config.h"

namespace velto {

namespace {
// An empty variable counts as unset: with VELTO_API_URL set to "" the built-in address is
// returned, so an override cannot blank an endpoint.
QString setting(const char* name, const char* builtIn) {
  const QString value = qEnvironmentVariable(name);
  return value.isEmpty() ? QString::fromUtf8(builtIn) : value;
}
const AppSettingsModel& settings() { return RemoteConfigService::instance().settings(); }
}  // namespace

bool AppConfig::enableOfflineSync() { return settings().enableOfflineSync; }
bool AppConfig::enableOfflineOrderCreation() { return settings().enableOfflineOrderCreation; }
bool AppConfig::enablePrinting() { return settings().enablePrinting; }
bool AppConfig::enableProductsFeature() { return settings().enableProductFeature; }
bool AppConfig::enableBillingFeature() { return settings().enableBillingFeature; }
bool AppConfig::enableBillingInsight() { return settings().enableBillingInsight; }
bool AppConfig::showApplyBilling() { return settings().showApplyBilling; }
QString AppConfig::billingManualUrl() { return settings().billingManualUrl; }
InventoryConfig AppConfig::inventory() { return InventoryConfig::fromMap(settings().inventory); }

// The quoted name is the environment variable; the bare one is the build's macro.
QString AppConfig::baseUrl() { return setting("VELTO_API_URL", VELTO_API_URL); }
QString AppConfig::billingUrl() { return setting("VELTO_BILLING_URL", VELTO_BILLING_URL); }
QString AppConfig::wsUrl() { return setting("VELTO_WS_URL", VELTO_WS_URL); }
QString AppConfig::remoteConfigUrl() { return setting("VELTO_REMOTE_CONFIG_URL", VELTO_REMOTE_CONFIG_URL); }
QString AppConfig::telemetryUrl() { return setting("VELTO_TELEMETRY_URL", VELTO_TELEMETRY_URL); }

}  // namespace velto

#pragma once

#include "core/services/remote_config_settings.h"

#include <QString>

namespace velto {

// The one way the application reads its feature flags and endpoints.
//
// Flags come from the remote configuration fetched at start-up and stay fixed for the run.
// Endpoints are build-time settings (velto_build_config.h); for tests and the run script each can be
// overridden by an environment variable of the same name, read on every call:
//   VELTO_API_URL, VELTO_BILLING_URL, VELTO_WS_URL, VELTO_REMOTE_CONFIG_URL, VELTO_TELEMETRY_URL
class AppConfig {
 public:
  static bool enableOfflineSync();
  static bool enableOfflineOrderCreation();
  static bool enablePrinting();
  static bool enableProductsFeature();
  static bool enableBillingFeature();
  static bool enableBillingInsight();
  static bool showApplyBilling();
  static QString billingManualUrl();
  // A new record parsed from the settings' "inventory" object on every call.
  static InventoryConfig inventory();

  // Main API endpoint.
  static QString baseUrl();
  // Billing endpoint.
  static QString billingUrl();
  // GraphQL websocket endpoint.
  static QString wsUrl();
  static QString socketUrl() { return wsUrl(); }
  // Remote-configuration document, handed to the remote-configuration plugin.
  static QString remoteConfigUrl();
  // OTLP/HTTP trace endpoint of the collector.
  static QString telemetryUrl();
};

}  // namespace velto

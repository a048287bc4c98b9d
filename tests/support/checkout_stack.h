#pragma once

// Checkout over real services against the stand-in on loopback: the application's GraphQL client
// signed in as the demo owner, the billing and profile repositories, this terminal's device record in
// an in-memory secure store, and settled demo orders made on the stand-in.

#include "core/network/graphql_service.h"
#include "core/services/pos_mode_service.h"
#include "models/order_detail_model/order_detail_model.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/billing_repo/billing_repo.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"
#include "support/backend_launcher.h"
#include "support/core_fixtures.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace velto::test {

struct CheckoutStack {
  CheckoutStack();
  ~CheckoutStack();

  // Starts the stand-in, signs in, adds the priced catalogue and registers this terminal's device for
  // branch 1 (made ready, stored in the secure store) unless `withDevice` is false.
  bool start(QString* why, bool withDevice = true);

  // A completed order of branch 1 with these pricings and quantities, paid in full in cash; read
  // back as the order-details screens hold it.
  OrderDetailModel settledOrder(const QList<QPair<qint64, qint64>>& pricingQuantities,
                                std::optional<double> discount = std::nullopt);
  // Changes branch 1's profile on the stand-in (billType, isVatInclusive, cbmsEnabled …).
  void patchProfile(const QJsonObject& input);
  // The stand-in's stored bills (all of them, or those of one order).
  QJsonArray serverBills(const QString& orderUuid = QString());
  int journalCount(const QString& operation);

  BackendLauncher backend;
  StorageFixture store;
  std::unique_ptr<GraphQLService> graphql;
  std::unique_ptr<BillingRepo> billing;
  std::unique_ptr<BranchBillingProfileRepo> profiles;
  std::unique_ptr<BillingDeviceRepo> devices;
  PosModeService posMode;
  QString token;
  QString deviceId;
  QString deviceSecret;
  int orders = 0;
};

}  // namespace velto::test

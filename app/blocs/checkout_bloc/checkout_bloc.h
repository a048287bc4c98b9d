#pragma once

#include "blocs/checkout_bloc/checkout_event.h"
#include "blocs/checkout_bloc/checkout_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"
#include "models/bill_model/billing_inputs.h"
#include "models/branch_billing_profile_model/branch_billing_profile_model.h"
#include "models/order_detail_model/order_detail_model.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace velto {

class BillingRepo;

// One checkout: settles one order into one tax bill. It computes the amounts and the invoice type
// under the billing rules, keeps the buyer and the payment method as entered, and on finalizing
// creates the bill with this checkout's one idempotency key. A bill the server already holds for
// the order is fetched by the order's uuid instead, so a repeated finalize never makes a second bill.
// Lives as long as the checkout screen.
class CheckoutBloc : public Bloc<CheckoutEvent, CheckoutState> {
 public:
  // Deletes the persisted pending cart snapshot and drops the cart's in-memory snapshot.
  using CartSnapshotClearer = std::function<QCoro::Task<>()>;

  static inline const QString kFallbackMessage = QStringLiteral("Unable to complete checkout. Please try again.");
  static inline const QString kCancelledBillMessage = QStringLiteral("This order's bill was cancelled");

  CheckoutBloc(BranchBillingProfileModel profile, BillingRepo& repo, std::optional<QString> deviceId,
               std::optional<QString> deviceSecret, OrderDetailModel order, QString issuerName,
               CartSnapshotClearer clearCartSnapshot = {}, QObject* parent = nullptr);

  // "req-<order id>-<ms since the epoch at construction>", sent on every finalize of this checkout.
  const QString& idempotencyKey() const { return m_idempotencyKey; }

  // The bill input for the form state at the given instant (exposed for tests).
  CreateBillInput buildInput(const CheckoutEditing& form, const QDateTime& now) const;
  // The initial form of an order under a profile.
  static CheckoutEditing initialForm(const BranchBillingProfileModel& profile, const OrderDetailModel& order);
  // quantity × price summed over the order's lines, rounded to cents.
  static double linesSubtotal(const OrderDetailModel& order);

 private:
  QCoro::Task<> onUpdateBuyerInfo(CheckoutUpdateBuyerInfo event);
  QCoro::Task<> onUpdatePaymentMethod(CheckoutUpdatePaymentMethod event);
  QCoro::Task<> onFinalizeBill(CheckoutFinalizeBill event);
  QStringList bookedTableNames() const;

  BranchBillingProfileModel m_profile;
  BillingRepo& m_repo;
  std::optional<QString> m_deviceId;
  std::optional<QString> m_deviceSecret;
  OrderDetailModel m_order;
  QString m_issuerName;
  CartSnapshotClearer m_clearCartSnapshot;
  QString m_idempotencyKey;
  // An earlier finalize failed: its bill may exist on the server as that attempt's form made it, so
  // an answer from now on is shown as stored, never as the form reads now.
  bool m_finalizeFailed = false;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto

#pragma once

#include "blocs/checkout_bloc/checkout_bloc.h"
#include "models/billing_device_model/billing_device_model.h"
#include "models/branch_billing_profile_model/branch_billing_profile_model.h"
#include "models/order_detail_model/order_detail_model.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace velto {

class BillingDeviceRepo;
class BillingRepo;
class BranchBillingProfileRepo;
class PosModeService;

// What the gate found, in the order its checks run.
enum class CheckoutMode { ready, missingProfile, missingDevice, deviceNotReady, posModeDisabled };

struct CheckoutAccessState {
  CheckoutMode mode = CheckoutMode::posModeDisabled;
  std::optional<BranchBillingProfileModel> profile;  // absent for posModeDisabled and missingProfile
  std::optional<BillingDeviceModel> device;          // present for deviceNotReady and ready
};

// The gate: POS mode on, a billing profile for the order's branch, and a billing device stored on
// this terminal for that branch whose status reads ready or active (any letter case). The first
// check that fails decides; a failing lookup fails the whole check.
QCoro::Task<CheckoutAccessState> loadCheckoutAccess(PosModeService& posMode, BranchBillingProfileRepo& profiles,
                                                    BillingDeviceRepo& devices, qint64 branchId);

// What the checkout screen asks of billing: whether this terminal may bill an order's branch, and
// the state holder of one settlement once it may.
class CheckoutService {
 public:
  CheckoutService(PosModeService& posMode, BranchBillingProfileRepo& profiles, BillingDeviceRepo& devices,
                  BillingRepo& billing)
      : m_posMode(posMode), m_profiles(profiles), m_devices(devices), m_billing(billing) {}

  QCoro::Task<CheckoutAccessState> loadAccess(qint64 branchId);
  // The settlement of `order` billed under `profile` from `device`.
  std::unique_ptr<CheckoutBloc> createBloc(const BranchBillingProfileModel& profile, const BillingDeviceModel& device,
                                           OrderDetailModel order, QString issuerName,
                                           CheckoutBloc::CartSnapshotClearer clearCart);

 private:
  PosModeService& m_posMode;
  BranchBillingProfileRepo& m_profiles;
  BillingDeviceRepo& m_devices;
  BillingRepo& m_billing;
};

}  // namespace velto

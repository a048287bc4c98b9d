/*
 * Decides whether this terminal may bill a branch and builds the holder of one settlement. The
 * checks run one after another, and the state returned carries what was found up to the one that
 * failed. A caller runs loadAccess first and passes the profile and device it found to createBloc,
 * which needs both.
 */
#include "blocs/checkout_bloc/checkout_access.h"

#include "core/services/pos_mode_service.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/billing_repo/billing_repo.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"

namespace velto {

QCoro::Task<CheckoutAccessState> loadCheckoutAccess(PosModeService& posMode, BranchBillingProfileRepo& profiles,
                                                    BillingDeviceRepo& devices, qint64 branchId) {
  // With POS mode off neither repository is asked.
  if (!posMode.isPosMode()) {
    co_return CheckoutAccessState{CheckoutMode::posModeDisabled, std::nullopt, std::nullopt};
  }
  // Both lookups use the order's branch, not the branch selected in the application.
  std::optional<BranchBillingProfileModel> profile = co_await profiles.getBranchBillingProfile(branchId);
  if (!profile) {
    co_return CheckoutAccessState{CheckoutMode::missingProfile, std::nullopt, std::nullopt};
  }
  std::optional<BillingDeviceModel> device = co_await devices.getLocalDevice(branchId);
  if (!device) {
    co_return CheckoutAccessState{CheckoutMode::missingDevice, std::move(profile), std::nullopt};
  }
  // Lower-cased so that READY and Active match as well; any other text gives deviceNotReady, with
  // the profile and device still filled in.
  const QString status = device->status.toLower();
  const CheckoutMode mode = status == QLatin1String("ready") || status == QLatin1String("active")
                                ? CheckoutMode::ready
                                : CheckoutMode::deviceNotReady;
  co_return CheckoutAccessState{mode, std::move(profile), std::move(device)};
}

QCoro::Task<CheckoutAccessState> CheckoutService::loadAccess(qint64 branchId) {
  // Hands the task on without awaiting it. The task refers to the repositories themselves, not to
  // this object, so those have to live until it ends.
  return loadCheckoutAccess(m_posMode, m_profiles, m_devices, branchId);
}

std::unique_ptr<CheckoutBloc> CheckoutService::createBloc(const BranchBillingProfileModel& profile,
                                                          const BillingDeviceModel& device, OrderDetailModel order,
                                                          QString issuerName,
                                                          CheckoutBloc::CartSnapshotClearer clearCart) {
  return std::make_unique<CheckoutBloc>(profile, m_billing, device.deviceId, device.secret, std::move(order),
                                        std::move(issuerName), std::move(clearCart));
}

}  // namespace velto

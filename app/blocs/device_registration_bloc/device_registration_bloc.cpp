/*
 * Moves the device gate from state to state. A check derives the state from the branch's billing
 * profile and the stored device, a registration ends in a pending activation, and an activation
 * ends in ready or blocked. The check has to come first, because it sets the branch that the other
 * two work on. Once its preconditions hold, each of these three handlers emits a progress state,
 * collects its outcome in `next` and emits that only while its guard holds.
 */
#include "blocs/device_registration_bloc/device_registration_bloc.h"

#include "core/services/storage_service.h"
#include "core/utils/clock.h"
#include "core/utils/error_handler.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"

namespace velto {

using namespace device_registration;

DeviceRegistrationBloc::DeviceRegistrationBloc(BillingDeviceRepo& repo, BranchBillingProfileRepo& profiles,
                                               StorageService& storage, QObject* parent)
    : Bloc(Initial{}, parent), m_repo(repo), m_profiles(profiles), m_storage(storage) {
  on<CheckDeviceReadiness>(&DeviceRegistrationBloc::onCheck);
  on<RequireRegistration>(&DeviceRegistrationBloc::onRequire);
  on<device_registration::RegisterDevice>(&DeviceRegistrationBloc::onRegister);
  on<device_registration::MarkDeviceReady>(&DeviceRegistrationBloc::onMarkReady);
}

QCoro::Task<> DeviceRegistrationBloc::onCheck(CheckDeviceReadiness event) {
  const AwaitGuard guard = m_awaits.guard();
  // Stored before anything can fail, so a registration can still follow a check that ended in an
  // error.
  m_branchId = event.branchId;
  emit(Checking{});
  std::optional<DeviceRegistrationState> next;
  try {
    const std::optional<BranchBillingProfileModel> profile =
        co_await m_profiles.getBranchBillingProfile(event.branchId);
    // The holder may be gone after an await. The guard is a local of the coroutine, so it can be
    // tested before the next member is touched.
    if (!guard) {
      co_return;
    }
    if (!profile) {
      next = ProfileMissing{kProfileMissing};
    } else {
      const std::optional<BillingDeviceModel> device = co_await m_repo.getLocalDevice(event.branchId);
      if (!guard) {
        co_return;
      }
      if (!device) {
        // No device is stored for the branch: a registration time left in storage tells a terminal
        // that was registered before from one that never was.
        const std::optional<QString> registeredAt = co_await m_storage.getDeviceRegisteredAt();
        if (!guard) {
          co_return;
        }
        if (registeredAt) {
          next = ReRegistrationRequired{};
        } else {
          next = RegistrationRequired{};
        }
      } else {
        // Lower case makes "READY" and "ready" equal. A status not listed here, even an empty one,
        // counts as pending, whereas onMarkReady() answers it with Blocked.
        const QString status = device->status.toLower();
        if (status == QLatin1String("ready") || status == QLatin1String("active")) {
          next = Ready{*device};
        } else if (status == QLatin1String("suspended")) {
          next = Blocked{kSuspended};
        } else {
          next = ActivationPending{*device};
        }
      }
    }
  } catch (const std::exception& error) {
    next = Error{ErrorHandler::formatError(error, kFallback)};
  }
  // `next` has a value on every path that gets here: each branch of the try block sets it, and so
  // does the catch.
  if (guard) {
    emit(*next);
  }
}

QCoro::Task<> DeviceRegistrationBloc::onRequire(RequireRegistration) {
  emit(RegistrationRequired{});
  co_return;
}

QCoro::Task<> DeviceRegistrationBloc::onRegister(device_registration::RegisterDevice event) {
  const AwaitGuard guard = m_awaits.guard();
  if (!m_branchId) {
    emit(Error{kBranchMissing});
    co_return;
  }
  // Copied, because a later check may replace m_branchId while this handler awaits, and both
  // repository calls must name the same branch.
  const qint64 branch = *m_branchId;
  emit(Registering{});
  std::optional<DeviceRegistrationState> next;
  try {
    const BillingDeviceModel device = co_await m_repo.registerDevice(branch, event.deviceName, event.isOfflineEnabled);
    if (!guard) {
      co_return;
    }
    co_await m_repo.saveLocalDevice(branch, device);
    if (!guard) {
      co_return;
    }
    // Written last, so the time is recorded only after the device has been stored. It is local
    // time with milliseconds and no zone offset; onCheck() only tests whether it is present.
    co_await m_storage.saveDeviceRegisteredAt(
        Clock::current().now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    next = ActivationPending{device};
  } catch (const std::exception& error) {
    next = Error{ErrorHandler::formatError(error, kFallback)};
  }
  if (guard) {
    emit(*next);
  }
}

QCoro::Task<> DeviceRegistrationBloc::onMarkReady(device_registration::MarkDeviceReady event) {
  const AwaitGuard guard = m_awaits.guard();
  // Both optionals are dereferenced below, so a missing branch or secret ends the handler before
  // Activating is emitted.
  if (!m_branchId || !event.device.secret) {
    emit(Error{kInvalidState});
    co_return;
  }
  const qint64 branch = *m_branchId;
  emit(Activating{});
  std::optional<DeviceRegistrationState> next;
  try {
    const BillingDeviceModel device =
        co_await m_repo.markDeviceReady(branch, event.device.deviceId, *event.device.secret);
    const QString status = device.status.toLower();
    if (status == QLatin1String("ready") || status == QLatin1String("active")) {
      next = Ready{device};
    } else {
      // The message takes the status as it was received, not the lower-case copy: "Pending" gives
      // "Unexpected status: Pending".
      next = Blocked{kUnexpectedStatus + device.status};
    }
  } catch (const std::exception& error) {
    next = Error{ErrorHandler::formatError(error, kFallback)};
  }
  if (guard) {
    emit(*next);
  }
}

}  // namespace velto

#pragma once

#include "blocs/device_registration_bloc/device_registration_event.h"
#include "blocs/device_registration_bloc/device_registration_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace velto {

class BillingDeviceRepo;
class BranchBillingProfileRepo;
class StorageService;

// The device gate's state holder: checks the branch's billing profile and this terminal's stored
// device, registers the terminal and activates it. Lives for the whole process.
class DeviceRegistrationBloc : public Bloc<DeviceRegistrationEvent, DeviceRegistrationState> {
 public:
  static inline const QString kProfileMissing = QStringLiteral(
      "This branch does not have an active billing profile. You must complete the billing setup before you can "
      "register POS devices and issue bills.");
  static inline const QString kFallback = QStringLiteral("We could not register the device. Please try again.");
  static inline const QString kBranchMissing = QStringLiteral("Branch ID missing. Cannot register.");
  static inline const QString kInvalidState = QStringLiteral("Invalid state to activate device.");
  static inline const QString kSuspended = QStringLiteral("This device has been suspended.");
  static inline const QString kUnexpectedStatus = QStringLiteral("Unexpected status: ");

  DeviceRegistrationBloc(BillingDeviceRepo& repo, BranchBillingProfileRepo& profiles, StorageService& storage,
                         QObject* parent = nullptr);

  std::optional<qint64> branchId() const { return m_branchId; }

 private:
  QCoro::Task<> onCheck(device_registration::CheckDeviceReadiness event);
  QCoro::Task<> onRequire(device_registration::RequireRegistration event);
  QCoro::Task<> onRegister(device_registration::RegisterDevice event);
  QCoro::Task<> onMarkReady(device_registration::MarkDeviceReady event);

  BillingDeviceRepo& m_repo;
  BranchBillingProfileRepo& m_profiles;
  StorageService& m_storage;
  std::optional<qint64> m_branchId;
  // Ends the guards of handlers still awaiting when the holder goes.
  AwaitScope m_awaits;
};

}  // namespace velto

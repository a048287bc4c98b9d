#pragma once

#include "blocs/devices_bloc/devices_event.h"
#include "blocs/devices_bloc/devices_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velto {

class BillingDeviceRepo;

// The devices page's state holder: every action passes through loading and ends with this
// terminal's device of the branch as the server knows it (or the error).
class DevicesBloc : public Bloc<DevicesEvent, DevicesState> {
 public:
  static inline const QString kFallback = QStringLiteral("Unable to load devices. Please try again.");

  explicit DevicesBloc(BillingDeviceRepo& repo, QObject* parent = nullptr);

  // This terminal's own device of the branch as stored here (with its secret), or nothing.
  QCoro::Task<std::optional<BillingDeviceModel>> localDevice(qint64 branchId);

 private:
  QCoro::Task<> onFetch(devices::FetchDevices event);
  QCoro::Task<> onSuspend(devices::SuspendDevice event);
  QCoro::Task<> onMarkReady(devices::MarkDeviceReady event);
  QCoro::Task<> onRegister(devices::RegisterDevice event);
  // What every handler does: loading, the action (none for a plain fetch), then the refreshed
  // device of the branch; the formatted failure of whichever step failed.
  using Action = std::function<QCoro::Task<>()>;
  QCoro::Task<> perform(qint64 branchId, Action action);

  BillingDeviceRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto

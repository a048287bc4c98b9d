/*
 * Runs each device command as an optional action followed by a refresh, so a handler only builds
 * its action and hands it to perform(). The states go from loading to a list of at most one device
 * or to one formatted error. localDevice() bypasses the states and returns its result straight to
 * the caller.
 */
#include "blocs/devices_bloc/devices_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/billing_device_repo/billing_device_repo.h"

#include <QPointer>

namespace velto {

DevicesBloc::DevicesBloc(BillingDeviceRepo& repo, QObject* parent) : Bloc(DevicesInitial{}, parent), m_repo(repo) {
  on<devices::FetchDevices>(&DevicesBloc::onFetch);
  on<devices::SuspendDevice>(&DevicesBloc::onSuspend);
  on<devices::MarkDeviceReady>(&DevicesBloc::onMarkReady);
  on<devices::RegisterDevice>(&DevicesBloc::onRegister);
}

namespace {

// The action's outcome is the refreshed device, not what the repository answered.
template <typename Result>
QCoro::Task<> discardResult(QCoro::Task<Result> task) {
  co_await std::move(task);
}

}  // namespace

// Takes `action` by value, so the closure and its captured event live in this coroutine's frame
// across the awaits.
QCoro::Task<> DevicesBloc::perform(qint64 branchId, Action action) {
  const AwaitGuard guard = m_awaits.guard();
  emit(DevicesLoading{});
  std::optional<DevicesState> next;
  try {
    // Empty for a fetch, since onFetch() passes nullptr.
    if (action) {
      co_await action();
      if (!guard) {
        co_return;
      }
    }
    // Reached only when the action did not throw; a failed action ends in DevicesError without a
    // refresh.
    const std::optional<BillingDeviceModel> device = co_await m_repo.syncLocalDevice(branchId);
    QList<BillingDeviceModel> list;
    // No device is still a success, with an empty list.
    if (device) {
      list.append(*device);
    }
    next = DevicesSuccess{list};
  } catch (const std::exception& error) {
    next = DevicesError{ErrorHandler::formatError(error, kFallback)};
  }
  if (guard) {
    emit(*next);
  }
}

QCoro::Task<> DevicesBloc::onFetch(devices::FetchDevices event) { co_await perform(event.branchId, nullptr); }

QCoro::Task<> DevicesBloc::onSuspend(devices::SuspendDevice event) {
  // Captures the repository and a copy of the event instead of `this`, so the closure touches no
  // member of the holder.
  Action action = [repo = &m_repo, event] {
    return discardResult(repo->suspendDevice(event.deviceId, event.branchId));
  };
  co_await perform(event.branchId, std::move(action));
}

QCoro::Task<> DevicesBloc::onMarkReady(devices::MarkDeviceReady event) {
  Action action = [repo = &m_repo, event] {
    return discardResult(repo->markDeviceReady(event.branchId, event.deviceId, event.secret));
  };
  co_await perform(event.branchId, std::move(action));
}

QCoro::Task<> DevicesBloc::onRegister(devices::RegisterDevice event) {
  Action action = [repo = &m_repo, event] {
    return discardResult(repo->registerDevice(event.branchId, event.deviceName, event.isOfflineBillingEnabled));
  };
  co_await perform(event.branchId, std::move(action));
}

// Emits nothing and takes no guard; a failure reaches whoever awaits the task.
QCoro::Task<std::optional<BillingDeviceModel>> DevicesBloc::localDevice(qint64 branchId) {
  return m_repo.getLocalDevice(branchId);
}

}  // namespace velto

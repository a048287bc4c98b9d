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

QCoro::Task<> DevicesBloc::refresh(qint64 branchId) {
  QPointer self(this);
  std::optional<DevicesState> next;
  try {
    const std::optional<BillingDeviceModel> device = co_await m_repo.syncLocalDevice(branchId);
    QList<BillingDeviceModel> list;
    if (device) {
      list.append(*device);
    }
    next = DevicesSuccess{list};
  } catch (...) {
    next = DevicesError{ErrorHandler::formatError(std::current_exception(), kFallback)};
  }
  if (self) {
    emit(*next);
  }
}

QCoro::Task<> DevicesBloc::onFetch(devices::FetchDevices event) {
  emit(DevicesLoading{});
  co_await refresh(event.branchId);
}

QCoro::Task<> DevicesBloc::onSuspend(devices::SuspendDevice event) {
  QPointer self(this);
  emit(DevicesLoading{});
  QString failure;
  try {
    co_await m_repo.suspendDevice(event.deviceId, event.branchId);
  } catch (...) {
    failure = ErrorHandler::formatError(std::current_exception(), kFallback);
  }
  if (!self) {
    co_return;
  }
  if (!failure.isEmpty()) {
    emit(DevicesError{failure});
    co_return;
  }
  co_await refresh(event.branchId);
}

QCoro::Task<> DevicesBloc::onMarkReady(devices::MarkDeviceReady event) {
  QPointer self(this);
  emit(DevicesLoading{});
  QString failure;
  try {
    co_await m_repo.markDeviceReady(event.branchId, event.deviceId, event.secret);
  } catch (...) {
    failure = ErrorHandler::formatError(std::current_exception(), kFallback);
  }
  if (!self) {
    co_return;
  }
  if (!failure.isEmpty()) {
    emit(DevicesError{failure});
    co_return;
  }
  co_await refresh(event.branchId);
}

QCoro::Task<> DevicesBloc::onRegister(devices::RegisterDevice event) {
  QPointer self(this);
  emit(DevicesLoading{});
  QString failure;
  try {
    co_await m_repo.registerDevice(event.branchId, event.deviceName, event.isOfflineBillingEnabled);
  } catch (...) {
    failure = ErrorHandler::formatError(std::current_exception(), kFallback);
  }
  if (!self) {
    co_return;
  }
  if (!failure.isEmpty()) {
    emit(DevicesError{failure});
    co_return;
  }
  co_await refresh(event.branchId);
}

}  // namespace velto

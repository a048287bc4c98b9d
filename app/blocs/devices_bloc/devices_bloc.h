#pragma once

#include "blocs/devices_bloc/devices_event.h"
#include "blocs/devices_bloc/devices_state.h"
#include "core/bloc/bloc.h"

#include <qcoro/qcorotask.h>

namespace velto {

class BillingDeviceRepo;

// The devices page's state holder: every action passes through loading and ends with this
// terminal's device of the branch as the server knows it (or the error).
class DevicesBloc : public Bloc<DevicesEvent, DevicesState> {
 public:
  static inline const QString kFallback = QStringLiteral("Unable to load devices. Please try again.");

  explicit DevicesBloc(BillingDeviceRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetch(devices::FetchDevices event);
  QCoro::Task<> onSuspend(devices::SuspendDevice event);
  QCoro::Task<> onMarkReady(devices::MarkDeviceReady event);
  QCoro::Task<> onRegister(devices::RegisterDevice event);
  // Step 3 of every handler: the refreshed device, or the formatted failure.
  QCoro::Task<> refresh(qint64 branchId);

  BillingDeviceRepo& m_repo;
};

}  // namespace velto

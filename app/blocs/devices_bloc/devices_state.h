#pragma once

#include "blocs/marker_states.h"
#include "models/billing_device_model/billing_device_model.h"

#include <QList>
#include <QString>

#include <variant>

namespace velto {

using DevicesInitial = Marker<"DevicesState.initial">;
using DevicesLoading = Marker<"DevicesState.loading">;

// This terminal's device of the branch, refreshed from the server: empty or one element.
struct DevicesSuccess {
  QList<BillingDeviceModel> devices;
  bool operator==(const DevicesSuccess&) const = default;
};

using DevicesError = MessageState<"DevicesState.error">;

using DevicesState = std::variant<DevicesInitial, DevicesLoading, DevicesSuccess, DevicesError>;

}  // namespace velto

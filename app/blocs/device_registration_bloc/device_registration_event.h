/*
 * Defines the requests the device gate accepts and joins them in one variant; the nested namespace
 * keeps names such as RegisterDevice apart from the same names in velto::devices.
 */
#pragma once

#include "blocs/marker_states.h"
#include "models/billing_device_model/billing_device_model.h"

#include <QString>

#include <variant>

namespace velto::device_registration {

// The only request that names a branch; registration and activation reuse the branch of the latest
// check.
struct CheckDeviceReadiness {
  qint64 branchId = 0;
  bool operator==(const CheckDeviceReadiness&) const = default;
};

using RequireRegistration = Marker<"DeviceRegistrationEvent.requireRegistration">;

struct RegisterDevice {
  QString deviceName;
  bool isOfflineEnabled = false;
  bool operator==(const RegisterDevice&) const = default;
};

// Carries the whole device because activation needs both its id and its secret; without a secret
// the handler answers with an error.
struct MarkDeviceReady {
  BillingDeviceModel device;
  bool operator==(const MarkDeviceReady&) const = default;
};

}  // namespace velto::device_registration

namespace velto {
using DeviceRegistrationEvent =
    std::variant<device_registration::CheckDeviceReadiness, device_registration::RequireRegistration,
                 device_registration::RegisterDevice, device_registration::MarkDeviceReady>;
}  // namespace velto

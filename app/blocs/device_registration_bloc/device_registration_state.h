/*
 * Defines the states of the device gate as one variant, so exactly one of them holds at a time.
 * Checking, Registering and Activating stand for work in progress, the others for the start or an
 * outcome. A device travels only with ActivationPending and Ready, a message only with
 * ProfileMissing, Blocked and Error.
 */
#pragma once

#include "blocs/marker_states.h"
#include "models/billing_device_model/billing_device_model.h"

#include <QString>

#include <variant>

namespace velto::device_registration {

using Initial = Marker<"DeviceRegistrationState.initial">;
using Checking = Marker<"DeviceRegistrationState.checking">;
using ProfileMissing = MessageState<"DeviceRegistrationState.profileMissing">;
using RegistrationRequired = Marker<"DeviceRegistrationState.registrationRequired">;
using ReRegistrationRequired = Marker<"DeviceRegistrationState.reRegistrationRequired">;
using Registering = Marker<"DeviceRegistrationState.registering">;
// Follows a registration, or a check whose stored device is neither ready, active nor suspended.
struct ActivationPending {
  BillingDeviceModel device;
  bool operator==(const ActivationPending&) const = default;
};
using Activating = Marker<"DeviceRegistrationState.activating">;
// After a check this is the stored device; after an activation it is the one the repository
// returned.
struct Ready {
  BillingDeviceModel device;
  bool operator==(const Ready&) const = default;
};
using Blocked = MessageState<"DeviceRegistrationState.blocked">;
using Error = MessageState<"DeviceRegistrationState.error">;

}  // namespace velto::device_registration

namespace velto {
using DeviceRegistrationState =
    std::variant<device_registration::Initial, device_registration::Checking, device_registration::ProfileMissing,
                 device_registration::RegistrationRequired, device_registration::ReRegistrationRequired,
                 device_registration::Registering, device_registration::ActivationPending,
                 device_registration::Activating, device_registration::Ready, device_registration::Blocked,
                 device_registration::Error>;
}  // namespace velto

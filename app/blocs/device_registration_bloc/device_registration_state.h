#pragma once

#include "models/billing_device_model/billing_device_model.h"

#include <QString>

#include <variant>

namespace velto::device_registration {

struct Initial {
  bool operator==(const Initial&) const = default;
};
struct Checking {
  bool operator==(const Checking&) const = default;
};
struct ProfileMissing {
  QString message;
  bool operator==(const ProfileMissing&) const = default;
};
struct RegistrationRequired {
  bool operator==(const RegistrationRequired&) const = default;
};
struct ReRegistrationRequired {
  bool operator==(const ReRegistrationRequired&) const = default;
};
struct Registering {
  bool operator==(const Registering&) const = default;
};
struct ActivationPending {
  BillingDeviceModel device;
  bool operator==(const ActivationPending&) const = default;
};
struct Activating {
  bool operator==(const Activating&) const = default;
};
struct Ready {
  BillingDeviceModel device;
  bool operator==(const Ready&) const = default;
};
struct Blocked {
  QString message;
  bool operator==(const Blocked&) const = default;
};
struct Error {
  QString message;
  bool operator==(const Error&) const = default;
};

}  // namespace velto::device_registration

namespace velto {
using DeviceRegistrationState =
    std::variant<device_registration::Initial, device_registration::Checking, device_registration::ProfileMissing,
                 device_registration::RegistrationRequired, device_registration::ReRegistrationRequired,
                 device_registration::Registering, device_registration::ActivationPending,
                 device_registration::Activating, device_registration::Ready, device_registration::Blocked,
                 device_registration::Error>;
}  // namespace velto

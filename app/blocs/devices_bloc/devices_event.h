/*
 * Defines the commands of the devices page, each with its own branch id, so that none depends on
 * an earlier one and the refresh knows which branch to read.
 */
#pragma once

#include <QString>

#include <variant>

namespace velto::devices {

struct FetchDevices {
  qint64 branchId = 0;
  bool operator==(const FetchDevices&) const = default;
};

struct SuspendDevice {
  QString deviceId;
  qint64 branchId = 0;
  bool operator==(const SuspendDevice&) const = default;
};

// Takes id and secret as plain values, unlike its namesake in device_registration, which carries a
// whole device.
struct MarkDeviceReady {
  QString deviceId;
  QString secret;
  qint64 branchId = 0;
  bool operator==(const MarkDeviceReady&) const = default;
};

struct RegisterDevice {
  qint64 branchId = 0;
  QString deviceName;
  bool isOfflineBillingEnabled = false;
  bool operator==(const RegisterDevice&) const = default;
};

}  // namespace velto::devices

namespace velto {
using DevicesEvent =
    std::variant<devices::FetchDevices, devices::SuspendDevice, devices::MarkDeviceReady, devices::RegisterDevice>;
}  // namespace velto

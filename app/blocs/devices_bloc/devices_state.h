#pragma once

#include "models/billing_device_model/billing_device_model.h"

#include <QList>
#include <QString>

#include <variant>

namespace velto {

struct DevicesInitial {
  bool operator==(const DevicesInitial&) const = default;
};

struct DevicesLoading {
  bool operator==(const DevicesLoading&) const = default;
};

// This terminal's device of the branch, refreshed from the server: empty or one element.
struct DevicesSuccess {
  QList<BillingDeviceModel> devices;
  bool operator==(const DevicesSuccess&) const = default;
};

struct DevicesError {
  QString message;
  bool operator==(const DevicesError&) const = default;
};

using DevicesState = std::variant<DevicesInitial, DevicesLoading, DevicesSuccess, DevicesError>;

}  // namespace velto

#pragma once

#include "core/network/deployment_settings.h"
#include "engine/messenger.h"

#include <qcoro/qcorotask.h>

#include <chrono>

namespace velto {

// The first two steps of start-up, in order:
//  1. the cloud block: the cloud SDK's default application is created from the cloud options record
//     (channel "velto/cloud_core", method "initializeApp" {"options": {...}}), then
//     RemoteConfigService::initialize fetches the remote flags. A failure of either is logged and
//     start-up goes on with the flags' defaults; when the cloud set-up fails (or does not answer
//     within 10 s) the remote flags are not fetched;
//  2. TelemetryService::initialize.
// Never fails; without a network it completes once the remote-configuration fetch gives up.
QCoro::Task<> initializeCloudAndTelemetry(engine::Messenger* messenger, CloudOptions options);

inline const QString kCloudCoreChannel = QStringLiteral("velto/cloud_core");
inline constexpr std::chrono::seconds kCloudSetUpTimeout{10};

}  // namespace velto

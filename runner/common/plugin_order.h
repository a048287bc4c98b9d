#pragma once

#include <array>
#include <string_view>

namespace velto::runner {

// The eight native plugins, in the order they are registered with the engine. Each name is the
// plugin's own registration name.
inline constexpr std::array<std::string_view, 8> kPluginRegistrationOrder = {
    "ConnectivityPlugin",   // connectivity monitor
    "FileSelectorPlugin",   // file selector
    "CloudCorePlugin",      // cloud SDK core (linked into the executable)
    "RemoteConfigPlugin",   // remote configuration (linked into the executable)
    "SecureStoragePlugin",  // secure key-value storage
    "PrintingPlugin",       // document printing
    "UrlLauncherPlugin",    // URL launcher
    "RawPrinterPlugin",     // raw printer access
};

}  // namespace velto::runner

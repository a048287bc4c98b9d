#pragma once

#include "engine/messenger.h"

#include <QStringList>
#include <QWidget>

namespace velto::engine {

// What the engine hands to the application's entry point.
class AppHost {
 public:
  virtual ~AppHost() = default;
  // The entry-point arguments, as the runner received them (without the program name).
  virtual QStringList arguments() const = 0;
  // The view the application draws into; the application parents its root widget to it.
  virtual QWidget* rootView() const = 0;
  // The messenger for named method channels to the native plugins.
  virtual Messenger* messenger() const = 0;
  // The folder of the running executable.
  virtual QString executableDir() const = 0;
};

// The application library exports its default entry point under this name. It returns false when
// the application could not start.
inline constexpr const char* kDefaultEntryPoint = "velto_main";
// Optional: called before the engine shuts down, while the view still exists.
inline constexpr const char* kShutdownEntryPoint = "velto_shutdown";

using AppEntryPointFn = bool (*)(AppHost* host);
using AppShutdownFn = void (*)();

}  // namespace velto::engine

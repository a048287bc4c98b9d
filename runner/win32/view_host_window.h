/*
 * Declares the Win32 window that owns the engine's controller from opening to destruction.
 */
#pragma once

#include "engine_windows.h"
#include "win32_window.h"

#include <memory>

namespace velto::runner {

void RegisterNativePlugins(engine::win::Engine* registry);

// The top-level window that hosts the engine's view.
class ViewHostWindow : public Win32Window {
 public:
  explicit ViewHostWindow(const engine::win::ProjectPaths& project);
  ~ViewHostWindow() override;

 protected:
  LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
  bool AfterOpen() override;
  void BeforeDestroy() override;

 private:
  // A copy, because each opening of the window creates a controller from it.
  engine::win::ProjectPaths project;
  // Null before AfterOpen() and after BeforeDestroy(); messages then go directly to the base
  // class.
  std::unique_ptr<engine::win::ViewController> viewController;
};

}  // namespace velto::runner

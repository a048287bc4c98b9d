/*
 * Connects the engine to the Win32 window. AfterOpen() creates the controller, registers the
 * plugins, embeds the view's native window and requests a frame, whose callback shows the window.
 * While a controller exists, window messages are offered to the engine first and reach the base
 * class only if it leaves them.
 */
#include "view_host_window.h"

#include "../common/plugin_order.h"

#include <string>

namespace velto::runner {

namespace {
using RegisterFn = void (*)(engine::win::PluginRegistrarRef);

struct PluginEntry {
  std::string_view name;
  RegisterFn registerWith;
};

// Name and function are paired by position, so a change to kPluginRegistrationOrder needs the same
// change here.
constexpr PluginEntry kPlugins[] = {
    {kPluginRegistrationOrder[0], &ConnectivityPluginRegisterWithRegistrar},
    {kPluginRegistrationOrder[1], &FileSelectorPluginRegisterWithRegistrar},
    {kPluginRegistrationOrder[2], &CloudCorePluginRegisterWithRegistrar},
    {kPluginRegistrationOrder[3], &RemoteConfigPluginRegisterWithRegistrar},
    {kPluginRegistrationOrder[4], &SecureStoragePluginRegisterWithRegistrar},
    {kPluginRegistrationOrder[5], &PrintingPluginRegisterWithRegistrar},
    {kPluginRegistrationOrder[6], &UrlLauncherPluginRegisterWithRegistrar},
    {kPluginRegistrationOrder[7], &RawPrinterPluginRegisterWithRegistrar},
};
}  // namespace

void RegisterNativePlugins(engine::win::Engine* registry) {
  for (const auto& plugin : kPlugins) {
    // The registration name lives only for the call.
    const std::string name(plugin.name);
    plugin.registerWith(registry->GetRegistrarForPlugin(name.c_str()));
  }
}

ViewHostWindow::ViewHostWindow(const engine::win::ProjectPaths& project) : project(project) {}

// When the base destructor runs, BeforeDestroy() no longer reaches the override below, so the
// controller is released here, ahead of the native window.
ViewHostWindow::~ViewHostWindow() { viewController.reset(); }

bool ViewHostWindow::AfterOpen() {
  if (!Win32Window::AfterOpen()) {
    return false;
  }
  const RECT frame = ClientRect();
  // OpenWindow() has already run BeforeDestroy(), so no earlier controller is held at this point.
  viewController.reset(engine::win::CreateViewController(frame.right - frame.left, frame.bottom - frame.top, project));
  if (!viewController->engine() || !viewController->view()) {
    return false;
  }
  RegisterNativePlugins(viewController->engine());
  EmbedChild(viewController->view()->GetNativeWindow());
  // The window is created without WS_VISIBLE and stays hidden until this runs. It must be set
  // before ForceRedraw() or the frame could come first.
  viewController->engine()->SetNextFrameCallback([this] { this->ShowNormal(); });
  viewController->ForceRedraw();
  return true;
}

void ViewHostWindow::BeforeDestroy() {
  if (viewController) {
    std::unique_ptr<engine::win::ViewController> controller = std::move(viewController);
    viewController = nullptr;
    controller.reset();
  }
  Win32Window::BeforeDestroy();
}

LRESULT ViewHostWindow::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (viewController) {
    if (auto result = viewController->HandleTopLevelWindowProc(window, message, wparam, lparam)) {
      return *result;
    }
  }
  if (message == WM_FONTCHANGE && viewController) {
    // No return here: the base class still gets the message.
    viewController->engine()->ReloadSystemFonts();
  }
  return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
}

}  // namespace velto::runner

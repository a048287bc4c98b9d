#pragma once

// The engine's Windows embedding interface as the runner uses it. The engine library provides these
// (imported at load time); the runner only calls them.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velto::engine::win {

struct ProjectPaths {
  std::wstring assetsPath;
  std::wstring icuDataPath;
  std::wstring appLibraryPath;
  std::string entryPointName;
  std::vector<std::string> entryPointArguments;
  std::int32_t engineSetting1 = 0;
  std::int32_t engineSetting2 = 0;
};

struct PluginRegistrar;
using PluginRegistrarRef = PluginRegistrar*;

class Engine {
 public:
  virtual ~Engine() = default;
  virtual void ReloadSystemFonts() = 0;
  // Called once, after the next frame has been drawn, then dropped.
  virtual void SetNextFrameCallback(std::function<void()> callback) = 0;
  virtual PluginRegistrarRef GetRegistrarForPlugin(const char* pluginName) = 0;
};

class View {
 public:
  virtual ~View() = default;
  virtual HWND GetNativeWindow() = 0;
};

class ViewController {
 public:
  virtual ~ViewController() = default;
  virtual Engine* engine() = 0;
  virtual View* view() = 0;
  virtual void ForceRedraw() = 0;
  // Offers a top-level window message to the engine; a value when the engine handled it.
  virtual std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;
};

// Creates the engine and its view (size in physical pixels). After a failure the controller has no
// engine or no view.
ViewController* CreateViewController(int width, int height, const ProjectPaths& project);
UINT GetDpiForMonitor(HMONITOR monitor);
void ResyncOutputStreams();

}  // namespace velto::engine::win

// Registration entry points of the eight plugins.
extern "C" {
void ConnectivityPluginRegisterWithRegistrar(velto::engine::win::PluginRegistrarRef registrar);
void FileSelectorPluginRegisterWithRegistrar(velto::engine::win::PluginRegistrarRef registrar);
void CloudCorePluginRegisterWithRegistrar(velto::engine::win::PluginRegistrarRef registrar);
void RemoteConfigPluginRegisterWithRegistrar(velto::engine::win::PluginRegistrarRef registrar);
void SecureStoragePluginRegisterWithRegistrar(velto::engine::win::PluginRegistrarRef registrar);
void PrintingPluginRegisterWithRegistrar(velto::engine::win::PluginRegistrarRef registrar);
void UrlLauncherPluginRegisterWithRegistrar(velto::engine::win::PluginRegistrarRef registrar);
void RawPrinterPluginRegisterWithRegistrar(velto::engine::win::PluginRegistrarRef registrar);
}

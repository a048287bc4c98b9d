/*
 * Creates and runs a native window on behalf of a C++ object. OpenWindow() passes the object to
 * CreateWindowExW(), WindowProcedure() stores it with the window at WM_NCCREATE, and later
 * messages are sent on to its virtual HandleWindowMessage(). Derived classes add their content in
 * AfterOpen() and release it in BeforeDestroy(). The window class is shared by all objects and
 * tied to the count of live ones.
 */
#include "win32_window.h"

#include "../common/window_geometry.h"
#include "engine_windows.h"
#include "resource.h"

#include <dwmapi.h>

namespace velto::runner {

namespace {

constexpr const wchar_t kWindowClassName[] = L"VELTO_RUNNER_WINDOW";
constexpr const wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kThemeValue[] = L"AppsUseLightTheme";
#ifndef DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr DWORD DWMWA_USE_IMMERSIVE_DARK_MODE = 20;
#endif

// Counts Win32Window objects, not native windows: an object whose window was closed still counts.
int liveWindowCount = 0;
bool windowClassRegistered = false;

// Looked up at run time because older Windows versions lack the function; linking to it directly
// would keep the program from starting there.
void EnableFullDpiSupportIfAvailable(HWND window) {
  HMODULE user32 = LoadLibraryA("User32.dll");
  if (!user32) {
    return;
  }
  using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
  auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
      reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
  if (enable) {
    enable(window);
  }
  FreeLibrary(user32);
}

void RegisterWindowClassOnce() {
  if (windowClassRegistered) {
    return;
  }
  WNDCLASSW windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = Win32Window::WindowProcedure;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // With no brush Windows does not paint the background itself; the embedded child covers the
  // client area.
  windowClass.hbrBackground = nullptr;
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kWindowClassName;
  RegisterClassW(&windowClass);
  windowClassRegistered = true;
}

void UnregisterWindowClass() {
  UnregisterClassW(kWindowClassName, nullptr);
  windowClassRegistered = false;
}

}  // namespace

void ApplyTitleBarTheme(HWND window) {
  DWORD light = 0;
  DWORD size = sizeof(light);
  const LSTATUS status =
      RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kThemeValue, RRF_RT_REG_DWORD, nullptr, &light, &size);
  // A missing value, or one that is not a DWORD, makes the read fail and is passed on as nullopt.
  const auto dark = darkTitleBarFor(status == ERROR_SUCCESS ? std::optional<std::uint32_t>(light) : std::nullopt);
  if (!dark) {
    return;
  }
  BOOL enable = *dark ? TRUE : FALSE;
  DwmSetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &enable, sizeof(enable));
}

Win32Window::Win32Window() { ++liveWindowCount; }

Win32Window::~Win32Window() {
  // Lowered first, so that DestroyNativeWindow() sees zero for the last object and unregisters the
  // class.
  --liveWindowCount;
  DestroyNativeWindow();
}

bool Win32Window::OpenWindow(const std::wstring& title, const Point& origin, const Size& size) {
  DestroyNativeWindow();
  RegisterWindowClassOnce();

  const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
  // The DPI is needed before the window exists, so it is taken from the monitor nearest to the
  // requested origin.
  HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
  const UINT dpi = engine::win::GetDpiForMonitor(monitor);
  const WindowRect scaled = scaleToDpi(WindowRect{origin.x, origin.y, size.width, size.height}, dpi);

  HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, scaled.x, scaled.y,
                                scaled.width, scaled.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!window) {
    return false;
  }
  ApplyTitleBarTheme(window);
  // windowHandle was already set during CreateWindowExW(), by WM_NCCREATE, so AfterOpen() can use
  // it.
  return AfterOpen();
}

// ShowWindow() tells whether the window was visible before, so the first successful show returns
// false.
bool Win32Window::ShowNormal() { return ShowWindow(windowHandle, SW_SHOWNORMAL) != 0; }

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    EnableFullDpiSupportIfAvailable(window);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    self->windowHandle = window;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
    return self->HandleWindowMessage(window, message, wparam, lparam);
  }
  // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object stored yet.
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  switch (message) {
    case WM_DESTROY:
      // Cleared because the window is already being destroyed; a later DestroyNativeWindow() then
      // has nothing to destroy.
      windowHandle = nullptr;
      BeforeDestroy();
      if (liveWindowCount == 0) {
        UnregisterWindowClass();
      }
      if (quitOnDestroy) {
        // Makes GetMessageW() return 0, which ends the message loop.
        PostQuitMessage(0);
      }
      return 0;
    case WM_DPICHANGED: {
      auto* suggested = reinterpret_cast<RECT*>(lparam);
      // Takes the rectangle Windows proposes for the new DPI. The size change brings a WM_SIZE,
      // which fits the child.
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE: {
      if (childWindow) {
        const RECT rect = ClientRect();
        MoveWindow(childWindow, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (childWindow) {
        // Keyboard input goes to the focused window, so the child must have the focus for the view
        // to receive keys.
        SetFocus(childWindow);
      }
      return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplyTitleBarTheme(window);
      return 0;
    default:
      return DefWindowProcW(windowHandle, message, wparam, lparam);
  }
}

// BeforeDestroy() runs while the native window still exists. DestroyWindow() then sends
// WM_DESTROY, which calls it again, so an override must accept a second call. Without a window the
// destroy step is skipped.
void Win32Window::DestroyNativeWindow() {
  BeforeDestroy();
  if (windowHandle) {
    DestroyWindow(windowHandle);
    windowHandle = nullptr;
  }
  if (liveWindowCount == 0) {
    UnregisterWindowClass();
  }
}

void Win32Window::EmbedChild(HWND child) {
  childWindow = child;
  SetParent(child, windowHandle);
  const RECT rect = ClientRect();
  // Fits the child at once instead of waiting for the next WM_SIZE.
  MoveWindow(child, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  SetFocus(child);
}

// Left and top are always 0, so right and bottom are the width and height; if the call fails the
// rectangle stays all zero.
RECT Win32Window::ClientRect() {
  RECT rect{};
  GetClientRect(windowHandle, &rect);
  return rect;
}

void Win32Window::SetQuitOnDestroy(bool quit) { quitOnDestroy = quit; }

bool Win32Window::AfterOpen() { return true; }

void Win32Window::BeforeDestroy() {}

}  // namespace velto::runner

#pragma once

#include <windows.h>

#include <string>

namespace velto::runner {

// A top-level Win32 window: registered class, DPI-scaled creation, themed title bar, one child that
// fills the client area, and virtual hooks for the derived view host.
class Win32Window {
 public:
  struct Point {
    int x;
    int y;
  };
  struct Size {
    int width;
    int height;
  };

  Win32Window();
  virtual ~Win32Window();

  bool OpenWindow(const std::wstring& title, const Point& origin, const Size& size);
  bool ShowNormal();
  void DestroyNativeWindow();
  void EmbedChild(HWND child);
  RECT ClientRect();
  void SetQuitOnDestroy(bool quitOnDestroy);
  HWND GetHandle() const { return windowHandle; }

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

 protected:
  virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  virtual bool AfterOpen();
  virtual void BeforeDestroy();

 private:
  bool quitOnDestroy = false;
  HWND windowHandle = nullptr;
  HWND childWindow = nullptr;
};

void ApplyTitleBarTheme(HWND window);

}  // namespace velto::runner

#include "../common/project_paths_builder.h"
#include "utils.h"
#include "view_host_window.h"

#include <objbase.h>
#include <windows.h>

int APIENTRY wWinMain(_In_ HINSTANCE instance, _In_opt_ HINSTANCE previous, _In_ wchar_t* commandLine,
                      _In_ int showCommand) {
  (void)instance;
  (void)previous;
  (void)commandLine;
  (void)showCommand;

  // Attach to the parent's console when there is one; under a debugger open a console of our own.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
    velto::runner::OpenDebugConsole();
  }

  // The engine and plugins may use COM on this thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  const auto record = velto::runner::buildProjectRecord(velto::runner::kDataFolder, L'\\');
  velto::engine::win::ProjectPaths project;
  project.assetsPath = record.assetsPath;
  project.icuDataPath = record.icuDataPath;
  project.appLibraryPath = record.appLibraryPath;
  project.entryPointName = record.entryPointName;
  project.entryPointArguments = velto::runner::EntryArguments();
  project.engineSetting1 = record.engineSetting1;
  project.engineSetting2 = record.engineSetting2;

  velto::runner::ViewHostWindow window(project);
  if (!window.OpenWindow(L"velto", {10, 10}, {1280, 720})) {
    return EXIT_FAILURE;
  }
  window.SetQuitOnDestroy(true);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  CoUninitialize();
  return EXIT_SUCCESS;
}

#pragma once

#include "engine/project_paths.h"
#include "engine/view_controller.h"
#include "top_level_window.h"

#include <functional>
#include <memory>

namespace velto::runner {

// Registers the eight plugins, in their fixed order, with the engine.
void registerNativePlugins(engine::PluginRegistry* registry);

// The top-level window that hosts the engine's view.
class ViewHostWindow : public TopLevelWindow {
 public:
  explicit ViewHostWindow(engine::ProjectPaths project);
  ~ViewHostWindow() override;

  engine::ViewController* viewController() const { return m_viewController.get(); }
  QString errorString() const { return m_error; }
  // Called once the window has been shown with its first frame.
  void setOnShown(std::function<void()> onShown) { m_onShown = std::move(onShown); }

 protected:
  bool handleWindowEvent(QEvent* event) override;
  bool afterOpen() override;
  void beforeDestroy() override;

 private:
  engine::ProjectPaths m_project;
  std::unique_ptr<engine::ViewController> m_viewController;
  QString m_error;
  std::function<void()> m_onShown;
};

}  // namespace velto::runner

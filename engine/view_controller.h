#pragma once

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/export.h"
#include "engine/project_paths.h"

#include <memory>

namespace velto::engine {

// Owns the engine and its view. Created from a size in physical pixels and the project record;
// after a failure it has no engine or no view (and says why in errorString()).
class VELTO_ENGINE_EXPORT ViewController {
 public:
  ViewController(int width, int height, const ProjectPaths& project, const QString& executableDir = {});
  ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  Engine* engine() const { return m_engine.get(); }
  EngineView* view() const { return m_view; }
  QString errorString() const { return m_error; }
  void forceRedraw();

 private:
  std::unique_ptr<Engine> m_engine;
  EngineView* m_view = nullptr;  // owned by its parent window once embedded, else by us
  QPointer<EngineView> m_viewGuard;
  QString m_error;
};

}  // namespace velto::engine

/*
 * Brings up an engine and its view together: load, size check, then run. The members are set only
 * after run succeeds, so a failure leaves both pointers null and the reason in m_error.
 */
#include "engine/view_controller.h"

#include <QCoreApplication>

namespace velto::engine {

ViewController::ViewController(int width, int height, const ProjectPaths& project, const QString& executableDir) {
  const QString dir = executableDir.isEmpty() ? QCoreApplication::applicationDirPath() : executableDir;
  auto engine = std::make_unique<Engine>(project);
  if (!engine->load(dir)) {
    m_error = engine->errorString();
    return;
  }
  if (width <= 0 || height <= 0) {
    m_error = QStringLiteral("The view cannot be created with an empty size.");
    return;
  }
  auto* view = new EngineView(width, height);
  if (!engine->run(view)) {
    m_error = engine->errorString();
    delete view;
    return;
  }
  m_engine = std::move(engine);
  m_view = view;
  m_viewGuard = view;
}

ViewController::~ViewController() {
  if (m_engine) {
    m_engine->shutdown();
  }
  // The guard reads null if a parent window has already deleted the view, which prevents a second
  // delete.
  if (m_viewGuard) {
    delete m_viewGuard.data();
  }
  m_engine.reset();
}

void ViewController::forceRedraw() {
  if (m_viewGuard) {
    m_viewGuard->forceRedraw();
  }
}

}  // namespace velto::engine

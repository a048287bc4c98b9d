#include "engine/app_host.h"
#include "widgets/root_view.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
QPointer<velto::RootView> g_root;
}

// The application's default entry point, called by the engine with the arguments and the view.
extern "C" __attribute__((visibility("default"))) bool velto_main(velto::engine::AppHost* host) {
  QWidget* view = host->rootView();
  if (!view) {
    return false;
  }
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  g_root = new velto::RootView(view);
  layout->addWidget(g_root);
  return true;
}

// Called by the engine before it shuts down, while the view still exists.
extern "C" __attribute__((visibility("default"))) void velto_shutdown() { g_root = nullptr; }

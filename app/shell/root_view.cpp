/*
 * Sets up an empty, named widget whose zero-margin layout lets added content reach its edges.
 */
#include "shell/root_view.h"

#include <QVBoxLayout>

namespace velto {

RootView::RootView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MainApp"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

}  // namespace velto

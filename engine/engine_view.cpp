#include "engine/engine_view.h"

#include <QPainter>
#include <QPicture>
#include <QTimer>

namespace velto::engine {

EngineView::EngineView(int width, int height, QWidget* parent) : QWidget(parent) {
  resize(width, height);
  // The application's controls inside the view take the keyboard; the view's own surface is no
  // stop of Tab (assistive technology would land on an unnamed object there).
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
}

void EngineView::setNextFrameCallback(std::function<void()> callback) { m_nextFrame = std::move(callback); }

void EngineView::forceRedraw() {
  if (isVisible()) {
    repaint();
    return;
  }
  // A hidden view does not paint on screen: draw the frame into a recording instead, so the owner
  // learns when the application has content and can show the window with it. Every widget paints
  // as it would on screen, but no pixels are made: they would be thrown away, and a fresh image of
  // the whole window costs more than the drawing itself (its memory is touched for the first time).
  QPicture frame;
  m_renderingOffscreen = true;
  render(&frame);
  m_renderingOffscreen = false;
  frameDrawn();
}

void EngineView::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!m_renderingOffscreen) {
    frameDrawn();
  }
}

void EngineView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The application's root widget always covers the whole view.
  for (QObject* child : children()) {
    if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) {
      widget->setGeometry(rect());
    }
  }
}

void EngineView::frameDrawn() {
  ++m_frames;
  if (m_nextFrame) {
    // The callback runs once and is dropped before it runs, so it may set a new one.
    auto callback = std::move(m_nextFrame);
    m_nextFrame = nullptr;
    callback();
  }
}

}  // namespace velto::engine

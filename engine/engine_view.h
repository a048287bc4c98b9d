#pragma once

#include "engine/export.h"

#include <QWidget>

#include <functional>

namespace velto::engine {

// The view the engine draws the application into. A frame is drawn when the view paints, on
// screen or (for the first frame, while the window is still hidden) into an offscreen recording.
class VELTO_ENGINE_EXPORT EngineView : public QWidget {
  Q_OBJECT
 public:
  EngineView(int width, int height, QWidget* parent = nullptr);

  // Called once, after the next frame is drawn, then dropped.
  void setNextFrameCallback(std::function<void()> callback);
  // Draws a frame now (offscreen when the view is not visible).
  void forceRedraw();
  int framesDrawn() const { return m_frames; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void frameDrawn();
  std::function<void()> m_nextFrame;
  int m_frames = 0;
  bool m_renderingOffscreen = false;
};

}  // namespace velto::engine

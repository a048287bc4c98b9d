#pragma once

#include "themes/app_theme.h"

#include <QWidget>

class QVariantAnimation;

namespace velto {

// A circular, indeterminate spinner (24 px square, stroke 3 by default).
class AppLoadingIndicator : public QWidget {
  Q_OBJECT
 public:
  explicit AppLoadingIndicator(QColor color = AppTheme::primary, int size = 24, qreal strokeWidth = 3,
                               QWidget* parent = nullptr);

  QColor color() const { return m_color; }
  void setColor(const QColor& color);
  qreal strokeWidth() const { return m_strokeWidth; }
  QSize sizeHint() const override { return {m_size, m_size}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor m_color;
  int m_size;
  qreal m_strokeWidth;
  qreal m_phase = 0.3;  // 0..1 through one turn of the animation
  QVariantAnimation* m_animation;
};

}  // namespace velto

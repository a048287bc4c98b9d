#pragma once

#include "themes/app_theme.h"

#include <QWidget>

class QVariantAnimation;

namespace velto {

// Marks a background refresh of a list that is already shown: a 2 px indeterminate bar while
// visible, an empty 2 px strip otherwise, so the layout below never moves. Changes fade over 300 ms.
class SilentLoadingBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 2;
  static constexpr int kFadeMs = 300;

  explicit SilentLoadingBar(bool isVisible = false, QColor color = AppTheme::primary, QWidget* parent = nullptr);

  bool isLoading() const { return m_loading; }
  void setLoading(bool loading);
  QColor color() const { return m_color; }
  qreal opacity() const { return m_opacity; }
  QSize sizeHint() const override { return {100, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_loading;
  QColor m_color;
  qreal m_opacity;
  qreal m_phase = 0.35;
  QVariantAnimation* m_fade;
  QVariantAnimation* m_sweep;
};

}  // namespace velto

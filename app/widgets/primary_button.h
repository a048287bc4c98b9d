#pragma once

#include "themes/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/double_click_origin.h"

#include <QAbstractButton>
#include <QPen>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace velto {

class AppLoadingIndicator;

// The full-width action button. Without a press handler it is disabled: light grey with a mid-grey
// label, no border, taps ignored. While loading it looks the same, shows only a spinner and ignores
// taps, but keeps (and can take back) the keyboard focus.
class PrimaryButton : public QAbstractButton {
  Q_OBJECT
 public:
  struct Options {
    std::function<void()> onPressed;
    std::optional<AppIcon> icon;  // trailing icon, after the label
    std::optional<int> width;     // fills the available width when not given
    int height = AppTheme::buttonHeight;
    bool isLoading = false;
    QColor backgroundColor = AppTheme::primary;
    QColor textColor = Qt::white;
    std::optional<QPen> borderSide;  // drawn on all four sides while enabled
  };

  explicit PrimaryButton(QString label, QWidget* parent = nullptr);
  PrimaryButton(QString label, Options options, QWidget* parent = nullptr);

  void setOnPressed(std::function<void()> handler);
  void setLoading(bool loading);
  bool isLoading() const { return m_options.isLoading; }
  void setBackgroundColor(const QColor& color);
  // True when a tap would call the handler (a handler is set and it is not loading).
  bool isInteractive() const { return m_options.onPressed && !m_options.isLoading; }
  const Options& options() const { return m_options; }
  AppLoadingIndicator* loadingIndicator() const { return m_spinner; }
  // The colours it is drawn with now (disabled greys when not interactive).
  QColor effectiveBackground() const;
  QColor effectiveForeground() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // The second press of a double click counts only when the first one was this button's too: a
  // double click whose first press opened the page this button is on, under the pointer, does not
  // press it.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();

  Options m_options;
  AppLoadingIndicator* m_spinner;
  QVariantAnimation* m_ripple;
  QPointF m_rippleCenter;
  DoubleClickOrigin m_doubleClick;
  qreal m_rippleProgress = 0;
  // The focus ring shows only when focus came from the keyboard, never after a click or on its own.
  bool m_focusRingVisible = false;
};

}  // namespace velto

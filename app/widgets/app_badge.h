#pragma once

#include "themes/app_theme.h"

#include <QWidget>

namespace velto {

// A small bold label chip, e.g. an order or bill status.
class AppBadge : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QColor backgroundColor = AppTheme::primary;
    QColor textColor = Qt::white;
    bool upperCase = false;    // upper case with 0.5 letter spacing, for status chips
    qreal borderRadius = 100;  // 100 gives a pill
    bool shadow = false;       // soft shadow in the background colour at 15 %
    qreal fontSize = 9;
  };

  explicit AppBadge(QString text, QWidget* parent = nullptr);
  AppBadge(QString text, Options options, QWidget* parent = nullptr);

  QString text() const { return m_text; }
  void setText(const QString& text);
  // The text as drawn (upper-cased when asked).
  QString displayText() const;
  const Options& options() const { return m_options; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont badgeFont() const;
  int shadowMargin() const { return m_options.shadow ? 4 : 0; }

  QString m_text;
  Options m_options;
};

}  // namespace velto

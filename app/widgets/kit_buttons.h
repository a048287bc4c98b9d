#pragma once

#include "widgets/app_icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <optional>

class QBoxLayout;

namespace velto {

// The kit's buttons that are more than a text: each takes keyboard focus, shows a focus ring and
// acts on a click, Space or Enter.

// A bordered card that acts as one button. Its children are laid out in `row()`.
class CardButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit CardButton(QWidget* parent = nullptr);
  QBoxLayout* row() const { return m_row; }
  void setBorderColor(const QColor& color);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QBoxLayout* m_row;
  QColor m_border;
};

// A flat button with an optional leading mark and a text, for app-bar actions and menus.
class FlatIconButton : public QAbstractButton {
  Q_OBJECT
 public:
  FlatIconButton(std::optional<AppIcon> icon, const QString& text, const QColor& color, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::optional<AppIcon> m_icon;
  QColor m_color;
};

// A round icon button of a fixed diameter, named for a screen reader (and its tool tip). Filled
// (the default): a tint of the icon's colour at rest, a stronger one while pressed, grey when
// disabled. Flat (setFlat): nothing at rest, a grey round under the mouse or while pressed.
class RoundIconButton : public QAbstractButton {
  Q_OBJECT
 public:
  RoundIconButton(AppIcon icon, const QString& accessibleName, int diameter, QWidget* parent = nullptr);
  void setColors(const QColor& icon, const QColor& fill);
  // Flat, with the icon `iconSize` pixels square in the icon colour `color`.
  void setFlat(const QColor& color, int iconSize);
  QSize sizeHint() const override { return {m_diameter, m_diameter}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcon m_icon;
  int m_diameter;
  QColor m_iconColor;
  QColor m_fill;
  int m_flatIconSize = 0;  // flat when above 0
};

// A row with a title (and an optional subtitle) and an on/off switch on the right. The whole row is
// the control: a click, Space or Enter flips it.
class SwitchRow : public QAbstractButton {
  Q_OBJECT
 public:
  SwitchRow(const QString& title, const QString& subtitle, bool on, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void refreshAccessibleName();

  QString m_title;
  QString m_subtitle;
};

}  // namespace velto

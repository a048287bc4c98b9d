#pragma once

#include "widgets/app_icons.h"

#include <QAbstractButton>

namespace velto {

// A round, borderless icon button (close "x", month arrows, visibility toggle).
class IconButton : public QAbstractButton {
  Q_OBJECT
 public:
  IconButton(AppIcon icon, QColor color, int iconSize = 20, QWidget* parent = nullptr);

  AppIcon appIcon() const { return m_icon; }
  // The accessible name an icon gives when the caller names none ("Close", "Show password").
  static QString defaultName(AppIcon icon);
  void setAppIcon(AppIcon icon);
  QSize sizeHint() const override { return {m_iconSize + 16, m_iconSize + 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcon m_icon;
  QColor m_color;
  int m_iconSize;
  QString m_defaultName;

  void applyDefaultName();
};

}  // namespace velto

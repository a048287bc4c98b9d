#pragma once

#include "widgets/app_icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPixmap>

#include <optional>

class QBoxLayout;
class QLabel;

namespace velto {

struct AppContext;

namespace branch_ui {

// Shows `message` in a snackbar over the window of the context's host.
void showSnackbar(AppContext& context, const QString& message, bool success);

}  // namespace branch_ui

// A bordered card that acts as one button: it takes keyboard focus, shows a focus ring, and acts on
// a click, Space or Enter. Its children are laid out in `layout()`.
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

// A flat button with an optional leading mark and a text, for app-bar actions and menus. Acts on
// Space and Enter; shows its focus.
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

}  // namespace velto

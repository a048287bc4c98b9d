#pragma once

#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/kit_buttons.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLineEdit;
class QPainter;

namespace velto {
class IconButton;
class RemoteImage;
}  // namespace velto

namespace velto {

namespace order_ui {

// The widget property that names a control for focus restoring across the panels' rebuilds.
inline constexpr char kFocusKey[] = "veltoFocusKey";

// "NPR " and the amount rounded to whole rupees, halves upward.
QString npr(double rupees);
// The amount with no decimals, halves upward.
QString wholeAmount(double rupees);

}  // namespace order_ui

// A label that shows its text on one line, cut with an ellipsis to the width it is given.
class OrderElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit OrderElidedLabel(QString text = {}, QWidget* parent = nullptr);
  void setFullText(const QString& text);
  QString fullText() const { return m_full; }
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refit();
  QString m_full;
};

// The top bar of the order-taking pages: the theme's "topBar" look, 60 px high, a round back button
// ("<name>_back") and the page's title; the page adds its own pieces to `row` after the title.
struct OrderTopBar {
  QWidget* bar;
  QHBoxLayout* row;
  RoundIconButton* back;
  QLabel* title;
};
OrderTopBar orderTopBar(const QString& name, const QString& title, QWidget* parent);

// The fill, outline and corner radius of the order pages' rounded cards and boxes.
struct OrderBoxLook {
  QColor fill = Qt::white;
  QColor border = AppTheme::divider;
  qreal borderWidth = 1;
  qreal radius = 10;
  // Draws the rounded rectangle over `area`, its outline inside it.
  void paint(QPainter& painter, const QRect& area) const;
};

// A card or row that acts as one button, drawn as a rounded rectangle with a fill and an outline
// the owner sets (selected rows, chosen tables, the product cards).
class OrderTapCard : public TapArea {
  Q_OBJECT
 public:
  explicit OrderTapCard(QWidget* parent = nullptr);
  void setLook(const QColor& fill, const QColor& border, qreal borderWidth, qreal radius = 10);

 protected:
  void paintBackground(QPainter& painter) override;

 private:
  OrderBoxLook m_look;
};

// A plain rounded box (not interactive).
class OrderRoundedBox : public QWidget {
  Q_OBJECT
 public:
  explicit OrderRoundedBox(QWidget* parent = nullptr);
  void setLook(const QColor& fill, const QColor& border, qreal borderWidth, qreal radius = 10);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OrderBoxLook m_look;
};

// A product picture loaded from a URL into a rounded square (or a box of the given size): the
// placeholder icon while there is no picture, `failedIcon` when loading failed.
class OrderProductImage : public QWidget {
  Q_OBJECT
 public:
  OrderProductImage(AppIcon emptyIcon, AppIcon failedIcon, QWidget* parent = nullptr);
  void setUrl(const std::optional<QString>& url);
  void setFixedBox(int width, int height);
  bool hasPicture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcon m_emptyIcon;
  AppIcon m_failedIcon;
  RemoteImage* m_image;
};

// A search box: a search icon, the text and, while there is text, a clear button. `cleared` tells
// that the clear button emptied it.
class OrderSearchField : public OrderRoundedBox {
  Q_OBJECT
 public:
  OrderSearchField(const QString& hint, QWidget* parent = nullptr);
  QLineEdit* lineEdit() const { return m_edit; }
  IconButton* clearButton() const { return m_clear; }
  QString text() const;
  void setText(const QString& text);

 Q_SIGNALS:
  void textChanged(const QString& text);
  void cleared();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* m_edit;
  IconButton* m_clear;
};

}  // namespace velto

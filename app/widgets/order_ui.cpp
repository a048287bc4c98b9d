/*
 * Supplies the small widgets and amount texts that order screens are built from. A shared look
 * (fill, border, radius) is stored by the boxes and tap cards and painted on each repaint, so
 * changing it needs only setLook(). The search field builds on the rounded box and changes that
 * look as its edit gains or loses focus. The eliding label and the product image keep their full
 * text or image source and work out what to show from the current size or loading state.
 */
#include "widgets/order_ui.h"
#include "widgets/app_icons.h"

#include "core/utils/money.h"
#include "engine/whole_number.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/icon_button.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"
#include "widgets/remote_image.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velto {

namespace order_ui {

// Rounds halves up: 1249.5 becomes 1250. When the checked conversion to qint64 gives no value, the
// double itself is printed without decimals.
QString wholeAmount(double rupees) {
  const double whole = std::floor(rupees + 0.5);
  const std::optional<qint64> checkedWhole = numbers::truncated<qint64>(whole);
  return checkedWhole ? QString::number(*checkedWhole) : QString::number(whole, 'f', 0);
}

// Amounts of an order (lines, totals) carry the paisa, as on every screen that shows the order.
QString npr(double rupees) { return QStringLiteral("NPR ") + money::formatAmount(rupees); }

}  // namespace order_ui

// ---- OrderElidedLabel

OrderElidedLabel::OrderElidedLabel(QString text, QWidget* parent) : QLabel(parent), m_full(std::move(text)) {
  // Plain text keeps characters such as < in a name from being read as markup.
  setTextFormat(Qt::PlainText);
  // Ignored lets a layout set any width, however long the text; refit() then cuts the text to fit.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  refit();
}

// `m_full` is the source and the label's own text only its cut form, so new text has to come in
// here to survive the next resize.
void OrderElidedLabel::setFullText(const QString& text) {
  m_full = text;
  refit();
}

QSize OrderElidedLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

// Measures the full text, not the cut one; otherwise a label once shortened would go on asking for
// the shorter width.
QSize OrderElidedLabel::sizeHint() const {
  return {fontMetrics().horizontalAdvance(m_full) + 2, fontMetrics().height()};
}

void OrderElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  refit();
}

void OrderElidedLabel::refit() {
  const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(0, width()));
  // Setting text can trigger a new layout, so a resize that leaves the cut unchanged sets nothing.
  if (shown != text()) {
    QLabel::setText(shown);
  }
  // Screen readers get the whole text even when the end is cut off on screen.
  setAccessibleName(m_full);
}

// Object names derive from `name`: "orders" gives "orders_bar" and "orders_back". The back button
// is returned with no click handler attached here.
OrderTopBar orderTopBar(const QString& name, const QString& title, QWidget* parent) {
  kit::TitleBarLook look;
  look.name = name + QStringLiteral("_bar");
  look.role = QStringLiteral("topBar");
  look.height = 60;
  look.margins = QMargins(12, 0, 20, 0);
  look.spacing = 10;
  look.titleFont = AppTheme::font(20, QFont::Bold);
  look.titleColor = AppTheme::onSurface;
  look.speaksTitle = false;
  look.titleTakesRoom = false;
  auto* back = new RoundIconButton(AppIcon::ArrowBack, QStringLiteral("Back"), 40);
  back->setObjectName(name + QStringLiteral("_back"));
  back->setColors(AppTheme::onSurface, Qt::transparent);
  const kit::TitleBar made = kit::titleBar(title, look, back, {}, parent);
  return OrderTopBar{.bar = made.widget, .row = made.row, .back = back, .title = made.title};
}

// ---- OrderBoxLook

void OrderBoxLook::paint(QPainter& painter, const QRect& area) const {
  painter.setRenderHint(QPainter::Antialiasing);
  // Insets by half the border so that the stroke stays inside `area`: a width of 2 moves the path
  // in by 1.
  const qreal half = borderWidth / 2.0;
  // Zero needs its own case, since a QPen of width 0 still draws a one-pixel line.
  painter.setPen(borderWidth > 0 ? QPen(border, borderWidth) : QPen(Qt::NoPen));
  painter.setBrush(fill);
  painter.drawRoundedRect(QRectF(area).adjusted(half, half, -half, -half), radius, radius);
}

// ---- OrderTapCard

OrderTapCard::OrderTapCard(QWidget* parent) : TapArea(parent) {}

void OrderTapCard::setLook(const QColor& fill, const QColor& border, qreal borderWidth, qreal radius) {
  m_look = {fill, border, borderWidth, radius};
  // Keeps the focus ring in line with the card's corners.
  setFocusRingRadius(radius);
  update();
}

void OrderTapCard::paintBackground(QPainter& painter) { m_look.paint(painter, rect()); }

// ---- OrderRoundedBox

OrderRoundedBox::OrderRoundedBox(QWidget* parent) : QWidget(parent) {}

void OrderRoundedBox::setLook(const QColor& fill, const QColor& border, qreal borderWidth, qreal radius) {
  m_look = {fill, border, borderWidth, radius};
  update();
}

void OrderRoundedBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  m_look.paint(painter, rect());
}

// ---- OrderProductImage

OrderProductImage::OrderProductImage(AppIcon emptyIcon, AppIcon failedIcon, QWidget* parent)
    : QWidget(parent), m_emptyIcon(emptyIcon), m_failedIcon(failedIcon), m_image(new RemoteImage(this)) {
  a11y::setPicture(this);  // decoration until the caller names it
  connect(m_image, &RemoteImage::changed, this, qOverload<>(&QWidget::update));
}

void OrderProductImage::setFixedBox(int width, int height) { setFixedSize(width, height); }

// No URL is passed on as an empty one.
void OrderProductImage::setUrl(const std::optional<QString>& url) { m_image->setUrl(url.value_or(QString())); }

bool OrderProductImage::hasPicture() const { return m_image->hasPicture(); }

void OrderProductImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const std::optional<QRectF> empty = m_image->paintRounded(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
  // No rectangle returned means there is no icon to draw.
  if (!empty) {
    return;
  }
  const QRectF box = *empty;
  // 55% of the shorter side, at most 28: 40 gives 22, while 60 would give 33 and is held at 28.
  const qreal side = std::min<qreal>(28, std::min(box.width(), box.height()) * 0.55);
  const QRectF iconRect(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
  AppIcons::paint(painter, m_image->failed() ? m_failedIcon : m_emptyIcon, iconRect, AppTheme::hintText);
}

// ---- OrderSearchField

OrderSearchField::OrderSearchField(const QString& hint, QWidget* parent) : OrderRoundedBox(parent) {
  // The same look as the unfocused one in eventFilter(); change both together.
  setLook(AppTheme::lightGreyFill, AppTheme::inputBorder, 1, AppTheme::inputRadius);
  setFixedHeight(44);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 4, 0);
  row->setSpacing(8);
  auto* icon = new QLabel(this);
  icon->setPixmap(AppIcons::pixmap(AppIcon::Search, 18, AppTheme::mutedText, 2.0));
  icon->setFixedSize(18, 18);
  row->addWidget(icon);
  m_edit = new QLineEdit(this);
  m_edit->setPlaceholderText(hint);
  m_edit->setAccessibleName(hint);
  m_edit->setFrame(false);
  m_edit->setFont(AppTheme::font(14));
  m_edit->setStyleSheet(AppTheme::themed(QStringLiteral("QLineEdit { background: transparent; border: none; }")));
  m_edit->installEventFilter(this);
  row->addWidget(m_edit, 1);
  m_clear = new IconButton(AppIcon::Close, AppTheme::mutedText, 16, this);
  m_clear->setAccessibleName(QStringLiteral("Clear search"));
  m_clear->setFocusPolicy(Qt::StrongFocus);
  a11y::activateOnEnter(m_clear);
  m_clear->setVisible(false);
  row->addWidget(m_clear);
  // Runs for setText() as well as for typing, so listeners hear of both.
  connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_clear->setVisible(!text.isEmpty());
    Q_EMIT textChanged(text);
  });
  connect(m_clear, &QAbstractButton::clicked, this, [this] {
    // Clearing first sends textChanged with an empty text through the connection above, so
    // `cleared` arrives after it.
    m_edit->clear();
    Q_EMIT cleared();
  });
}

QString OrderSearchField::text() const { return m_edit->text(); }

void OrderSearchField::setText(const QString& text) { m_edit->setText(text); }

bool OrderSearchField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    // The box shows where the keyboard is.
    const bool focused = m_edit->hasFocus();
    // The thicker border is only painted; the layout margins stay fixed, so the text does not
    // shift.
    setLook(focused ? QColor(Qt::white) : AppTheme::lightGreyFill, focused ? AppTheme::primary : AppTheme::inputBorder,
            focused ? 2 : 1, AppTheme::inputRadius);
  }
  // The event is passed on, so the edit still handles its own focus change.
  return OrderRoundedBox::eventFilter(watched, event);
}

}  // namespace velto

/*
 * Paints and drives the kit's custom buttons on top of QAbstractButton, which keeps the pressed,
 * checked and focus state that the paint methods read. Setters store a colour or size and call
 * update(), so a new look appears with the next paint event. Enter reaches click() through the key
 * handlers, except in the round button, which leaves that to the accessibility helpers. The switch
 * row also listens to its own toggled signal to keep its accessible texts in step with its state.
 */
#include "widgets/kit_buttons.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace velto {

namespace {

// A 2 pixel pen is centred on its path, so the inset of 1 keeps the whole stroke inside `rect`;
// without it the widget's edge would cut off the outer half. Pen and brush stay changed
// afterwards, so callers draw the ring last.
void paintCardFocusRing(QPainter& p, const QRectF& rect, qreal radius) {
  p.setPen(QPen(AppTheme::primary, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
}

// Enter and Return press the button, as Space does.
bool clickOnEnter(QAbstractButton* button, QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // click() runs the connected slots before it returns, so the key handlers do nothing more with
    // the button once they get true. A disabled button ignores click(), but the key still counts
    // as handled.
    button->click();
    return true;
  }
  return false;
}

constexpr int kTrackWidth = 44;
constexpr int kTrackHeight = 24;

}  // namespace

// ---- CardButton

CardButton::CardButton(QWidget* parent) : QAbstractButton(parent), m_border(AppTheme::inputBorder) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  m_row = new QHBoxLayout(this);
  m_row->setContentsMargins(16, 14, 16, 14);
  m_row->setSpacing(14);
}

void CardButton::setBorderColor(const QColor& color) {
  m_border = color;
  update();
}

// Both sizes come from the row layout, so they follow the children and include its margins: an
// empty card still asks for 32 by 28.
QSize CardButton::sizeHint() const { return m_row->sizeHint(); }
QSize CardButton::minimumSizeHint() const { return m_row->minimumSize(); }

void CardButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half pixel inset puts the centre of the 1 pixel border on pixel centres, which keeps it
  // sharp under antialiasing.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(m_border, 1));
  p.setBrush(underMouse() || isDown() ? AppTheme::lightGreyFill : QColor(Qt::white));
  p.drawRoundedRect(box, 12, 12);
  if (hasFocus()) {
    paintCardFocusRing(p, rect(), 12);
  }
}

void CardButton::keyPressEvent(QKeyEvent* event) {
  if (!clickOnEnter(this, event)) {
    QAbstractButton::keyPressEvent(event);
  }
}

// ---- FlatIconButton

FlatIconButton::FlatIconButton(std::optional<AppIcon> icon, const QString& text, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color) {
  setText(text);
  setFont(AppTheme::font(14, QFont::Medium));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(text);
}

QSize FlatIconButton::sizeHint() const {
  // Must agree with the offsets in paintEvent. A 50 pixel text with an icon gives 50 + 8 + 20 + 24
  // = 102: the icon starts at 12, the text at 40, and 102 - 40 - 8 = 54 pixels are left for the
  // text.
  const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + (m_icon ? 8 : 0);
  return {textWidth + (m_icon ? 20 : 0) + 24, 40};
}

void FlatIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (underMouse() || isDown()) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::withOpacity(m_color, 0.08));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
  }
  int x = 12;
  if (m_icon) {
    AppIcons::paint(p, *m_icon, QRectF(x, (height() - 20) / 2.0, 20, 20), m_color);
    x += 28;
  }
  if (!text().isEmpty()) {
    p.setPen(m_color);
    p.setFont(font());
    p.drawText(QRect(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  }
  if (hasFocus()) {
    paintCardFocusRing(p, rect(), 8);
  }
}

void FlatIconButton::keyPressEvent(QKeyEvent* event) {
  if (!clickOnEnter(this, event)) {
    QAbstractButton::keyPressEvent(event);
  }
}

// ---- RoundIconButton

RoundIconButton::RoundIconButton(AppIcon icon, const QString& accessibleName, int diameter, QWidget* parent)
    : QAbstractButton(parent),
      m_icon(icon),
      m_diameter(diameter),
      m_iconColor(AppTheme::primary),
      m_fill(AppTheme::withOpacity(AppTheme::primary, 0.1)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(accessibleName);
  setToolTip(accessibleName);
  a11y::describe(this, QAccessible::PushButton);
  a11y::activateOnEnter(this);
  setFixedSize(diameter, diameter);
}

// While the button is flat just the icon colour shows; the fill is kept but not painted.
void RoundIconButton::setColors(const QColor& icon, const QColor& fill) {
  m_iconColor = icon;
  m_fill = fill;
  update();
}

void RoundIconButton::setFlat(const QColor& color, int iconSize) {
  m_iconColor = color;
  m_flatIconSize = iconSize;
  // A flat button takes the height its bar gives it; the icon keeps its place from the top left.
  setMinimumSize(0, 0);
  // Lifts the limits that setFixedSize set in the constructor. sizeHint still answers with the
  // diameter.
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  update();
}

void RoundIconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (m_flatIconSize > 0) {
    if (underMouse() || isDown()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(AppTheme::lightGreyFill);
      painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    // Measured from the diameter, not the current height: diameter 40 with a 24 pixel icon gives
    // an inset of 8, however tall the button has become.
    const qreal inset = (m_diameter - m_flatIconSize) / 2.0;
    AppIcons::paint(painter, m_icon, QRectF(inset, inset, m_flatIconSize, m_flatIconSize), m_iconColor);
    if (hasFocus()) {
      a11y::paintFocusRing(painter, rect(), height() / 2.0);
    }
    return;
  }
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor fill = m_fill;
  QColor icon = m_iconColor;
  // Disabled is tested first, so it wins over pressed. The pressed tint is made from the icon
  // colour and not from the fill given to setColors.
  if (!isEnabled()) {
    fill = AppTheme::lightGreyFill;
    icon = AppTheme::disabledText;
  } else if (isDown()) {
    fill = AppTheme::withOpacity(m_iconColor, 0.25);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawEllipse(box);
  const qreal inset = m_diameter * 0.22;
  AppIcons::paint(painter, m_icon, box.adjusted(inset, inset, -inset, -inset), icon);
  if (hasFocus()) {
    a11y::paintFocusRing(painter, rect(), m_diameter / 2.0);
  }
}

// ---- SwitchRow

SwitchRow::SwitchRow(const QString& title, const QString& subtitle, bool on, QWidget* parent)
    : QAbstractButton(parent), m_title(title), m_subtitle(subtitle) {
  setCheckable(true);
  setChecked(on);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setText(title);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Connected after setChecked, so the starting state announces nothing; that is why the
  // constructor also calls refreshAccessibleName itself.
  connect(this, &QAbstractButton::toggled, this, [this] {
    refreshAccessibleName();
    QAccessibleStateChangeEvent event(this, [] {
      QAccessible::State changed;
      // Names the state that changed, not its new value, so it is true for switching off as well.
      changed.checked = true;
      return changed;
    }());
    QAccessible::updateAccessibility(&event);
  });
  refreshAccessibleName();
}

void SwitchRow::refreshAccessibleName() {
  setAccessibleName(m_title);
  // A subtitle takes the place of On/Off here, so the state is then told by the checkable button's
  // own checked state.
  setAccessibleDescription(m_subtitle.isEmpty() ? (isChecked() ? QStringLiteral("On") : QStringLiteral("Off"))
                                                : m_subtitle);
}

QSize SwitchRow::sizeHint() const { return QSize(320, m_subtitle.isEmpty() ? 44 : 60); }

void SwitchRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect area = rect().adjusted(2, 2, -2, -2);
  if (hasFocus()) {
    painter.setPen(QPen(AppTheme::primary, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area, 8, 8);
  }
  const QRect track(area.right() - kTrackWidth - 8, area.center().y() - kTrackHeight / 2, kTrackWidth, kTrackHeight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(isChecked() ? AppTheme::primary : AppTheme::divider);
  painter.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
  const int knob = kTrackHeight - 6;
  // right() is the last pixel inside the track, hence 2 here against 3 on the left. With a track
  // from 265 to 308 the 18 pixel knob covers 288 to 305 when on and starts at 268 when off, a gap
  // of 3 either way.
  const int knobX = isChecked() ? track.right() - knob - 2 : track.left() + 3;
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRect(knobX, track.top() + 3, knob, knob));

  const QRect textArea(area.left() + 8, area.top(), track.left() - area.left() - 16, area.height());
  painter.setPen(AppTheme::onSurface);
  painter.setFont(AppTheme::font(14, QFont::Medium));
  if (m_subtitle.isEmpty()) {
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, m_title);
    return;
  }
  // The title sits at the bottom of its box and the subtitle at the top of the next, so the two
  // lines meet near the middle of the row.
  const QRect top(textArea.left(), textArea.top() + 6, textArea.width(), textArea.height() / 2 - 4);
  const QRect bottom(textArea.left(), textArea.center().y() + 1, textArea.width(), textArea.height() / 2 - 4);
  painter.drawText(top, Qt::AlignBottom | Qt::AlignLeft, m_title);
  painter.setPen(AppTheme::mutedText);
  painter.setFont(AppTheme::font(12));
  painter.drawText(bottom, Qt::AlignTop | Qt::AlignLeft, m_subtitle);
}

void SwitchRow::keyPressEvent(QKeyEvent* event) {
  if (!clickOnEnter(this, event)) {
    QAbstractButton::keyPressEvent(event);
  }
}

void SwitchRow::focusInEvent(QFocusEvent* event) {
  QAbstractButton::focusInEvent(event);
  // The ring is painted from hasFocus(), so a change of focus has to lead to a repaint.
  update();
}

void SwitchRow::focusOutEvent(QFocusEvent* event) {
  QAbstractButton::focusOutEvent(event);
  update();
}

}  // namespace velto

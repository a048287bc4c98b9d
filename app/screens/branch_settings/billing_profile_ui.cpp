/*
 * Supplies the building blocks of the billing pages: a painted switch row, a top bar, a section
 * header and a card. SwitchRow keeps its on/off value in the checked state of QAbstractButton, so
 * painting, key handling and the accessibility notice all read or change that one value, and
 * callers listen to `toggled`. The free functions assemble ready-styled widgets under the parent
 * they are given.
 */
#include "screens/branch_settings/billing_profile_ui.h"
#include "widgets/kit_text.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/list_page.h"
#include "widgets/pos_ui.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto::billing_ui {

namespace {
constexpr int kTrackWidth = 44;
constexpr int kTrackHeight = 24;
}  // namespace

SwitchRow::SwitchRow(const QString& title, const QString& subtitle, bool on, QWidget* parent)
    : QAbstractButton(parent), m_title(title), m_subtitle(subtitle) {
  setCheckable(true);
  // Set before the connection below is made, so the starting value is not announced as a change.
  // That is also why refreshAccessibleName is called once by hand at the end.
  setChecked(on);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setText(title);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(this, &QAbstractButton::toggled, this, [this] {
    refreshAccessibleName();
    // The event names which state bits changed, not their new value: `checked` is true here for a
    // switch turned off as well.
    QAccessibleStateChangeEvent event(this, [] {
      QAccessible::State changed;
      changed.checked = true;
      return changed;
    }());
    QAccessible::updateAccessibility(&event);
  });
  refreshAccessibleName();
}

void SwitchRow::refreshAccessibleName() {
  setAccessibleName(m_title);
  // On or Off is spoken as the description only when there is no subtitle; otherwise the checked
  // state alone carries it.
  setAccessibleDescription(m_subtitle.isEmpty() ? (isChecked() ? QStringLiteral("On") : QStringLiteral("Off"))
                                                : m_subtitle);
}

// The vertical size policy is Fixed, so this height is the row's real one: 44 for a title, 60 for
// two lines.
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
  // In a row of 320 by 60 the area spans 2 to 317 across and its centre is at 29, so the track
  // starts at 317 - 44 - 8 = 265 and 29 - 12 = 17.
  const QRect track(area.right() - kTrackWidth - 8, area.center().y() - kTrackHeight / 2, kTrackWidth, kTrackHeight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(isChecked() ? AppTheme::primary : AppTheme::divider);
  painter.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
  const int knob = kTrackHeight - 6;
  // QRect::right() is the last pixel inside, hence 2 here against 3 on the left. For a track from
  // 265 to 308 the 18-wide knob starts at 288 when on and at 268 when off, which leaves 3 pixels
  // free at either end.
  const int knobX = isChecked() ? track.right() - knob - 2 : track.left() + 3;
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRect(knobX, track.top() + 3, knob, knob));

  // The 16 leaves 8 pixels at the left and 8 before the track, so the text stays clear of the
  // switch.
  const QRect textArea(area.left() + 8, area.top(), track.left() - area.left() - 16, area.height());
  painter.setPen(AppTheme::onSurface);
  painter.setFont(AppTheme::font(14, QFont::Medium));
  if (m_subtitle.isEmpty()) {
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, m_title);
    return;
  }
  // The title is aligned to the bottom of the upper box and the subtitle to the top of the lower
  // one, so the two lines stay together around the middle of the row.
  const QRect top(textArea.left(), textArea.top() + 6, textArea.width(), textArea.height() / 2 - 4);
  const QRect bottom(textArea.left(), textArea.center().y() + 1, textArea.width(), textArea.height() / 2 - 4);
  painter.drawText(top, Qt::AlignBottom | Qt::AlignLeft, m_title);
  painter.setPen(AppTheme::mutedText);
  painter.setFont(AppTheme::font(12));
  painter.drawText(bottom, Qt::AlignTop | Qt::AlignLeft, m_subtitle);
}

void SwitchRow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // On a checkable button click() also flips the checked state, so Enter emits `toggled` just as
    // the mouse does.
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void SwitchRow::focusInEvent(QFocusEvent* event) {
  QAbstractButton::focusInEvent(event);
  // paintEvent draws the ring from hasFocus(), so gaining or losing the focus needs a repaint.
  update();
}

void SwitchRow::focusOutEvent(QFocusEvent* event) {
  QAbstractButton::focusOutEvent(event);
  update();
}

QWidget* appBar(const QString& title, std::function<void()> onBack, QWidget* parent) {
  kit::TitleBarLook look;
  look.name = QStringLiteral("billing_app_bar");
  look.titleName = QStringLiteral("title");
  look.height = 56;
  look.margins = QMargins(16, 0, 16, 0);
  look.spacing = -1;
  look.titleFont = AppTheme::font(20, QFont::Bold);
  look.titleColor = AppTheme::onSurface;
  look.speaksTitle = false;
  // Made without a parent and handed to titleBar together with the callback; the caller receives
  // just the finished bar.
  auto* back = new QToolButton();
  back->setObjectName(QStringLiteral("billing_back"));
  back->setIcon(AppIcons::icon(AppIcon::ChevronLeft, AppTheme::onSurface));
  back->setAutoRaise(true);
  back->setFocusPolicy(Qt::StrongFocus);
  back->setAccessibleName(QStringLiteral("Back"));
  a11y::activateOnEnter(back);
  return kit::titleBar(title, look, back, std::move(onBack), parent).widget;
}

QLabel* sectionHeader(const QString& title, QWidget* parent) {
  QLabel* label = kit::text(title.toUpper(), AppTheme::font(13, QFont::Bold), AppTheme::primary, parent);
  // The name keeps the title as it was passed: "Tax" is shown as "TAX" but found as "section:Tax".
  label->setObjectName(QStringLiteral("section:") + title);
  label->setContentsMargins(0, 12, 0, 4);
  return label;
}

QWidget* card(QWidget* content, QWidget* parent) {
  auto* frame = new QWidget(parent);
  frame->setObjectName(QStringLiteral("billing_card"));
  frame->setAttribute(Qt::WA_StyledBackground);
  AppTheme::setRole(frame, QStringLiteral("card"));
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(16, 12, 16, 12);
  // From here the frame owns the content and deletes it along with itself.
  content->setParent(frame);
  column->addWidget(content);
  return frame;
}

}  // namespace velto::billing_ui

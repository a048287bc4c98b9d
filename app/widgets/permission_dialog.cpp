/*
 * Builds and runs a modal-looking overlay as an ordinary child widget that covers its window, so
 * no nested event loop is involved. The static `show` creates it, remembers who had the keyboard
 * and hands focus to the button. While it is open, an event filter on the window keeps the overlay
 * and its centred card in step with resizes. The button, Escape and a press outside the card all
 * end in `dismiss`, which announces the close, returns the focus and schedules deletion.
 */
#include "widgets/permission_dialog.h"
#include "themes/app_theme.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace velto {

namespace {
const QColor& kErrorRed = AppTheme::alert;
const QColor& kBarrier = AppTheme::scrim;
constexpr int kCardWidth = 360;
}  // namespace

PermissionDialog* PermissionDialog::show(QWidget* context) {
  QWidget* window = context ? context->window() : nullptr;
  auto* dialog = new PermissionDialog(window);
  // Read before the button takes the focus below; afterwards this would name the dialog's own
  // button.
  dialog->m_opener = QApplication::focusWidget();
  // Qualified because the static `show(QWidget*)` hides the inherited one.
  dialog->QWidget::show();
  dialog->raise();
  dialog->m_button->setFocus();
  return dialog;
}

PermissionDialog::PermissionDialog(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("permissionDialog"));
  if (window) {
    // A child's geometry is relative to its parent, so the window's `rect()`, starting at 0,0,
    // covers it fully.
    setGeometry(window->rect());
    window->installEventFilter(this);
  } else {
    resize(480, 360);
  }

  m_card = new QWidget(this);
  m_card->setObjectName(QStringLiteral("permissionCard"));
  m_card->setAttribute(Qt::WA_StyledBackground);
  m_card->setFixedWidth(kCardWidth);
  m_card->setStyleSheet(
      AppTheme::themed(QStringLiteral("#permissionCard { background: %surface%; border-radius: 20px; }")));
  auto* shadow = new QGraphicsDropShadowEffect(m_card);
  shadow->setBlurRadius(24);
  shadow->setOffset(0, 6);
  shadow->setColor(AppTheme::shadow(60));
  m_card->setGraphicsEffect(shadow);

  auto* layout = new QVBoxLayout(m_card);
  layout->setContentsMargins(24, 28, 24, 24);
  layout->setSpacing(12);

  auto* badge = new QLabel(m_card);
  badge->setFixedSize(64, 64);
  badge->setAlignment(Qt::AlignCenter);
  // `HexArgb` keeps the alpha, which a plain `name()` would drop, so the badge is a faint tint. A
  // radius of 32 on a 64 px square makes it a circle.
  badge->setStyleSheet(AppTheme::themed(QStringLiteral("background: %1; border-radius: 32px;"))
                           .arg(AppTheme::withOpacity(AppTheme::alert, 28 / 255.0).name(QColor::HexArgb)));
  {
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kErrorRed);
    // A padlock: shackle and body.
    QPen shackle(kErrorRed, 3);
    painter.setPen(shackle);
    painter.setBrush(Qt::NoBrush);
    // The shackle reaches down to y = 20 and the body starts at y = 13, so the body has to be
    // drawn second to cover the shackle's lower part.
    painter.drawRoundedRect(QRectF(10, 4, 12, 16), 6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kErrorRed);
    painter.drawRoundedRect(QRectF(6, 13, 20, 16), 3, 3);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(16, 20), 2.2, 2.2);
    painter.drawRect(QRectF(15.2, 20, 1.6, 5));
    painter.end();
    badge->setPixmap(icon);
  }
  layout->addWidget(badge, 0, Qt::AlignHCenter);

  auto* title = new QLabel(kTitle, m_card);
  title->setObjectName(QStringLiteral("permissionTitle"));
  title->setAlignment(Qt::AlignCenter);
  QFont titleFont = title->font();
  titleFont.setPixelSize(22);
  titleFont.setBold(true);
  title->setFont(titleFont);
  title->setStyleSheet(AppTheme::themed(QStringLiteral("color: %onSurface%;")));
  layout->addWidget(title);

  auto* message = new QLabel(kMessage, m_card);
  message->setObjectName(QStringLiteral("permissionMessage"));
  message->setWordWrap(true);
  message->setAlignment(Qt::AlignCenter);
  QFont messageFont = message->font();
  messageFont.setPixelSize(14);
  message->setFont(messageFont);
  message->setProperty("role", QStringLiteral("captionMuted"));
  layout->addWidget(message);
  layout->addSpacing(8);

  m_button = new QPushButton(kButton, m_card);
  m_button->setObjectName(QStringLiteral("permissionUnderstood"));
  m_button->setCursor(Qt::PointingHandCursor);
  m_button->setMinimumHeight(48);
  m_button->setStyleSheet(AppTheme::themed(QStringLiteral(
      "QPushButton { background: %primary%; color: white; border: none; border-radius: 10px; font-size: 15px;"
      " font-weight: 600; } QPushButton:hover { background: %primaryHover%; }")));
  connect(m_button, &QPushButton::clicked, this, &PermissionDialog::dismiss);
  layout->addWidget(m_button);

  // The card is in no layout of the dialog, so it is sized and centred by hand. In a window 800
  // wide its left edge is at (800 - 360) / 2 = 220.
  m_card->adjustSize();
  m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
}

bool PermissionDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
  }
  // The resize is only observed, not consumed, so the window still handles it.
  return QWidget::eventFilter(watched, event);
}

// Presses on the card's plain areas also arrive here, passed up by the child widgets, which is why
// the position is tested. Accepting the event keeps it from going on to the window below.
void PermissionDialog::mousePressEvent(QMouseEvent* event) {
  // The barrier: a click outside the card closes the dialog.
  if (!m_card->geometry().contains(event->position().toPoint())) {
    dismiss();
  }
  event->accept();
}

void PermissionDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    dismiss();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PermissionDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBarrier);
}

void PermissionDialog::dismiss() {
  if (parentWidget()) {
    parentWidget()->removeEventFilter(this);
  }
  // Emitted while the dialog is still visible and parented. A directly connected slot may move the
  // focus, and the test below then leaves it there: the opener gets it back only if nothing has it
  // or it is still inside the dialog.
  Q_EMIT finished();
  // Back to the control that had the keyboard, before Qt moves it on along the window's chain.
  QWidget* focused = QApplication::focusWidget();
  if (m_opener && m_opener->isVisible() && m_opener->isEnabled() && (!focused || isAncestorOf(focused))) {
    m_opener->setFocus(Qt::OtherFocusReason);
  }
  hide();
  // Leaves the window at once; the object itself goes with the next turn of the event loop.
  setParent(nullptr);
  // Deferred because `dismiss` runs inside the dialog's own mouse and key handlers and the
  // button's click, which still use these objects after it returns.
  deleteLater();
}

}  // namespace velto

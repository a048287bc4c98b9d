/*
 * Provides the common frame of the account pages and the parts they are composed of. The
 * AccountPage constructor builds the title bar and an empty column; the add methods then append to
 * that column, so the order of calls is the order on screen. CodePage puts the code entry there
 * and ties it to a countdown, passing clicks and the Return key to the verify() and resend() of
 * the concrete page. AccountFormField keeps a text field and its form control in step in both
 * directions, and holds errors back until the control has been touched.
 */
#include "screens/signup/account_page.h"

#include "blocs/reset_password_bloc/account_form.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/icon_button.h"
#include "widgets/kit_layout.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"
#include "widgets/vertical_scroll_area.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

namespace {
constexpr int kMaxContentWidth = 450;
}

// `objectName` is also the prefix for the parts: the back button, title and body get it with
// "Back", "Title" and "Body" added.
AccountPage::AccountPage(const QString& objectName, const QString& title, bool divider, QWidget* parent)
    : QWidget(parent) {
  setObjectName(objectName);
  setAttribute(Qt::WA_StyledBackground);
  AppTheme::setRole(this, QStringLiteral("page"));

  auto* outer = kit::flushColumn(this);

  m_back = new IconButton(AppIcon::ChevronLeft, AppTheme::onSurface, 24);
  m_back->setObjectName(objectName + QStringLiteral("Back"));
  m_back->setAccessibleName(kBack);
  m_back->setToolTip(kBack);
  kit::TitleBarLook look;
  look.height = 56;
  look.margins = QMargins(8, 0, 16, 0);
  look.titleName = objectName + QStringLiteral("Title");
  look.titleFont = AppTheme::font(18, QFont::DemiBold);
  look.titleTakesRoom = false;
  look.stretchAfterTitle = true;
  // A press on the arrow just emits backPressed(). Nothing is left until leaveBackTo() or the page
  // itself has connected to that signal.
  const kit::TitleBar bar = kit::titleBar(
      title, look, m_back, [this] { Q_EMIT backPressed(); }, this);
  bar.title->setVisible(!title.isEmpty());
  outer->addWidget(bar.widget);
  if (divider) {
    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    AppTheme::setRole(line, QStringLiteral("divider"));
    outer->addWidget(line);
  }

  auto* scroll = framelessScrollArea(this);
  outer->addWidget(scroll, 1);

  auto* page = new QWidget(scroll);
  page->setObjectName(objectName + QStringLiteral("Body"));
  AppTheme::setRole(page, QStringLiteral("page"));
  scroll->setWidget(page);
  auto* pageLayout = new QHBoxLayout(page);
  pageLayout->setContentsMargins(24, 24, 24, 24);
  m_content = new QWidget(page);
  m_content->setMaximumWidth(kMaxContentWidth);
  m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The content has the stretch factor and the side spacers have none, so in a narrow window it
  // takes the full width inside the margins. Once it reaches its maximum, the spacers share the
  // rest and centre it. It is centred vertically as well while it is shorter than the window.
  pageLayout->addStretch();
  pageLayout->addWidget(m_content, 1, Qt::AlignVCenter);
  pageLayout->addStretch();
  m_column = kit::flushColumn(m_content);
}

QLabel* AccountPage::addHeadline(const QString& text, const QColor& color) {
  auto* label = new QLabel(text, m_content);
  label->setFont(AppTheme::font(30, QFont::Bold));
  AppTheme::setTextColor(label, color);
  m_column->addWidget(label);
  return label;
}

QLabel* AccountPage::addGreyLine(const QString& text, Qt::Alignment alignment) {
  auto* label = new QLabel(text, m_content);
  label->setFont(AppTheme::font(15));
  label->setWordWrap(true);
  label->setAlignment(alignment);
  AppTheme::setRole(label, QStringLiteral("captionMuted"));
  m_column->addWidget(label);
  return label;
}

QLabel* AccountPage::addLabel(const QString& text) {
  auto* label = new QLabel(text, m_content);
  label->setFont(AppTheme::font(14, QFont::Medium));
  m_column->addWidget(label);
  return label;
}

QLabel* AccountPage::addEmailLine(const QString& email, const QString& objectName) {
  auto* label = new QLabel(email, m_content);
  label->setObjectName(objectName);
  label->setFont(AppTheme::font(15, QFont::Bold));
  label->setAlignment(Qt::AlignHCenter);
  label->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  m_column->addWidget(label);
  m_column->addSpacing(28);
  return label;
}

CodePage::CodePage(const QString& objectName, const QString& title, bool divider, OtpCountdown::Settings countdown,
                   QWidget* parent)
    : AccountPage(objectName, title, divider, parent), m_countdown(new OtpCountdown(countdown, this)) {}

// The countdown is a child object, deleted by the base class destructor after the CodePage part is
// gone. Stopping it here comes before that, while the members that refreshCountdown() uses still
// exist.
CodePage::~CodePage() { m_countdown->stop(); }

// Meant to be called once for a page, since it fills the single set of entry pointers and adds
// connections on the one countdown. The labels and buttons are stored before the countdown starts,
// because refreshCountdown() uses them without a null check.
void CodePage::addCode(AccountFormControl* control, const TextFieldBase::Setup& setup, const QString& verifyLabel,
                       const CodeNames& names, const ArgumentMap& extra) {
  const CodeEntry entry = addCodeEntry(control, setup, verifyLabel);
  m_code = entry.field;
  m_code->setObjectName(names.field);
  setFirstField(m_code);
  m_countdownLabel = entry.countdown;
  m_countdownLabel->setObjectName(names.countdown);
  m_resend = entry.resend;
  connect(m_resend, &QAbstractButton::clicked, this, [this] { resend(); });
  m_verify = entry.verify;
  m_verify->setObjectName(names.verify);
  m_verify->setOnPressed([this] { verify(); });
  // Return calls verify() directly rather than through the button, so a disabled button does not
  // hold it back.
  connect(m_code->lineEdit(), &QLineEdit::returnPressed, this, [this] { verify(); });
  connect(m_countdown, &OtpCountdown::changed, this, [this] { refreshCountdown(); });
  // A time missing from the route's arguments is passed on as an empty string.
  m_countdown->start(optionalEntry<QString>(extra, QStringLiteral("expiresAt")).value_or(QString()),
                     optionalEntry<QString>(extra, QStringLiteral("resendAvailableAt")).value_or(QString()));
  // Fills the line at once instead of waiting for the first change. If addCode() is called from a
  // constructor, this virtual call reaches the version of the class being constructed, not one
  // derived further.
  refreshCountdown();
}

// An override that does not call this version has to update the expiry line and the resend button
// itself.
void CodePage::refreshCountdown() {
  showTimeLeft(m_countdownLabel, OtpCountdown::formatDuration(m_countdown->remaining()));
  m_resend->setEnabled(m_countdown->canResend());
}

void AccountPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs whenever the page is shown. A focused widget inside the page keeps the keyboard, so a
  // return to the page does not pull the user out of another field. m_firstField is a QPointer and
  // turns null if the field is deleted, which skips the step.
  if (QWidget* focused = QApplication::focusWidget(); m_firstField && (!focused || !isAncestorOf(focused))) {
    m_firstField->lineEdit()->setFocus(Qt::OtherFocusReason);
  }
}

void AccountPage::leaveBackTo(AppContext& context, const QString& fallback) {
  // The router is asked at the time of the press, not now. `context` is captured by reference and
  // must outlive the page, while `fallback` is copied. With nothing to pop and an empty fallback
  // the press does nothing. Call this once per page: a second call adds a second connection, and
  // one press would then run the handler twice.
  connect(this, &AccountPage::backPressed, this, [&context, fallback] {
    if (context.router.canPop()) {
      context.router.pop();
    } else if (!fallback.isEmpty()) {
      context.router.go(fallback);
    }
  });
}

// Creates the parts and appends them to the column but connects no buttons and starts no
// countdown; the caller does that with the returned pointers. The widgets belong to the page's
// content, so the caller must not delete them.
AccountPage::CodeEntry AccountPage::addCodeEntry(AccountFormControl* control, const TextFieldBase::Setup& setup,
                                                 const QString& verifyLabel) {
  CodeEntry entry;
  entry.field = new AccountFormField(control, setup, m_content);
  m_column->addWidget(entry.field);
  m_column->addSpacing(12);

  entry.countdown = new QLabel(m_content);
  // showTimeLeft() writes markup into this label.
  entry.countdown->setTextFormat(Qt::RichText);
  entry.countdown->setFont(AppTheme::font(14));
  m_column->addWidget(entry.countdown);
  m_column->addSpacing(8);

  auto* resendRow = new QHBoxLayout;
  // The trailing space in the question is the gap before the button, so the row adds none.
  resendRow->setSpacing(0);
  auto* resendText = new QLabel(QStringLiteral("Didn't receive the code? "), m_content);
  AppTheme::setRole(resendText, QStringLiteral("captionMuted"));
  resendRow->addWidget(resendText);
  entry.resend = new ResendButton(m_content);
  resendRow->addWidget(entry.resend);
  resendRow->addStretch();
  m_column->addLayout(resendRow);
  m_column->addSpacing(24);

  entry.verify = new PrimaryButton(verifyLabel, m_content);
  m_column->addWidget(entry.verify);
  return entry;
}

void AccountPage::showTimeLeft(QLabel* countdown, const QString& left) {
  countdown->setText(QStringLiteral("<span style=\"color:%1\">Code expires in: </span><b>%2</b>")
                         .arg(AppTheme::mutedText.name(), left));
  // The visible text contains markup, so the accessible name repeats the line in plain words.
  countdown->setAccessibleName(QStringLiteral("Code expires in: ") + left);
}

AccountFormField::AccountFormField(AccountFormControl* control, const Setup& setup, QWidget* parent)
    : TextFieldBase(setup, parent), m_control(control) {
  // Without a control this stays a plain text field: nothing is filled in or connected.
  if (!m_control) {
    return;
  }
  // The control's value is taken over before the connections exist, so this first fill cannot be
  // written back to the control.
  setText(m_control->value());
  connect(this, &TextFieldBase::textEdited, m_control, &AccountFormControl::setValue);
  connect(this, &TextFieldBase::focusLost, m_control, &AccountFormControl::markAsTouched);
  // Typing sets the control, which reports the new value back here. The comparison ends that round
  // trip; setting the same text again on a keystroke would move a line edit's cursor to the end.
  connect(m_control, &AccountFormControl::valueChanged, this, [this](const QString& value) {
    if (text() != value) {
      setText(value);
    }
  });
  connect(m_control, &AccountFormControl::statusChanged, this, &AccountFormField::refreshError);
  refreshError();
}

void AccountFormField::refreshError() {
  // An untouched control shows no error even if a rule fails, so a fresh form does not open with
  // complaints. A control that has been deleted clears the error as well.
  if (!m_control || !m_control->touched()) {
    showError(std::nullopt);
    return;
  }
  showError(m_control->firstError());
}

ResendButton::ResendButton(QWidget* parent) : QPushButton(QStringLiteral("Resend OTP"), parent) {
  setObjectName(QStringLiteral("resendOtp"));
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  // Reachable with Tab, but a mouse click does not take the focus, so the keyboard can stay in the
  // code field.
  setFocusPolicy(Qt::TabFocus);
  setStyleSheet(
      AppTheme::themed(QStringLiteral("QPushButton { border: none; background: transparent; padding: 2px 4px;"
                                      " font-size: 14px; font-weight: 700; color: %primary%; }"
                                      "QPushButton:disabled { color: %disabledText%; }"
                                      "QPushButton:focus { border: 2px solid %primary%; border-radius: 4px; }")));
  a11y::activateOnEnter(this);
}

QWidget* lockIcon(QWidget* parent) {
  constexpr int size = 20;
  // Forty device pixels at a ratio of 2 make a 20 by 20 logical image, so the coordinates below
  // run from 0 to 20 and the icon stays sharp on dense screens.
  QPixmap pixmap(size * 2, size * 2);
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it has finished with the pixmap before the label
    // takes it.
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(AppTheme::mutedText, 1.8);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, so this is the upper half of the ellipse. Its centre
    // is at 3 + 9 / 2 = 7.5, where the arc ends at x 6 and x 14; the two lines carry on from there
    // to the body's top at 9.
    painter.drawArc(QRectF(6, 3, 8, 9), 0, 180 * 16);
    painter.drawLine(QPointF(6, 7.5), QPointF(6, 9));
    painter.drawLine(QPointF(14, 7.5), QPointF(14, 9));
    painter.setBrush(AppTheme::mutedText);
    painter.drawRoundedRect(QRectF(4, 9, 12, 9), 2, 2);
  }
  auto* label = new QLabel(parent);
  label->setPixmap(pixmap);
  label->setFixedSize(size, size);
  label->setAccessibleName(QStringLiteral("Password"));
  return label;
}

}  // namespace velto

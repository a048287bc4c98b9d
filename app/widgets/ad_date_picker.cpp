/*
 * Paints a form field for a date and runs the calendar dialog behind it. A click in the box, or
 * the activation action, starts tapped(), which awaits pickDate(); that puts a DatePickerDialog
 * into a modal sheet and waits for its result. The dialog knows nothing of the field: it looks up
 * the sheet it sits in and pops it with a date or without one. A picked date goes into the
 * controller, whose change signal refreshes the description and the painting. Both also read
 * m_error, which validate() sets.
 */
#include "widgets/ad_date_picker.h"

#include "core/utils/detach.h"
#include "core/utils/time_helper.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/responsive_modal_util.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {
// Height of the box alone. The widget is 22 pixels taller, 78 in all, and the strip below the box
// holds the error text.
constexpr int kFieldHeight = 56;
}

// Held by a QPointer, so it is null before the first opening and again once the sheet is
// destroyed.
ModalSheet* AdDatePicker::openDialog() const { return m_dialog; }

// The controller may be null: the field then shows as empty, and a picked date reaches only the
// callback.
AdDatePicker::AdDatePicker(TextEditingController* controller, QString labelText, std::function<void(QString)> onChanged,
                           QWidget* parent)
    : QWidget(parent), m_controller(controller), m_label(std::move(labelText)), m_onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("adDatePicker"));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The error strip is reserved from the start, so a form does not shift when a message appears or
  // goes.
  setFixedHeight(kFieldHeight + 22);
  // Tab reaches it; Enter or Space opens the calendar as a click does. Read as its label, with
  // the date (or the error) as the description.
  setFocusPolicy(Qt::StrongFocus);
  // Uses the member, since labelText has been moved from by now.
  setAccessibleName(m_label);
  a11y::describe(this, QAccessible::PushButton);
  a11y::setActivation(this, [this] { detach(tapped(), "AdDatePicker"); });
  refreshDescription();
  if (m_controller) {
    // Text set from elsewhere shows up too. A displayed error stays until validate() runs again.
    connect(m_controller, &TextEditingController::textChanged, this, [this] {
      refreshDescription();
      update();
    });
  }
}

// An error takes the place of the date in the description, so it has to be called after a change
// to either.
void AdDatePicker::refreshDescription() {
  const QString text = m_controller ? m_controller->text() : QString();
  setAccessibleDescription(m_error ? *m_error : text);
}

std::optional<QString> AdDatePicker::validator(const QString& text) {
  if (text.isEmpty()) {
    return QStringLiteral("Required");
  }
  return std::nullopt;
}

// A null controller counts as empty text and so fails. The error is stored first because the
// description and the painting read it.
bool AdDatePicker::validate() {
  m_error = validator(m_controller ? m_controller->text() : QString());
  refreshDescription();
  update();
  return !m_error.has_value();
}

QSize AdDatePicker::sizeHint() const { return {280, kFieldHeight + 22}; }

void AdDatePicker::mouseReleaseEvent(QMouseEvent* event) {
  // The widget gets the release even when the pointer has left it, so the position is tested:
  // dragging off the box cancels the click. A release at y = 60, on the error strip, opens
  // nothing.
  if (event->button() == Qt::LeftButton && QRect(0, 0, width(), kFieldHeight).contains(event->position().toPoint())) {
    detach(tapped(), "AdDatePicker");
  }
}

QCoro::Task<std::optional<QDate>> AdDatePicker::pickDate() {
  // Read once, so that the preselected day and the last allowed day agree even around midnight.
  const QDate today = TimeHelper::localNow().date();
  auto* body = new DatePickerDialog(today, firstDate(), today);
  ModalSheet::Options options;
  options.maxWidth = 380;
  options.shape = ModalShape::rounded(AppTheme::dialogRadius);
  // Stored before the wait, so openDialog() can return the sheet while the user is still choosing.
  m_dialog = ResponsiveModalUtil::open(this, body, options, /*useRootNavigator=*/true);
  co_return co_await ResponsiveModalUtil::awaitResult<QDate>(m_dialog);
}

QCoro::Task<> AdDatePicker::tapped() {
  // Taken before the wait, because the field may be destroyed while the dialog is open. After
  // resuming, it is checked before any member is touched.
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<QDate> picked = co_await pickDate();
  if (!guard || !picked) {
    co_return;
  }
  // Zero-padded: 5 March 2024 becomes "2024-03-05".
  const QString text = picked->toString(QStringLiteral("yyyy-MM-dd"));
  if (m_controller) {
    m_controller->setText(text);
  }
  // Runs after setText(), so the new text is what gets checked and a "Required" message clears.
  // With no error showing, nothing is validated here.
  if (m_error) {
    validate();
  }
  if (m_onChanged) {
    m_onChanged(text);
  }
}

void AdDatePicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the 1-pixel border on whole pixels, which keeps it sharp under
  // antialiasing.
  const QRectF field(0.5, 0.5, width() - 1.0, kFieldHeight - 1.0);
  painter.setPen(QPen(m_error ? AppTheme::error : AppTheme::inputBorder, 1));
  painter.setBrush(AppTheme::lightGreyFill);
  painter.drawRoundedRect(field, AppTheme::inputRadius, AppTheme::inputRadius);
  const QString text = m_controller ? m_controller->text() : QString();
  const int iconSize = 20;
  // At a width of 280 the icon starts at x = 246 and y = 18. The text rectangles end at x = 234,
  // so they stay clear of it.
  AppIcons::paint(painter, AppIcon::Calendar,
                  QRectF(width() - iconSize - 14, (kFieldHeight - iconSize) / 2.0, iconSize, iconSize),
                  AppTheme::mutedText);
  // While empty, the label fills the box like a placeholder; with a date it shrinks to a caption
  // above it.
  if (text.isEmpty()) {
    painter.setFont(AppTheme::font(14));
    painter.setPen(AppTheme::mutedText);
    painter.drawText(QRectF(14, 0, width() - 60, kFieldHeight), Qt::AlignVCenter | Qt::AlignLeft, m_label);
  } else {
    painter.setFont(AppTheme::font(12));
    painter.setPen(m_error ? AppTheme::error : AppTheme::mutedText);
    painter.drawText(QRectF(14, 8, width() - 60, 16), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    painter.setFont(AppTheme::font(15));
    painter.setPen(AppTheme::onSurface);
    painter.drawText(QRectF(14, 26, width() - 60, 22), Qt::AlignVCenter | Qt::AlignLeft, text);
  }
  if (m_error) {
    painter.setFont(AppTheme::font(12));
    painter.setPen(AppTheme::error);
    painter.drawText(QRectF(14, kFieldHeight + 4, width() - 28, 16), Qt::AlignVCenter | Qt::AlignLeft, *m_error);
  }
  if (hasFocus()) {
    a11y::paintFocusRing(painter, QRectF(0, 0, width(), kFieldHeight), AppTheme::inputRadius);
  }
}

DatePickerDialog::DatePickerDialog(QDate initial, QDate first, QDate last, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("datePickerDialog"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 16);
  layout->setSpacing(12);
  auto* title = new QLabel(QStringLiteral("Select date"), this);
  title->setFont(AppTheme::font(14, QFont::Medium));
  AppTheme::setTextColor(title, AppTheme::mutedText);
  layout->addWidget(title);
  m_calendar = new QCalendarWidget(this);
  m_calendar->setObjectName(QStringLiteral("calendar"));
  m_calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  m_calendar->setFirstDayOfWeek(Qt::Monday);
  m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  m_calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
  m_calendar->setGridVisible(false);
  // QCalendarWidget keeps the selection within this range, so an initial date outside it would
  // move to the nearest limit.
  m_calendar->setDateRange(first, last);
  m_calendar->setSelectedDate(initial);
  // Replaces the red that Qt gives weekend days by default.
  QTextCharFormat weekend;
  weekend.setForeground(AppTheme::onSurface);
  m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
  m_calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
  m_calendar->setStyleSheet(AppTheme::themed(QStringLiteral(
      "QCalendarWidget QWidget#qt_calendar_navigationbar { background: white; }"
      "QCalendarWidget QToolButton { color: %onSurface%; background: transparent; border: none; font-weight: bold;"
      " padding: 4px 8px; border-radius: 6px; }"
      "QCalendarWidget QToolButton:hover { background: %pressedFill%; }"
      "QCalendarWidget QAbstractItemView { selection-background-color: %primary%; selection-color: white;"
      " outline: 0; background: white; }"
      "QCalendarWidget QAbstractItemView:disabled { color: %faintText%; }")));
  layout->addWidget(m_calendar, 1);
  // By keyboard: the arrows move the day, Return picks it (as OK does); the month buttons, the
  // month and the year are Tab stops with names of their own.
  const struct {
    const char* objectName;
    QString name;
  } navigation[] = {{"qt_calendar_prevmonth", QStringLiteral("Previous month")},
                    {"qt_calendar_nextmonth", QStringLiteral("Next month")},
                    {"qt_calendar_monthbutton", QString()},
                    {"qt_calendar_yearbutton", QString()}};
  // These are the object names Qt gives its own child widgets; one that is not found is skipped.
  for (const auto& entry : navigation) {
    if (auto* button = m_calendar->findChild<QToolButton*>(QString::fromLatin1(entry.objectName))) {
      // Tab only, so a mouse click on a button does not take the keyboard away from the days.
      button->setFocusPolicy(Qt::TabFocus);
      // The month and year buttons have no entry name, so they go on being read by their own text.
      if (!entry.name.isEmpty()) {
        button->setAccessibleName(entry.name);
        button->setToolTip(entry.name);
      }
    }
  }
  // The days are read as the calendar they are, each day by its number.
  m_calendar->setAccessibleName(QStringLiteral("Select date"));
  // The day grid is a widget of its own and does not take over the calendar's name.
  if (auto* days = m_calendar->findChild<QAbstractItemView*>()) {
    days->setAccessibleName(QStringLiteral("Select date"));
  }
  if (auto* year = m_calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"))) {
    year->setAccessibleName(QStringLiteral("Year"));
  }
  // Return or a double click on a day sends this; a single click only selects, leaving the choice
  // to OK.
  connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate date) {
    if (ModalSheet* sheet = ModalSheet::of(this); sheet && date.isValid()) {
      sheet->pop(date);
    }
  });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto makeButton = [this](const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppTheme::font(14, QFont::DemiBold));
    button->setStyleSheet(
        AppTheme::themed(QStringLiteral("QPushButton { color: %primary%; background: transparent;"
                                        " border: none; padding: 8px 14px; border-radius: 8px; }"
                                        "QPushButton:hover { background: %pressedFill%; }")));
    return button;
  };
  auto* cancel = makeButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("cancelButton"));
  auto* ok = makeButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("okButton"));
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (ModalSheet* sheet = ModalSheet::of(this)) {
      // Popped without a date, so tapped() stops before it changes the text, the error or calls
      // the callback.
      sheet->pop();
    }
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    if (ModalSheet* sheet = ModalSheet::of(this)) {
      // Read at the moment of the click. With no day chosen, OK returns the preselected one.
      sheet->pop(m_calendar->selectedDate());
    }
  });
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
}

}  // namespace velto

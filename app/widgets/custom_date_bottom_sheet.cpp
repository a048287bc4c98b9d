/*
 * Lets the user choose a date range from preset tiles or a month grid and hands it over on Apply.
 * The sheet holds the state: the month on show and an optional start and end. Tiles and grid send
 * their input to selectPreset and onDayTap, and the grid reads the state back each time it paints.
 * Whatever changes the state must end in refresh, which brings the tiles, labels, Apply handler
 * and grid back in line. Ends are compared by date on screen, and only rangeToApply stretches the
 * last day to its full length.
 */
#include "widgets/custom_date_bottom_sheet.h"

#include "core/utils/time_helper.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/icon_button.h"
#include "widgets/primary_button.h"
#include "widgets/sheet_header.h"
#include "widgets/vertical_scroll_area.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kDayCellHeight = 42;

// Fixed to US English, so month names do not follow the system's language.
const QLocale& english() {
  static const QLocale locale(QLocale::English, QLocale::UnitedStates);
  return locale;
}

// The switch has no default label, so a compiler can warn when a new preset is missing here;
// thisMonth breaks out to the final return.
AppIcon presetIcon(CustomDateBottomSheet::Preset preset) {
  switch (preset) {
    case CustomDateBottomSheet::Preset::today:
      return AppIcon::Today;
    case CustomDateBottomSheet::Preset::yesterday:
      return AppIcon::History;
    case CustomDateBottomSheet::Preset::last7Days:
      return AppIcon::DateRange;
    case CustomDateBottomSheet::Preset::thisMonth:
      break;
  }
  return AppIcon::CalendarMonth;
}

QLabel* sectionLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = AppTheme::font(11, QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
  label->setFont(font);
  AppTheme::setTextColor(label, AppTheme::mutedText);
  return label;
}

class PresetTile : public QAbstractButton {
 public:
  PresetTile(AppIcon icon, QString name, QWidget* parent) : QAbstractButton(parent), m_icon(icon) {
    setText(std::move(name));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    a11y::describe(this, QAccessible::RadioButton);
    a11y::setSelected(this, false);
    a11y::activateOnEnter(this);
  }
  // Called from the sheet's refresh, not by the click itself. A tile therefore also lights up when
  // days tapped on the grid match its preset, and goes dark when they no longer do.
  void setSelected(bool selected) {
    m_selected = selected;
    a11y::setSelected(this, selected);
    update();
  }
  bool isSelected() const { return m_selected; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the outline falls on whole pixels and is not cut off at the
    // widget's edge.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_selected ? AppTheme::primary : AppTheme::inputBorder, m_selected ? 1.4 : 1));
    painter.setBrush(m_selected ? AppTheme::withOpacity(AppTheme::primary, 0.07)
                                : (underMouse() ? AppTheme::groupFill : QColor(Qt::white)));
    painter.drawRoundedRect(area, 10, 10);
    if (hasFocus()) {
      a11y::paintFocusRing(painter, rect(), 10);
    }
    const QColor tint = m_selected ? AppTheme::primary : AppTheme::mutedText;
    AppIcons::paint(painter, m_icon, QRectF(14, (height() - 20) / 2.0, 20, 20), tint);
    painter.setFont(AppTheme::font(14, m_selected ? QFont::Bold : QFont::Medium));
    painter.setPen(m_selected ? AppTheme::primary : AppTheme::onSurface);
    // The text starts at 44: 14 of margin, 20 of icon and a gap of 10. Taking 52 from the width
    // leaves 8 free on the right.
    painter.drawText(QRectF(44, 0, width() - 52, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  }

 private:
  AppIcon m_icon;
  bool m_selected = false;
};

// The day grid: 7 columns, 42 cells; start and end as filled circles, a faint band between them.
// From the keyboard the arrows move a ring over the days (across months), Enter or Space picks
// the day under it; assistive technology reads that day as the grid's description.
class CalendarGrid : public QWidget {
 public:
  CalendarGrid(CustomDateBottomSheet* sheet, QWidget* parent) : QWidget(parent), m_sheet(sheet) {
    setObjectName(QStringLiteral("calendarGrid"));
    // Six rows even for short months: a 31-day month that starts on a Sunday needs 6 + 31 = 37
    // cells, more than five rows hold. The fixed height also keeps the sheet from jumping between
    // months.
    setFixedHeight(6 * kDayCellHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Calendar"));
    a11y::describe(this, QAccessible::Table);
  }
  // The day the keyboard is on: kept inside the month on show.
  QDate keyboardDay() const {
    // When m_day is unset or lies in another month, the 1st stands in for it, but m_day itself is
    // kept. With the ring on March 15, the next-month button shows it on April 1, and going back
    // shows it on March 15 again.
    const QDate month = m_sheet->focusedMonth().date();
    if (m_day.isValid() && m_day.year() == month.year() && m_day.month() == month.month()) {
      return m_day;
    }
    return QDate(month.year(), month.month(), 1);
  }
  // Cells are numbered row by row from the top left: index 9 is column 2 of row 1, so its top is
  // at 42. The width stays fractional, so seven columns fill the grid exactly.
  QRectF cellRect(int index) const {
    const qreal w = width() / 7.0;
    return {(index % 7) * w, static_cast<qreal>((index / 7) * kDayCellHeight), w, static_cast<qreal>(kDayCellHeight)};
  }

 protected:
  // Arrows only move the ring and may turn the page; the selection changes on Enter or Space
  // alone, through the same onDayTap as a mouse tap.
  void keyPressEvent(QKeyEvent* event) override {
    const QDate day = keyboardDay();
    QDate next;
    switch (event->key()) {
      case Qt::Key_Left:
        next = day.addDays(-1);
        break;
      case Qt::Key_Right:
        next = day.addDays(1);
        break;
      case Qt::Key_Up:
        next = day.addDays(-7);
        break;
      case Qt::Key_Down:
        next = day.addDays(7);
        break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Space:
        m_sheet->onDayTap(CustomDateBottomSheet::startOfDay(day));
        update();
        return;
      default:
        // The base class ignores keys it has no use for, which lets them travel on to the parent
        // widgets.
        QWidget::keyPressEvent(event);
        return;
    }
    const QDate month = m_sheet->focusedMonth().date();
    // An arrow moves by seven days at most, so one page turn is enough. Up from March 3, 2025
    // gives February 24; the sheet must then show February, or keyboardDay would refuse the new
    // day and fall back to the 1st.
    if (next < QDate(month.year(), month.month(), 1)) {
      m_sheet->showPreviousMonth();
    } else if (next > QDate(month.year(), month.month(), month.daysInMonth())) {
      m_sheet->showNextMonth();
    }
    m_day = next;
    setAccessibleDescription(QLocale(QLocale::English, QLocale::UnitedStates).toString(next, QLocale::LongFormat));
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    update();
  }
  // The reverse of cellRect: in a grid 350 wide, a release at (120, 50) is column 2, row 1, so
  // cell 9. A drag can end outside the grid, hence the clamps, which settle on the nearest edge
  // cell. Blank cells are ignored.
  void mouseReleaseEvent(QMouseEvent* event) override {
    const QPointF pos = event->position();
    const int col = std::clamp(static_cast<int>(pos.x() / (width() / 7.0)), 0, 6);
    const int row = std::clamp(static_cast<int>(pos.y() / kDayCellHeight), 0, 5);
    const auto cells = CustomDateBottomSheet::monthCells(m_sheet->focusedMonth().date());
    if (const auto& day = cells.at(row * 7 + col)) {
      m_sheet->onDayTap(CustomDateBottomSheet::startOfDay(*day));
    }
  }
  // Each cell is painted from the back forwards: band, circle, number, focus ring. Changing that
  // order would let the band or circle hide the number.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto cells = CustomDateBottomSheet::monthCells(m_sheet->focusedMonth().date());
    const auto start = m_sheet->selectedStart();
    const auto end = m_sheet->selectedEnd();
    const std::optional<QDate> startDay = start ? std::optional(start->date()) : std::nullopt;
    const std::optional<QDate> endDay = end ? std::optional(end->date()) : std::nullopt;
    const QColor band = AppTheme::withOpacity(AppTheme::primary, 0.12);
    const qreal circle = 34;
    for (int i = 0; i < cells.size(); ++i) {
      if (!cells.at(i)) {
        continue;
      }
      const QDate day = *cells.at(i);
      const QRectF cell = cellRect(i);
      const QRectF bandRect(cell.left(), cell.center().y() - circle / 2, cell.width(), circle);
      // There is no band until both ends are chosen. A one-day range such as Today gets none
      // either, since both half bands require the ends to be different days.
      if (start && end) {
        const QDateTime dayStart = CustomDateBottomSheet::startOfDay(day);
        painter.setPen(Qt::NoPen);
        painter.setBrush(band);
        // The last test matters for presets: they end at 23:59:59.999, later than the midnight of
        // their last day, so without it that day would get a full band instead of a half one.
        if (dayStart > *start && dayStart < *end && day != *endDay) {
          painter.drawRect(bandRect);
        } else if (day == *startDay && *endDay != *startDay) {
          // From the middle of the start day on; its circle covers the band's end.
          painter.drawRect(QRectF(cell.center().x(), bandRect.top(), cell.width() / 2, circle));
        } else if (day == *endDay && *endDay != *startDay) {
          // The mirror of the start day: from the left edge to the middle, where the circle covers
          // the band's end.
          painter.drawRect(QRectF(cell.left(), bandRect.top(), cell.width() / 2, circle));
        }
      }
      // Either end counts, so a lone start already shows its circle while the second tap is
      // awaited.
      const bool isEnd = (startDay && day == *startDay) || (endDay && day == *endDay);
      if (isEnd) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::primary);
        painter.drawEllipse(cell.center(), circle / 2, circle / 2);
      }
      painter.setFont(AppTheme::font(14, isEnd ? QFont::Bold : QFont::Normal));
      painter.setPen(isEnd ? QColor(Qt::white) : AppTheme::onSurface);
      painter.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
      if (hasFocus() && day == keyboardDay()) {
        // The ring lies 3 pixels outside the circle: a square of 34 + 6 = 40 with a corner radius
        // of 17 + 3 = 20, which is round and still fits the 42 pixel row.
        a11y::paintFocusRing(
            painter,
            QRectF(cell.center().x() - circle / 2 - 3, cell.center().y() - circle / 2 - 3, circle + 6, circle + 6),
            circle / 2 + 3);
      }
    }
  }

 private:
  CustomDateBottomSheet* m_sheet;
  // Set by the arrow keys only; null until the first of them, and not moved by mouse taps.
  QDate m_day;
};

}  // namespace

// Uses the app's local zone rather than the QDateTime default, so days built here and days read
// from converted values agree.
QDateTime CustomDateBottomSheet::startOfDay(const QDate& day) {
  return QDateTime(day, QTime(0, 0), TimeHelper::localZone());
}

QDateTime CustomDateBottomSheet::endOfDay(const QDate& day) {
  return QDateTime(day, QTime(23, 59, 59, 999), TimeHelper::localZone());
}

// The moment is moved to the local zone before its date is taken, since near midnight a UTC date
// can be a day off. Ranges that include today run to its end, and This Month stops there, not at
// the month's last day. On June 10, Last 7 Days runs from June 4 to June 10.
DateRange CustomDateBottomSheet::presetRange(Preset preset, const QDateTime& now) {
  const QDateTime local = now.toTimeZone(TimeHelper::localZone());
  const QDate today = local.date();
  switch (preset) {
    case Preset::today:
      return {startOfDay(today), endOfDay(today)};
    case Preset::yesterday: {
      const QDate day = local.addSecs(-24 * 3600).date();
      return {startOfDay(day), endOfDay(day)};
    }
    case Preset::last7Days:
      return {startOfDay(local.addSecs(-6 * 24 * 3600).date()), endOfDay(today)};
    case Preset::thisMonth:
      break;
  }
  return {startOfDay(QDate(today.year(), today.month(), 1)), endOfDay(today)};
}

QString CustomDateBottomSheet::presetName(Preset preset) {
  switch (preset) {
    case Preset::today:
      return QStringLiteral("Today");
    case Preset::yesterday:
      return QStringLiteral("Yesterday");
    case Preset::last7Days:
      return QStringLiteral("Last 7 Days");
    case Preset::thisMonth:
      break;
  }
  return QStringLiteral("This Month");
}

// Blanks before the 1st number its weekday less one, with Monday as 1. March 2025 starts on a
// Saturday (6), so 5 blanks and 31 days make 36 cells, and 6 more blanks fill up to 42. No month
// needs more than 37, so the size is fixed and the grid can index any of its 42 positions.
QList<std::optional<QDate>> CustomDateBottomSheet::monthCells(const QDate& anyDayOfMonth) {
  const QDate first(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
  QList<std::optional<QDate>> cells;
  for (int i = 1; i < first.dayOfWeek(); ++i) {
    cells << std::nullopt;
  }
  for (int d = 1; d <= first.daysInMonth(); ++d) {
    cells << QDate(first.year(), first.month(), d);
  }
  while (cells.size() < 42) {
    cells << std::nullopt;
  }
  return cells;
}

QString CustomDateBottomSheet::monthTitle(const QDate& anyDayOfMonth) {
  return english().toString(anyDayOfMonth, QStringLiteral("MMMM yyyy")).toUpper();
}

// Without a start the end is not looked at. Years are left out, so a range over New Year reads
// "Dec 30 - Jan 2".
QString CustomDateBottomSheet::rangeText(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end) {
  if (!start) {
    return QStringLiteral("Select dates");
  }
  const QString from = english().toString(start->date(), QStringLiteral("MMM d"));
  const QString to = end ? english().toString(end->date(), QStringLiteral("MMM d")) : QStringLiteral("...");
  return from + QStringLiteral(" - ") + to;
}

CustomDateBottomSheet::CustomDateBottomSheet(Options options, int windowHeight, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
  setObjectName(QStringLiteral("customDateBottomSheet"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // At most 85% of the window: 720 gives 612, and sizeHint then asks for 612 instead of 760.
  setMaximumHeight(qRound(windowHeight * 0.85));
  // Converted to the local zone because the labels, tiles and grid all take date() from these
  // values. The sheet opens on the month of the range's start, or on the current month with
  // nothing selected.
  if (m_options.initialDateRange) {
    m_start = m_options.initialDateRange->start.toTimeZone(TimeHelper::localZone());
    m_end = m_options.initialDateRange->end.toTimeZone(TimeHelper::localZone());
    m_focusedMonth = *m_start;
  } else {
    m_focusedMonth = TimeHelper::localNow();
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 10, 0, 0);
  layout->setSpacing(0);
  SheetHeader::Options headerOptions;
  headerOptions.title = QStringLiteral("Select Range");
  headerOptions.titleSize = 20;
  headerOptions.actionText = QStringLiteral("Reset");
  headerOptions.actionColor = AppTheme::error;
  headerOptions.rowMargins = QMargins(20, 0, 12, 0);
  headerOptions.handleGap = 10;
  auto* header = new SheetHeader(headerOptions, this);
  m_reset = header->actionButton();
  m_reset->setObjectName(QStringLiteral("resetButton"));
  // The selection is not cleared here, as the sheet closes. The handler runs before pop, so
  // nothing in this object is used after the sheet was told to close.
  connect(m_reset, &QPushButton::clicked, this, [this] {
    if (m_options.onReset) {
      m_options.onReset();
    }
    if (ModalSheet* sheet = ModalSheet::of(this)) {
      sheet->pop();
    }
  });
  m_close = header->closeButton();
  layout->addWidget(header);
  layout->addSpacing(6);

  // Only the middle part scrolls. The header and the bottom bar sit outside it, so Reset and Apply
  // stay in view when the height is capped.
  auto* scroll = framelessScrollArea(this);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  body->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(20, 8, 20, 12);
  bodyLayout->setSpacing(0);

  bodyLayout->addWidget(sectionLabel(QStringLiteral("QUICK SELECT"), body));
  bodyLayout->addSpacing(10);
  auto* tiles = new QGridLayout;
  tiles->setHorizontalSpacing(10);
  tiles->setVerticalSpacing(10);
  // Tiles must be appended in enum order, because refresh and presetTile use the enum value as
  // index into m_tiles.
  for (Preset preset : kPresets) {
    auto* tile = new PresetTile(presetIcon(preset), presetName(preset), body);
    tile->setObjectName(QStringLiteral("presetTile"));
    connect(tile, &QAbstractButton::clicked, this, [this, preset] { selectPreset(preset); });
    // The count before adding gives the place in two columns: 0 and 1 fill the first row, 2 and 3
    // the second.
    const int n = static_cast<int>(m_tiles.size());
    tiles->addWidget(tile, n / 2, n % 2);
    m_tiles << tile;
  }
  bodyLayout->addLayout(tiles);
  bodyLayout->addSpacing(22);
  bodyLayout->addWidget(sectionLabel(QStringLiteral("CUSTOM SELECTION"), body));
  bodyLayout->addSpacing(6);

  auto* monthRow = new QHBoxLayout;
  auto* previous = new IconButton(AppIcon::ChevronLeft, AppTheme::onSurface, 20, body);
  previous->setObjectName(QStringLiteral("previousMonthButton"));
  connect(previous, &IconButton::clicked, this, &CustomDateBottomSheet::showPreviousMonth);
  auto* next = new IconButton(AppIcon::ChevronRight, AppTheme::onSurface, 20, body);
  next->setObjectName(QStringLiteral("nextMonthButton"));
  connect(next, &IconButton::clicked, this, &CustomDateBottomSheet::showNextMonth);
  m_monthLabel = new QLabel(body);
  m_monthLabel->setObjectName(QStringLiteral("monthLabel"));
  m_monthLabel->setAlignment(Qt::AlignCenter);
  QFont monthFont = AppTheme::font(14, QFont::Bold);
  monthFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  m_monthLabel->setFont(monthFont);
  monthRow->addWidget(previous);
  monthRow->addWidget(m_monthLabel, 1);
  monthRow->addWidget(next);
  bodyLayout->addLayout(monthRow);
  bodyLayout->addSpacing(4);

  auto* weekdays = new QHBoxLayout;
  weekdays->setSpacing(0);
  // Monday first, as in monthCells. Equal stretch without spacing gives each letter a seventh of
  // the width, in line with the columns of cellRect.
  for (const char* name : {"M", "T", "W", "T", "F", "S", "S"}) {
    auto* label = new QLabel(QString::fromLatin1(name), body);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(AppTheme::font(12, QFont::Bold));
    AppTheme::setTextColor(label, AppTheme::mutedText);
    label->setFixedHeight(28);
    weekdays->addWidget(label, 1);
  }
  bodyLayout->addLayout(weekdays);
  m_calendar = new CalendarGrid(this, body);
  bodyLayout->addWidget(m_calendar);
  bodyLayout->addStretch();
  scroll->setWidget(body);
  layout->addWidget(scroll, 1);

  auto* bottom = new QFrame(this);
  bottom->setObjectName(QStringLiteral("bottomBar"));
  // The selector names the bar because QLabel is a QFrame too; a plain QFrame rule would draw the
  // line above the labels inside as well.
  bottom->setStyleSheet(AppTheme::themed(
      QStringLiteral("QFrame#bottomBar { border-top: 1px solid %divider%; background: transparent; }")));
  auto* bottomRow = new QHBoxLayout(bottom);
  bottomRow->setContentsMargins(20, 14, 20, 18);
  auto* captionColumn = new QVBoxLayout;
  captionColumn->setSpacing(2);
  captionColumn->addWidget(sectionLabel(QStringLiteral("SELECTED RANGE"), bottom));
  m_rangeLabel = new QLabel(bottom);
  m_rangeLabel->setObjectName(QStringLiteral("rangeLabel"));
  m_rangeLabel->setFont(AppTheme::font(16, QFont::Bold));
  captionColumn->addWidget(m_rangeLabel);
  bottomRow->addLayout(captionColumn, 1);
  PrimaryButton::Options applyOptions;
  applyOptions.width = 140;
  m_apply = new PrimaryButton(QStringLiteral("Apply"), applyOptions, bottom);
  m_apply->setObjectName(QStringLiteral("applyButton"));
  bottomRow->addWidget(m_apply);
  layout->addWidget(bottom);
  // Has to come last: it touches the tiles, both labels, the Apply button and the grid, which must
  // all exist by now.
  refresh();
}

QSize CustomDateBottomSheet::sizeHint() const { return {520, std::min(760, maximumHeight())}; }

// Compares dates, not times, so an end tapped on the grid (midnight) matches a preset's end
// (23:59:59.999). Several tiles can be lit at once: on the 1st, Today and This Month cover the
// same day.
bool CustomDateBottomSheet::isPresetSelected(Preset preset) const {
  if (!m_start || !m_end) {
    return false;
  }
  const DateRange range = presetRange(preset, TimeHelper::localNow());
  return m_start->date() == range.start.date() && m_end->date() == range.end.date();
}

// The first tap sets the start and a later day the end; a tap on a complete range starts a new
// one. Tapping 5, 3, 9 gives start 5, then start 3, then the range 3 to 9, and a tap on 7 begins
// again at 7.
void CustomDateBottomSheet::onDayTap(const QDateTime& day) {
  if (!m_start || (m_start && m_end)) {
    m_start = day;
    m_end.reset();
  } else if (day < *m_start) {
    // A start without an end can only come from an earlier tap, since presets and the initial
    // range set both. The grid passes midnights, so the comparisons here work on whole days.
    m_start = day;
  } else if (day == *m_start) {
    m_start.reset();
    m_end.reset();
  } else {
    m_end = day;
  }
  refresh();
}

void CustomDateBottomSheet::selectPreset(Preset preset) {
  const DateRange range = presetRange(preset, TimeHelper::localNow());
  m_start = range.start;
  m_end = range.end;
  // Shows the month where the range begins: on March 3, 2025, Last 7 Days starts on February 25
  // and turns the grid to February.
  m_focusedMonth = range.start;
  refresh();
}

void CustomDateBottomSheet::showPreviousMonth() {
  const QDate day = m_focusedMonth.date();
  // Counts from the 1st, which exists in every month, and addMonths carries over the year: January
  // leads to December of the year before. The selection stays, so a range can span months.
  m_focusedMonth = startOfDay(QDate(day.year(), day.month(), 1).addMonths(-1));
  refresh();
}

void CustomDateBottomSheet::showNextMonth() {
  const QDate day = m_focusedMonth.date();
  m_focusedMonth = startOfDay(QDate(day.year(), day.month(), 1).addMonths(1));
  refresh();
}

// The start is passed on as it is: an initial range that began at 09:30 keeps that time unless the
// user picks another.
std::optional<DateRange> CustomDateBottomSheet::rangeToApply() const {
  if (!m_start || !m_end) {
    return std::nullopt;
  }
  // The whole of the last day, to its last millisecond.
  return DateRange{*m_start, endOfDay(m_end->date())};
}

// The range leaves only through onApply; pop carries no value. The handler is called first, and
// the sheet closes even if none was given.
void CustomDateBottomSheet::applyTapped() {
  const auto range = rangeToApply();
  if (!range) {
    return;
  }
  if (m_options.onApply) {
    m_options.onApply(*range);
  }
  if (ModalSheet* sheet = ModalSheet::of(this)) {
    sheet->pop();
  }
}

void CustomDateBottomSheet::refresh() {
  for (Preset preset : kPresets) {
    // The list holds plain widgets because PresetTile is private to this source; the cast is valid
    // since the constructor adds nothing else to it.
    static_cast<PresetTile*>(m_tiles.at(static_cast<int>(preset)))->setSelected(isPresetSelected(preset));
  }
  m_monthLabel->setText(monthTitle(m_focusedMonth.date()));
  m_rangeLabel->setText(rangeText(m_start, m_end));
  if (m_start && m_end) {
    m_apply->setOnPressed([this] { applyTapped(); });
  } else {
    // While an end is missing, the earlier handler is taken away, so a press cannot deliver half a
    // range.
    m_apply->setOnPressed({});
  }
  m_calendar->update();
}

void CustomDateBottomSheet::paintEvent(QPaintEvent*) { paintSheetPanel(this); }

ModalSheet* CustomDateBottomSheet::open(QWidget* context, Options options) {
  // The window's height is read once, at opening, and sets the height cap; without a context 720
  // is used.
  QWidget* window = context ? context->window() : nullptr;
  auto* view = new CustomDateBottomSheet(std::move(options), window ? window->height() : 720);
  ResponsiveModalUtil::Options sheetOptions;
  sheetOptions.backgroundColor = Qt::transparent;
  return ResponsiveModalUtil::open(context, view, sheetOptions);
}

QCoro::Task<> CustomDateBottomSheet::show(QWidget* context, Options options) {
  // QPointer turns null if the sheet is destroyed, so no dangling pointer is kept across the wait.
  // The awaited value is dropped: callers get the range through onApply.
  QPointer<ModalSheet> sheet = open(context, std::move(options));
  co_await ResponsiveModalUtil::awaitResult<bool>(sheet);
}

}  // namespace velto

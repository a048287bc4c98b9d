/*
 * Builds the selection sheet, the date range sheet, the date pickers and the text fields, works
 * them by clicks, keys and direct calls, and checks what they show and what they hand to
 * callbacks, controllers and forms. The helpers at the top supply categories, local date-times,
 * taps on calendar days and a pixel check of text colour. Tests that open a modal sheet let
 * pending events run and then take the sheet from the modal's content. Where the result depends on
 * today's date, a fake clock is put in scope before any widget is built.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // designated initializers name only what matters

#include "core/utils/time_helper.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"
#include "ui_fixture.h"
#include "widgets/accessibility.h"
#include "widgets/ad_date_picker.h"
#include "widgets/app_selection_sheet.h"
#include "widgets/custom_date_bottom_sheet.h"
#include "widgets/custom_date_picker.h"
#include "widgets/custom_text_field.h"
#include "widgets/icon_button.h"
#include "widgets/primary_button.h"
#include "widgets/reactive_input_field.h"

#include <QCalendarWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::click;
using velto::test::openSheetIn;

namespace {

struct Category {
  int id;
  QString name;
  // Compares id and name, so a freshly written {2, "Beverages"} equals the entry from
  // categories(), and list comparisons check both fields and the order.
  bool operator==(const Category&) const = default;
};

// The search checks rest on these names: ignoring case, "ba" occurs only in Bakery and KEBAB, and
// "zzz" in none. The number of entries, seven, is checked too.
QList<Category> categories() {
  return {{1, "Bakery"},
          {2, "Beverages"},
          {3, "KEBAB"},
          {4, "Momo"},
          {5, "Desserts"},
          {6, "Hot Drinks"},
          {7, "Snacks and Street Food Specials of the House"}};
}

// Builds a date-time in TimeHelper's local zone. Time parts left out are zero, so ktm(2025, 3, 5)
// is midnight at the start of that day; the end of a day has to be spelled out as 23, 59, 59, 999.
QDateTime ktm(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0, int ms = 0) {
  return QDateTime(QDate(y, m, d), QTime(hh, mm, ss, ms), TimeHelper::localZone());
}

// Taps the calendar cell of `day` in the focused month.
void tapDay(CustomDateBottomSheet* sheet, const QDate& day) {
  const auto cells = CustomDateBottomSheet::monthCells(sheet->focusedMonth().date());
  // Cells outside the month are empty optionals, so the day is wrapped in one to be compared. A
  // day that is not in the focused month gives -1.
  const int index = static_cast<int>(cells.indexOf(std::optional<QDate>(day)));
  // A failed QVERIFY returns from this helper only; the calling test runs on, already marked as
  // failed.
  QVERIFY(index >= 0);
  QWidget* grid = sheet->calendar();
  const qreal w = grid->width() / 7.0;
  // The middle of the cell, with seven equal columns and rows 42 pixels high. For 10 March 2025
  // five blank cells come before the 1st, so the index is 5 + 9 = 14: column 0, row 2, and y = 2 *
  // 42 + 21 = 105.
  const QPoint at(qRound((index % 7 + 0.5) * w), (index / 7) * 42 + 21);
  QTest::mouseClick(grid, Qt::LeftButton, {}, at);
  QCoreApplication::processEvents();
}

// Whether the text on white in `picture` is drawn in `color`: every inked pixel must be `color`
// blended with white (none darker or of another hue), and some must be nearly solid.
bool drawnIn(const QImage& picture, const QColor& color, QString* why) {
  const int expected[3] = {color.red(), color.green(), color.blue()};
  int strongest = 0;  // the channel that tells most about coverage
  // Picks the darkest channel, whose distance from white is largest, so rounding disturbs the
  // coverage least. For (200, 40, 40) that is green; blue is equal and does not replace it.
  for (int k = 1; k < 3; ++k) {
    if (expected[k] < expected[strongest]) {
      strongest = k;
    }
  }
  qreal maxCoverage = 0;
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      const int got[3] = {pixel.red(), pixel.green(), pixel.blue()};
      // How far the pixel has gone from white (0) to the full colour (1). With an expected channel
      // of 40, a value of 147 gives 108 / 215, about 0.5. `color` must not be white, or the
      // divisor would be zero.
      const qreal coverage = (255.0 - got[strongest]) / (255.0 - expected[strongest]);
      // Nearly white pixels count as background; their hue says too little to be judged.
      if (coverage < 0.05) {
        continue;
      }
      // Coverage above 1 means darker than `color`. A little slack is left: with an expected 40, a
      // channel of 23 gives 232 / 215 = 1.079 and passes, while 22 gives 1.084 and does not.
      bool matches = coverage <= 1.08;
      // Every channel must lie within 16 of the blend for this coverage. For (200, 40, 40) at one
      // half, red should be near 227 and blue near 147, so a grey of 147 fails on red.
      for (int k = 0; k < 3 && matches; ++k) {
        matches = std::abs(got[k] - (255.0 - coverage * (255.0 - expected[k]))) <= 16;
      }
      // The first misfit ends the scan. `why` is written only when the result is false.
      if (!matches) {
        *why = QStringLiteral("pixel (%1, %2) is %3, not %4 on white").arg(x).arg(y).arg(pixel.name(), color.name());
        return false;
      }
      maxCoverage = std::max(maxCoverage, coverage);
    }
  }
  // Without this a blank picture would pass, since the loop skips every nearly white pixel.
  if (maxCoverage < 0.6) {
    *why = QStringLiteral("no solid text (coverage %1)").arg(maxCoverage);
    return false;
  }
  return true;
}

}  // namespace

// The class has no data members: each slot makes the windows, clocks, controllers and forms it
// needs. QtTest runs a slot that has a _data partner once for each row.
class SheetsAndFieldsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // QtTest calls this slot once before the others, so the theme is in place before the first
  // widget is built.
  void initTestCase() { test::useAppTheme(); }

  // Opens the sheet three times: to apply a changed selection, to clear and apply, and to close
  // without applying. One options object serves all three, so each opening starts from the same
  // two selected items.
  void selectionSheetApplyAndClear() {
    auto window = test::makeWindow(1280, 720);
    QList<QList<Category>> applied;
    AppSelectionSheet<Category>::Options options;
    options.title = "Categories";
    options.items = categories();
    options.initialSelectedItems = {{2, "Beverages"}, {4, "Momo"}};
    options.labelBuilder = [](const Category& c) { return c.name; };
    // Adds one list for each call, so the size of `applied` counts the callbacks and its last
    // entry is the newest delivery.
    options.onApply = [&](QList<Category> chosen) { applied << chosen; };
    options.showSearch = true;
    ModalSheet* modal = AppSelectionSheet<Category>::open(window.get(), options);
    // Lets pending show and layout events run before size and visibility are read.
    QCoreApplication::processEvents();
    // moc does not support class templates, so qobject_cast cannot be used for this type. The cast
    // relies on open() having put exactly this sheet into the modal.
    auto* sheet = static_cast<AppSelectionSheet<Category>*>(modal->content());
    // The cap is 80% of the window's height: 576 of 720 pixels.
    QVERIFY(sheet->height() <= qRound(720 * 0.8));
    QVERIFY(sheet->clearAllButton()->isVisible());
    test::savePicture(window.get(), "selection_sheet");

    // A tap on a cell toggles; toggling again moves the entry to the end of the order.
    click(sheet->cells().at(0));  // Bakery
    // The selection keeps the order of choosing, not that of the items: Bakery is first in the
    // list but last here.
    QCOMPARE(sheet->tempSelectedItems(), (QList<Category>{{2, "Beverages"}, {4, "Momo"}, {1, "Bakery"}}));
    sheet->toggleSelection({2, "Beverages"});
    sheet->toggleSelection({2, "Beverages"});
    QCOMPARE(sheet->tempSelectedItems(), (QList<Category>{{4, "Momo"}, {1, "Bakery"}, {2, "Beverages"}}));

    // Case-insensitive search; a filtered-out selection stays selected.
    sheet->setQuery("ba");
    // The matches stay in item order, and KEBAB shows that the text may occur anywhere in the
    // name.
    QCOMPARE(sheet->filteredItems(), (QList<Category>{{1, "Bakery"}, {3, "KEBAB"}}));
    test::savePicture(window.get(), "selection_sheet_search");
    sheet->setQuery("zzz");
    QVERIFY(sheet->showsNoResults());
    test::savePicture(window.get(), "selection_sheet_no_results");
    sheet->setQuery("");
    QCOMPARE(sheet->cells().size(), 7);

    // Momo and Beverages were filtered out by both queries, yet they are delivered, in the order
    // left by the toggles before the search.
    click(sheet->applyButton());
    QCOMPARE(applied.size(), 1);
    QCOMPARE(applied.first(), (QList<Category>{{4, "Momo"}, {1, "Bakery"}, {2, "Beverages"}}));
    QVERIFY(!modal->isVisible());

    // Clear All hides itself and Apply delivers an empty list.
    modal = AppSelectionSheet<Category>::open(window.get(), options);
    QCoreApplication::processEvents();
    // The pointer has to be taken again from the modal just opened; the old one belongs to the
    // sheet that was applied.
    sheet = static_cast<AppSelectionSheet<Category>*>(modal->content());
    click(sheet->clearAllButton());
    QVERIFY(sheet->tempSelectedItems().isEmpty());
    QVERIFY(!sheet->clearAllButton()->isVisible());
    sheet->apply();
    QCOMPARE(applied.size(), 2);
    QVERIFY(applied.last().isEmpty());

    // Closing without applying never calls back.
    modal = AppSelectionSheet<Category>::open(window.get(), options);
    QCoreApplication::processEvents();
    sheet = static_cast<AppSelectionSheet<Category>*>(modal->content());
    sheet->toggleSelection({5, "Desserts"});
    click(sheet->closeButton());
    // Still the two earlier deliveries, although Desserts was toggled before closing.
    QCOMPARE(applied.size(), 2);
  }

  // The expected ranges hold for a clock on 5 March 2025. Each runs from midnight to the last
  // millisecond of its final day, which is today for all rows but Yesterday.
  void datePresets_data() {
    QTest::addColumn<int>("preset");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    using P = CustomDateBottomSheet::Preset;
    QTest::newRow("Today") << int(P::today) << ktm(2025, 3, 5) << ktm(2025, 3, 5, 23, 59, 59, 999);
    QTest::newRow("Yesterday") << int(P::yesterday) << ktm(2025, 3, 4) << ktm(2025, 3, 4, 23, 59, 59, 999);
    // Seven days with today included: 27 and 28 February and 1 to 5 March.
    QTest::newRow("Last 7 Days") << int(P::last7Days) << ktm(2025, 2, 27) << ktm(2025, 3, 5, 23, 59, 59, 999);
    // The range ends today, not on the last day of March.
    QTest::newRow("This Month") << int(P::thisMonth) << ktm(2025, 3, 1) << ktm(2025, 3, 5, 23, 59, 59, 999);
  }
  void datePresets() {
    QFETCH(int, preset);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    // 14:00 in Kathmandu on 5 March 2025 (08:15 UTC).
    test::FakeClock clock(ktm(2025, 3, 5, 14).toUTC());
    // The scope lasts to the end of the slot, so building the sheet, choosing the preset and
    // applying all happen under the fake time.
    test::FakeClock::Scope scope(clock);
    std::optional<DateRange> applied;
    // The sheet stands alone here, with no modal and no window around it; choosing and applying
    // must work without them.
    CustomDateBottomSheet sheet({.onApply = [&](DateRange r) { applied = r; }});
    sheet.selectPreset(static_cast<CustomDateBottomSheet::Preset>(preset));
    QVERIFY(sheet.isPresetSelected(static_cast<CustomDateBottomSheet::Preset>(preset)));
    QVERIFY(sheet.applyButton()->isInteractive());
    click(sheet.applyButton());
    // Only onApply fills the optional, so an empty one means the click never reached the callback.
    // The check also guards the dereferences below.
    QVERIFY(applied);
    QCOMPARE(applied->start, start);
    QCOMPARE(applied->end, end);
  }

  // Opens the sheet with no range, then with the range just applied, then with the range of a
  // preset. The fake clock makes March 2025 the month shown at first.
  void dateRangeOnCalendar() {
    test::FakeClock clock(ktm(2025, 3, 5, 14).toUTC());
    test::FakeClock::Scope scope(clock);
    auto window = test::makeWindow(1280, 900);
    std::optional<DateRange> applied;
    int resets = 0;
    CustomDateBottomSheet::Options options;
    options.onApply = [&](DateRange r) { applied = r; };
    options.onReset = [&] { ++resets; };
    ModalSheet* modal = CustomDateBottomSheet::open(window.get(), options);
    QCoreApplication::processEvents();
    auto* sheet = static_cast<CustomDateBottomSheet*>(modal->content());
    QCOMPARE(sheet->monthLabel()->text(), QStringLiteral("MARCH 2025"));
    QCOMPARE(sheet->rangeLabel()->text(), QStringLiteral("Select dates"));
    QVERIFY(!sheet->applyButton()->isInteractive());

    // The 10th is the start only until the earlier 3rd is tapped. It is then dropped and does not
    // become the end, so the label shows an open range.
    tapDay(sheet, QDate(2025, 3, 10));
    tapDay(sheet, QDate(2025, 3, 3));  // before the start: becomes the start
    QCOMPARE(sheet->selectedStart(), std::optional(ktm(2025, 3, 3)));
    QVERIFY(!sheet->selectedEnd());
    QCOMPARE(sheet->rangeLabel()->text(), QStringLiteral("Mar 3 - ..."));
    tapDay(sheet, QDate(2025, 3, 3));  // the start again: cleared
    QVERIFY(!sheet->selectedStart() && !sheet->selectedEnd());
    QVERIFY(!sheet->applyButton()->isInteractive());

    // Tapped in ascending order, the second day becomes the end.
    tapDay(sheet, QDate(2025, 3, 3));
    tapDay(sheet, QDate(2025, 3, 10));
    QCOMPARE(sheet->rangeLabel()->text(), QStringLiteral("Mar 3 - Mar 10"));
    // 3 to 10 March is not the preset's range, which under this clock is 27 February to 5 March.
    QVERIFY(!sheet->isPresetSelected(CustomDateBottomSheet::Preset::last7Days));
    test::savePicture(window.get(), "date_range_sheet");
    click(sheet->applyButton());
    QVERIFY(applied);
    // Kept as a copy because `applied` is emptied before the second opening and then compared with
    // it.
    const DateRange first = *applied;
    QCOMPARE(first.start, ktm(2025, 3, 3));
    // The end is moved to the last millisecond of the tapped day, so the range covers all of 10
    // March.
    QCOMPARE(first.end, ktm(2025, 3, 10, 23, 59, 59, 999));
    QVERIFY(!modal->isVisible());

    // Reopened with the applied range, applying again gives the same range.
    options.initialDateRange = first;
    modal = CustomDateBottomSheet::open(window.get(), options);
    QCoreApplication::processEvents();
    sheet = static_cast<CustomDateBottomSheet*>(modal->content());
    QCOMPARE(sheet->rangeLabel()->text(), QStringLiteral("Mar 3 - Mar 10"));
    // Emptied first, so the comparison below cannot pass on the value left by the earlier click.
    applied.reset();
    click(sheet->applyButton());
    QCOMPARE(applied, std::optional(first));

    // A reopened preset range shows its tile selected; Reset calls back and closes.
    options.initialDateRange =
        CustomDateBottomSheet::presetRange(CustomDateBottomSheet::Preset::last7Days, TimeHelper::localNow());
    modal = CustomDateBottomSheet::open(window.get(), options);
    QCoreApplication::processEvents();
    sheet = static_cast<CustomDateBottomSheet*>(modal->content());
    // The options carry only a range and no preset, so the sheet must recognise the tile from the
    // dates.
    QVERIFY(sheet->isPresetSelected(CustomDateBottomSheet::Preset::last7Days));
    QVERIFY(!sheet->isPresetSelected(CustomDateBottomSheet::Preset::today));
    test::savePicture(window.get(), "date_range_sheet_preset");
    click(sheet->resetButton());
    QCOMPARE(resets, 1);
    QVERIFY(!modal->isVisible());
  }

  // The quick-select tiles are reached with Tab: the one that has the keyboard shows the kit's
  // focus ring, the others none.
  void datePresetTileShowsFocus() {
    auto window = test::makeWindow(1280, 720);
    ModalSheet* modal = CustomDateBottomSheet::open(window.get(), {});
    QCoreApplication::processEvents();
    auto* sheet = static_cast<CustomDateBottomSheet*>(modal->content());
    QWidget* focused = sheet->presetTile(CustomDateBottomSheet::Preset::yesterday);
    QWidget* other = sheet->presetTile(CustomDateBottomSheet::Preset::last7Days);
    // The Tab reason gives the focus as the keyboard would, so a ring drawn only for keyboard
    // focus appears as well.
    focused->setFocus(Qt::TabFocusReason);
    // A widget has the focus only in an active window. Checking it here tells a focus problem from
    // a drawing problem.
    QVERIFY(focused->hasFocus());
    // Counts the pixels close to the ring colour: the differences of the three channels must add
    // up to less than 30. So 10 + 10 + 9 counts and 10 + 10 + 10 does not, which leaves room for
    // blended edges.
    const auto ringPixels = [](QWidget* tile) {
      const QImage image = tile->grab().toImage();
      const QColor ring = a11y::focusRingColor();
      int count = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          const QColor c = image.pixelColor(x, y);
          if (std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green()) + std::abs(c.blue() - ring.blue()) <
              30) {
            ++count;
          }
        }
      }
      return count;
    };
    // Zero also shows that nothing else on an unfocused tile comes near the ring colour, so the
    // count below can be put down to the ring.
    QCOMPARE(ringPixels(other), 0);
    // At a scale of 1, a line one pixel thick along a single edge gives at most the tile's width
    // and fails; a ring has to cover more.
    QVERIFY2(ringPixels(focused) > focused->width(), "the focused tile shows no focus ring");
    modal->close();
  }

  // Weeks begin on Monday, so `leading` is the weekday of the 1st less one: a Sunday, day 7 for
  // QDate, leaves six blank cells.
  void monthGrid_data() {
    QTest::addColumn<QDate>("month");
    QTest::addColumn<int>("leading");
    QTest::addColumn<int>("days");
    QTest::newRow("June 2025 starts on a Sunday") << QDate(2025, 6, 1) << 6 << 30;
    // The month is given by its 14th; the grid must still begin with the 1st.
    QTest::newRow("February 2025 starts on a Saturday") << QDate(2025, 2, 14) << 5 << 28;
    QTest::newRow("September 2025 starts on a Monday") << QDate(2025, 9, 1) << 0 << 30;
    QTest::newRow("February 2024 leap year") << QDate(2024, 2, 1) << 3 << 29;
  }
  void monthGrid() {
    QFETCH(QDate, month);
    QFETCH(int, leading);
    QFETCH(int, days);
    const auto cells = CustomDateBottomSheet::monthCells(month);
    // Six weeks of seven cells even where fewer would do: September 2025 fills only 30 of them.
    QCOMPARE(cells.size(), 42);
    for (int i = 0; i < leading; ++i) {
      QVERIFY(!cells.at(i));
    }
    // The days follow one another without gaps: in June 2025 the 1st is at index 6 and the 30th at
    // 35, and 36 to 41 are blank.
    QCOMPARE(cells.at(leading), std::optional(QDate(month.year(), month.month(), 1)));
    QCOMPARE(cells.at(leading + days - 1), std::optional(QDate(month.year(), month.month(), days)));
    for (int i = leading + days; i < 42; ++i) {
      QVERIFY(!cells.at(i));
    }
  }

  // Steps over the turn of the year in both directions: from January 2025 back to December 2024,
  // then two months on to February.
  void monthNavigation() {
    test::FakeClock clock(ktm(2025, 1, 20, 9).toUTC());
    test::FakeClock::Scope scope(clock);
    CustomDateBottomSheet sheet({});
    QCOMPARE(sheet.monthLabel()->text(), QStringLiteral("JANUARY 2025"));
    sheet.showPreviousMonth();
    QCOMPARE(sheet.monthLabel()->text(), QStringLiteral("DECEMBER 2024"));
    sheet.showNextMonth();
    sheet.showNextMonth();
    QCOMPARE(sheet.monthLabel()->text(), QStringLiteral("FEBRUARY 2025"));
  }

  // Puts three pickers in one window. The empty one goes through the whole path: refused by
  // validate(), filled through its dialog, accepted, then opened again and cancelled.
  void datePickers() {
    test::FakeClock clock(ktm(2025, 3, 5, 14).toUTC());
    test::FakeClock::Scope scope(clock);
    auto window = test::makeWindow(520, 420);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(24, 24, 24, 24);
    int taps = 0;
    auto* rangePicker = new CustomDatePicker("Mar 3, 2025 - Mar 10, 2025", [&] { ++taps; });
    layout->addWidget(rangePicker);
    TextEditingController controller;
    QStringList changes;
    // `changes` collects the texts given to the callback, so it shows how often a date was
    // confirmed and in what format.
    auto* empty = new AdDatePicker(&controller, "Select Date", [&](QString text) { changes << text; });
    layout->addWidget(empty);
    TextEditingController filled("2025-02-14");
    layout->addWidget(new AdDatePicker(&filled, "Select Date", {}));
    layout->addStretch();
    QCoreApplication::processEvents();
    click(rangePicker);
    QCOMPARE(taps, 1);

    // Validated before the picture is taken, so that the picture shows the field in its error
    // state.
    QVERIFY(!empty->validate());
    QCOMPARE(empty->errorText(), std::optional<QString>("Required"));
    test::savePicture(window.get(), "date_pickers");

    // Clicks near the top left corner; without a position QTest would click the middle of the
    // widget.
    QTest::mouseClick(empty, Qt::LeftButton, {}, QPoint(20, 20));
    QCoreApplication::processEvents();
    // The picker opens its dialog itself and hands back no pointer, so the dialog is looked up in
    // the window.
    ModalSheet* dialog = openSheetIn(window.get());
    QVERIFY(dialog);
    auto* body = qobject_cast<DatePickerDialog*>(dialog->content());
    // With no date chosen yet, the calendar starts on the clock's today, which is also the latest
    // day allowed.
    QCOMPARE(body->calendar()->selectedDate(), QDate(2025, 3, 5));
    QCOMPARE(body->calendar()->maximumDate(), QDate(2025, 3, 5));
    QCOMPARE(body->calendar()->minimumDate(), QDate(2020, 1, 1));
    body->calendar()->setSelectedDate(QDate(2025, 3, 9));  // after today: refused
    QCOMPARE(body->calendar()->selectedDate(), QDate(2025, 3, 5));
    body->calendar()->setSelectedDate(QDate(2025, 2, 28));
    test::savePicture(window.get(), "ad_date_picker_dialog");
    // OK sends the date on: as year-month-day text into the controller, and once to the callback.
    click(body->findChild<QPushButton*>("okButton"));
    QCOMPARE(controller.text(), QStringLiteral("2025-02-28"));
    QCOMPARE(changes, QStringList{"2025-02-28"});
    QVERIFY(empty->validate());

    // Cancelled: nothing changes.
    QTest::mouseClick(empty, Qt::LeftButton, {}, QPoint(20, 20));
    QCoreApplication::processEvents();
    dialog = openSheetIn(window.get());
    click(dialog->content()->findChild<QPushButton*>("cancelButton"));
    QCOMPARE(controller.text(), QStringLiteral("2025-02-28"));
    QCOMPARE(changes.size(), 1);
  }

  void textFields() {
    auto window = test::makeWindow(460, 640);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    TextEditingController email;
    auto* emailField = new CustomTextField({.label = "Email",
                                            .hint = "you@example.com",
                                            .controller = &email,
                                            .keyboardType = TextInputType::emailAddress,
                                            .validator = [](const QString& t) -> std::optional<QString> {
                                              if (!t.contains('@')) {
                                                return QStringLiteral("Please enter a valid email");
                                              }
                                              return std::nullopt;
                                            }});
    TextEditingController password("secret-pass");
    auto* passwordField =
        new CustomTextField({.label = "Password", .hint = "Password", .isPassword = true, .controller = &password});
    // Has neither controller nor validator: the error text from the options must show by itself,
    // without a call to validate().
    auto* amount = new CustomTextField({.label = "Amount",
                                        .hint = "0.00",
                                        .errorText = "Amount exceeds the due",
                                        .prefix = new QLabel("Rs."),
                                        .isDense = true});
    layout->addWidget(emailField);
    layout->addWidget(passwordField);
    layout->addWidget(amount);
    layout->addStretch();
    QCoreApplication::processEvents();

    // Password: hidden with an open eye; a press shows it with the crossed-out eye.
    QVERIFY(passwordField->isObscured());
    QCOMPARE(passwordField->lineEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(passwordField->visibilityButton()->appIcon(), AppIcon::Visibility);

    // Error text shown with a red outline while the validator accepts.
    QCOMPARE(amount->shownError(), std::optional<QString>("Amount exceeds the due"));
    QCOMPARE(amount->frame()->borderColor(), AppTheme::error);
    QVERIFY(amount->messageLabel()->isVisible());

    // Keys typed into the line edit must arrive in the controller that the field was given.
    QTest::keyClicks(emailField->lineEdit(), "not-an-email");
    QCOMPARE(email.text(), QStringLiteral("not-an-email"));
    QVERIFY(!emailField->validate());
    QCOMPARE(emailField->shownError(), std::optional<QString>("Please enter a valid email"));
    test::savePicture(window.get(), "text_fields");

    click(passwordField->visibilityButton());
    QVERIFY(!passwordField->isObscured());
    QCOMPARE(passwordField->lineEdit()->echoMode(), QLineEdit::Normal);
    QCOMPARE(passwordField->visibilityButton()->appIcon(), AppIcon::VisibilityOff);
    test::savePicture(window.get(), "text_fields_password_shown");
    // keyClicks adds to the text already there, so the refused address is removed first.
    emailField->lineEdit()->clear();
    QTest::keyClicks(emailField->lineEdit(), "a@b.np");
    QVERIFY(emailField->validate());
    // A validate() that succeeds also takes down the message of the failed one.
    QCOMPARE(emailField->shownError(), std::nullopt);
  }

  // A field the kit builds with the shared blank-text check: named as asked, and refusing a text of
  // nothing but blanks with the form's own message.
  void requiredTextField_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("spaces") << QStringLiteral("   ") << false;
    QTest::newRow("tab") << QStringLiteral("\t") << false;
    // Blanks around a text do no harm; only a text made of nothing else is refused.
    QTest::newRow("text between spaces") << QStringLiteral(" Main ") << true;
  }
  void requiredTextField() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    auto window = test::makeWindow(460, 200);
    auto* layout = new QVBoxLayout(window.get());
    TextEditingController name;
    CustomTextField* field = kit::textField(QStringLiteral("device_name"),
                                            {.label = "Device Name",
                                             .controller = &name,
                                             .validator = kit::requiredText(QStringLiteral("Name is required"))},
                                            window.get());
    layout->addWidget(field);
    QCOMPARE(field->objectName(), QStringLiteral("device_name"));
    QCOMPARE(field->parentWidget(), window.get());
    // Set through the controller because a tab sent as a key could move the focus instead of
    // becoming text.
    name.setText(typed);
    QCOMPARE(field->validate(), accepted);
    QCOMPARE(field->shownError(), accepted ? std::nullopt : std::optional<QString>("Name is required"));
  }

  // The message line under a field draws in the theme's error colour, or muted for helper text,
  // whatever text colour the application's style sheet gives all widgets.
  void fieldMessagesDrawInTheirColour_data() {
    // `kind` selects the field to build and whether the form is touched, and it names the saved
    // picture.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QColor>("color");
    QTest::newRow("reactive field, touched and required") << "reactiveError" << AppTheme::error;
    QTest::newRow("reactive field, helper text") << "reactiveHelper" << AppTheme::mutedText;
    QTest::newRow("text field with an error text") << "customError" << AppTheme::error;
  }
  void fieldMessagesDrawInTheirColour() {
    QFETCH(QString, kind);
    QFETCH(QColor, color);
    auto window = test::makeWindow(460, 200);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(24, 24, 24, 24);
    FormGroup form;
    // The control starts empty, so the required rule fails from the beginning; whether the message
    // shows depends on the control being touched.
    form.addControl("name", {}, {Validators::required()});
    // Both kinds of field share this base, through which the message and its label are read.
    TextFieldBase* field = nullptr;
    if (kind == QLatin1String("customError")) {
      field = new CustomTextField({.label = "Amount", .errorText = "Amount exceeds the due"});
    } else {
      field = new ReactiveInputField(
          {.label = "Name",
           .formControlName = "name",
           .form = &form,
           .helperText = "Shown on receipts",
           .validationMessages = {{"required", [](const QVariant&) { return QStringLiteral("Name is required"); }}}});
    }
    layout->addWidget(field);
    layout->addStretch();
    // In the helper row the form stays untouched, so the same field goes on showing its helper
    // text although its control is invalid.
    if (kind == QLatin1String("reactiveError")) {
      form.markAllAsTouched();
      QCOMPARE(field->shownError(), std::optional<QString>("Name is required"));
    }
    QCoreApplication::processEvents();
    QLabel* message = field->messageLabel();
    QVERIFY(message->isVisible());
    // Grabbed from the window, not from the label, so the picture includes the background behind
    // the text, which drawnIn() expects to be white.
    const QPixmap picture = window->grab(QRect(message->mapTo(window.get(), QPoint(0, 0)), message->size()));
    QString why;
    QVERIFY2(drawnIn(picture.toImage(), color, &why), qPrintable(why));
    test::savePicture(window.get(), QStringLiteral("field_message_") + kind);
  }

  void reactiveFields() {
    auto window = test::makeWindow(460, 520);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    // Each field finds its control by name, so the names added here must match the formControlName
    // in the options below.
    FormGroup form;
    form.addControl("panNumber", {}, {Validators::required(), Validators::pattern("[0-9]{9}")});
    form.addControl("reason", {}, {Validators::required()});
    form.addControl("quantity", {}, {Validators::required()});
    // Maps the name of a failed rule to a function that makes the message shown for it.
    ValidationMessages panMessages{{"required", [](const QVariant&) { return QStringLiteral("PAN is required"); }},
                                   {"pattern", [](const QVariant&) { return QStringLiteral("Enter 9 digits"); }}};
    auto* pan = new ReactiveInputField({.label = "PAN Number",
                                        .formControlName = "panNumber",
                                        .form = &form,
                                        .hint = "e.g. 123456789",
                                        .helperText = "Up to 9 digits. Must be unique across all profiles.",
                                        .keyboardType = TextInputType::number,
                                        .maxLength = 9,
                                        .validationMessages = panMessages});
    auto* reason = new ReactiveInputField(
        {.label = "", .formControlName = "reason", .form = &form, .hint = "Required to cancel order", .maxLines = 2});
    auto* quantity = new CustomReactiveTextField({.formControlName = "quantity",
                                                  .form = &form,
                                                  .label = "Quantity",
                                                  .hint = "Quantity",
                                                  .keyboardType = TextInputType::number});
    layout->addWidget(pan);
    layout->addWidget(reason);
    layout->addWidget(quantity);
    layout->addStretch();
    QCoreApplication::processEvents();

    QVERIFY(!reason->labelWidget());  // no label line at all
    // With an empty label the frame begins at the very top of the field, so no gap is left for the
    // missing line.
    QCOMPARE(reason->frame()->geometry().top(), 0);
    // Ten digits are typed with maxLength at 9: the last is dropped, and the control holds nine
    // digits, which satisfy the pattern.
    QTest::keyClicks(pan->lineEdit(), "1234567890");
    QCOMPARE(form.control("panNumber")->value(), QStringLiteral("123456789"));
    QCOMPARE(pan->shownError(), std::nullopt);  // untouched: helper text only
    QCOMPARE(pan->messageLabel()->text(), QStringLiteral("Up to 9 digits. Must be unique across all profiles."));

    form.markAllAsTouched();
    // Without a message table this type shows "Required", while ReactiveInputField below falls
    // back to the bare name of the rule.
    QCOMPARE(quantity->shownError(), std::optional<QString>("Required"));
    QCOMPARE(reason->shownError(), std::optional<QString>("required"));  // no message table entry
    // Touched as well, but its nine digits are valid, so there is no error to show.
    QCOMPARE(pan->shownError(), std::nullopt);
    // The control is already touched, so each change of the text brings its message at once,
    // without marking the form again.
    pan->lineEdit()->setText("12ab");
    QCOMPARE(pan->shownError(), std::optional<QString>("Enter 9 digits"));
    pan->lineEdit()->clear();
    // An empty text gets the message of the required rule, not that of the pattern.
    QCOMPARE(pan->shownError(), std::optional<QString>("PAN is required"));
    QCOMPARE(quantity->frame()->borderWidth(), 1.0);
    // The focus state is set on the frame itself, so the wider border does not depend on the
    // window being active.
    quantity->frame()->setFocused(true);
    QCOMPARE(quantity->frame()->borderWidth(), 2.0);
    quantity->frame()->setFocused(false);
    test::savePicture(window.get(), "reactive_fields");
    // Typing fills the control through the field: the error goes at once and the form's value
    // holds the text.
    QTest::keyClicks(quantity->lineEdit(), "12");
    QCOMPARE(quantity->shownError(), std::nullopt);
    QCOMPARE(form.value().value("quantity"), QStringLiteral("12"));
  }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be absent at link time.
VELTO_TEST_CLASS(SheetsAndFieldsTest);
#include "sheets_and_fields_test.moc"

#pragma once

#include "widgets/responsive_modal_util.h"

#include <QDateTime>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace velto {

class IconButton;
class PrimaryButton;

// A span of local date-times, start to end.
struct DateRange {
  QDateTime start;
  QDateTime end;
  bool operator==(const DateRange&) const = default;
};

struct CustomDateBottomSheetOptions {
  std::optional<DateRange> initialDateRange;
  std::function<void(DateRange)> onApply;
  std::function<void()> onReset;
};

// The sheet in which the user picks a date range by a preset or on a month calendar. Its selection
// stays local until "Apply"; the caller keeps the applied range and passes it back next time.
class CustomDateBottomSheet : public QWidget {
  Q_OBJECT
 public:
  using Options = CustomDateBottomSheetOptions;
  enum class Preset { today, yesterday, last7Days, thisMonth };
  static constexpr std::array<Preset, 4> kPresets = {Preset::today, Preset::yesterday, Preset::last7Days,
                                                     Preset::thisMonth};

  explicit CustomDateBottomSheet(Options options, int windowHeight = 720, QWidget* parent = nullptr);

  // Opens the sheet (transparent surface: it draws its own panel) and resumes when it closes.
  static QCoro::Task<> show(QWidget* context, Options options);
  static ModalSheet* open(QWidget* context, Options options);

  // Day boundaries in the local zone: 00:00:00.000 and 23:59:59.999.
  static QDateTime startOfDay(const QDate& day);
  static QDateTime endOfDay(const QDate& day);
  // A preset's range for a local "now".
  static DateRange presetRange(Preset preset, const QDateTime& now);
  static QString presetName(Preset preset);
  // The 42 cells of a month: empty cells before the 1st (Monday first), the days, empty cells after.
  static QList<std::optional<QDate>> monthCells(const QDate& anyDayOfMonth);
  // "MARCH 2025".
  static QString monthTitle(const QDate& anyDayOfMonth);
  // "Select dates", "Mar 5 - ..." or "Mar 5 - Mar 10".
  static QString rangeText(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);

  QDateTime focusedMonth() const { return m_focusedMonth; }
  std::optional<QDateTime> selectedStart() const { return m_start; }
  std::optional<QDateTime> selectedEnd() const { return m_end; }
  bool isPresetSelected(Preset preset) const;

  void onDayTap(const QDateTime& day);
  void selectPreset(Preset preset);
  void showPreviousMonth();
  void showNextMonth();
  // The range "Apply" delivers now, when both ends are chosen.
  std::optional<DateRange> rangeToApply() const;

  PrimaryButton* applyButton() const { return m_apply; }
  QPushButton* resetButton() const { return m_reset; }
  IconButton* closeButton() const { return m_close; }
  QWidget* presetTile(Preset preset) const { return m_tiles.at(static_cast<int>(preset)); }
  QWidget* calendar() const { return m_calendar; }
  QLabel* monthLabel() const { return m_monthLabel; }
  QLabel* rangeLabel() const { return m_rangeLabel; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  void applyTapped();

  Options m_options;
  QDateTime m_focusedMonth;
  std::optional<QDateTime> m_start;
  std::optional<QDateTime> m_end;
  PrimaryButton* m_apply;
  QPushButton* m_reset;
  IconButton* m_close;
  QList<QWidget*> m_tiles;
  QWidget* m_calendar;
  QLabel* m_monthLabel;
  QLabel* m_rangeLabel;
};

}  // namespace velto

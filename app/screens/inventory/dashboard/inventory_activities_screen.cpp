/*
 * Shows a branch's stock timeline as cards grouped under day headers, with a painted rail joining
 * the cards of each day. A fetch adds an event to the timeline bloc, and the states that come back
 * reach render(), which maps entries through uiModel(), sorts them newest first, groups them by
 * dayHeader() and builds the widgets anew. A click hands a copy of the card's model to open(),
 * which pushes the batch's route. Both the fetch and the opening need a selected branch and do
 * nothing without one.
 */
#include "screens/inventory/dashboard/inventory_activities_screen.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/stock_timeline_bloc/stock_timeline_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/clock.h"
#include "core/utils/date_format.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/list_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

// Compares calendar dates in local time, not elapsed hours: 23:50 seen at 00:10 the next morning
// is one day apart and reads "Yesterday", though only 20 minutes have passed. A date after today
// gives a negative count and falls through to the written date.
QString dayHeader(const QDateTime& date, const QDateTime& now) {
  const qint64 days = date.toLocalTime().date().daysTo(now.toLocalTime().date());
  if (days == 0) {
    return QStringLiteral("Today");
  }
  if (days == 1) {
    return QStringLiteral("Yesterday");
  }
  // The English locale is named outright so that the month matches the fixed English labels
  // whatever the system language is.
  return QLocale(QLocale::English).toString(date.toLocalTime().date(), QStringLiteral("d MMMM yyyy"));
}

// Works on elapsed time, with each unit truncated to whole numbers: 150 minutes gives hours = 2
// and "2 hours ago", while 45 minutes gives hours = 0 and falls to the minutes test. Less than a
// minute, a full 24 hours or more, and a moment in the future all end at the clock time.
QString relativeTime(const QDateTime& date, const QDateTime& now) {
  const qint64 elapsedMs = date.msecsTo(now);
  const qint64 days = elapsedMs / 86'400'000;
  const qint64 hours = elapsedMs / 3'600'000;
  const qint64 minutes = elapsedMs / 60'000;
  if (days == 0 && hours >= 1 && hours <= 23) {
    return QStringLiteral("%1 hours ago").arg(hours);
  }
  if (days == 0 && minutes >= 1 && minutes <= 59) {
    return QStringLiteral("%1 mins ago").arg(minutes);
  }
  return date.toLocalTime().toString(QStringLiteral("HH:mm"));
}

namespace {

// The rail beside an activity: the day's line and its dot (a bullseye for the day's first).
class ActivityRail : public QWidget {
 public:
  // The flags are about the entry's place within its day, not within the whole list, so the line
  // starts and stops with each day.
  ActivityRail(bool first, bool last, QWidget* parent) : QWidget(parent), m_first(first), m_last(last) {
    setFixedWidth(40);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal x = width() / 2.0;
    painter.setPen(QPen(AppTheme::inputBorder, 1));
    // A day with a single entry has nothing to join, so it gets a dot and no line. Otherwise the
    // first row's line starts at y = 20, the top of its dot, the last row's ends there, and the
    // rows between run the full height to meet their neighbours.
    if (!(m_first && m_last)) {
      const qreal top = m_first ? 20 : 0;
      const qreal bottom = m_last ? 20 : height();
      painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    }
    painter.setPen(Qt::NoPen);
    if (m_first) {
      QColor ring = AppTheme::primary;
      ring.setAlphaF(0.2);
      painter.setBrush(ring);
      // With the fixed width of 40, x is 20: the faint ring spans 12 to 28 and the solid centre 16
      // to 24, both centred on y = 28.
      painter.drawEllipse(QRectF(x - 8, 20, 16, 16));
      painter.setBrush(AppTheme::primary);
      painter.drawEllipse(QRectF(x - 4, 24, 8, 8));
    } else {
      painter.setBrush(AppTheme::inputBorder);
      painter.drawEllipse(QRectF(x - 6, 20, 12, 12));
    }
  }

 private:
  bool m_first;
  bool m_last;
};

}  // namespace

// Turns a timeline entry into what a card shows. Any type other than "PURCHASE" is presented as a
// closing, and open() relies on the batchType set here to choose the route.
InventoryActivityUiModel InventoryActivitiesScreen::uiModel(const StockTimelineEntryModel& entry,
                                                            const QDateTime& now) {
  const bool purchase = entry.type == QStringLiteral("PURCHASE");
  QDateTime date = parseIsoDateTime(entry.date);
  // An unreadable date is replaced by now, so the entry still has a place in the sort and a day to
  // be grouped under.
  if (!date.isValid()) {
    date = now;
  }
  date = date.toLocalTime();
  InventoryActivityUiModel model;
  model.title = purchase ? QStringLiteral("Stock added") : QStringLiteral("Stock closed");
  model.time = relativeTime(date, now);
  model.subtitle = QString::number(entry.itemCount) + QStringLiteral(" items");
  model.actionText = purchase ? QStringLiteral("VIEW ITEMS >") : QStringLiteral("VIEW USAGE >");
  model.actionType = QStringLiteral("button");
  model.batchType = purchase ? QStringLiteral("stockIn") : QStringLiteral("stockClosing");
  model.batchId = entry.id;
  model.date = date;
  return model;
}

InventoryActivitiesScreen::InventoryActivitiesScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("InventoryActivitiesScreen"));
  kit::paintBackground(this, Qt::white);
  auto* column = kit::flushColumn(this);
  kit::TitleBar bar = kit::pageTitleBar(QStringLiteral("Activities"), &context.router, this);
  QPushButton* refresh = kit::linkButton(QString(), AppTheme::primary, bar.widget,
                                         AppIcons::pixmap(AppIcon::Refresh, 20, AppTheme::primary));
  refresh->setObjectName(QStringLiteral("inventory_refresh"));
  refresh->setAccessibleName(QStringLiteral("Refresh"));
  refresh->setToolTip(QStringLiteral("Refresh"));
  connect(refresh, &QPushButton::clicked, this, &InventoryActivitiesScreen::fetchTimeline);
  bar.trailing->addWidget(refresh);
  column->addWidget(bar.widget);
  m_page = new ListPage(QStringLiteral("activities"), this);
  m_page->setListSpacing(QMargins(16, 16, 16, 16), 0);
  m_empty = kit::emptyState(QStringLiteral("No Activity"), QStringLiteral("No activities recorded yet"), QString(), {},
                            nullptr)
                .widget;
  m_page->setEmptyContent(m_empty, Qt::AlignTop);
  connect(m_page, &ListPage::refreshRequested, this, &InventoryActivitiesScreen::fetchTimeline);
  column->addWidget(m_page, 1);
  m_timeline = &context.providers.read<StockTimelineBloc>();
  // The page follows the bloc before the first fetch below, so the states which that fetch brings
  // about reach render().
  m_page->follow(m_timeline.data(), [this](const StockTimelineState& state) { render(state); });
  fetchTimeline();
}

// Serves the constructor, the refresh button and the page's own refresh signal. The bloc is held
// by a QPointer, which turns null if the bloc is destroyed first.
void InventoryActivitiesScreen::fetchTimeline() {
  if (const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
      branch && m_timeline) {
    m_timeline->add(FetchStockTimeline{.branchId = *branch, .refresh = false, .perPage = 100});
  }
}

// Maps the model back to the route's own words: a "stockIn" batch with id 42 goes to
// "/inventory/activity/PURCHASE/42". An id of 0 counts as no batch and opens nothing.
void InventoryActivitiesScreen::open(const InventoryActivityUiModel& model) {
  if (!m_context.providers.read<BranchBloc>().selectedBranchId() || model.batchId == 0) {
    return;
  }
  const QString type =
      model.batchType == QStringLiteral("stockIn") ? QStringLiteral("PURCHASE") : QStringLiteral("CLOSING");
  m_context.router.push(QStringLiteral("/inventory/activity/") + type + QLatin1Char('/') +
                        QString::number(model.batchId));
}

void InventoryActivitiesScreen::render(const StockTimelineState& state) {
  // The old card pointers are dropped before the page changes its rows, so cards() is empty while
  // loading and when there are no entries.
  m_cards.clear();
  if (std::holds_alternative<StockTimelineLoading>(state)) {
    m_page->showLoading();
    return;
  }
  QList<InventoryActivityUiModel> models;
  // Read once for the whole pass, so that the day headers and the elapsed times are measured from
  // the same instant even if midnight passes meanwhile.
  const QDateTime now = Clock::current().now();
  if (const auto* loaded = std::get_if<StockTimelineLoaded>(&state)) {
    for (const StockTimelineEntryModel& entry : loaded->entries) {
      models << uiModel(entry, now);
    }
  }
  if (models.isEmpty()) {
    // Takes 40% of the screen's height as it is at this moment: 800 pixels give 320.
    m_empty->setMinimumHeight(static_cast<int>(height() * 0.4));
    m_page->showRows({});
    return;
  }
  // The stable sort leaves entries with the same time in the order the bloc gave them.
  std::stable_sort(
      models.begin(), models.end(),
      [](const InventoryActivityUiModel& a, const InventoryActivityUiModel& b) { return a.date > b.date; });
  QList<std::pair<QString, QList<InventoryActivityUiModel>>> groups;
  for (const InventoryActivityUiModel& model : models) {
    const QString label = dayHeader(model.date, now);
    // After the sort, a day's entries normally follow one another, so the last group is tried
    // first. The search through the earlier groups keeps to one header per label if they do not.
    if (groups.isEmpty() || groups.last().first != label) {
      auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.first == label; });
      if (found == groups.end()) {
        groups.append({label, {}});
        // Taken again after the append, since growing the list may invalidate the iterators
        // obtained before it.
        found = groups.end() - 1;
      }
      found->second << model;
    } else {
      groups.last().second << model;
    }
  }
  QList<QWidget*> rows;
  for (const auto& [label, members] : groups) {
    QLabel* header = kit::text(label, 14, QFont::DemiBold, AppTheme::slateText, m_page->rowParent());
    header->setObjectName(QStringLiteral("activity_day"));
    header->setContentsMargins(0, 12, 0, 8);
    rows << header;
    for (qsizetype i = 0; i < members.size(); ++i) {
      const InventoryActivityUiModel& model = members.at(i);
      auto* row = new QWidget(m_page->rowParent());
      auto* rowLayout = kit::flushRow(row, 8);
      rowLayout->addWidget(new ActivityRail(i == 0, i == members.size() - 1, row));
      auto* card = new TapArea(row);
      card->setObjectName(QStringLiteral("activity_card"));
      AppTheme::setRole(card, QStringLiteral("card"));
      card->setFocusRingRadius(12);
      card->setCursor(Qt::PointingHandCursor);
      auto* cardColumn = new QVBoxLayout(card);
      cardColumn->setContentsMargins(14, 12, 14, 12);
      cardColumn->setSpacing(6);
      auto* first = new QHBoxLayout();
      first->addWidget(kit::text(model.title, 15, QFont::DemiBold, AppTheme::onSurface, card), 1);
      first->addWidget(kit::text(model.time, 12, QFont::Normal, AppTheme::slateText, card));
      cardColumn->addLayout(first);
      cardColumn->addWidget(kit::text(model.subtitle, 12, QFont::Normal, AppTheme::slateText, card));
      QLabel* chip = kit::text(model.actionText, 11, QFont::DemiBold, Qt::white, card);
      chip->setStyleSheet(AppTheme::themed(
          QStringLiteral("color: white; background: %primary%; border-radius: 10px; padding: 3px 10px;")));
      cardColumn->addWidget(chip, 0, Qt::AlignLeft);
      card->setAccessibleName(model.title + QStringLiteral(", ") + model.subtitle + QStringLiteral(", ") + model.time);
      card->setAccessibleDescription(model.actionText);
      // The click comes after render() has returned and its groups are gone, so the handler needs
      // its own copy rather than the reference.
      const InventoryActivityUiModel copy = model;
      connect(card, &QAbstractButton::clicked, this, [this, copy] { open(copy); });
      auto* cardColumnOuter = new QVBoxLayout();
      cardColumnOuter->setContentsMargins(0, 0, 0, 12);  // the gap belongs to the row, so the rail runs through it
      cardColumnOuter->addWidget(card);
      rowLayout->addLayout(cardColumnOuter, 1);
      m_cards << card;
      rows << row;
    }
  }
  m_page->showRows(rows);
  a11y::orderTabsAsTree(this);
}

}  // namespace velto

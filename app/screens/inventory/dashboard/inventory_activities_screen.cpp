#include "screens/inventory/dashboard/inventory_activities_screen.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/stock_timeline_bloc/stock_timeline_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/clock.h"
#include "core/utils/date_format.h"
#include "screens/inventory/inventory_ui.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_loading_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

using inventory_ui::currentBranchId;
using inventory_ui::dayHeader;
using inventory_ui::EmptyState;
using inventory_ui::emptyState;
using inventory_ui::kAccent;
using inventory_ui::kBorder;
using inventory_ui::kGrey;
using inventory_ui::kOutline;
using inventory_ui::paintBackground;
using inventory_ui::relativeTime;
using inventory_ui::scrollArea;
using inventory_ui::textButton;
using inventory_ui::TitleBar;
using inventory_ui::titleBar;

namespace {

// The rail beside an activity: the day's line and its dot (a bullseye for the day's first).
class ActivityRail : public QWidget {
 public:
  ActivityRail(bool first, bool last, QWidget* parent) : QWidget(parent), m_first(first), m_last(last) {
    setFixedWidth(40);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal x = width() / 2.0;
    painter.setPen(QPen(kOutline, 1));
    if (!(m_first && m_last)) {
      const qreal top = m_first ? 20 : 0;
      const qreal bottom = m_last ? 20 : height();
      painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    }
    painter.setPen(Qt::NoPen);
    if (m_first) {
      QColor ring = kAccent;
      ring.setAlphaF(0.2);
      painter.setBrush(ring);
      painter.drawEllipse(QRectF(x - 8, 20, 16, 16));
      painter.setBrush(kAccent);
      painter.drawEllipse(QRectF(x - 4, 24, 8, 8));
    } else {
      painter.setBrush(kOutline);
      painter.drawEllipse(QRectF(x - 6, 20, 12, 12));
    }
  }

 private:
  bool m_first;
  bool m_last;
};

}  // namespace

InventoryActivityUiModel InventoryActivitiesScreen::uiModel(const StockTimelineEntryModel& entry,
                                                            const QDateTime& now) {
  const bool purchase = entry.type == QStringLiteral("PURCHASE");
  QDateTime date = parseIsoDateTime(entry.date);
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
  paintBackground(this, Qt::white);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  TitleBar bar = titleBar(QStringLiteral("Activities"), &context, this);
  QPushButton* refresh = textButton(QString(), kAccent, bar.widget, AppIcons::pixmap(AppIcon::Refresh, 20, kAccent));
  refresh->setObjectName(QStringLiteral("inventory_refresh"));
  refresh->setAccessibleName(QStringLiteral("Refresh"));
  refresh->setToolTip(QStringLiteral("Refresh"));
  connect(refresh, &QPushButton::clicked, this, &InventoryActivitiesScreen::fetchTimeline);
  bar.trailing->addWidget(refresh);
  column->addWidget(bar.widget);
  auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
  connect(shortcut, &QShortcut::activated, this, &InventoryActivitiesScreen::fetchTimeline);
  m_bodyWidget = new QWidget();
  paintBackground(m_bodyWidget, Qt::white);
  m_body = new QVBoxLayout(m_bodyWidget);
  m_body->setContentsMargins(16, 16, 16, 16);
  m_body->setSpacing(0);
  column->addWidget(scrollArea(m_bodyWidget, this), 1);
  m_timeline = &context.providers.read<StockTimelineBloc>();
  connect(m_timeline, &BlocBase::stateChanged, this, &InventoryActivitiesScreen::render);
  render();
  fetchTimeline();
}

void InventoryActivitiesScreen::fetchTimeline() {
  if (const std::optional<qint64> branch = currentBranchId(m_context.providers); branch && m_timeline) {
    m_timeline->add(FetchStockTimeline{.branchId = *branch, .refresh = false, .perPage = 100});
  }
}

void InventoryActivitiesScreen::open(const InventoryActivityUiModel& model) {
  if (!currentBranchId(m_context.providers) || model.batchId == 0) {
    return;
  }
  const QString type =
      model.batchType == QStringLiteral("stockIn") ? QStringLiteral("PURCHASE") : QStringLiteral("CLOSING");
  m_context.router.push(QStringLiteral("/inventory/activity/") + type + QLatin1Char('/') +
                        QString::number(model.batchId));
}

void InventoryActivitiesScreen::render() {
  while (QLayoutItem* item = m_body->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  m_cards.clear();
  const StockTimelineState state = m_timeline ? m_timeline->state() : StockTimelineState{};
  if (std::holds_alternative<StockTimelineLoading>(state)) {
    m_body->addStretch(1);
    m_body->addWidget(new AppLoadingIndicator(kAccent, 32, 3, m_bodyWidget), 0, Qt::AlignCenter);
    m_body->addStretch(1);
    return;
  }
  QList<InventoryActivityUiModel> models;
  const QDateTime now = Clock::current().now();
  if (const auto* loaded = std::get_if<StockTimelineLoaded>(&state)) {
    for (const StockTimelineEntryModel& entry : loaded->entries) {
      models << uiModel(entry, now);
    }
  }
  if (models.isEmpty()) {
    EmptyState empty = emptyState(QStringLiteral("No Activity"), QStringLiteral("No activities recorded yet"),
                                  QString(), {}, m_bodyWidget);
    empty.widget->setMinimumHeight(static_cast<int>(height() * 0.4));
    m_body->addWidget(empty.widget);
    m_body->addStretch(1);
    return;
  }
  std::stable_sort(
      models.begin(), models.end(),
      [](const InventoryActivityUiModel& a, const InventoryActivityUiModel& b) { return a.date > b.date; });
  QList<std::pair<QString, QList<InventoryActivityUiModel>>> groups;
  for (const InventoryActivityUiModel& model : models) {
    const QString label = dayHeader(model.date, now);
    if (groups.isEmpty() || groups.last().first != label) {
      auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.first == label; });
      if (found == groups.end()) {
        groups.append({label, {}});
        found = groups.end() - 1;
      }
      found->second << model;
    } else {
      groups.last().second << model;
    }
  }
  for (const auto& [label, members] : groups) {
    QLabel* header = kit::text(label, 14, QFont::DemiBold, kGrey, m_bodyWidget);
    header->setObjectName(QStringLiteral("activity_day"));
    header->setContentsMargins(0, 12, 0, 8);
    m_body->addWidget(header);
    for (qsizetype i = 0; i < members.size(); ++i) {
      const InventoryActivityUiModel& model = members.at(i);
      auto* row = new QWidget(m_bodyWidget);
      auto* rowLayout = new QHBoxLayout(row);
      rowLayout->setContentsMargins(0, 0, 0, 0);
      rowLayout->setSpacing(8);
      rowLayout->addWidget(new ActivityRail(i == 0, i == members.size() - 1, row));
      auto* card = new TapArea(row);
      card->setObjectName(QStringLiteral("activity_card"));
      card->setStyleSheet(
          QStringLiteral("#activity_card { background: white; border: 1px solid %1; border-radius: 12px; }")
              .arg(kBorder.name()));
      card->setFocusRingRadius(12);
      card->setCursor(Qt::PointingHandCursor);
      auto* cardColumn = new QVBoxLayout(card);
      cardColumn->setContentsMargins(14, 12, 14, 12);
      cardColumn->setSpacing(6);
      auto* first = new QHBoxLayout();
      first->addWidget(kit::text(model.title, 15, QFont::DemiBold, AppTheme::onSurface, card), 1);
      first->addWidget(kit::text(model.time, 12, QFont::Normal, kGrey, card));
      cardColumn->addLayout(first);
      cardColumn->addWidget(kit::text(model.subtitle, 12, QFont::Normal, kGrey, card));
      QLabel* chip = kit::text(model.actionText, 11, QFont::DemiBold, Qt::white, card);
      chip->setStyleSheet(
          QStringLiteral("color: white; background: %1; border-radius: 10px; padding: 3px 10px;").arg(kAccent.name()));
      cardColumn->addWidget(chip, 0, Qt::AlignLeft);
      card->setAccessibleName(model.title + QStringLiteral(", ") + model.subtitle + QStringLiteral(", ") + model.time);
      card->setAccessibleDescription(model.actionText);
      const InventoryActivityUiModel copy = model;
      connect(card, &QAbstractButton::clicked, this, [this, copy] { open(copy); });
      auto* cardColumnOuter = new QVBoxLayout();
      cardColumnOuter->setContentsMargins(0, 0, 0, 12);  // the gap belongs to the row, so the rail runs through it
      cardColumnOuter->addWidget(card);
      rowLayout->addLayout(cardColumnOuter, 1);
      m_cards << card;
      m_body->addWidget(row);
    }
  }
  m_body->addStretch(1);
  a11y::orderTabsAsTree(this);
}

}  // namespace velto

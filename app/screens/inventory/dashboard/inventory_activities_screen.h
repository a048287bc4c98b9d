#pragma once

#include "blocs/stock_timeline_bloc/stock_timeline_state.h"
#include "core/utils/await_guard.h"
#include "models/inventory/inventory_activity_ui_model.h"
#include "models/inventory/stock_timeline_entry_model.h"
#include "widgets/list_page.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace velto {

// The day label of a local date: "Today", "Yesterday", else "14 March 2025".
QString dayHeader(const QDateTime& date, const QDateTime& now);
// "N hours ago" or "N mins ago" within the day, else the local clock time "HH:mm".
QString relativeTime(const QDateTime& date, const QDateTime& now);

struct AppContext;
class StockTimelineBloc;

// The branch's purchases and closings ("/inventory/activities"), newest first, grouped by day on a
// timeline; an entry opens its batch.
class InventoryActivitiesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit InventoryActivitiesScreen(AppContext& context, QWidget* parent = nullptr);

  static InventoryActivityUiModel uiModel(const StockTimelineEntryModel& entry, const QDateTime& now);

  // The activity cards on show, in order.
  QList<QWidget*> cards() const { return m_cards; }
  QWidget* body() const { return m_page; }

 private:
  void fetchTimeline();
  void render(const StockTimelineState& state);
  void open(const InventoryActivityUiModel& model);

  AppContext& m_context;
  QPointer<StockTimelineBloc> m_timeline;
  ListPage* m_page = nullptr;
  QWidget* m_empty = nullptr;
  QList<QWidget*> m_cards;
};

}  // namespace velto

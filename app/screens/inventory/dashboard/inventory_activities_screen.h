#pragma once

#include "core/utils/await_guard.h"
#include "models/inventory/inventory_activity_ui_model.h"
#include "models/inventory/stock_timeline_entry_model.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace velto {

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
  QWidget* body() const { return m_bodyWidget; }

 private:
  void fetchTimeline();
  void render();
  void open(const InventoryActivityUiModel& model);

  AppContext& m_context;
  QPointer<StockTimelineBloc> m_timeline;
  QWidget* m_bodyWidget = nullptr;
  QVBoxLayout* m_body = nullptr;
  QList<QWidget*> m_cards;
};

}  // namespace velto

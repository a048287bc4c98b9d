#pragma once

#include "blocs/stock_bloc/stock_state.h"
#include "core/utils/await_guard.h"
#include "models/inventory/stock_model.h"

#include <qcoro/qcorotask.h>
#include <QAbstractButton>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velto {

// The dashboard's date of a server timestamp: "Today", "Yesterday", "3 days ago" under a week,
// else the local "d MMM" (5 Mar); "" for an empty text; an unreadable text as it came.
QString shortRelativeDate(const QString& text, const QDateTime& now);

struct AppContext;
class ListPage;
class StockBloc;
class StockTimelineBloc;

// One of the dashboard's two large actions: an icon square, a bold title and a grey subtitle (an
// empty line when there is none); highlighted in the accent colour or plain. The whole card is
// one button.
class InventoryActionCard : public QAbstractButton {
  Q_OBJECT
 public:
  InventoryActionCard(QString title, bool highlighted, QWidget* parent = nullptr);
  void setSubtitle(const std::optional<QString>& subtitle);
  QString subtitle() const { return m_subtitle; }
  QSize sizeHint() const override { return {240, 118}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_highlighted;
  QString m_subtitle;
};

// The inventory's entry screen ("/inventory/dashboard"): when stock was last received and closed,
// the "Add Stock" and "Close Stock" actions, the ways to the activities and the full list, and the
// branch's current stock items with their packaged balances.
class InventoryDashboardScreen : public QWidget {
  Q_OBJECT
 public:
  explicit InventoryDashboardScreen(AppContext& context, QWidget* parent = nullptr);

  // The packaging lines of a stock row: at most the first two packaged-balance entries, each as
  // "3.0 box × 12.00 kg" when its packaging's converted balance is known, else "3.0 box".
  static QStringList packagingLines(const StockModel& stock);

  InventoryActionCard* addStockCard() const { return m_addCard; }
  InventoryActionCard* closeStockCard() const { return m_closeCard; }
  QPushButton* activitiesLink() const { return m_activities; }
  QPushButton* exploreButton() const { return m_explore; }
  QWidget* stockSection() const { return m_section; }

 private:
  void fetchStocks();
  void renderTimeline();
  void renderStocks();
  QCoro::Task<> pushAndRefresh(QString location);
  QWidget* stockRow(const StockModel& stock, QWidget* parent);

  AppContext& m_context;
  QPointer<StockBloc> m_stocks;
  QPointer<StockTimelineBloc> m_timeline;
  InventoryActionCard* m_addCard = nullptr;
  InventoryActionCard* m_closeCard = nullptr;
  QPushButton* m_activities = nullptr;
  QPushButton* m_explore = nullptr;
  QWidget* m_section = nullptr;
  ListPage* m_sectionPage = nullptr;
  QVBoxLayout* m_sectionLayout = nullptr;
  // The stock state the section shows, as drawn (a refresh under way draws as the list it holds).
  std::optional<StockState> m_shownStocks;
  AwaitScope m_awaits;
};

}  // namespace velto

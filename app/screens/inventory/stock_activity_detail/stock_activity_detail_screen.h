#pragma once

#include "blocs/stock_activity_bloc/stock_activity_state.h"
#include "models/inventory/stock_closing_batch_model.h"
#include "models/inventory/stock_in_batch_model.h"
#include "widgets/list_page.h"

#include <QPointer>
#include <QWidget>

namespace velto {

struct AppContext;
class StockActivityBloc;

// One purchase or closing batch in full ("/inventory/activity/:type/:id"): its header lines and
// every item with its change and, when known, the balance before and after.
class StockActivityDetailScreen : public QWidget {
  Q_OBJECT
 public:
  StockActivityDetailScreen(AppContext& context, QString type, qint64 id, QWidget* parent = nullptr);

  struct InfoRow {
    QString label;
    QString value;
    bool operator==(const InfoRow&) const = default;
  };
  static QList<InfoRow> purchaseRows(const StockInBatchModel& batch);
  static QList<InfoRow> closingRows(const StockClosingBatchModel& batch);

  QWidget* body() const { return m_page; }

 private:
  void fetch();
  void render(const StockActivityState& state);
  QWidget* headerCard(const QList<InfoRow>& rows, QWidget* parent);
  // The rows of a batch: its header card, the items' heading and one card per item.
  QList<QWidget*> purchaseView(const StockInBatchModel& batch);
  QList<QWidget*> closingView(const StockClosingBatchModel& batch);

  AppContext& m_context;
  QString m_type;
  qint64 m_id;
  QPointer<StockActivityBloc> m_bloc;
  ListPage* m_page = nullptr;
};

}  // namespace velto

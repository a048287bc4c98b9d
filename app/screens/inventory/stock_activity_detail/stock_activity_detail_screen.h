#pragma once

#include "models/inventory/stock_closing_batch_model.h"
#include "models/inventory/stock_in_batch_model.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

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

  QWidget* body() const { return m_bodyWidget; }

 private:
  void render();
  QWidget* headerCard(const QList<InfoRow>& rows, QWidget* parent);
  void addPurchase(const StockInBatchModel& batch);
  void addClosing(const StockClosingBatchModel& batch);

  AppContext& m_context;
  QString m_type;
  qint64 m_id;
  QPointer<StockActivityBloc> m_bloc;
  QWidget* m_bodyWidget = nullptr;
  QVBoxLayout* m_body = nullptr;
};

}  // namespace velto

#pragma once

#include "core/utils/await_guard.h"
#include "core/utils/creation_key.h"
#include "screens/inventory/stock_closing_form/closing_item_entry.h"
#include "screens/inventory/stock_closing_form/widgets/closing_item_card.h"

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velto {

namespace kit {
class RowsForm;
}  // namespace kit

struct AppContext;
class AdDatePicker;
class CustomTextField;
class PrimaryButton;
class StockClosingBloc;
class SubmissionGate;
class TextEditingController;

// The "Batch Details" sheet of a closing: the closing date, a note and "Create Closing Batch".
class StockClosingBatchSheet : public QWidget {
  Q_OBJECT
 public:
  StockClosingBatchSheet(TextEditingController* date, TextEditingController* note, std::function<void()> onSubmit,
                         QWidget* parent = nullptr);
  bool validate();
  AdDatePicker* dateField() const { return m_date; }
  CustomTextField* noteField() const { return m_note; }
  PrimaryButton* createButton() const { return m_create; }

 private:
  AdDatePicker* m_date;
  CustomTextField* m_note;
  PrimaryButton* m_create;
};

// Records what remains of the current branch's stock ("/inventory/create-stock-closing"): rows of
// stock items, each counted per packaging and loose amount; only changed counts are sent.
class StockClosingFormScreen : public QWidget {
  Q_OBJECT
 public:
  explicit StockClosingFormScreen(AppContext& context, QWidget* parent = nullptr);
  ~StockClosingFormScreen() override;

  bool isLoading() const { return m_loading; }
  QList<ClosingItemCard*> cards() const { return m_cards; }
  QPushButton* addItemButton() const { return m_addItem; }
  QPushButton* nextButton() const { return m_next; }
  QPushButton* createStockButton() const { return m_createStock; }
  QLabel* noRowsLabel() const { return m_noRows; }
  StockClosingBatchSheet* batchSheet() const { return m_sheet; }
  const QList<StockModel>& stocks() const { return m_stocks; }
  // The key the count on the form is sent with (empty before the first send).
  QString creationKey() const { return m_creationKey.current(); }
  SubmissionGate* gate() const { return m_gate; }

  void addItem();
  void showBatchDetails();

 private:
  QCoro::Task<> loadStocks();
  QCoro::Task<> loadConversions(qint64 stockId);
  QCoro::Task<> onStockChanged(int index, qint64 stockId);
  QCoro::Task<> createStockItem();
  void removeItem(int index);
  void render();
  void submit();
  void onState();
  QSet<qint64> takenBy(int index) const;
  QList<MeasurementUnitModel> units() const;

  AppContext& m_context;
  QPointer<StockClosingBloc> m_bloc;
  bool m_loading = true;
  // Why the stocks could not be loaded; the page offers Retry.
  std::optional<QString> m_failure;
  std::unique_ptr<kit::RowsForm> m_form;
  bool m_submitted = false;
  int m_nextIndex = 1;
  QList<StockModel> m_stocks;
  QHash<qint64, QList<StockConversionModel>> m_conversionsByStock;
  std::vector<std::unique_ptr<ClosingItemEntry>> m_entries;
  QList<ClosingItemCard*> m_cards;
  TextEditingController* m_date;
  TextEditingController* m_note;
  QWidget* m_rowsWidget = nullptr;
  QVBoxLayout* m_rows = nullptr;
  QLabel* m_noRows = nullptr;
  QPushButton* m_addItem = nullptr;
  QPushButton* m_next = nullptr;
  QPushButton* m_createStock = nullptr;
  QPointer<StockClosingBatchSheet> m_sheet;
  SubmissionGate* m_gate;
  KeptCreationKey<QJsonObject> m_creationKey;
  AwaitScope m_awaits;
};

}  // namespace velto

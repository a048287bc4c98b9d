#pragma once

#include "core/utils/await_guard.h"
#include "core/utils/creation_key.h"
#include "screens/inventory/stock_in_form/widgets/stock_in_item_card.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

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
class ModalSheet;
class PrimaryButton;
class StockInBloc;
class SubmissionGate;
class TextEditingController;

// The "Batch Details" sheet of a purchase: supplier, bill and order numbers, the purchase date,
// and "Create Batch". Its texts live in the form's controllers, so they survive closing it.
class StockInBatchSheet : public QWidget {
  Q_OBJECT
 public:
  StockInBatchSheet(TextEditingController* supplier, TextEditingController* bill, TextEditingController* order,
                    TextEditingController* date, std::function<void()> onSubmit, QWidget* parent = nullptr);
  bool validate();
  CustomTextField* supplierField() const { return m_supplier; }
  CustomTextField* billField() const { return m_bill; }
  CustomTextField* orderField() const { return m_order; }
  AdDatePicker* dateField() const { return m_date; }
  PrimaryButton* createButton() const { return m_create; }

 private:
  CustomTextField* m_supplier;
  CustomTextField* m_bill;
  CustomTextField* m_order;
  AdDatePicker* m_date;
  PrimaryButton* m_create;
};

// Receives one purchase into the current branch's stock ("/inventory/create-stock-in"): rows of
// stock items with their quantity, type and cost, then the batch details, sent as one batch, one
// submission at a time, with one idempotency key while the form's content stays the same.
class StockInFormScreen : public QWidget {
  Q_OBJECT
 public:
  explicit StockInFormScreen(AppContext& context, QWidget* parent = nullptr);
  ~StockInFormScreen() override;

  bool isLoading() const { return m_loading; }
  QList<StockInItemCard*> cards() const { return m_cards; }
  QPushButton* addItemButton() const { return m_addItem; }
  QPushButton* nextButton() const { return m_next; }
  QPushButton* createStockButton() const { return m_createStock; }
  QLabel* noRowsLabel() const { return m_noRows; }
  StockInBatchSheet* batchSheet() const { return m_sheet; }
  // The key the purchase on the form is sent with (empty before the first send).
  QString creationKey() const { return m_creationKey.current(); }
  SubmissionGate* gate() const { return m_gate; }
  const StockInSources& sources() const { return m_sources; }

  void addItem();
  // Validates the rows and opens the batch sheet when they pass.
  void showBatchDetails();

 private:
  QCoro::Task<> loadStocks();
  QCoro::Task<> loadConversions(qint64 stockId);
  QCoro::Task<> createStockItem();
  void removeItem(int index);
  void render();
  void submit();
  void onState();
  void refreshUnits();

  AppContext& m_context;
  QPointer<StockInBloc> m_bloc;
  bool m_loading = true;
  // Why the stocks could not be loaded; the page offers Retry.
  std::optional<QString> m_failure;
  std::unique_ptr<kit::RowsForm> m_form;
  bool m_submitted = false;
  int m_nextIndex = 1;
  StockInSources m_sources;
  QSet<qint64> m_conversionsAsked;
  QList<StockInItemCard*> m_cards;
  TextEditingController* m_supplier;
  TextEditingController* m_bill;
  TextEditingController* m_order;
  TextEditingController* m_date;
  QWidget* m_rowsWidget = nullptr;
  QVBoxLayout* m_rows = nullptr;
  QLabel* m_noRows = nullptr;
  QPushButton* m_addItem = nullptr;
  QPushButton* m_next = nullptr;
  QPushButton* m_createStock = nullptr;
  QPointer<StockInBatchSheet> m_sheet;
  SubmissionGate* m_gate;
  KeptCreationKey<QJsonObject> m_creationKey;
  AwaitScope m_awaits;
};

}  // namespace velto

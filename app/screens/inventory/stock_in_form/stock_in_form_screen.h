#pragma once

#include "screens/inventory/stock_batch_form.h"
#include "screens/inventory/stock_in_form/widgets/stock_in_item_card.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace velto {

class AdDatePicker;
class CustomTextField;
class PrimaryButton;
class StockInBloc;
class TextEditingController;

// The "Batch Details" sheet of a purchase: supplier, bill and order numbers, the purchase date,
// and "Create Batch". Its texts live in the form's controllers, so they survive closing it.
class StockInBatchSheet : public QWidget {
  Q_OBJECT
 public:
  StockInBatchSheet(TextEditingController* supplier, TextEditingController* bill, TextEditingController* order,
                    TextEditingController* date, std::function<void()> onSubmit, QWidget* parent = nullptr);
  // Shows each field's error; the first field in error gets the keyboard. True when all pass.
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
class StockInFormScreen : public StockBatchForm {
  Q_OBJECT
 public:
  explicit StockInFormScreen(AppContext& context, QWidget* parent = nullptr);
  ~StockInFormScreen() override;

  QList<StockInItemCard*> cards() const { return m_cards; }
  StockInBatchSheet* batchSheet() const { return m_sheet; }
  const StockInSources& sources() const { return m_sources; }

  void addItem() override;
  void showBatchDetails() override;

 private:
  QList<StockModel>& stockItems() override { return m_sources.stocks; }
  QHash<qint64, QList<StockConversionModel>>& packagingsByStock() override { return m_sources.conversionsByStock; }
  bool hasRows() const override { return !m_cards.isEmpty(); }
  void refreshRows() override;
  QCoro::Task<> loadConversions(qint64 stockId);
  void removeItem(int index);
  void submit();
  void onState();
  void refreshUnits();

  QPointer<StockInBloc> m_bloc;
  StockInSources m_sources;
  QList<StockInItemCard*> m_cards;
  TextEditingController* m_supplier;
  TextEditingController* m_bill;
  TextEditingController* m_order;
  TextEditingController* m_date;
  QPointer<StockInBatchSheet> m_sheet;
};

}  // namespace velto

#pragma once

#include "screens/inventory/stock_batch_form.h"
#include "screens/inventory/stock_closing_form/closing_item_entry.h"
#include "screens/inventory/stock_closing_form/widgets/closing_item_card.h"

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace velto {

class AdDatePicker;
class CustomTextField;
class PrimaryButton;
class StockClosingBloc;
class TextEditingController;

// The "Batch Details" sheet of a closing: the closing date, a note and "Create Closing Batch".
class StockClosingBatchSheet : public QWidget {
  Q_OBJECT
 public:
  StockClosingBatchSheet(TextEditingController* date, TextEditingController* note, std::function<void()> onSubmit,
                         QWidget* parent = nullptr);
  // Shows each field's error; the first field in error gets the keyboard. True when all pass.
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
class StockClosingFormScreen : public StockBatchForm {
  Q_OBJECT
 public:
  explicit StockClosingFormScreen(AppContext& context, QWidget* parent = nullptr);
  ~StockClosingFormScreen() override;

  QList<ClosingItemCard*> cards() const { return m_cards; }
  StockClosingBatchSheet* batchSheet() const { return m_sheet; }
  const QList<StockModel>& stocks() const { return m_stocks; }

  void addItem() override;
  void showBatchDetails() override;

 private:
  QList<StockModel>& stockItems() override { return m_stocks; }
  QHash<qint64, QList<StockConversionModel>>& packagingsByStock() override { return m_conversionsByStock; }
  bool hasRows() const override { return !m_cards.isEmpty(); }
  void refreshRows() override;
  QCoro::Task<> onStockChanged(int index, qint64 stockId);
  void removeItem(int index);
  void submit();
  void onState();
  QSet<qint64> takenBy(int index) const;
  QList<MeasurementUnitModel> units() const;

  QPointer<StockClosingBloc> m_bloc;
  QList<StockModel> m_stocks;
  QHash<qint64, QList<StockConversionModel>> m_conversionsByStock;
  std::vector<std::unique_ptr<ClosingItemEntry>> m_entries;
  QList<ClosingItemCard*> m_cards;
  TextEditingController* m_date;
  TextEditingController* m_note;
  QPointer<StockClosingBatchSheet> m_sheet;
};

}  // namespace velto

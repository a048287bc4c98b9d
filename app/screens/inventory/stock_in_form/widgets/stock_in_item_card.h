#pragma once

#include "core/utils/await_guard.h"
#include "models/inventory/measurement_unit_model.h"
#include "models/inventory/stock_conversion_model.h"
#include "models/inventory/stock_model.h"
#include "screens/inventory/stock_in_form/stock_in_item.h"

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QJsonObject>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace velto {

class CustomTextField;
class TextEditingController;

namespace kit {
class ChoiceField;
}  // namespace kit

// What every row card of the stock-in form reads from the form: the loaded stocks, the units (one
// per name) and the packagings fetched so far, by stock id.
struct StockInSources {
  QList<StockModel> stocks;
  QList<MeasurementUnitModel> units;
  QHash<qint64, QList<StockConversionModel>> conversionsByStock;
};

// One purchase line of the stock-in form: the stock (picked in the stock picker), its balance,
// the quantity, how it arrives (a packaging or the open unit), the cost and a note.
class StockInItemCard : public QWidget {
  Q_OBJECT
 public:
  StockInItemCard(int index, const StockInSources& sources, QWidget* parent = nullptr);

  int index() const { return m_index; }
  std::optional<qint64> stockId() const { return m_stockId; }
  std::optional<StockInTypeOption> selectedType() const { return m_type; }
  QList<StockInTypeOption> typeOptions() const { return m_options; }

  // Sets the stock as the picker does; the form then loads its packagings.
  void setStock(qint64 stockId);
  // Chooses the type option at `index` of typeOptions().
  void setType(int index);
  // Redraws the balance and the type options from the form's sources (after packagings arrived).
  void refresh();
  // Runs the row's checks and shows their messages; true when the row may be sent.
  bool validate();
  // The first field of the row, in the order shown, whose check fails, and the part of the row that
  // shows it with its message (none when the row passes).
  std::pair<QWidget*, QWidget*> failingField() const;
  QJsonObject toMap() const;

  QPushButton* stockButton() const { return m_stockButton; }
  QLabel* stockError() const { return m_stockError; }
  QPushButton* removeButton() const { return m_remove; }
  CustomTextField* quantityField() const { return m_quantityField; }
  CustomTextField* costField() const { return m_costField; }
  CustomTextField* noteField() const { return m_noteField; }
  kit::ChoiceField* typeField() const { return m_typeField; }
  QLabel* typePlaceholder() const { return m_typePlaceholder; }
  QLabel* typeError() const { return m_typeError; }

 Q_SIGNALS:
  void removeRequested(int index);
  void stockChanged(int index, qint64 stockId);

 private:
  QCoro::Task<> pickStock();
  const StockModel* stock() const;
  void setStockError(const std::optional<QString>& message);

  int m_index;
  const StockInSources& m_sources;
  std::optional<qint64> m_stockId;
  std::optional<StockInTypeOption> m_type;
  QList<StockInTypeOption> m_options;
  TextEditingController* m_quantity;
  TextEditingController* m_cost;
  TextEditingController* m_note;
  QPushButton* m_remove = nullptr;
  QPushButton* m_stockButton = nullptr;
  QLabel* m_stockError = nullptr;
  QWidget* m_balanceHolder = nullptr;
  QVBoxLayout* m_balanceLayout = nullptr;
  CustomTextField* m_quantityField = nullptr;
  QStackedWidget* m_typeArea = nullptr;
  QLabel* m_typePlaceholder = nullptr;
  QLabel* m_typeError = nullptr;
  kit::ChoiceField* m_typeField = nullptr;
  CustomTextField* m_costField = nullptr;
  CustomTextField* m_noteField = nullptr;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto

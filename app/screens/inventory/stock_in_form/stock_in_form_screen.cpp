/*
 * Records a purchase as one stock-in batch: rows of items on the form, then a sheet with the
 * supplier, the numbers and the date. The screen adds what is particular to purchases, while the
 * shared steps, such as loading stocks, placing rows and settling answers, are called from
 * StockBatchForm. Stocks, units and conversions are kept in m_sources, which is handed to each
 * card, so a change there has to be followed by a refresh of the cards. The sheet's button leads
 * to submit, which adds the batch to StockInBloc, and onState takes up the answer.
 */
#include "screens/inventory/stock_in_form/stock_in_form_screen.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/inventory_lookup/inventory_lookup.h"
#include "blocs/measurement_bloc/measurement_bloc.h"
#include "blocs/stock_in_bloc/stock_in_bloc.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/utils/error_handler.h"
#include "themes/app_theme.h"
#include "widgets/ad_date_picker.h"
#include "widgets/custom_text_field.h"
#include "widgets/kit_form.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/text_editing_controller.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

StockInBatchSheet::StockInBatchSheet(TextEditingController* supplier, TextEditingController* bill,
                                     TextEditingController* order, TextEditingController* date,
                                     std::function<void()> onSubmit, QWidget* parent)
    : QWidget(parent) {
  QVBoxLayout* column = batchSheetColumn(this, QStringLiteral("StockInBatchSheet"));
  // Builds one text field on a controller of the form. Without the required flag no validator is
  // set, so the bill and order numbers may stay empty.
  auto field = [this](const QString& label, const QString& hint, TextEditingController* controller, bool required) {
    CustomTextField::Options options;
    options.label = label;
    options.hint = hint;
    options.controller = controller;
    if (required) {
      options.validator = [](const QString& typed) -> std::optional<QString> {
        return typed.isEmpty() ? std::optional<QString>(QStringLiteral("Required")) : std::nullopt;
      };
    }
    return new CustomTextField(options, this);
  };
  m_supplier = field(QStringLiteral("Supplier Name"), QStringLiteral("e.g. ABC Suppliers"), supplier, true);
  m_supplier->setObjectName(QStringLiteral("batch_supplier"));
  m_bill = field(QStringLiteral("Bill Number"), QStringLiteral("e.g. BILL-123"), bill, false);
  m_bill->setObjectName(QStringLiteral("batch_bill"));
  m_order = field(QStringLiteral("Purchase Order Number"), QStringLiteral("e.g. PO-456"), order, false);
  m_order->setObjectName(QStringLiteral("batch_order"));
  column->addWidget(m_supplier);
  column->addWidget(m_bill);
  column->addWidget(m_order);
  QLabel* dateLabel = kit::text(QStringLiteral("Purchased Date"), 13, QFont::Medium, AppTheme::onSurface, this);
  column->addWidget(dateLabel);
  // The change callback does nothing because submit reads the date from the controller.
  m_date = new AdDatePicker(
      date, QStringLiteral("Select Date"), [](const QString&) {}, this);
  m_date->setObjectName(QStringLiteral("batch_date"));
  // The visible label is a separate widget, so the picker needs the name itself for screen
  // readers.
  m_date->setAccessibleName(QStringLiteral("Purchased Date"));
  column->addWidget(m_date);
  m_create = batchSheetCreate(this, column, QStringLiteral("Create Batch"), QStringLiteral("batch_create"),
                              std::move(onSubmit));
}

// Both checks run before their results are combined; joined directly with &&, a missing supplier
// would keep the date's error from showing. The bill and order numbers have no validator and are
// not asked.
bool StockInBatchSheet::validate() {
  const bool supplier = m_supplier->validate();
  const bool date = m_date->validate();
  if (!supplier || !date) {
    kit::focusFirstError(this);
  }
  return supplier && date;
}

// The four controllers are children of the form, not of the sheet, so each newly opened sheet can
// be given the same ones.
StockInFormScreen::StockInFormScreen(AppContext& context, QWidget* parent)
    : StockBatchForm(
          context,
          kit::RowsFormTexts{QStringLiteral("Add Stock"), QStringLiteral("Add Stock"), QStringLiteral("No stock items"),
                             QStringLiteral("Add a stock item first to record stock in"),
                             QStringLiteral("Create Stock Item"), QStringLiteral("stock_in")},
          QStringLiteral("inventory.stockIn"), parent),
      m_supplier(new TextEditingController(QString(), this)),
      m_bill(new TextEditingController(QString(), this)),
      m_order(new TextEditingController(QString(), this)),
      m_date(new TextEditingController(QString(), this)) {
  setObjectName(QStringLiteral("StockInFormScreen"));
  m_bloc = &context.providers.read<StockInBloc>();
  connect(m_bloc, &BlocBase::stateChanged, this, &StockInFormScreen::onState);
  MeasurementBloc& measurements = context.providers.read<MeasurementBloc>();
  connect(&measurements, &BlocBase::stateChanged, this, &StockInFormScreen::refreshUnits);
  // The units may already be loaded, and then no state change would come to fetch them.
  refreshUnits();
  render();
  run(loadStocks());
}

// The callback captures the bloc and not the form, since it may run after the form is gone. The
// base class is still whole while this body runs, so leaveSave can use its data.
StockInFormScreen::~StockInFormScreen() {
  if (m_bloc) {
    leaveSave<StockInSuccess, StockInFailure>(*m_bloc, [bloc = m_bloc.data()](qint64 branch) {
      bloc->add(FetchStockInBatches{.branchId = branch, .refresh = true});
    });
  }
}

// Keeps the first unit of each name and drops units without one: of two units named "kg" with ids
// 3 and 8, only 3 stays. In a state other than the loaded one the list becomes empty, and the
// cards are refreshed in either case.
void StockInFormScreen::refreshUnits() {
  const MeasurementState state = m_context.providers.read<MeasurementBloc>().state();
  QList<MeasurementUnitModel> units;
  QSet<QString> names;
  if (const auto* loaded = std::get_if<MeasurementUnitsLoaded>(&state)) {
    for (const MeasurementUnitModel& unit : loaded->units) {
      if (unit.name && !names.contains(*unit.name)) {
        names.insert(*unit.name);
        units << unit;
      }
    }
  }
  m_sources.units = units;
  refreshRows();
}

void StockInFormScreen::refreshRows() {
  for (StockInItemCard* card : m_cards) {
    card->refresh();
  }
}

// Runs when a card's stock changes. The wait comes first in the condition and the guard second, so
// the guard tells whether the form still exists after the wait.
QCoro::Task<> StockInFormScreen::loadConversions(qint64 stockId) {
  const AwaitGuard guard = m_awaits.guard();
  // Until they come (or when they fail) only the open option is offered.
  if (!co_await loadPackagings(stockId) || !guard) {
    co_return;
  }
  // The cards are searched after the wait, as rows may have been added, removed or switched to
  // another stock meanwhile. Two cards of the same stock are both refreshed.
  for (StockInItemCard* card : m_cards) {
    if (card->stockId() == stockId) {
      card->refresh();
    }
  }
}

void StockInFormScreen::addItem() {
  // The index comes from a counter and not from the list's size, so a removal does not make a
  // later card take an index still in use.
  auto* card = new StockInItemCard(m_nextIndex++, m_sources, m_rowsWidget);
  connect(card, &StockInItemCard::removeRequested, this, &StockInFormScreen::removeItem);
  connect(card, &StockInItemCard::stockChanged, this, [this](int, qint64 stockId) { run(loadConversions(stockId)); });
  placeRow(m_cards, card);
}

// Matches the card's own index, not its place in the list: with cards 0, 1 and 2, once 0 is
// removed, card 2 stands in second place but is still found by 2.
void StockInFormScreen::removeItem(int index) {
  dropRow(m_cards, [index](StockInItemCard* card) { return card->index() == index; });
}

// The sheet opens only when the rows pass. A new one is built each time, and m_sheet is a
// QPointer, so it turns null when that sheet is destroyed.
void StockInFormScreen::showBatchDetails() {
  if (!rowsPass(m_cards)) {
    return;
  }
  m_sheet = new StockInBatchSheet(m_supplier, m_bill, m_order, m_date, [this] { submit(); });
  openSheet(m_sheet, m_sheet->createButton());
}

// readyToSend returns the branch to send to, or nothing when the send must not go on. The sheet's
// check is passed in as a function that also fails when no sheet exists.
void StockInFormScreen::submit() {
  const std::optional<qint64> branch = readyToSend([this] { return m_sheet && m_sheet->validate(); });
  if (!branch) {
    return;
  }
  QJsonObject batch;
  batch.insert(QStringLiteral("supplierName"), m_supplier->text());
  // An optional text that is empty is left out of the batch, not sent as an empty string; the same
  // goes for the order number and the date.
  if (!m_bill->text().isEmpty()) {
    batch.insert(QStringLiteral("billNumber"), m_bill->text());
  }
  if (!m_order->text().isEmpty()) {
    batch.insert(QStringLiteral("purchaseOrderNumber"), m_order->text());
  }
  if (!m_date->text().isEmpty()) {
    batch.insert(QStringLiteral("purchasedDate"), m_date->text());
  }
  QList<QJsonObject> items;
  for (StockInItemCard* card : m_cards) {
    items << card->toMap();
  }
  // beginSend gets the branch and the whole content and returns the request name to send under.
  // Without one, nothing is added to the bloc.
  if (const std::optional<QString> request = beginSend(*branch, batch, items)) {
    m_bloc->add(CreateStockInBatch{.branchId = *branch, .batch = batch, .items = items, .request = *request});
  }
}

// Passes the bloc's state and the open sheet to the shared settle. The callback may use the form
// here, unlike the one in the destructor, because the form is still alive.
void StockInFormScreen::onState() {
  if (m_bloc) {
    settle<StockInSuccess, StockInFailure>(m_bloc->state(), m_sheet, [this](qint64 branch) {
      // Asks for the branch's batches anew, so that the list takes in the one just created.
      m_bloc->add(FetchStockInBatches{.branchId = branch, .refresh = true});
    });
  }
}

}  // namespace velto

/*
 * Collects counted stock row by row and turns the changed counts into one closing batch. The form
 * owns the entries and each card only refers to one, so an entry has to live at least as long as
 * its card. Picking a stock clears the row's sources, waits for the packagings, fills the entry
 * again and lets the card redraw from it. The batch sheet opens once the rows pass; its button
 * leads to submit(), which hands the batch to the bloc, and the answer comes back through
 * onState().
 */
#include "screens/inventory/stock_closing_form/stock_closing_form_screen.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/inventory_lookup/inventory_lookup.h"
#include "blocs/measurement_bloc/measurement_bloc.h"
#include "blocs/stock_closing_bloc/stock_closing_bloc.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/utils/error_handler.h"
#include "themes/app_theme.h"
#include "widgets/ad_date_picker.h"
#include "widgets/custom_text_field.h"
#include "widgets/kit_form.h"
#include "widgets/text_editing_controller.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace velto {

// The date and the note live in controllers that the form parents to itself, so what was typed is
// still there when one sheet is closed and another is opened.
StockClosingBatchSheet::StockClosingBatchSheet(TextEditingController* date, TextEditingController* note,
                                               std::function<void()> onSubmit, QWidget* parent)
    : QWidget(parent) {
  QVBoxLayout* column = batchSheetColumn(this, QStringLiteral("StockClosingBatchSheet"));
  column->addWidget(kit::text(QStringLiteral("Closing Date"), 13, QFont::Medium, AppTheme::onSurface, this));
  m_date = new AdDatePicker(
      date, QStringLiteral("Select Date"), [](const QString&) {}, this);
  m_date->setObjectName(QStringLiteral("closing_date"));
  m_date->setAccessibleName(QStringLiteral("Closing Date"));
  column->addWidget(m_date);
  m_note = kit::textField(
      QStringLiteral("closing_note"),
      {.label = QStringLiteral("Note"), .hint = QStringLiteral("Add a note..."), .controller = note, .maxLines = 2},
      this);
  column->addWidget(m_note);
  m_create = batchSheetCreate(this, column, QStringLiteral("Create Closing Batch"), QStringLiteral("closing_create"),
                              std::move(onSubmit));
}

// Only the date is checked; the note may stay empty.
bool StockClosingBatchSheet::validate() {
  if (!m_date->validate()) {
    kit::focusFirstError(this);
    return false;
  }
  return true;
}

StockClosingFormScreen::StockClosingFormScreen(AppContext& context, QWidget* parent)
    : StockBatchForm(context,
                     kit::RowsFormTexts{QStringLiteral("Close Stock"), QStringLiteral("Create Closing Batch"),
                                        QStringLiteral("No stock items"),
                                        QStringLiteral("Add a stock item first to record closing"),
                                        QStringLiteral("Create Stock Item"), QStringLiteral("closing")},
                     QStringLiteral("inventory.closing"), parent),
      m_date(new TextEditingController(QString(), this)),
      m_note(new TextEditingController(QString(), this)) {
  setObjectName(QStringLiteral("StockClosingFormScreen"));
  m_bloc = &context.providers.read<StockClosingBloc>();
  connect(m_bloc, &BlocBase::stateChanged, this, &StockClosingFormScreen::onState);
  render();
  run(loadStocks());
}

StockClosingFormScreen::~StockClosingFormScreen() {
  if (m_bloc) {
    // The callback captures the bloc and not the form, so it holds no pointer to the form that is
    // being destroyed.
    leaveSave<StockClosingSuccess, StockClosingFailure>(*m_bloc, [bloc = m_bloc.data()](qint64 branch) {
      bloc->add(FetchStockClosingBatches{.branchId = branch, .refresh = true});
    });
  }
  // The cards edit the rows: they go first.
  for (ClosingItemCard* card : m_cards) {
    // Left to the base class destructor, the cards would outlive m_entries, which is freed with
    // the other members before that destructor runs.
    delete card;
  }
  m_cards.clear();
}

// Any state but the loaded one gives an empty list; a loose amount known only by its unit text
// then cannot be counted.
QList<MeasurementUnitModel> StockClosingFormScreen::units() const {
  const MeasurementState state = m_context.providers.read<MeasurementBloc>().state();
  if (const auto* loaded = std::get_if<MeasurementUnitsLoaded>(&state)) {
    return loaded->units;
  }
  return {};
}

void StockClosingFormScreen::refreshRows() {
  for (ClosingItemCard* card : m_cards) {
    card->rebuild();
  }
}

QCoro::Task<> StockClosingFormScreen::onStockChanged(int index, qint64 stockId) {
  const AwaitGuard guard = m_awaits.guard();
  // Without its packagings the row gets its loose sources only.
  co_await loadPackagings(stockId);
  // The form may have been destroyed during the wait, so no member is touched before this test.
  if (!guard) {
    co_return;
  }
  // The row is found by its index field and not by its position, because rows can be added or
  // removed during the wait.
  for (qsizetype i = 0; i < m_cards.size(); ++i) {
    ClosingItemEntry& entry = m_cards.at(i)->entry();
    // An answer for a stock the row no longer holds is dropped: the newer pick fills the row.
    if (entry.index != index || entry.stockId != stockId) {
      continue;
    }
    for (const StockModel& stock : m_stocks) {
      if (stock.id == stockId) {
        entry.populateSources(stock, m_conversionsByStock.value(stockId), units());
      }
    }
    m_cards.at(i)->rebuild();
  }
  render();
}

// The row's own stock is left out, so it can be picked again. With rows 1, 2 and 3 holding stock
// 10, stock 20 and none, takenBy(1) gives {20}.
QSet<qint64> StockClosingFormScreen::takenBy(int index) const {
  QSet<qint64> taken;
  for (const auto& entry : m_entries) {
    if (entry->index != index && entry->stockId) {
      taken.insert(*entry->stockId);
    }
  }
  return taken;
}

void StockClosingFormScreen::addItem() {
  auto entry = std::make_unique<ClosingItemEntry>();
  // Numbers come from a counter and not from the number of rows, so after a removal a new row
  // cannot get a number that is still in use.
  entry->index = m_nextIndex++;
  const int index = entry->index;
  auto* card = new ClosingItemCard(
      *entry, m_stocks, [this, index] { return takenBy(index); }, m_rowsWidget);
  // Moving the unique_ptr leaves the entry at its heap address, so the card's reference stays
  // valid, also when the vector grows.
  m_entries.push_back(std::move(entry));
  connect(card, &ClosingItemCard::removeRequested, this, &StockClosingFormScreen::removeItem);
  connect(card, &ClosingItemCard::stockChanged, this, [this](int row, qint64 stockId) {
    // The row's old sources belong to the old stock: they go at once, the new ones come with the packagings.
    for (ClosingItemCard* each : m_cards) {
      if (each->entry().index == row) {
        each->entry().sources.clear();
      }
    }
    // Started after the clearing, since a load that finishes at once could fill the new sources
    // before this call returns.
    run(onStockChanged(row, stockId));
  });
  placeRow(m_cards, card);
}

void StockClosingFormScreen::removeItem(int index) {
  // The card reads its entry until it is gone: it is found by it here, and deleted later (it is the
  // sender of this call). The entry leaves the form now and is freed with the card.
  const auto at =
      std::find_if(m_entries.begin(), m_entries.end(), [index](const auto& entry) { return entry->index == index; });
  if (at == m_entries.end()) {
    return;
  }
  const std::shared_ptr<ClosingItemEntry> entry = std::move(*at);
  m_entries.erase(at);
  for (ClosingItemCard* card : std::as_const(m_cards)) {
    if (&card->entry() == entry.get()) {
      connect(card, &QObject::destroyed, card, [entry] { Q_UNUSED(entry); });
    }
  }
  // The test still reads the card's entry, which the shared pointer above keeps alive.
  dropRow(m_cards, [index](ClosingItemCard* card) { return card->entry().index == index; });
}

void StockClosingFormScreen::showBatchDetails() {
  if (!rowsPass(m_cards)) {
    return;
  }
  m_sheet = new StockClosingBatchSheet(m_date, m_note, [this] { submit(); });
  openSheet(m_sheet, m_sheet->createButton());
}

void StockClosingFormScreen::submit() {
  // m_sheet turns null when the sheet is deleted, and the lambda then answers false.
  const std::optional<qint64> branch = readyToSend([this] { return m_sheet && m_sheet->validate(); });
  if (!branch) {
    return;
  }
  QJsonObject batch;
  // An empty date or note is left out of the batch instead of being sent as an empty string.
  if (!m_date->text().isEmpty()) {
    batch.insert(QStringLiteral("closingDatetime"), m_date->text());
  }
  batch.insert(QStringLiteral("closingType"), QStringLiteral("remaining"));
  if (!m_note->text().isEmpty()) {
    batch.insert(QStringLiteral("note"), m_note->text());
  }
  QList<QJsonObject> items;
  for (ClosingItemCard* card : m_cards) {
    // A row adds one map per changed source: with three sources and two changed counts it adds
    // two, and an untouched row adds none.
    items << card->entry().toMaps();
  }
  // Without a request nothing is sent; otherwise it travels with the event.
  if (const std::optional<QString> request = beginSend(*branch, batch, items)) {
    m_bloc->add(CreateStockClosingBatch{.branchId = *branch, .batch = batch, .items = items, .request = *request});
  }
}

void StockClosingFormScreen::onState() {
  if (m_bloc) {
    settle<StockClosingSuccess, StockClosingFailure>(m_bloc->state(), m_sheet, [this](qint64 branch) {
      m_bloc->add(FetchStockClosingBatches{.branchId = branch, .refresh = true});
    });
  }
}

}  // namespace velto

#include "screens/inventory/stock_closing_form/stock_closing_form_screen.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/inventory_lookup/inventory_lookup.h"
#include "blocs/measurement_bloc/measurement_bloc.h"
#include "blocs/stock_bloc/stock_bloc.h"
#include "blocs/stock_closing_bloc/stock_closing_bloc.h"
#include "blocs/stock_timeline_bloc/stock_timeline_bloc.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/ad_date_picker.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/custom_snackbar.h"
#include "widgets/custom_text_field.h"
#include "widgets/icon_button.h"
#include "widgets/kit_form.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/submission_gate.h"
#include "widgets/text_editing_controller.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

StockClosingBatchSheet::StockClosingBatchSheet(TextEditingController* date, TextEditingController* note,
                                               std::function<void()> onSubmit, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("StockClosingBatchSheet"));
  setWindowTitle(QStringLiteral("Batch Details"));
  kit::paintBackground(this, Qt::white);
  setMinimumWidth(480);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 12, 12, 20);
  column->setSpacing(14);
  auto* head = new QHBoxLayout();
  QLabel* title = kit::text(QStringLiteral("Batch Details"), 18, QFont::Bold, AppTheme::onSelectedFill, this);
  title->setObjectName(QStringLiteral("sheet_title"));
  head->addWidget(title, 1);
  auto* close = new IconButton(AppIcon::Close, AppTheme::slateText, 22, this);
  close->setObjectName(QStringLiteral("sheet_close"));
  connect(close, &QAbstractButton::clicked, this, [this] {
    if (ModalSheet* sheet = ModalSheet::of(this)) {
      sheet->pop();
    }
  });
  head->addWidget(close);
  column->addLayout(head);
  column->addWidget(kit::text(QStringLiteral("Closing Date"), 13, QFont::Medium, AppTheme::onSurface, this));
  m_date = new AdDatePicker(
      date, QStringLiteral("Select Date"), [](const QString&) {}, this);
  m_date->setObjectName(QStringLiteral("closing_date"));
  m_date->setAccessibleName(QStringLiteral("Closing Date"));
  column->addWidget(m_date);
  CustomTextField::Options options;
  options.label = QStringLiteral("Note");
  options.hint = QStringLiteral("Add a note...");
  options.controller = note;
  options.maxLines = 2;
  m_note = new CustomTextField(options, this);
  m_note->setObjectName(QStringLiteral("closing_note"));
  column->addWidget(m_note);
  PrimaryButton::Options create;
  create.onPressed = std::move(onSubmit);
  create.backgroundColor = AppTheme::primary;
  m_create = new PrimaryButton(QStringLiteral("Create Closing Batch"), create, this);
  m_create->setObjectName(QStringLiteral("closing_create"));
  column->addSpacing(6);
  column->addWidget(m_create);
}

bool StockClosingBatchSheet::validate() { return m_date->validate(); }

StockClosingFormScreen::StockClosingFormScreen(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_date(new TextEditingController(QString(), this)),
      m_note(new TextEditingController(QString(), this)),
      m_gate(new SubmissionGate(this)) {
  setObjectName(QStringLiteral("StockClosingFormScreen"));
  m_form = std::make_unique<kit::RowsForm>(
      this, &context.router,
      kit::RowsFormTexts{QStringLiteral("Close Stock"), QStringLiteral("Create Closing Batch"),
                         QStringLiteral("No stock items"), QStringLiteral("Add a stock item first to record closing"),
                         QStringLiteral("Create Stock Item"), QStringLiteral("closing")},
      [this] { detach(createStockItem(), QStringLiteral("inventory.closing")); },
      [this] {
        m_loading = true;
        render();
        detach(loadStocks(), QStringLiteral("inventory.closing"));
      });
  const kit::ItemRows& built = m_form->rows();
  m_createStock = m_form->emptyAction();
  m_rowsWidget = built.rowsWidget;
  m_rows = built.rows;
  m_noRows = built.noRows;
  m_addItem = built.addItem;
  m_next = built.next;
  connect(m_addItem, &QPushButton::clicked, this, &StockClosingFormScreen::addItem);
  connect(m_next, &QPushButton::clicked, this, &StockClosingFormScreen::showBatchDetails);

  m_bloc = &context.providers.read<StockClosingBloc>();
  connect(m_bloc, &BlocBase::stateChanged, this, &StockClosingFormScreen::onState);
  render();
  detach(loadStocks(), QStringLiteral("inventory.closing"));
}

StockClosingFormScreen::~StockClosingFormScreen() {
  // The cards edit the rows: they go first.
  for (ClosingItemCard* card : m_cards) {
    delete card;
  }
  m_cards.clear();
}

QList<MeasurementUnitModel> StockClosingFormScreen::units() const {
  const MeasurementState state = m_context.providers.read<MeasurementBloc>().state();
  if (const auto* loaded = std::get_if<MeasurementUnitsLoaded>(&state)) {
    return loaded->units;
  }
  return {};
}

QCoro::Task<> StockClosingFormScreen::loadStocks() {
  const AwaitGuard guard = m_awaits.guard();
  if (const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId()) {
    try {
      QList<StockModel> stocks = co_await m_context.providers.read<InventoryLookup>().stocks(*branch);
      if (!guard) {
        co_return;
      }
      m_stocks = stocks;
      m_failure.reset();
    } catch (const std::exception& error) {
      if (!guard) {
        co_return;
      }
      qCWarning(lcErrors) << "The stock items did not load:" << ErrorHandler::forLog(error);
      // A form already filled keeps the stocks it has; a first load shows the failure with Retry.
      if (m_stocks.isEmpty()) {
        m_failure = ErrorHandler::formatError(error);
      } else {
        CustomSnackbar::show(this, ErrorHandler::formatError(error), SnackbarType::error);
      }
    }
  }
  if (!guard) {
    co_return;
  }
  m_loading = false;
  for (ClosingItemCard* card : m_cards) {
    card->rebuild();
  }
  render();
}

QCoro::Task<> StockClosingFormScreen::loadConversions(qint64 stockId) {
  const AwaitGuard guard = m_awaits.guard();
  if (m_conversionsByStock.contains(stockId)) {
    co_return;
  }
  const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
  if (!branch) {
    co_return;
  }
  try {
    QList<StockConversionModel> packagings =
        co_await m_context.providers.read<InventoryLookup>().conversions(*branch, stockId);
    if (guard) {
      m_conversionsByStock.insert(stockId, packagings);
    }
  } catch (const std::exception& error) {
    // The row gets its loose sources only; the next pick of this stock asks again.
    qCWarning(lcErrors) << "The packagings of a stock item did not load:" << ErrorHandler::forLog(error);
  }
}

QCoro::Task<> StockClosingFormScreen::onStockChanged(int index, qint64 stockId) {
  const AwaitGuard guard = m_awaits.guard();
  co_await loadConversions(stockId);
  if (!guard) {
    co_return;
  }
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

QCoro::Task<> StockClosingFormScreen::createStockItem() {
  const AwaitGuard guard = m_awaits.guard();
  co_await m_context.router.pushForResult(QStringLiteral("/inventory/add-stock"));
  if (!guard) {
    co_return;
  }
  co_await loadStocks();
}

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
  entry->index = m_nextIndex++;
  const int index = entry->index;
  auto* card = new ClosingItemCard(
      *entry, m_stocks, [this, index] { return takenBy(index); }, m_rowsWidget);
  m_entries.push_back(std::move(entry));
  connect(card, &ClosingItemCard::removeRequested, this, &StockClosingFormScreen::removeItem);
  connect(card, &ClosingItemCard::stockChanged, this, [this](int row, qint64 stockId) {
    // The row's old sources belong to the old stock: they go at once, the new ones come with the packagings.
    for (ClosingItemCard* each : m_cards) {
      if (each->entry().index == row) {
        each->entry().sources.clear();
      }
    }
    detach(onStockChanged(row, stockId), QStringLiteral("inventory.closing"));
  });
  m_cards << card;
  m_rows->addWidget(card);
  render();
  card->stockButton()->setFocus(Qt::TabFocusReason);
}

void StockClosingFormScreen::removeItem(int index) {
  for (qsizetype i = 0; i < m_cards.size(); ++i) {
    if (m_cards.at(i)->entry().index == index) {
      ClosingItemCard* card = m_cards.takeAt(i);
      card->hide();
      card->deleteLater();  // it is the sender of this call
      break;
    }
  }
  std::erase_if(m_entries, [index](const auto& entry) { return entry->index == index; });
  render();
  m_addItem->setFocus(Qt::TabFocusReason);
}

void StockClosingFormScreen::render() {
  m_form->show(m_loading, m_failure, m_stocks.isEmpty(), !m_cards.isEmpty());
  a11y::orderTabsAsTree(this);
}

void StockClosingFormScreen::showBatchDetails() {
  bool valid = true;
  for (ClosingItemCard* card : m_cards) {
    valid = card->validate() && valid;
  }
  if (!valid || m_cards.isEmpty()) {
    return;
  }
  auto* sheet = new StockClosingBatchSheet(m_date, m_note, [this] { submit(); });
  m_sheet = sheet;
  ModalSheet::Options options;
  options.maxWidth = 560;
  options.maxHeight = static_cast<int>(ResponsiveModalUtil::navigatorFor(this)->height() * 0.85);
  options.shape = ModalShape::topRounded(16);
  ResponsiveModalUtil::open(this, sheet, options);
  m_gate->drive(sheet->createButton());
}

void StockClosingFormScreen::submit() {
  if (m_gate->busy() || !m_sheet || !m_sheet->validate()) {
    return;
  }
  const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
  if (!branch) {
    CustomSnackbar::show(this, QStringLiteral("No branch selected"));
    return;
  }
  QJsonObject batch;
  if (!m_date->text().isEmpty()) {
    batch.insert(QStringLiteral("closingDatetime"), m_date->text());
  }
  batch.insert(QStringLiteral("closingType"), QStringLiteral("remaining"));
  if (!m_note->text().isEmpty()) {
    batch.insert(QStringLiteral("note"), m_note->text());
  }
  QList<QJsonObject> items;
  for (ClosingItemCard* card : m_cards) {
    items << card->entry().toMaps();
  }
  QJsonArray content;
  for (const QJsonObject& item : items) {
    content.append(item);
  }
  // The same count sent again (after a lost answer) keeps its key, so the server records it once.
  batch.insert(QStringLiteral("idempotencyKey"), m_creationKey.keyFor(QJsonObject{{QStringLiteral("branchId"), *branch},
                                                                                  {QStringLiteral("batch"), batch},
                                                                                  {QStringLiteral("items"), content}}));
  if (!m_gate->begin()) {
    return;
  }
  m_submitted = true;
  m_bloc->add(CreateStockClosingBatch{.branchId = *branch, .batch = batch, .items = items});
}

void StockClosingFormScreen::onState() {
  if (!m_bloc || !m_submitted) {
    return;
  }
  const StockClosingState state = m_bloc->state();
  if (const auto* success = std::get_if<StockClosingSuccess>(&state)) {
    m_submitted = false;
    m_creationKey.clear();
    if (const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId()) {
      m_context.providers.read<StockBloc>().add(FetchStocks{.branchId = *branch,
                                                            .query = std::nullopt,
                                                            .stockType = std::nullopt,
                                                            .refresh = true,
                                                            .perPage = std::nullopt});
      m_bloc->add(FetchStockClosingBatches{.branchId = *branch, .refresh = true});
      m_context.providers.read<StockTimelineBloc>().add(
          FetchStockTimeline{.branchId = *branch, .refresh = true, .perPage = std::nullopt});
    }
    CustomSnackbar::show(this, success->message);
    if (m_sheet) {
      if (ModalSheet* sheet = ModalSheet::of(m_sheet)) {
        sheet->pop(true);
      }
    }
    m_context.router.pop();
  } else if (const auto* failure = std::get_if<StockClosingFailure>(&state)) {
    m_submitted = false;
    m_gate->end();
    CustomSnackbar::show(this, failure->message, SnackbarType::error);
  }
}

}  // namespace velto

#include "screens/inventory/stock_in_form/stock_in_form_screen.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/inventory_lookup/inventory_lookup.h"
#include "blocs/measurement_bloc/measurement_bloc.h"
#include "blocs/stock_bloc/stock_bloc.h"
#include "blocs/stock_in_bloc/stock_in_bloc.h"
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

StockInBatchSheet::StockInBatchSheet(TextEditingController* supplier, TextEditingController* bill,
                                     TextEditingController* order, TextEditingController* date,
                                     std::function<void()> onSubmit, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("StockInBatchSheet"));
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
  m_date = new AdDatePicker(
      date, QStringLiteral("Select Date"), [](const QString&) {}, this);
  m_date->setObjectName(QStringLiteral("batch_date"));
  m_date->setAccessibleName(QStringLiteral("Purchased Date"));
  column->addWidget(m_date);
  PrimaryButton::Options create;
  create.onPressed = std::move(onSubmit);
  create.backgroundColor = AppTheme::primary;
  m_create = new PrimaryButton(QStringLiteral("Create Batch"), create, this);
  m_create->setObjectName(QStringLiteral("batch_create"));
  column->addSpacing(6);
  column->addWidget(m_create);
}

bool StockInBatchSheet::validate() {
  const bool supplier = m_supplier->validate();
  const bool date = m_date->validate();
  return supplier && date;
}

StockInFormScreen::StockInFormScreen(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_supplier(new TextEditingController(QString(), this)),
      m_bill(new TextEditingController(QString(), this)),
      m_order(new TextEditingController(QString(), this)),
      m_date(new TextEditingController(QString(), this)),
      m_gate(new SubmissionGate(this)) {
  setObjectName(QStringLiteral("StockInFormScreen"));
  m_form = std::make_unique<kit::RowsForm>(
      this, &context.router,
      kit::RowsFormTexts{QStringLiteral("Add Stock"), QStringLiteral("Add Stock"), QStringLiteral("No stock items"),
                         QStringLiteral("Add a stock item first to record stock in"),
                         QStringLiteral("Create Stock Item"), QStringLiteral("stock_in")},
      [this] { detach(createStockItem(), QStringLiteral("inventory.stockIn")); },
      [this] {
        m_loading = true;
        render();
        detach(loadStocks(), QStringLiteral("inventory.stockIn"));
      });
  const kit::ItemRows& built = m_form->rows();
  m_createStock = m_form->emptyAction();
  m_rowsWidget = built.rowsWidget;
  m_rows = built.rows;
  m_noRows = built.noRows;
  m_addItem = built.addItem;
  m_next = built.next;
  connect(m_addItem, &QPushButton::clicked, this, &StockInFormScreen::addItem);
  connect(m_next, &QPushButton::clicked, this, &StockInFormScreen::showBatchDetails);

  m_bloc = &context.providers.read<StockInBloc>();
  connect(m_bloc, &BlocBase::stateChanged, this, &StockInFormScreen::onState);
  MeasurementBloc& measurements = context.providers.read<MeasurementBloc>();
  connect(&measurements, &BlocBase::stateChanged, this, &StockInFormScreen::refreshUnits);
  refreshUnits();
  render();
  detach(loadStocks(), QStringLiteral("inventory.stockIn"));
}

StockInFormScreen::~StockInFormScreen() = default;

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
  for (StockInItemCard* card : m_cards) {
    card->refresh();
  }
}

QCoro::Task<> StockInFormScreen::loadStocks() {
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
  if (branch) {
    try {
      QList<StockModel> stocks = co_await m_context.providers.read<InventoryLookup>().stocks(*branch);
      if (!guard) {
        co_return;
      }
      m_sources.stocks = stocks;
      m_failure.reset();
    } catch (const std::exception& error) {
      if (!guard) {
        co_return;
      }
      qCWarning(lcErrors) << "The stock items did not load:" << ErrorHandler::forLog(error);
      // A form already filled keeps the stocks it has; a first load shows the failure with Retry.
      if (m_sources.stocks.isEmpty()) {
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
  for (StockInItemCard* card : m_cards) {
    card->refresh();
  }
  render();
}

QCoro::Task<> StockInFormScreen::loadConversions(qint64 stockId) {
  const AwaitGuard guard = m_awaits.guard();
  if (m_sources.conversionsByStock.contains(stockId)) {
    co_return;
  }
  const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
  if (!branch) {
    co_return;
  }
  try {
    QList<StockConversionModel> packagings =
        co_await m_context.providers.read<InventoryLookup>().conversions(*branch, stockId);
    if (!guard) {
      co_return;
    }
    m_sources.conversionsByStock.insert(stockId, packagings);
    for (StockInItemCard* card : m_cards) {
      if (card->stockId() == stockId) {
        card->refresh();
      }
    }
  } catch (const std::exception& error) {
    // Only the open option is offered; the next choice of this stock asks again.
    qCWarning(lcErrors) << "The packagings of a stock item did not load:" << ErrorHandler::forLog(error);
  }
}

QCoro::Task<> StockInFormScreen::createStockItem() {
  const AwaitGuard guard = m_awaits.guard();
  co_await m_context.router.pushForResult(QStringLiteral("/inventory/add-stock"));
  if (!guard) {
    co_return;
  }
  co_await loadStocks();
}

void StockInFormScreen::addItem() {
  auto* card = new StockInItemCard(m_nextIndex++, m_sources, m_rowsWidget);
  connect(card, &StockInItemCard::removeRequested, this, &StockInFormScreen::removeItem);
  connect(card, &StockInItemCard::stockChanged, this,
          [this](int, qint64 stockId) { detach(loadConversions(stockId), QStringLiteral("inventory.stockIn")); });
  m_cards << card;
  m_rows->addWidget(card);
  render();
  card->stockButton()->setFocus(Qt::TabFocusReason);
}

void StockInFormScreen::removeItem(int index) {
  for (qsizetype i = 0; i < m_cards.size(); ++i) {
    if (m_cards.at(i)->index() == index) {
      StockInItemCard* card = m_cards.takeAt(i);
      card->hide();
      card->deleteLater();
      break;
    }
  }
  render();
  m_addItem->setFocus(Qt::TabFocusReason);
}

void StockInFormScreen::render() {
  m_form->show(m_loading, m_failure, m_sources.stocks.isEmpty(), !m_cards.isEmpty());
  a11y::orderTabsAsTree(this);
}

void StockInFormScreen::showBatchDetails() {
  bool valid = true;
  for (StockInItemCard* card : m_cards) {
    valid = card->validate() && valid;
  }
  if (!valid || m_cards.isEmpty()) {
    return;
  }
  auto* sheet = new StockInBatchSheet(m_supplier, m_bill, m_order, m_date, [this] { submit(); });
  m_sheet = sheet;
  ModalSheet::Options options;
  options.maxWidth = 560;
  options.maxHeight = static_cast<int>(ResponsiveModalUtil::navigatorFor(this)->height() * 0.85);
  options.shape = ModalShape::topRounded(16);
  ResponsiveModalUtil::open(this, sheet, options);
  m_gate->drive(sheet->createButton());
}

void StockInFormScreen::submit() {
  if (m_gate->busy() || !m_sheet || !m_sheet->validate()) {
    return;
  }
  const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
  if (!branch) {
    CustomSnackbar::show(this, QStringLiteral("No branch selected"));
    return;
  }
  QJsonObject batch;
  batch.insert(QStringLiteral("supplierName"), m_supplier->text());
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
  QJsonArray content;
  for (StockInItemCard* card : m_cards) {
    items << card->toMap();
    content.append(items.last());
  }
  // The same purchase sent again (after a lost answer) keeps its key, so the server receives it once.
  batch.insert(QStringLiteral("idempotencyKey"), m_creationKey.keyFor(QJsonObject{{QStringLiteral("branchId"), *branch},
                                                                                  {QStringLiteral("batch"), batch},
                                                                                  {QStringLiteral("items"), content}}));
  if (!m_gate->begin()) {
    return;
  }
  m_submitted = true;
  m_bloc->add(CreateStockInBatch{.branchId = *branch, .batch = batch, .items = items});
}

void StockInFormScreen::onState() {
  if (!m_bloc || !m_submitted) {
    return;
  }
  const StockInState state = m_bloc->state();
  if (const auto* success = std::get_if<StockInSuccess>(&state)) {
    m_submitted = false;
    m_creationKey.clear();
    if (const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId()) {
      m_context.providers.read<StockBloc>().add(FetchStocks{.branchId = *branch,
                                                            .query = std::nullopt,
                                                            .stockType = std::nullopt,
                                                            .refresh = true,
                                                            .perPage = std::nullopt});
      m_bloc->add(FetchStockInBatches{.branchId = *branch, .refresh = true});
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
  } else if (const auto* failure = std::get_if<StockInFailure>(&state)) {
    m_submitted = false;
    m_gate->end();
    CustomSnackbar::show(this, failure->message, SnackbarType::error);
  }
}

}  // namespace velto

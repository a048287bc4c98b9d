/*
 * Takes a form that sends one batch of stock rows from loading its stock items to the answer to
 * its save, and builds the frame of its batch sheet. The constructor wires the page of rows,
 * loadStocks fills it, and render redraws it from the loading flag, the failure and the rows. A
 * send passes readyToSend and then beginSend, which takes the gate and records the request name in
 * m_request. The answer ends in succeeded or failed, and both clear that name. While it is set, a
 * save is pending, and followLeftSave can watch for its answer from the holder's side once the
 * form has gone.
 */
#include "screens/inventory/stock_batch_form.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/inventory_bloc/command_states.h"
#include "blocs/inventory_lookup/inventory_lookup.h"
#include "blocs/stock_bloc/stock_bloc.h"
#include "blocs/stock_timeline_bloc/stock_timeline_bloc.h"
#include "core/bloc/bloc_base.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/custom_snackbar.h"
#include "widgets/icon_button.h"
#include "widgets/kit_form.h"
#include "widgets/kit_text.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/submission_gate.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

QVBoxLayout* batchSheetColumn(QWidget* sheet, const QString& name) {
  sheet->setObjectName(name);
  sheet->setWindowTitle(QStringLiteral("Batch Details"));
  kit::paintBackground(sheet, Qt::white);
  sheet->setMinimumWidth(480);
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(20, 12, 12, 20);
  column->setSpacing(14);
  auto* head = new QHBoxLayout();
  QLabel* title = kit::text(QStringLiteral("Batch Details"), 18, QFont::Bold, AppTheme::onSelectedFill, sheet);
  title->setObjectName(QStringLiteral("sheet_title"));
  head->addWidget(title, 1);
  auto* close = new IconButton(AppIcon::Close, AppTheme::slateText, 22, sheet);
  close->setObjectName(QStringLiteral("sheet_close"));
  // The modal is looked up at the click, not here, because the sheet is built before openSheet
  // puts it in one.
  QObject::connect(close, &QAbstractButton::clicked, sheet, [sheet] {
    if (ModalSheet* modal = ModalSheet::of(sheet)) {
      modal->pop();
    }
  });
  head->addWidget(close);
  column->addLayout(head);
  return column;
}

PrimaryButton* batchSheetCreate(QWidget* sheet, QVBoxLayout* column, const QString& label, const QString& name,
                                std::function<void()> onSubmit) {
  PrimaryButton::Options create;
  create.onPressed = std::move(onSubmit);
  create.backgroundColor = AppTheme::primary;
  auto* button = new PrimaryButton(label, create, sheet);
  button->setObjectName(name);
  column->addSpacing(6);
  column->addWidget(button);
  return button;
}

// The rows form builds the widgets; the members copied from it are plain pointers kept for the
// accessors and the focus moves. Its two callbacks start the creation of a stock item and a fresh
// load.
StockBatchForm::StockBatchForm(AppContext& context, const kit::RowsFormTexts& texts, QString task, QWidget* parent)
    : QWidget(parent), m_context(context), m_task(std::move(task)), m_gate(new SubmissionGate(this)) {
  m_form = std::make_unique<kit::RowsForm>(
      this, &context.router, texts, [this] { run(createStockItem()); },
      [this] {
        // render reads m_loading, so the flag is set first; loadStocks clears it again when it
        // finishes.
        m_loading = true;
        render();
        run(loadStocks());
      });
  const kit::ItemRows& built = m_form->rows();
  m_createStock = m_form->emptyAction();
  m_rowsWidget = built.rowsWidget;
  m_rows = built.rows;
  m_noRows = built.noRows;
  m_addItem = built.addItem;
  m_next = built.next;
  connect(m_addItem, &QPushButton::clicked, this, [this] { addItem(); });
  connect(m_next, &QPushButton::clicked, this, [this] { showBatchDetails(); });
}

// Defined here because the header only forward-declares kit::RowsForm, and the unique_ptr needs
// the complete type to delete it.
StockBatchForm::~StockBatchForm() = default;

void StockBatchForm::run(QCoro::Task<> task) const { detach(std::move(task), m_task); }

// With no branch selected nothing is requested: the loading flag is still cleared and the page is
// drawn from the stocks already held.
QCoro::Task<> StockBatchForm::loadStocks() {
  const AwaitGuard guard = m_awaits.guard();
  if (const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId()) {
    try {
      QList<StockModel> stocks = co_await m_context.providers.read<InventoryLookup>().stocks(*branch);
      // The form can be destroyed while the request is awaited, so the guard is tested before any
      // member is touched, here and in the catch.
      if (!guard) {
        co_return;
      }
      stockItems() = stocks;
      m_failure.reset();
    } catch (const std::exception& error) {
      if (!guard) {
        co_return;
      }
      qCWarning(lcErrors) << "The stock items did not load:" << ErrorHandler::forLog(error);
      // A form already filled keeps the stocks it has; a first load shows the failure with Retry.
      if (stockItems().isEmpty()) {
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
  // The rows take the new stock items before the page is drawn from them.
  refreshRows();
  render();
}

// False covers several cases: packagings already stored, no branch, a failed request or a form
// that has gone. An empty list is stored too, so a stock without packagings is not asked for
// again.
QCoro::Task<bool> StockBatchForm::loadPackagings(qint64 stockId) {
  const AwaitGuard guard = m_awaits.guard();
  if (packagingsByStock().contains(stockId)) {
    co_return false;
  }
  const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
  if (!branch) {
    co_return false;
  }
  try {
    QList<StockConversionModel> packagings =
        co_await m_context.providers.read<InventoryLookup>().conversions(*branch, stockId);
    if (!guard) {
      co_return false;
    }
    packagingsByStock().insert(stockId, packagings);
    co_return true;
  } catch (const std::exception& error) {
    // No guard is tested here because this path touches no member.
    qCWarning(lcErrors) << "The packagings of a stock item did not load:" << ErrorHandler::forLog(error);
  }
  co_return false;
}

// The stocks are reloaded whatever the pushed page returned, so backing out of it costs one extra
// request. m_loading is left alone, so this reload does not switch the page to its loading state.
QCoro::Task<> StockBatchForm::createStockItem() {
  const AwaitGuard guard = m_awaits.guard();
  co_await m_context.router.pushForResult(QStringLiteral("/inventory/add-stock"));
  if (!guard) {
    co_return;
  }
  co_await loadStocks();
}

// Rows come and go between calls, so the tab order is rebuilt after the page has been updated.
void StockBatchForm::render() {
  m_form->show(m_loading, m_failure, stockItems().isEmpty(), hasRows());
  a11y::orderTabsAsTree(this);
}

// placeRow has already added the card to the list, so render sees hasRows as true and the page
// shows the rows before the focus moves into the new one.
void StockBatchForm::showRow(QWidget* card, QWidget* focus) {
  m_rows->addWidget(card);
  render();
  focus->setFocus(Qt::TabFocusReason);
}

// The focus goes to the field, but the scrolling measures `shown`, which includes the message. The
// walk up the parents stops at the nearest scroll area, and without one only the focus moves.
void StockBatchForm::reveal(QWidget* field, QWidget* shown) {
  // The messages just shown change the rows' heights: lay them out before measuring.
  m_rowsWidget->layout()->activate();
  field->setFocus(Qt::OtherFocusReason);
  for (QWidget* up = shown->parentWidget(); up; up = up->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
      scroll->ensureWidgetVisible(shown, 20, 20);
      break;
    }
  }
}

// The removed card may have held the focus, so it is handed to a button that stays on the page.
void StockBatchForm::rowRemoved() {
  render();
  m_addItem->setFocus(Qt::TabFocusReason);
}

void StockBatchForm::openSheet(QWidget* sheet, PrimaryButton* create) {
  ModalSheet::Options options;
  options.maxWidth = 560;
  // The cast drops the fraction: a navigator 801 high gives 680.85, so the sheet may be 680 high.
  options.maxHeight = static_cast<int>(ResponsiveModalUtil::navigatorFor(this)->height() * 0.85);
  options.shape = ModalShape::topRounded(16);
  ResponsiveModalUtil::open(this, sheet, options);
  m_gate->drive(create);
}

std::optional<qint64> StockBatchForm::readyToSend(const std::function<bool()>& sheetValid) {
  // The busy test comes first, so while a send is under way the sheet's checks do not run and show
  // no new errors.
  if (m_gate->busy() || !sheetValid()) {
    return std::nullopt;
  }
  const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
  if (!branch) {
    CustomSnackbar::show(this, QStringLiteral("No branch selected"));
  }
  return branch;
}

// The items enter the key's content in row order, so the same rows in another order are different
// content.
std::optional<QString> StockBatchForm::beginSend(qint64 branch, QJsonObject& batch, const QList<QJsonObject>& items) {
  QJsonArray content;
  for (const QJsonObject& item : items) {
    content.append(item);
  }
  // The same batch sent again (after a lost answer) keeps its key, so the server records it once.
  batch.insert(QStringLiteral("idempotencyKey"), m_creationKey.keyFor(QJsonObject{{QStringLiteral("branchId"), branch},
                                                                                  {QStringLiteral("batch"), batch},
                                                                                  {QStringLiteral("items"), content}}));
  if (!m_gate->begin()) {
    return std::nullopt;
  }
  // The name is replaced only once the gate is taken; a refused second send must not overwrite the
  // one whose answer is awaited.
  m_request = newInventoryRequest();
  return m_request;
}

void refreshStockList(AppContext& context, qint64 branchId) { refreshStockList(context.providers, branchId); }

// Takes the providers alone so that it can run after a form and its context have gone.
void refreshStockList(Providers& providers, qint64 branchId) {
  providers.read<StockBloc>().add(FetchStocks{.branchId = branchId,
                                              .query = std::nullopt,
                                              .stockType = std::nullopt,
                                              .refresh = true,
                                              .perPage = std::nullopt});
}

void followLeftSave(AppContext& context, BlocBase& holder, std::function<SaveAnswer()> answer,
                    std::function<void(qint64)> refresh, SnackbarType successType) {
  // As a child of the holder, the follower outlives the form and cannot outlive the object it
  // listens to.
  auto* follower = new QObject(&holder);
  Providers& providers = context.providers;
  const QPointer<QWidget> host = &context.snackbarHost;
  QObject::connect(
      &holder, &BlocBase::stateChanged, follower,
      [&providers, host, &holder, follower, answer = std::move(answer), refresh = std::move(refresh), successType] {
        // The answer is read only when the state changes. While it is still waiting, the
        // connection stays in place for the next change.
        const SaveAnswer now = answer();
        if (now.kind == SaveAnswer::Kind::Waiting) {
          return;
        }
        // The follower is done: what follows (the refreshes) changes the holder's state again.
        // Disconnecting destroys this callable, so what it holds is taken out first.
        Providers& told = providers;
        const QPointer<QWidget> shownOn = host;
        const std::function<void(qint64)> refreshLists = refresh;
        const SnackbarType type = now.kind == SaveAnswer::Kind::Succeeded ? successType : SnackbarType::error;
        QObject::disconnect(&holder, nullptr, follower, nullptr);
        follower->deleteLater();
        if (now.kind == SaveAnswer::Kind::Dropped) {
          return;
        }
        if (now.kind == SaveAnswer::Kind::Succeeded) {
          // The lists refreshed are those of the branch selected now, which may differ from the
          // one the batch was sent to. Without a branch the message is still shown.
          if (const std::optional<qint64> branch = told.read<BranchBloc>().selectedBranchId()) {
            refreshLists(*branch);
          }
        }
        if (shownOn) {
          CustomSnackbar::show(shownOn, now.message, type);
        }
      });
}

// Static because the follower calls it through leaveSave's callback when the form no longer
// exists; it may use only what it is given.
void StockBatchForm::refreshBatchLists(Providers& providers, qint64 branch,
                                       const std::function<void(qint64)>& refreshBatches) {
  refreshStockList(providers, branch);
  refreshBatches(branch);
  providers.read<StockTimelineBloc>().add(
      FetchStockTimeline{.branchId = branch, .refresh = true, .perPage = std::nullopt});
}

void StockBatchForm::succeeded(const QString& message, QWidget* sheet,
                               const std::function<void(qint64)>& refreshBatches) {
  // Cleared before the refreshes, so a state change they cause finds no pending request in settle,
  // and leaveSave has nothing to follow. Dropping the creation key keeps a later batch with equal
  // content from being taken for this one.
  m_request.clear();
  m_creationKey.clear();
  if (const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId()) {
    refreshBatchLists(m_context.providers, *branch, refreshBatches);
  }
  CustomSnackbar::show(this, message);
  // The sheet is popped before the page beneath it. The gate is not released, since the form is on
  // its way out.
  if (sheet) {
    if (ModalSheet* modal = ModalSheet::of(sheet)) {
      modal->pop(true);
    }
  }
  m_context.router.pop();
}

// The creation key is kept, so sending the unchanged batch again carries the same one. Releasing
// the gate is what makes another attempt possible, and the sheet stays open for it.
void StockBatchForm::failed(const QString& message) {
  m_request.clear();
  m_gate->end();
  CustomSnackbar::show(this, message, SnackbarType::error);
}

}  // namespace velto

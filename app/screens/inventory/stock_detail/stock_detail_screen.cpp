/*
 * Shows one stock item with its balance and packagings, and starts the edits and deletions offered
 * on it. fetchDetail asks the detail bloc for data, and each state that comes back goes through
 * render, which rebuilds the edit menu and the page body. The balance and update time come from
 * m_stock, the copy given to the constructor, while the loaded state supplies the packagings.
 * Deletions first ask for confirmation in a coroutine and then go to a mutation bloc, whose state
 * changes return through onStockMutation and onConversionMutation. Coroutines take a guard before
 * suspending and test it before touching the screen again.
 */
#include "screens/inventory/stock_detail/stock_detail_screen.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/conversion_mutation_bloc/conversion_mutation_bloc.h"
#include "blocs/inventory_bloc/command_states.h"
#include "blocs/stock_detail_bloc/stock_detail_bloc.h"
#include "blocs/stock_mutation_bloc/stock_mutation_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/clock.h"
#include "core/utils/date_format.h"
#include "core/utils/detach.h"
#include "screens/inventory/stock_batch_form.h"
#include "screens/inventory/stock_conversion_form/stock_conversion_form_screen.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_numbers.h"
#include "widgets/list_page.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/submission_gate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

// A missing, empty or unparsable time gives the unknown text. Otherwise integer division drops the
// remainder at each step: 59 minutes 59 seconds reads 59 minutes, 60 minutes reads 1 hours, 1439
// minutes reads 23 hours and 1440 minutes reads 1 days.
QString lastUpdatedText(const std::optional<QString>& updatedAt, const QDateTime& now) {
  const QString unknown = QStringLiteral("Last updated unknown");
  if (!updatedAt || updatedAt->isEmpty()) {
    return unknown;
  }
  const QDateTime moment = parseIsoDateTime(*updatedAt);
  if (!moment.isValid()) {
    return unknown;
  }
  const qint64 minutes = moment.secsTo(now) / 60;
  if (minutes < 60) {
    return QStringLiteral("Last updated %1 minutes ago").arg(minutes);
  }
  if (minutes / 60 < 24) {
    return QStringLiteral("Last updated %1 hours ago").arg(minutes / 60);
  }
  return QStringLiteral("Last updated %1 days ago").arg(minutes / (60 * 24));
}

namespace {

// Widens the letter spacing by a fixed 1.2 pixels. The text itself is not changed to capitals, so
// callers pass it already in capitals.
QLabel* capsLabel(const QString& content, int size, QWidget* parent) {
  QLabel* label = kit::text(content, size, QFont::Medium, AppTheme::slateText, parent);
  QFont font = label->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  label->setFont(font);
  return label;
}

// The name serves both as the object name and as the style sheet's id selector, which keeps the
// border and background on the card itself and off its child widgets. WA_StyledBackground makes
// the widget paint the background that the style sheet gives.
QWidget* whiteCard(const QString& name, int radius, QWidget* parent) {
  auto* card = new QWidget(parent);
  card->setObjectName(name);
  card->setAttribute(Qt::WA_StyledBackground);
  card->setStyleSheet(
      AppTheme::themed(
          QStringLiteral("#%1 { background: %surface%; border: 1px solid %divider%; border-radius: %2px; }"))
          .arg(name)
          .arg(radius));
  return card;
}

// The balance line: a button whose press flips the unit view.
class BalanceButton : public TapArea {
 public:
  using TapArea::TapArea;
};

}  // namespace

// Works out both readings of the balance from balanceTotal, which is held in the base unit. With a
// total of 2500, balanceUnit g and a unit kg whose multiplier is 1000, the base view is 2500 g
// with hint kg, and the other view is 2500 / 1000, shown as 2.50 kg with hint g. For a unit that
// is itself the base, both views show the undivided total and no hint.
StockDetailScreen::BalanceView StockDetailScreen::balanceView(const StockModel& stock, bool baseUnit) {
  const std::optional<MeasurementUnitModel>& unit = stock.measurementUnit;
  const bool isBase = unit && unit->isBase;
  // A missing unit or multiplier counts as 1, so the division below then leaves the total as it
  // is.
  const double multiplier = unit && unit->baseMultiplier ? *unit->baseMultiplier : 1;
  const QString abbreviation = unit ? unit->abbreviation.value_or(QString()) : QString();
  const QString balanceUnit = stock.balanceUnit.value_or(QString());
  BalanceView view;
  if (baseUnit) {
    // The balance as the server holds it, never rounded to a whole number: 12.5 reads 12.50.
    view.number = kit::wholeOrTwo(stock.balanceTotal);
    view.unit = balanceUnit;
    view.hint = isBase || !unit ? QString() : abbreviation;
  } else {
    const double number = isBase ? stock.balanceTotal : stock.balanceTotal / multiplier;
    view.number = kit::wholeOrTwo(number);
    // Without an abbreviation the label falls back to the balance unit. The hint may then hold the
    // same text, which the check at the end removes.
    view.unit = abbreviation.isEmpty() ? balanceUnit : abbreviation;
    view.hint = isBase ? QString() : balanceUnit;
  }
  // A hint that repeats the label tells the user nothing. This happens, for example, when the
  // stock has no measurement unit and the own-unit view uses balanceUnit for both.
  if (view.hint == view.unit) {
    view.hint.clear();
  }
  return view;
}

// Builds the fixed frame, connects the blocs and starts the first load. The order matters: render
// uses m_menu and m_page, so both exist before follow is called, and m_branchId is read before
// fetchDetail, which does nothing without a branch.
StockDetailScreen::StockDetailScreen(AppContext& context, StockModel stock, QWidget* parent)
    : QWidget(parent), m_context(context), m_stock(std::move(stock)) {
  setObjectName(QStringLiteral("StockDetailScreen"));
  kit::paintBackground(this, AppTheme::pageWash);
  auto* column = kit::flushColumn(this);
  kit::TitleBar bar = kit::pageTitleBar(stockName(), &context.router, this);
  m_edit = new QToolButton(bar.widget);
  m_edit->setObjectName(QStringLiteral("stock_detail_edit"));
  m_edit->setText(QStringLiteral("Edit"));
  m_edit->setAccessibleName(QStringLiteral("Edit"));
  m_edit->setFont(AppTheme::font(16));
  m_edit->setFocusPolicy(Qt::StrongFocus);
  m_edit->setCursor(Qt::PointingHandCursor);
  m_edit->setStyleSheet(AppTheme::themed(
      QStringLiteral("QToolButton { color: %onSelectedFill%; border: none; padding: 6px 10px; border-radius: 8px; }"
                     "QToolButton::menu-indicator { image: none; }"
                     "QToolButton:focus { border: 2px solid %primary%; }")));
  m_menu = new QMenu(m_edit);
  m_menu->setAccessibleName(QStringLiteral("Edit"));
  // A plain button that opens its menu: assistive technology reads it as a button it can press.
  connect(m_edit, &QToolButton::clicked, this, [this] { a11y::popUpMenu(m_menu, m_edit, QStringLiteral("Edit")); });
  a11y::activateOnEnter(m_edit);
  bar.trailing->addWidget(m_edit);
  column->addWidget(bar.widget);

  m_page = new ListPage(QStringLiteral("stock_detail"), this);
  m_page->setObjectName(QStringLiteral("stock_detail_body"));
  m_page->setListSpacing(QMargins(16, 16, 16, 16), 0);
  m_page->setListFill(AppTheme::pageWash);
  connect(m_page, &ListPage::retryRequested, this, &StockDetailScreen::fetchDetail);
  column->addWidget(m_page, 1);

  Providers& providers = context.providers;
  // The blocs are held in QPointers, which turn null if a bloc is destroyed first, so the methods
  // below test them before use.
  m_detail = &providers.read<StockDetailBloc>();
  m_stockMutation = &providers.read<StockMutationBloc>();
  m_conversionMutation = &providers.read<ConversionMutationBloc>();
  connect(m_stockMutation, &BlocBase::stateChanged, this, &StockDetailScreen::onStockMutation);
  connect(m_conversionMutation, &BlocBase::stateChanged, this, &StockDetailScreen::onConversionMutation);
  m_branchId = providers.read<BranchBloc>().selectedBranchId();
  m_page->follow(m_detail.data(), [this](const StockDetailState& state) { render(state); });
  fetchDetail();
}

// Only an absent name falls back to the id, as in Stock #7; a name that is present but empty is
// returned as it is.
QString StockDetailScreen::stockName() const {
  return m_stock.name.value_or(QStringLiteral("Stock #") + QString::number(m_stock.id));
}

// Asks for the item's detail over the last 30 days, up to today. It also serves the page's retry
// signal, and it runs again after the packaging sheet closes and after a packaging change
// succeeds. Without a selected branch or a living bloc it returns without sending anything.
void StockDetailScreen::fetchDetail() {
  if (!m_branchId || !m_detail) {
    return;
  }
  // Local time makes both ends of the range the user's own calendar days: at noon on 31 March the
  // range runs from 1 March to 31 March.
  const QDateTime now = Clock::current().now().toLocalTime();
  const QString toDate = now.date().toString(QStringLiteral("yyyy-MM-dd"));
  const QString fromDate = now.addSecs(-30LL * 24 * 3600).date().toString(QStringLiteral("yyyy-MM-dd"));
  m_detail->add(
      FetchStockDetail{.branchId = *m_branchId, .stockId = m_stock.id, .fromDate = fromDate, .toDate = toDate});
}

void StockDetailScreen::render(const StockDetailState& state) {
  // The number, unit and hint labels are used only while this pointer is set. Clearing it first
  // keeps renderBalance away from the labels of an earlier body until a loaded state has built new
  // ones.
  m_balanceButton = nullptr;

  // The menu: "Add Conversion" always; "Delete Stock" unless the item is known to have packagings.
  m_menu->clear();
  QAction* add = m_menu->addAction(QStringLiteral("Add Conversion"));
  connect(add, &QAction::triggered, this,
          [this] { detach(openPackagingSheet(std::nullopt), QStringLiteral("inventory.stockDetail")); });
  const auto* loaded = std::get_if<StockDetailLoaded>(&state);
  // Loading and failed states have no packaging list to look at, so they offer the deletion too.
  // The null test must come first, because the second operand reads through the pointer.
  if (!loaded || loaded->conversions.isEmpty()) {
    QAction* remove = m_menu->addAction(QStringLiteral("Delete Stock"));
    connect(remove, &QAction::triggered, this,
            [this] { detach(confirmDelete(), QStringLiteral("inventory.stockDetail")); });
  }

  if (std::holds_alternative<StockDetailLoading>(state)) {
    m_page->showLoading();
  } else if (const auto* failure = std::get_if<StockDetailFailure>(&state)) {
    m_page->showFailure(failure->message);
  } else if (loaded) {
    // The item's card and its packagings scroll as one.
    auto* bodyWidget = new QWidget(m_page->rowParent());
    auto* body = kit::flushColumn(bodyWidget);
    QWidget* card = whiteCard(QStringLiteral("stock_card"), 4, bodyWidget);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 20, 20, 20);
    cardColumn->setSpacing(12);
    cardColumn->addWidget(capsLabel(QStringLiteral("STOCK"), 12, card));
    auto* balance = new BalanceButton(card);
    balance->setObjectName(QStringLiteral("stock_balance"));
    AppTheme::setRole(balance, QStringLiteral("clearPage"));
    balance->setCursor(Qt::PointingHandCursor);
    balance->setFocusRingRadius(6);
    auto* line = new QHBoxLayout(balance);
    line->setContentsMargins(4, 0, 4, 0);
    line->setSpacing(0);
    m_number = kit::text(QString(), 48, QFont::Normal, AppTheme::onSelectedFill, balance);
    m_unit = kit::text(QString(), 24, QFont::Normal, AppTheme::onSelectedFill, balance);
    m_hint = kit::text(QString(), 12, QFont::Normal, AppTheme::faintText, balance);
    line->addWidget(m_number, 0, Qt::AlignBaseline);
    line->addSpacing(8);
    line->addWidget(m_unit, 0, Qt::AlignBaseline);
    line->addSpacing(4);
    line->addWidget(m_hint, 0, Qt::AlignBaseline);
    line->addStretch(1);
    m_balanceButton = balance;
    // The choice of unit lives in the screen, not in the button, so it survives a rebuild of the
    // body. A press only rewrites the labels and fetches nothing.
    connect(balance, &QAbstractButton::clicked, this, [this] {
      m_baseUnit = !m_baseUnit;
      renderBalance();
    });
    cardColumn->addWidget(balance);
    // The labels were created empty and get their first text here, which works only once
    // m_balanceButton has been set.
    renderBalance();
    QLabel* updated = kit::text(lastUpdatedText(m_stock.updatedAt, Clock::current().now()), 14, QFont::Normal,
                                AppTheme::slateText, card);
    updated->setObjectName(QStringLiteral("stock_last_updated"));
    QFont italic = updated->font();
    italic.setItalic(true);
    updated->setFont(italic);
    cardColumn->addWidget(updated);
    body->addWidget(card);
    body->addSpacing(24);
    body->addWidget(capsLabel(QStringLiteral("PACKAGINGS"), 12, bodyWidget));
    body->addSpacing(12);
    if (loaded->conversions.isEmpty()) {
      QLabel* none =
          kit::text(QStringLiteral("No packagings defined"), 14, QFont::Normal, AppTheme::slateText, bodyWidget);
      none->setObjectName(QStringLiteral("stock_no_packagings"));
      body->addWidget(none);
    }
    for (const StockConversionModel& packaging : loaded->conversions) {
      body->addWidget(packagingCard(packaging, bodyWidget));
      body->addSpacing(12);
    }
    m_page->showRows({bodyWidget});
  } else {
    m_page->showBlank();
  }
  // A loaded state brings new focusable widgets, so the tab order is set again after each render.
  a11y::orderTabsAsTree(this);
}

// Writes the current view into the existing labels. The hint goes in brackets and its label is
// hidden when empty. The accessible name joins the parts into one phrase, such as Balance 2500 g,
// so a screen reader announces the new value on the button itself.
void StockDetailScreen::renderBalance() {
  if (!m_balanceButton) {
    return;
  }
  const BalanceView view = balanceView(m_stock, m_baseUnit);
  m_number->setText(view.number);
  m_unit->setText(view.unit);
  m_hint->setText(view.hint.isEmpty() ? QString() : QLatin1Char('(') + view.hint + QLatin1Char(')'));
  m_hint->setVisible(!view.hint.isEmpty());
  m_balanceButton->setAccessibleName(QStringLiteral("Balance ") + view.number + QLatin1Char(' ') + view.unit);
  m_balanceButton->setAccessibleDescription(QStringLiteral("Press to switch the unit"));
}

// Builds one row with the packaging, its content, the brand and an action menu. Missing data
// shortens the text and does not drop the column: an absent unit name leaves a blank, and an
// absent brand shows a dash.
QWidget* StockDetailScreen::packagingCard(const StockConversionModel& packaging, QWidget* parent) {
  QWidget* card = whiteCard(QStringLiteral("packaging_card"), 4, parent);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(16, 16, 16, 16);
  // Captures by reference, which is sound because the lambda is called only inside this method.
  // Each value's accessible name includes its caption, since the two are separate labels.
  auto column = [&](const QString& label, const QString& value, int stretch) {
    auto* box = new QVBoxLayout();
    box->setSpacing(8);
    box->addWidget(kit::text(label, 10, QFont::Medium, AppTheme::slateText, card));
    QLabel* shown = kit::text(value, 16, QFont::Normal, AppTheme::onSelectedFill, card);
    shown->setAccessibleName(label + QStringLiteral(": ") + value);
    box->addWidget(shown);
    row->addLayout(box, stretch);
  };
  const QString packagingText =
      QStringLiteral("1 ") + (packaging.packagingUnit ? packaging.packagingUnit->name.value_or(QString()) : QString());
  QString unitName;
  if (packaging.unit) {
    // The abbreviation is preferred, then the full name. A value of 12.5 with the abbreviation kg
    // reads 12.50 kg.
    unitName = packaging.unit->abbreviation.value_or(packaging.unit->name.value_or(QString()));
  }
  const QString unitText =
      (packaging.value ? kit::wholeOrTwo(*packaging.value) : QString()) + QLatin1Char(' ') + unitName;
  const QString brand = packaging.brandName.value_or(QStringLiteral("-"));
  column(QStringLiteral("PACKAGING"), packagingText, 2);
  column(QStringLiteral("UNIT"), unitText, 2);
  column(QStringLiteral("BRAND NAME"), brand, 3);
  auto* more = new QToolButton(card);
  more->setObjectName(QStringLiteral("packaging_menu"));
  // Several cards can be on the page, so the accessible name says which packaging the button acts
  // on. Trimming removes the space left after the 1 when there is no packaging unit name.
  more->setAccessibleName(QStringLiteral("Packaging actions, ") + packagingText.trimmed() + QStringLiteral(", ") +
                          brand);
  more->setToolTip(QStringLiteral("Packaging actions"));
  more->setIcon(QIcon(AppIcons::pixmap(AppIcon::More, 20, AppTheme::onSelectedFill)));
  more->setFocusPolicy(Qt::StrongFocus);
  more->setStyleSheet(
      AppTheme::themed(QStringLiteral("QToolButton { border: none; border-radius: 16px; padding: 4px; }"
                                      "QToolButton::menu-indicator { image: none; }"
                                      "QToolButton:focus { border: 2px solid %primary%; }")));
  auto* menu = new QMenu(more);
  menu->setAccessibleName(QStringLiteral("Packaging actions"));
  // The menu actions run long after this method returns, when the reference into the bloc's state
  // may no longer be valid, so the handlers capture their own copy.
  const StockConversionModel copy = packaging;
  connect(menu->addAction(QStringLiteral("Edit")), &QAction::triggered, this,
          [this, copy] { detach(openPackagingSheet(copy), QStringLiteral("inventory.stockDetail")); });
  connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, this,
          [this, copy] { detach(confirmDeletePackaging(copy), QStringLiteral("inventory.stockDetail")); });
  connect(more, &QToolButton::clicked, menu,
          [more, menu] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
  a11y::activateOnEnter(more);
  row->addWidget(more, 0, Qt::AlignVCenter);
  return card;
}

// Opens the form to add a packaging when given nullopt, or to edit the one passed in. The sheet's
// result is not examined: the detail is fetched again however the sheet was closed.
QCoro::Task<> StockDetailScreen::openPackagingSheet(std::optional<StockConversionModel> packaging) {
  const AwaitGuard guard = m_awaits.guard();
  auto* form = new StockConversionFormScreen(m_context, m_stock, packaging);
  ModalSheet::Options options;
  options.backgroundColor = Qt::transparent;
  options.maxWidth = 640;
  options.shape = ModalShape::topRounded(16);
  QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(this, form, options);
  co_await ResponsiveModalUtil::awaitResult<bool>(sheet);
  // The screen may have been destroyed while the sheet was open, so no member may be touched
  // before this test.
  if (!guard) {
    co_return;
  }
  fetchDetail();
}

// Asks for confirmation, then sends the deletion. The outcome is not awaited here; it arrives in
// onStockMutation.
QCoro::Task<> StockDetailScreen::confirmDelete() {
  const AwaitGuard guard = m_awaits.guard();
  // One deletion at a time: a second press while its question is open is dropped.
  const SubmissionGate::Attempt attempt = m_deleteGate->attempt();
  if (!attempt) {
    co_return;
  }
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Delete Stock");
  options.message = QStringLiteral("Delete \"") + stockName() + QStringLiteral("\"?");
  options.confirmText = QStringLiteral("Delete");
  options.confirmColor = AppTheme::error;
  const std::optional<bool> answer = co_await AppConfirmDialog::show(this, options);
  // The guard comes first because the later operands read members. An empty answer also compares
  // unequal to true, so closing the dialog without a choice deletes nothing.
  if (!guard || answer != true || !m_branchId || !m_stockMutation) {
    co_return;
  }
  // The request name is stored before the event is sent, so the handler can recognise the answer
  // however soon it comes.
  m_deleteRequest = newInventoryRequest();
  m_stockMutation->add(DeleteStockMutation{.branchId = *m_branchId, .id = m_stock.id, .request = m_deleteRequest});
}

// Takes the packaging by value because its id is read after the dialog has been awaited; a
// reference could outlive what it points to, while the copy lives in the coroutine.
QCoro::Task<> StockDetailScreen::confirmDeletePackaging(StockConversionModel packaging) {
  const AwaitGuard guard = m_awaits.guard();
  // One deletion at a time: a second press while its question is open is dropped.
  const SubmissionGate::Attempt attempt = m_deleteGate->attempt();
  if (!attempt) {
    co_return;
  }
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Delete Conversion");
  options.message = QStringLiteral("Delete ") + packaging.brandName.value_or(QStringLiteral("conversion")) +
                    QStringLiteral(" #") + QString::number(packaging.id) + QLatin1Char('?');
  options.confirmText = QStringLiteral("Delete");
  options.confirmColor = AppTheme::error;
  const std::optional<bool> answer = co_await AppConfirmDialog::show(this, options);
  if (!guard || answer != true || !m_branchId || !m_conversionMutation) {
    co_return;
  }
  m_conversionMutation->add(DeleteConversionMutation{.branchId = *m_branchId, .id = packaging.id});
}

// Handles the answer to this screen's own deletion. An empty m_deleteRequest means none is pending
// and the state is ignored; an answer that is neither success nor failure leaves the request
// waiting.
void StockDetailScreen::onStockMutation() {
  if (!m_stockMutation || m_deleteRequest.isEmpty()) {
    return;
  }
  const SaveAnswer answer =
      saveAnswerOf<StockMutationSuccess, StockMutationFailure>(m_stockMutation->state(), m_deleteRequest);
  if (answer.kind == SaveAnswer::Kind::Succeeded) {
    // Cleared before anything is shown, so that a further state change during or after the report
    // is not taken for the same answer.
    m_deleteRequest.clear();
    CustomSnackbar::show(this, answer.message, SnackbarType::success);
    if (m_branchId) {
      refreshStockList(m_context, *m_branchId);
    }
    // Leaving the page comes last, since it can take this screen away and nothing after it may
    // rely on members.
    m_context.router.pop();
  } else if (answer.kind == SaveAnswer::Kind::Failed) {
    m_deleteRequest.clear();
    CustomSnackbar::show(this, answer.message, SnackbarType::error);
  }
}

// Packaging deletions carry no request name, so outcomes are told apart only by the kind of state.
// A success reloads the detail, which also lets render offer Delete Stock again once the last
// packaging is gone; a failure leaves the page as it is.
void StockDetailScreen::onConversionMutation() {
  if (!m_conversionMutation) {
    return;
  }
  // The pointers taken below point into this local copy, so they stay valid even if the bloc moves
  // to another state while the message is shown.
  const ConversionMutationState state = m_conversionMutation->state();
  if (const auto* success = std::get_if<ConversionMutationSuccess>(&state)) {
    CustomSnackbar::show(this, success->message, SnackbarType::success);
    fetchDetail();
  } else if (const auto* failure = std::get_if<ConversionMutationFailure>(&state)) {
    CustomSnackbar::show(this, failure->message, SnackbarType::error);
  }
}

}  // namespace velto

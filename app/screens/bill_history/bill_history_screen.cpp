/*
 * Shows the bills of the selected branch as a scrolling list of cards with a date and a status
 * filter. The first show, a filter change, a retry, a refresh and a branch load go through
 * fetchBills(), which sends the bill bloc a request for page one. The bloc answers with a state,
 * and render() rebuilds the body from that state alone. Scrolling near the end sends the request
 * for the next page. A tap on a card runs a coroutine that reads the whole bill and pushes the
 * preview; m_fetchingBill ties it to render(), so that cards built meanwhile get no tap action.
 */
#include "screens/bill_history/bill_history_screen.h"

#include "blocs/bill_history_bloc/bill_history_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/router/route_state.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "models/bill_model/checkout_models.h"
#include "screens/bill_history/bill_summary_card.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_bar_actions.h"
#include "widgets/app_icons.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/custom_date_bottom_sheet.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace velto {

namespace {

// The notice of a page without bills: an icon in a tinted circle, a title and (optionally) a text.
QWidget* billHistoryNotice(AppIcon icon, const QColor& colour, const QString& title, QLabel** textOut,
                           const QString& text, QWidget* parent) {
  const kit::Notice notice = kit::notice(QStringLiteral("bill_history_notice"), icon, colour, 88, title, text, parent);
  // The error notice passes a pointer here because render() replaces its text with each failure;
  // the profile notice has a fixed text and passes null.
  if (textOut) {
    *textOut = notice.text;
  }
  return notice.page;
}

// The day is the one in local time, so a UTC time close to midnight can show the neighbouring
// date. The names stay US English whatever the system locale is.
QString billHistoryDay(const QDateTime& time) {
  return QLocale(QLocale::English, QLocale::UnitedStates).toString(time.toLocalTime(), QStringLiteral("MMM d"));
}

}  // namespace

// The position in this list is also the index in the status box: the constructor adds the items in
// this order and selectStatus() looks the status up by index. Reordering it therefore moves both
// together.
const QList<std::pair<QString, std::optional<QString>>>& BillHistoryScreen::statusItems() {
  static const QList<std::pair<QString, std::optional<QString>>> items{
      {QStringLiteral("All"), std::nullopt},
      {QStringLiteral("Issued"), QStringLiteral("issued")},
      {QStringLiteral("Draft"), QStringLiteral("draft")},
      {QStringLiteral("Cancelled"), QStringLiteral("cancelled")},
  };
  return items;
}

// A range needs both ends; with one missing the text falls back to the unfiltered one.
// applyRange() sets both ends and resetRange() clears both, so the field and the request agree.
QString BillHistoryScreen::dateFieldText(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end) {
  if (!start || !end) {
    return kRecentBills;
  }
  return billHistoryDay(*start) + QStringLiteral(" - ") + billHistoryDay(*end);
}

QString BillHistoryScreen::formatErrorMessage(const BillHistoryError& error) {
  const ErrorClass& failure = error.failure;
  // The code counts only together with the Server kind, and it is compared as text. A Server
  // failure with code "500" passes both tests and shows its own message, while a Response failure
  // gets the sentence whatever its code is.
  if (failure.kind == ErrorKind::Response ||
      (failure.kind == ErrorKind::Server &&
       (failure.code == QLatin1String("502") || failure.code == QLatin1String("404")))) {
    return QStringLiteral(
        "The server returned an invalid response. This might be a temporary issue with the endpoint. Please try "
        "again later.");
  }
  if (failure.kind == ErrorKind::Network) {
    return QStringLiteral("Unable to connect to the server. Please check your internet connection and try again.");
  }
  return error.message;
}

// The ends are sent as calendar days in local time, without the time of day. At UTC+5:45, a start
// of 2024-03-05 20:00 UTC is 01:45 on the next day and goes out as "2024-03-06".
GetBillsInput BillHistoryScreen::firstPageInput(const std::optional<QDateTime>& start,
                                                const std::optional<QDateTime>& end,
                                                const std::optional<QString>& status) {
  GetBillsInput input;
  if (start) {
    input.fromDate = start->toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
  }
  if (end) {
    input.toDate = end->toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
  }
  input.status = status;
  input.page = 1;
  input.perPage = kPageSize;
  return input;
}

// Both blocs are held by reference, so they must outlive the screen. The widgets are built first
// and the state signals connected last, followed by one render() for the state the bloc already
// holds.
BillHistoryScreen::BillHistoryScreen(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_bloc(context.providers.read<BillHistoryBloc>()),
      m_branches(context.providers.read<BranchBloc>()) {
  setObjectName(QStringLiteral("BillHistoryScreen"));
  // onBranchState() ignores branch loads while the page is hidden, so the first fetch hangs on the
  // page being shown and not on that signal.
  kit::onFirstShow(this, [this] { fetchBills(); });
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(AppTheme::themed(QStringLiteral("#BillHistoryScreen { background: %lightGreyFill%; }")));
  auto* layout = kit::flushColumn(this);

  // App bar: the title and the shared actions.
  const kit::TitleBar bar = kit::panelTitleBar(kTitle, QStringLiteral("bill_history_title"), this);
  bar.widget->setObjectName(QStringLiteral("bill_history_bar"));
  bar.widget->setAttribute(Qt::WA_StyledBackground);
  bar.widget->setProperty("role", QStringLiteral("surfacePanel"));
  a11y::describe(bar.title, QAccessible::Heading);
  bar.trailing->addWidget(new AppBarActions(m_context, true, false, bar.widget));
  layout->addWidget(bar.widget);

  // Filter bar: the date field and the status.
  auto* filters = new QWidget(this);
  filters->setObjectName(QStringLiteral("bill_history_filters"));
  filters->setAttribute(Qt::WA_StyledBackground);
  filters->setProperty("role", QStringLiteral("topBar"));
  auto* filterRow = new QHBoxLayout(filters);
  filterRow->setContentsMargins(20, 8, 20, 10);
  filterRow->setSpacing(12);
  m_dateField = new QPushButton(kRecentBills, filters);
  m_dateField->setObjectName(QStringLiteral("bill_history_dates"));
  m_dateField->setIcon(AppIcons::icon(AppIcon::Calendar, AppTheme::primary, 18));
  m_dateField->setCursor(Qt::PointingHandCursor);
  m_dateField->setMinimumHeight(38);
  m_dateField->setMaximumWidth(280);
  m_dateField->setStyleSheet(AppTheme::themed(
      QStringLiteral("QPushButton { border: 1px solid %inputBorder%; border-radius: 8px; padding: 0 14px;"
                     " background: white; color: %onSurface%; text-align: left; }"
                     "QPushButton:focus { border: 2px solid %primary%; }")));
  m_dateField->setAccessibleName(QStringLiteral("Date range: ") + kRecentBills);
  a11y::activateOnEnter(m_dateField);
  connect(m_dateField, &QPushButton::clicked, this, &BillHistoryScreen::selectDateRange);
  filterRow->addWidget(m_dateField, 1);
  filterRow->addStretch(1);
  QLabel* statusLabel = kit::text(QStringLiteral("Status"), 13, QFont::Medium, AppTheme::mutedText, filters);
  filterRow->addWidget(statusLabel);
  m_status = new QComboBox(filters);
  m_status->setObjectName(QStringLiteral("bill_history_status"));
  for (const auto& [text, status] : statusItems()) {
    m_status->addItem(text);
  }
  m_status->setMinimumHeight(38);
  m_status->setMinimumWidth(140);
  m_status->setFrame(false);
  a11y::labelField(statusLabel, m_status);
  // Connected after the items are added: the first item added to an empty box becomes current and
  // emits this signal, which would start a fetch from within the constructor.
  connect(m_status, &QComboBox::currentIndexChanged, this, &BillHistoryScreen::selectStatus);
  filterRow->addWidget(m_status);
  layout->addWidget(filters);

  // Body: the kit's list page; its empty view shows one of three notices.
  m_list = new ListPage(QStringLiteral("bill_history"), this);
  m_list->setListSpacing(QMargins(16, 16, 16, 16), 12);
  // The three notices are created without a parent and handed to the list through
  // setEmptyContent(); render() later picks one of them with showEmpty().
  m_noBills = new QWidget();
  {
    auto* column = new QVBoxLayout(m_noBills);
    column->addStretch(1);
    QLabel* none = kit::text(kNoBills, 16, QFont::Medium, AppTheme::mutedText, m_noBills);
    none->setObjectName(QStringLiteral("bill_history_empty"));
    column->addWidget(none, 0, Qt::AlignHCenter);
    column->addStretch(1);
  }
  m_list->setEmptyContent(m_noBills);
  m_errorView = billHistoryNotice(AppIcon::Error, AppTheme::error, kErrorTitle, &m_errorText, QString(), nullptr);
  m_errorText->setObjectName(QStringLiteral("bill_history_error"));
  PrimaryButton::Options retry;
  retry.width = 160;
  retry.onPressed = [this] { fetchBills(); };
  m_tryAgain = new PrimaryButton(QStringLiteral("Try Again"), retry, m_errorView);
  m_tryAgain->setObjectName(QStringLiteral("bill_history_try_again"));
  // The cast is unchecked and relies on the notice page having a QVBoxLayout. Inserting at count()
  // - 1 puts the button in front of the last item: with 5 items it takes index 4 and the last one
  // moves to 5.
  auto* errorColumn = static_cast<QVBoxLayout*>(m_errorView->layout());
  errorColumn->insertWidget(errorColumn->count() - 1, m_tryAgain, 0, Qt::AlignHCenter);
  m_list->setEmptyContent(m_errorView);
  m_profileView = billHistoryNotice(AppIcon::Warning, AppTheme::warning, kProfileTitle, nullptr, kProfileText, nullptr);
  m_list->setEmptyContent(m_profileView);
  connect(m_list, &ListPage::refreshRequested, this, &BillHistoryScreen::fetchBills);
  QScrollBar* scroll = m_list->scrollArea()->verticalScrollBar();
  connect(scroll, &QScrollBar::valueChanged, this, &BillHistoryScreen::onScroll);
  // The range changes without a scroll when rows arrive or the window is resized, and the end can
  // then already be within reach, so this signal runs the same check.
  connect(scroll, &QScrollBar::rangeChanged, this, &BillHistoryScreen::onScroll);
  layout->addWidget(m_list, 1);

  connect(&m_bloc, &BlocBase::stateChanged, this, &BillHistoryScreen::render);
  connect(&m_branches, &BlocBase::stateChanged, this, &BillHistoryScreen::onBranchState);
  // Needs the list, the notices and m_errorText, so it cannot move further up.
  render();
}

BillHistoryScreen::~BillHistoryScreen() = default;

// Each loaded state of the branch bloc fetches page one again, even when the selected branch is
// the same as before.
void BillHistoryScreen::onBranchState() {
  if (isVisible() && std::holds_alternative<BranchLoaded>(m_branches.state())) {
    fetchBills();
  }
}

// Without a selected branch nothing is sent and the page keeps what it shows. The last value,
// false, marks a first page; onScroll() passes true for a following one.
void BillHistoryScreen::fetchBills() {
  const std::optional<qint64> branchId = m_branches.selectedBranchId();
  if (!branchId) {
    return;
  }
  m_bloc.add(FetchBills{*branchId, firstPageInput(m_start, m_end, m_statusFilter), false});
}

// The range is stored before fetchBills(), which reads it from the members. The accessible name is
// set along with the text so that a screen reader hears the new range.
void BillHistoryScreen::applyRange(const QDateTime& start, const QDateTime& end) {
  m_start = start;
  m_end = end;
  m_dateField->setText(dateFieldText(m_start, m_end));
  m_dateField->setAccessibleName(QStringLiteral("Date range: ") + m_dateField->text());
  fetchBills();
}

void BillHistoryScreen::resetRange() {
  m_start.reset();
  m_end.reset();
  m_dateField->setText(kRecentBills);
  m_dateField->setAccessibleName(QStringLiteral("Date range: ") + kRecentBills);
  fetchBills();
}

// Reached both from the box's signal and by direct calls. With "All" current, selectStatus(2) only
// moves the box; its signal calls back with 2, which now matches, so the filter becomes "draft"
// and one fetch goes out. The index -1 of a box without a choice is ignored.
void BillHistoryScreen::selectStatus(int index) {
  if (index < 0 || index >= statusItems().size()) {
    return;
  }
  if (m_status->currentIndex() != index) {
    m_status->setCurrentIndex(index);  // comes back here through currentIndexChanged
    return;
  }
  m_statusFilter = statusItems().at(index).second;
  fetchBills();
}

void BillHistoryScreen::selectDateRange() {
  const QDateTime now = Clock::current().now().toLocalTime();
  CustomDateBottomSheet::Options options;
  // Without a chosen range the sheet starts at the last 15 days. This is a proposal for the sheet
  // alone: m_start and m_end stay unset until it is applied.
  options.initialDateRange = DateRange{m_start.value_or(now.addDays(-15)), m_end.value_or(now)};
  const AwaitGuard guard = m_awaits.guard();
  // The sheet may call back after the screen is gone, so each callback holds its own copy of the
  // guard and asks it before touching a member.
  options.onApply = [this, guard](DateRange range) {
    if (guard) {
      applyRange(range.start, range.end);
    }
  };
  options.onReset = [this, guard] {
    if (guard) {
      resetRange();
    }
  };
  CustomDateBottomSheet::open(this, std::move(options));
}

void BillHistoryScreen::onScroll() {
  QScrollBar* scroll = m_list->scrollArea()->verticalScrollBar();
  // With a maximum of 1000 the next page is asked for from value 800 on. A maximum of 0 has to be
  // caught first, since value 0 would pass the distance test at once.
  if (scroll->maximum() <= 0 || scroll->value() < scroll->maximum() - kLoadMoreDistance) {
    return;
  }
  // Only a success state leads to a request. While a page is loading the state is a different one,
  // so the many signals of one scroll do not ask for the same page again.
  const auto* success = std::get_if<BillHistorySuccess>(&m_bloc.state());
  const std::optional<qint64> branchId = m_branches.selectedBranchId();
  if (!success || success->hasReachedMax || !branchId) {
    return;
  }
  // Built from the input that produced the rows on show and not from the filter members, so the
  // new page continues the same list. A missing page number counts as 1, which makes the next one
  // 2.
  GetBillsInput next = success->input;
  next.page = next.page.value_or(1) + 1;
  m_bloc.add(FetchBills{*branchId, next, true});
}

// The row is taken by value: it lives in the coroutine, while the card that was tapped can be
// replaced by render() during the wait.
QCoro::Task<> BillHistoryScreen::handleBillTap(BillSummaryModel row) {
  if (m_fetchingBill) {
    co_return;
  }
  const AwaitGuard guard = m_awaits.guard();
  setFetchingBill(true);
  QWidget* host = &m_context.snackbarHost;
  Navigator* router = &m_context.router;
  try {
    QCoro::Task<std::optional<BillModel>> read = m_bloc.getBill(row.id);
    const std::optional<BillModel> bill = co_await std::move(read);
    // Leaves the fetching flag as it is, because after the wait the screen, and with it every
    // member, may no longer exist.
    if (!guard) {
      co_return;
    }
    if (!bill) {
      CustomSnackbar::show(host, kNoBillDetails, SnackbarType::error);
    } else {
      const BillPreviewViewModel preview = BillPreviewViewModel::fromStoredBill(*bill);
      router->push(QStringLiteral("/customer-bill-preview"),
                   ArgumentMap{{QStringLiteral("bill"), preview}, {QStringLiteral("showViewOrderDetails"), true}});
    }
  } catch (const std::exception& error) {
    if (guard) {
      CustomSnackbar::show(host, kBillFetchFailed + ErrorHandler::describe(error), SnackbarType::error);
    }
  }
  // Reached after success, an absent bill and an exception alike, so that the cards can be tapped
  // again. The exception path can arrive here with the screen gone, hence one more look at the
  // guard.
  if (guard) {
    setFetchingBill(false);
  }
}

// Covers the cards on show, while render() covers those built during the fetch. An empty action
// switches a card off without rebuilding it, and the new action holds a copy of the row rather
// than a pointer to the card.
void BillHistoryScreen::setFetchingBill(bool fetching) {
  m_fetchingBill = fetching;
  for (BillSummaryCard* card : cards()) {
    if (fetching) {
      card->setOnTap({});
    } else {
      const BillSummaryModel row = card->bill();
      card->setOnTap([this, row] { detach(handleBillTap(row), QStringLiteral("BillHistoryScreen.open")); });
    }
  }
}

// The rows can include the progress row, which is no card and drops out at the cast. The order of
// the rows is kept, as render() relies on it to restore the focus.
QList<BillSummaryCard*> BillHistoryScreen::cards() const {
  QList<BillSummaryCard*> list;
  for (QWidget* row : m_list->rows()) {
    if (auto* card = qobject_cast<BillSummaryCard*>(row)) {
      list << card;
    }
  }
  return list;
}

// The view is asked first because render() leaves m_progressRow unchanged when it ends in an empty
// or loading view.
bool BillHistoryScreen::hasProgressRow() const {
  return m_list->view() == ListPage::View::List && m_list->rows().contains(m_progressRow);
}

// The label keeps its last text after the error has passed, so m_body decides whether that text is
// still being shown.
QString BillHistoryScreen::errorText() const { return m_body == Body::Error ? m_errorText->text() : QString(); }

void BillHistoryScreen::render() {
  const BillHistoryState state = m_bloc.state();
  // A snackbar for a failed further page must appear once per failure: rendering an equal state
  // again counts as unchanged and shows none.
  const bool changed = !m_lastState || *m_lastState != state;
  m_lastState = state;
  QList<BillSummaryModel> rows;
  bool progress = false;
  if (const auto* loading = std::get_if<BillHistoryLoading>(&state)) {
    rows = loading->currentBills;
    progress = true;
  } else if (const auto* success = std::get_if<BillHistorySuccess>(&state)) {
    rows = success->bills;
    progress = !success->hasReachedMax;
  } else if (const auto* error = std::get_if<BillHistoryError>(&state)) {
    rows = error->currentBills;
    // A failure without rows takes over the whole body. One with rows, as after a failed further
    // page, keeps them and is reported in a snackbar.
    if (rows.isEmpty()) {
      m_body = error->branchNotFound ? Body::Profile : Body::Error;
      m_errorText->setText(formatErrorMessage(*error));
      // The notice is chosen before the empty view shows, so that the keyboard (when the page has
      // it) moves once, to what the view then shows.
      m_list->showEmpty(error->branchNotFound ? m_profileView : m_errorView);
      m_list->showRows({});
      return;
    }
    if (changed) {
      const AwaitGuard guard = m_awaits.guard();
      const QString message = kLoadMoreFailed + error->message;
      // Runs from the event loop, after this render has put the rows in place. The message is
      // copied, since the state it comes from is local to this call.
      QTimer::singleShot(0, this, [this, guard, message] {
        if (guard) {
          CustomSnackbar::show(&m_context.snackbarHost, message, SnackbarType::error);
        }
      });
    }
  }
  if (rows.isEmpty()) {
    // Only a success proves that there are no bills; any other state that gets here without rows
    // shows the loading view.
    if (std::holds_alternative<BillHistorySuccess>(state)) {
      m_body = Body::Empty;
      m_list->showEmpty(m_noBills);
      m_list->showRows({});
    } else {
      m_body = Body::Loading;
      m_list->showLoading();
    }
    return;
  }
  // Keep the keyboard on the same row when the rows are rebuilt (a page arrives).
  qsizetype focused = -1;
  const QList<BillSummaryCard*> before = cards();
  for (qsizetype i = 0; i < before.size(); ++i) {
    if (before.at(i)->hasFocus()) {
      focused = i;
    }
  }
  QList<QWidget*> widgets;
  QWidget* parent = m_list->rowParent();
  for (const BillSummaryModel& row : rows) {
    std::function<void()> tap;
    // A page can arrive while a bill is being fetched. Its cards start without an action and
    // receive one from setFetchingBill(false).
    if (!m_fetchingBill) {
      tap = [this, row] { detach(handleBillTap(row), QStringLiteral("BillHistoryScreen.open")); };
    }
    widgets << new BillSummaryCard(row, std::move(tap), parent);
  }
  m_progressRow = nullptr;
  if (progress) {
    m_progressRow = new QWidget(parent);
    m_progressRow->setObjectName(QStringLiteral("bill_history_progress"));
    auto* line = new QHBoxLayout(m_progressRow);
    line->setContentsMargins(0, 8, 0, 8);
    line->addWidget(new AppLoadingIndicator(AppTheme::primary, 24), 0, Qt::AlignHCenter);
    widgets << m_progressRow;
  }
  m_body = Body::Rows;
  m_list->showRows(widgets);
  if (focused >= 0) {
    const QList<BillSummaryCard*> after = cards();
    // The list can have become shorter: with card 7 focused and 5 cards left, the focus goes to
    // index 4. BillSummaryCard treats this focus reason like the keyboard and draws its ring
    // again.
    after.at(std::min(focused, after.size() - 1))->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace velto

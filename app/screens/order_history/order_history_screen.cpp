/*
 * Lists the selected branch's orders of a date range, grouped by day, and narrows them by search
 * text and order types. The range goes out with the request in fetch, while search and types are
 * applied by render to the orders already loaded. Filter changes and the followed blocs all lead
 * to render, which reads the current state and either rebuilds the rows or adds to them. Scrolling
 * and render itself lead to loadMoreAtEnd, which asks for a further page when the end is near. The
 * pickers are coroutines that check a guard before they touch the screen again.
 */
#include "screens/order_history/order_history_screen.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/order_history_bloc/order_history_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "core/bloc/optional_provider.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/detach.h"
#include "models/order_model/order_mapper.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/list_page.h"
#include "widgets/order_cards.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/sheet_header.h"
#include "widgets/silent_loading_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace velto {

namespace {

// The common look of the type and date buttons. Their text is left to render, which sets it again
// on each run.
QPushButton* dropdown(QWidget* parent) {
  auto* box = new QPushButton(parent);
  box->setMinimumHeight(42);
  box->setCursor(Qt::PointingHandCursor);
  box->setProperty("role", QStringLiteral("filterBox"));
  a11y::activateOnEnter(box);
  return box;
}

// Writes the clock time without a zone or offset, with milliseconds: the end of a day from
// thisWeek ends in "T23:59:59.000".
QString isoLocal(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

}  // namespace

DateRange OrderHistoryScreen::thisWeek(const QDateTime& now) {
  const QDate today = now.date();
  // Qt counts Monday as 1 and Sunday as 7, so a Wednesday goes back 3 - 1 = 2 days and a Monday
  // stays. The range ends with today's last second, not with the coming Sunday.
  const QDate monday = today.addDays(-(today.dayOfWeek() - 1));
  return {QDateTime(monday, QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59))};
}

QList<OrderModel> OrderHistoryScreen::filterOrders(const QList<OrderModel>& orders, const QString& query,
                                                   const QList<qint64>& typeIds) {
  const QString q = query.toLower();
  QList<OrderModel> kept;
  for (const OrderModel& order : orders) {
    // An empty query is contained in any text, so it keeps orders with and without a customer
    // name. A number matches anywhere in the id: "12" finds 312 and 120.
    const bool text =
        (order.customerName && order.customerName->toLower().contains(q)) || QString::number(order.id).contains(q);
    // An empty list of types means no type filter, not that nothing matches.
    if (text && (typeIds.isEmpty() || typeIds.contains(order.orderTypeId))) {
      kept << order;
    }
  }
  return kept;
}

QList<QPair<QString, QList<OrderModel>>> OrderHistoryScreen::groupByDate(const QList<OrderModel>& orders) {
  QList<QPair<QString, QList<OrderModel>>> groups;
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  for (const OrderModel& order : orders) {
    // The day is taken after the change to local time, so an order made late in the UTC evening
    // can belong to the next day here.
    const QDate day = OrderMapper::parseDateTimeUtc(order.createdAt).toLocalTime().date();
    const QString key = english.toString(day, QStringLiteral("MMM d, yyyy"));
    // Searches all groups, not just the last, so a day appears once even if its orders are not
    // next to each other. Groups stand in the order of their first order, and orders keep their
    // order within a group.
    auto found = std::find_if(groups.begin(), groups.end(), [&key](const auto& group) { return group.first == key; });
    if (found == groups.end()) {
      groups.append({key, {order}});
    } else {
      found->second << order;
    }
  }
  return groups;
}

OrderHistoryScreen::OrderHistoryScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("OrderHistoryScreen"));
  kit::paintBackground(this, AppTheme::pageFill);
  // Set before the first render and the first fetch: the date button shows it, and fetch does
  // nothing without a range.
  m_range = thisWeek(QDateTime::currentDateTime());
  auto* column = kit::flushColumn(this);
  auto* back = new QPushButton(this);
  back->setIcon(AppIcons::icon(AppIcon::ArrowBack, AppTheme::onSurface, 20));
  back->setIconSize(QSize(20, 20));
  back->setFixedSize(36, 36);
  back->setAccessibleName(QStringLiteral("Back"));
  back->setStyleSheet(
      AppTheme::themed(QStringLiteral("QPushButton { border: none; font-size: 16px; border-radius: 18px; } "
                                      "QPushButton:focus { border: 2px solid %primary%; }")));
  a11y::activateOnEnter(back);
  kit::TitleBarLook look;
  look.name = QStringLiteral("history_bar");
  look.margins = QMargins(12, 10, 16, 10);
  look.spacing = 0;
  look.titleFont = AppTheme::font(20, QFont::Bold);
  look.titleTakesRoom = false;
  look.stretchAfterTitle = true;
  column->addWidget(kit::titleBar(
                        QStringLiteral("Order History"), look, back, [this] { m_context.router.pop(); }, this)
                        .widget);
  m_loadingBar = new SilentLoadingBar(false, AppTheme::primary, this);
  column->addWidget(m_loadingBar);

  auto* filters = new QVBoxLayout();
  filters->setContentsMargins(20, 8, 20, 8);
  m_search = new QLineEdit(this);
  m_search->setPlaceholderText(QStringLiteral("Search orders"));
  m_search->setAccessibleName(QStringLiteral("Search orders"));
  m_search->setClearButtonEnabled(true);
  m_search->setMinimumHeight(42);
  m_search->setStyleSheet(AppTheme::themed(
      QStringLiteral("QLineEdit { background: white; border: 1px solid %inputBorder%; border-radius: 8px;"
                     " padding: 0 12px; } QLineEdit:focus { border: 2px solid %primary%; }")));
  // Typing only filters the loaded orders again and sends no request for orders by itself. A
  // further page is requested only if render finds it has to look for one.
  connect(m_search, &QLineEdit::textChanged, this, &OrderHistoryScreen::render);
  filters->addWidget(m_search);
  auto* row = new QHBoxLayout();
  m_typeBox = dropdown(this);
  m_typeBox->setIcon(AppIcons::icon(AppIcon::ChevronDown, AppTheme::mutedText, 18));
  connect(m_typeBox, &QPushButton::clicked, this,
          [this] { detach(pickTypes(), QStringLiteral("OrderHistory.types")); });
  row->addWidget(m_typeBox, 1);
  m_dateBox = dropdown(this);
  m_dateBox->setIcon(AppIcons::icon(AppIcon::Calendar, AppTheme::mutedText, 18));
  connect(m_dateBox, &QPushButton::clicked, this,
          [this] { detach(pickDates(), QStringLiteral("OrderHistory.dates")); });
  row->addWidget(m_dateBox, 1);
  filters->addLayout(row);
  column->addLayout(filters);

  m_page = new ListPage(QStringLiteral("history"), this);
  // The list keeps the name it is known by; its rows stand in the filters' margins, on the page's fill.
  m_page->scrollArea()->setObjectName(QStringLiteral("history_list"));
  m_page->setListSpacing(QMargins(20, 4, 20, 16), 10);
  m_page->setListFill(Qt::transparent);
  connect(m_page, &ListPage::retryRequested, this, &OrderHistoryScreen::fetch);
  // Runs on each movement of the scroll bar. The checks in loadMoreAtEnd keep this from asking for
  // the same page repeatedly.
  connect(m_page->scrollArea()->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &OrderHistoryScreen::loadMoreAtEnd);
  // Shown when render passes no rows, both for a range without orders and for filters that match
  // none.
  auto* emptyPage = new QWidget();
  auto* emptyColumn = new QVBoxLayout(emptyPage);
  emptyColumn->addStretch(1);
  auto* emptyTitle = new QLabel(QStringLiteral("No orders found"), emptyPage);
  emptyTitle->setFont(AppTheme::font(17, QFont::Bold));
  emptyTitle->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyTitle);
  auto* emptyText =
      new QLabel(QStringLiteral("Try adjusting your search or filters to find what you're looking for."), emptyPage);
  emptyText->setAlignment(Qt::AlignCenter);
  AppTheme::setTextColor(emptyText, AppTheme::mutedText);
  emptyColumn->addWidget(emptyText);
  auto* clear = new QPushButton(QStringLiteral("Clear All Filters"), emptyPage);
  clear->setIcon(AppIcons::icon(AppIcon::Close, AppTheme::onSurface, 16));
  clear->setFlat(true);
  a11y::activateOnEnter(clear);
  connect(clear, &QPushButton::clicked, this, [this] {
    // Clearing a filled search box already renders through textChanged, and setTypeFilter renders
    // again with the types gone. The date range stays as chosen.
    m_search->clear();
    setTypeFilter({});
  });
  emptyColumn->addWidget(clear, 0, Qt::AlignCenter);
  emptyColumn->addStretch(1);
  m_page->setEmptyContent(emptyPage);
  column->addWidget(m_page, 1);

  Providers& providers = context.providers;
  m_branches = readIfProvided<BranchBloc>(providers);
  // The blocs are followed after the widgets are built, because render writes to the buttons, the
  // loading bar and the page. A bloc that is not provided leaves its pointer null, which the
  // methods check.
  m_history = followIfProvided<OrderHistoryBloc>(providers, this, &OrderHistoryScreen::render);
  m_setup = followIfProvided<ProductSetupBloc>(providers, this, &OrderHistoryScreen::render);
  render();
  // Waits until control is back in the event loop, so the requests are not sent from inside the
  // constructor. With this as the context, the call is dropped if the screen is destroyed first.
  QTimer::singleShot(0, this, [this] {
    fetch();
    const auto* loaded = m_branches ? std::get_if<BranchLoaded>(&m_branches->state()) : nullptr;
    // The order types are requested only if nobody has asked for the setup yet. A setup that is
    // loading or loaded is used as it is.
    if (loaded && loaded->selectedBranch && m_setup && std::holds_alternative<ProductSetupInitial>(m_setup->state())) {
      m_setup->add(FetchSetupData{loaded->selectedBranch->id, loaded->selectedBranch->branchTypeId});
    }
  });
}

void OrderHistoryScreen::fetch() {
  const auto* loaded = m_branches ? std::get_if<BranchLoaded>(&m_branches->state()) : nullptr;
  if (!loaded || !loaded->selectedBranch || !m_range || !m_history) {
    return;
  }
  // Forgets the count of the previous list, so a new list of the same length gets its own check
  // for a further page.
  m_autoLoadedAt = -1;
  m_history->add(FetchOrderHistory{loaded->selectedBranch->id, isoLocal(m_range->start), isoLocal(m_range->end)});
}

// Changes the range and the button text but loads nothing. A caller that wants the orders of the
// new range must call fetch afterwards, as pickDates does.
void OrderHistoryScreen::setRange(std::optional<DateRange> range) {
  m_range = std::move(range);
  render();
}

void OrderHistoryScreen::setTypeFilter(QList<qint64> ids) {
  m_types = std::move(ids);
  render();
}

QString OrderHistoryScreen::typeLabel() const {
  const auto* setup = m_setup ? std::get_if<ProductSetupLoaded>(&m_setup->state()) : nullptr;
  // Names come from the loaded setup, so the label reads "All Types" until then. The constructor
  // follows the setup bloc, so render puts the right label in once it arrives.
  if (m_types.isEmpty() || !setup) {
    return QStringLiteral("All Types");
  }
  if (m_types.size() == 1) {
    for (const OrderTypeModel& type : setup->orderTypes) {
      if (type.id == m_types.first()) {
        return type.name;
      }
    }
    // The chosen id is not among the loaded types. With several ids no names are looked up: three
    // give "3 Types".
    return QStringLiteral("Unknown");
  }
  return QString::number(m_types.size()) + QStringLiteral(" Types");
}

void OrderHistoryScreen::render() {
  // The filter buttons come before the check for the history bloc, so they show their texts even
  // without one.
  m_typeBox->setText(typeLabel());
  m_typeBox->setAccessibleName(QStringLiteral("Order types: ") + typeLabel());
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const QString dates = m_range
                            ? english.toString(m_range->start.date(), QStringLiteral("MMM d")) + QStringLiteral(" - ") +
                                  english.toString(m_range->end.date(), QStringLiteral("MMM d"))
                            : QStringLiteral("Select Date");
  m_dateBox->setText(dates);
  m_dateBox->setAccessibleName(QStringLiteral("Dates: ") + dates);
  if (!m_history) {
    return;
  }
  const OrderHistoryState& state = m_history->state();
  const auto* loaded = std::get_if<OrderHistoryLoaded>(&state);
  // Set ahead of the early returns, so the bar also stops when a refresh ends in an error or a
  // full reload.
  m_loadingBar->setLoading(loaded && loaded->isRefreshing);
  if (std::holds_alternative<OrderHistoryLoading>(state)) {
    m_page->showLoading();
    return;
  }
  if (const auto* error = std::get_if<OrderHistoryError>(&state)) {
    m_page->showFailure(error->message);
    return;
  }
  if (!loaded) {
    m_page->showBlank();
    return;
  }
  const QList<OrderModel> kept = filterOrders(loaded->orders, m_search->text(), m_types);
  // A list that only grew at its end (a further page) keeps its cards and its scroll position: the
  // new orders are added below the shown ones.
  bool grown = m_page->view() == ListPage::View::List && kept.size() >= m_shownIds.size();
  for (qsizetype i = 0; grown && i < m_shownIds.size(); ++i) {
    grown = kept.at(i).id == m_shownIds.at(i);
  }
  // With 20 orders shown and 30 kept, building starts at 20 and makes 10 new cards. If anything
  // before the end differs, it starts at 0.
  const qsizetype from = grown ? m_shownIds.size() : 0;
  m_shownIds.clear();
  for (const OrderModel& order : kept) {
    m_shownIds << order.id;
  }
  if (kept.isEmpty()) {
    m_groups.clear();
    m_cards = 0;
    m_more = nullptr;  // the page lets the old rows go
    m_page->showRows({});
    // Matches may still lie on later pages, so a further page is requested once for each number of
    // loaded orders. If 20 orders hold no match, the next page is tried; if the count stays at 20,
    // the search stops here instead of looping.
    if (!loaded->hasReachedMax && m_autoLoadedAt != loaded->orders.size()) {
      m_autoLoadedAt = loaded->orders.size();
      QTimer::singleShot(0, this, &OrderHistoryScreen::loadMoreAtEnd);
    }
    return;
  }
  QList<QWidget*> rows;
  if (grown) {
    rows = m_page->rows();
    // The closing line is taken out so that the new cards go above it. It is added again at the
    // end.
    rows.removeAll(m_more.data());
  } else {
    m_groups.clear();
    m_cards = 0;
  }
  QWidget* list = m_page->rowParent();
  QList<QWidget*> added;
  for (const auto& [day, orders] : groupByDate(kept.mid(from))) {
    // When the list grows, the first new orders can belong to the last day shown. They then go
    // under the existing header instead of getting a second one.
    if (m_groups.isEmpty() || m_groups.last() != day) {
      m_groups << day;
      auto* header = new QWidget(list);
      auto* headerRow = kit::flushRow(header, 10);
      auto* accent = new QWidget(header);
      accent->setFixedSize(4, 16);
      accent->setStyleSheet(AppTheme::themed(QStringLiteral("background: %primary%; border-radius: 2px;")));
      headerRow->addWidget(accent);
      auto* label = new QLabel(day, header);
      label->setFont(AppTheme::font(14, QFont::Bold));
      headerRow->addWidget(label);
      headerRow->addStretch(1);
      rows << header;
      added << header;
    }
    for (const OrderModel& order : orders) {
      auto* card = new OrderCard(order, true, false, false, list);
      connect(card, &QAbstractButton::clicked, this,
              [this, order] { detach(openOrder(order), QStringLiteral("OrderHistory.open")); });
      rows << card;
      added << card;
      ++m_cards;
    }
  }
  // The closing "more" line stays below the last card.
  if (!m_more) {
    m_more = new QLabel(list);
    m_more->setObjectName(QStringLiteral("history_more"));
    m_more->setAlignment(Qt::AlignCenter);
  }
  m_more->setText(loaded->isLoadingMore ? QStringLiteral("Loading more orders…") : QString());
  // While pages remain the line stays visible even with no text, so the start of a load changes
  // its words but not its visibility.
  m_more->setVisible(!loaded->hasReachedMax || loaded->isLoadingMore);
  rows << m_more;
  m_page->showRows(rows);
  // Shown now, so that the list's size hint counts them before the scroll bar has taken them in.
  for (QWidget* row : added) {
    row->show();
  }
  // One check for each new number of loaded orders, even without scrolling. A list too short to
  // fill the view thus keeps loading until it does or the last page is reached. The check is
  // queued so that it runs after this render.
  if (m_autoLoadedAt != loaded->orders.size()) {
    m_autoLoadedAt = loaded->orders.size();
    QTimer::singleShot(0, this, &OrderHistoryScreen::loadMoreAtEnd);
  }
}

void OrderHistoryScreen::loadMoreAtEnd() {
  if (!m_history) {
    return;
  }
  const auto* loaded = std::get_if<OrderHistoryLoaded>(&m_history->state());
  // No page is requested after the last one, nor while a page or a refresh is under way.
  if (!loaded || loaded->hasReachedMax || loaded->isLoadingMore || loaded->isRefreshing) {
    return;
  }
  // Within about two cards of the end, or a list too short to scroll. The list's own size hint
  // counts cards just added, before the scroll bar has taken them in.
  const QScrollArea* scroll = m_page->scrollArea();
  const QWidget* list = scroll->widget();
  // With a position of 500, a view 600 high and a list of 1400, 1100 is below 1160 and nothing is
  // loaded; from position 560 on, it is. Outside the list view the position does not count, so the
  // empty notice can still bring in a further page.
  if (m_page->view() == ListPage::View::List && list &&
      scroll->verticalScrollBar()->value() + scroll->viewport()->height() < list->sizeHint().height() - 240) {
    return;
  }
  m_history->add(LoadMoreOrderHistory{});
}

QCoro::Task<> OrderHistoryScreen::pickTypes() {
  const AwaitGuard guard = m_awaits.guard();
  const auto* setup = m_setup ? std::get_if<ProductSetupLoaded>(&m_setup->state()) : nullptr;
  if (!setup) {
    co_return;
  }
  // Copied because the setup state may be replaced while the sheet is open, which would leave the
  // pointer above invalid.
  const QList<OrderTypeModel> types = setup->orderTypes;
  // The sheet works on its own copy, so the screen's filter changes only once a result comes back.
  // The toggle handlers and the apply handler share the copy and keep it alive.
  auto working = std::make_shared<QList<qint64>>(m_types);
  auto* body = new QWidget();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(20, 12, 20, 16);
  auto* head = new QHBoxLayout();
  auto* title = new QLabel(QStringLiteral("Order Types"), body);
  title->setFont(AppTheme::font(17, QFont::Bold));
  head->addWidget(title);
  head->addStretch(1);
  auto* clear = new QPushButton(QStringLiteral("Clear"), body);
  clear->setFlat(true);
  clear->setProperty("role", QStringLiteral("dangerText"));
  clear->setVisible(!working->isEmpty());
  a11y::activateOnEnter(clear);
  head->addWidget(clear);
  head->addWidget(dialogCloseButton(body));
  column->addLayout(head);
  if (types.isEmpty()) {
    column->addWidget(new QLabel(QStringLiteral("No order types found"), body));
  }
  QList<QPushButton*> rows;
  for (const OrderTypeModel& type : types) {
    auto* row = new QPushButton(type.name, body);
    row->setCheckable(true);
    row->setChecked(working->contains(type.id));
    row->setMinimumHeight(42);
    row->setStyleSheet(AppTheme::themed(
        QStringLiteral("QPushButton { text-align: left; padding: 0 12px; background: white; border: 1px "
                       "solid %divider%; border-radius: 8px; } QPushButton:checked { background: "
                       "%selectedFill%; border: 2px solid %primary%; color: %onSelectedFill%; font-weight: bold; }"
                       "QPushButton:focus { border: 2px solid %focusRing%; }")));
    a11y::activateOnEnter(row);
    const qint64 id = type.id;
    connect(row, &QPushButton::toggled, body, [working, id, clear](bool on) {
      // The check for a contained id keeps the list free of duplicates, which would make typeLabel
      // count too many types.
      if (on && !working->contains(id)) {
        working->append(id);
      } else if (!on) {
        working->removeAll(id);
      }
      clear->setVisible(!working->isEmpty());
    });
    column->addWidget(row);
    rows << row;
  }
  auto* footer = new QHBoxLayout();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), body);
  auto* apply = new QPushButton(QStringLiteral("Apply"), body);
  for (QPushButton* button : {cancel, apply}) {
    button->setMinimumHeight(40);
    a11y::activateOnEnter(button);
    footer->addWidget(button, 1);
  }
  apply->setProperty("role", QStringLiteral("primaryAction"));
  column->addLayout(footer);
  // Closes without a value, unlike the two below: Apply hands back the working list, and Clear an
  // empty one.
  connect(cancel, &QPushButton::clicked, body, [body] { ModalSheet::of(body)->pop(); });
  connect(apply, &QPushButton::clicked, body, [body, working] { ModalSheet::of(body)->pop(QList<qint64>(*working)); });
  connect(clear, &QPushButton::clicked, body, [body] { ModalSheet::of(body)->pop(QList<qint64>{}); });
  ModalSheet::Options options;
  options.shape = ModalShape::topRounded(20);
  options.maxWidth = 480;
  QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(this, body, options);
  const std::optional<QList<qint64>> chosen = co_await ResponsiveModalUtil::awaitResult<QList<qint64>>(sheet);
  // The guard is checked first, because the screen may be gone after the wait. No result leaves
  // the filter alone, whereas an empty list is a result and removes it.
  if (guard && chosen) {
    setTypeFilter(*chosen);
  }
}

QCoro::Task<> OrderHistoryScreen::pickDates() {
  const AwaitGuard guard = m_awaits.guard();
  CustomDateBottomSheetOptions options;
  options.initialDateRange = m_range;
  // Each callback holds its own copy of the guard and checks it before using this. The range must
  // be set before fetch, which reads m_range for the request.
  options.onApply = [this, guard](DateRange range) {
    if (guard) {
      setRange(range);
      fetch();
    }
  };
  options.onReset = [this, guard] {
    if (guard) {
      // Reset goes back to the current week, worked out anew, and not to a state without a range,
      // in which fetch would do nothing.
      setRange(thisWeek(QDateTime::currentDateTime()));
      fetch();
    }
  };
  co_await CustomDateBottomSheet::show(this, options);
}

// The order is taken by value so that the coroutine owns it for as long as the pushed screen is
// open, even if render replaces the card that was clicked.
QCoro::Task<> OrderHistoryScreen::openOrder(OrderModel order) {
  co_await m_context.router.pushForResult(QStringLiteral("/order-details"), std::any(order));
}

}  // namespace velto

/*
 * Draws the order dashboard's two boards, one with a column per order status and one with a card
 * per table, along with the filter for the orders and the offline banner. Orders arrive through
 * setOrders() or setData(), are grouped by status or by booked table, and end in an
 * OrderCardListModel, whose rows a delegate paints. Opening a card by click, key or accessibility
 * press runs the OpenOrderAction handed down from the board. Both boards work out their own
 * geometry from the viewport's width and keep the keyboard's place when the data changes. The
 * table board builds a card's contents late, when the card nears the viewport, gets the focus or
 * is asked for its list, and then has to restore the tab order.
 */
#include "screens/order_dashboard/widgets/order_board_views.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/list_page.h"
#include "widgets/order_cards.h"
#include "widgets/vertical_scroll_area.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>

namespace velto {

namespace {

// Expects `q` trimmed and lower-cased, as filterDashboardOrders() passes it, because only the
// order's side is lowered here. Each test is a substring match, so "12" finds order 112 as well as
// a phone number containing 12. Absent names and phone numbers are skipped.
bool keepBySearch(const OrderModel& order, const QString& q) {
  if (order.customerName && order.customerName->toLower().contains(q)) {
    return true;
  }
  if (QString::number(order.id).contains(q)) {
    return true;
  }
  if (order.phoneNumber && order.phoneNumber->toLower().contains(q)) {
    return true;
  }
  return bookedTableNames(order).toLower().contains(q);
}

QScrollArea* makeScrollArea(QWidget* parent) {
  auto* scroll = framelessScrollArea(parent);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

// Puts the board's `page` into `scroll`. The scroll area fills a page's background in its base colour;
// the board is drawn over the dashboard's gradient (its white words and spinner, its light columns and
// placeholders), so the page stays clear.
void setBoardPage(QScrollArea* scroll, QWidget* page) {
  // The order of these two calls matters: setWidget() turns the background fill on for the widget
  // it takes, so clearing the fill first would be undone. setWidget() also deletes the page that
  // was there before.
  scroll->setWidget(page);
  page->setAutoFillBackground(false);
}

// `parent` may be null when the label is handed on to a page afterwards. Word wrap lets the text
// fit a narrow column instead of forcing the column wider.
QLabel* centredText(const QString& text, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setFont(AppTheme::font(14));
  AppTheme::setTextColor(label, color);
  return label;
}

}  // namespace

// An order must pass all three filters, and an empty filter lets everything through. The input
// order is kept. Tables are matched by name: the chosen ids are first turned into names through
// `tables`, then compared with the trimmed names in each order's booking.
QList<OrderModel> filterDashboardOrders(const QList<OrderModel>& orders, const QString& search,
                                        const QList<qint64>& orderTypeIds, const QList<qint64>& tableIds,
                                        const std::optional<QList<PropertyModel>>& tables) {
  const QString q = search.trimmed().toLower();
  QSet<QString> chosenNames;
  // Without a table list the ids can't be turned into names, so the table filter is left out
  // rather than hiding every order. With a list in which none of the ids occur, chosenNames stays
  // empty and no order passes.
  const bool byTable = !tableIds.isEmpty() && tables.has_value();
  if (byTable) {
    for (const PropertyModel& table : *tables) {
      if (tableIds.contains(table.id)) {
        chosenNames.insert(table.name);
      }
    }
  }
  QList<OrderModel> kept;
  kept.reserve(orders.size());
  for (const OrderModel& order : orders) {
    if (!q.isEmpty() && !keepBySearch(order, q)) {
      continue;
    }
    if (!orderTypeIds.isEmpty() && !orderTypeIds.contains(order.orderTypeId)) {
      continue;
    }
    if (byTable) {
      // One chosen table among those booked is enough. An order without booking details, or
      // without booked tables in them, fails as soon as the table filter is on.
      bool match = false;
      if (order.bookingDetails && order.bookingDetails->bookedProperties) {
        for (const OrderBookedProperty& booked : *order.bookingDetails->bookedProperties) {
          if (chosenNames.contains(booked.name.trimmed())) {
            match = true;
            break;
          }
        }
      }
      if (!match) {
        continue;
      }
    }
    kept << order;
  }
  return kept;
}

ConnectivityBanner::ConnectivityBanner(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("connectivity_banner"));
  // A QWidget subclass paints a style sheet background when this attribute is set; without it the
  // white text would stand on no red or other fill of its own.
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(AppTheme::themed(QStringLiteral("#connectivity_banner { background: %error%; }")));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 6, 16, 6);
  row->addWidget(AppIcons::label(AppIcon::WarningOutline, 18, Qt::white, this));
  m_label = new QLabel(QStringLiteral("Offline mode. New orders will sync when you are online."), this);
  m_label->setFont(AppTheme::font(13, QFont::Medium));
  AppTheme::setTextColor(m_label, Qt::white);
  row->addWidget(m_label, 1);
  m_failed = new QLabel(this);
  m_failed->setFont(AppTheme::font(13, QFont::Bold));
  AppTheme::setTextColor(m_failed, Qt::white);
  row->addWidget(m_failed);
  setAccessibleName(text());
  hide();
}

// The offline notice and the failure count are independent. Online with 2 failed rows shows just
// "2 offline orders could not be sent."; offline with none shows just the offline notice; online
// with none hides the banner.
void ConnectivityBanner::setState(bool online, int failedRows) {
  // A failed replay is never shown as success: the count stays until the queue sends the rows.
  if (failedRows > 0) {
    m_failed->setText(QString::number(failedRows) + (failedRows == 1
                                                         ? QStringLiteral(" offline order could not be sent.")
                                                         : QStringLiteral(" offline orders could not be sent.")));
    m_failed->show();
  } else {
    m_failed->clear();
    m_failed->hide();
  }
  m_label->setVisible(!online);
  // Comes after both labels are set, because text() reads their state.
  setAccessibleName(text());
  setVisible(!online || failedRows > 0);
}

QString ConnectivityBanner::text() const {
  QStringList parts;
  // Asks whether the label would show if the banner did. isVisible() would be false while the
  // banner itself is hidden, and setState() reads this text before it shows the banner.
  if (m_label->isVisibleTo(this)) {
    parts << m_label->text();
  }
  if (!m_failed->text().isEmpty()) {
    parts << m_failed->text();
  }
  return parts.join(QLatin1Char(' '));
}

namespace {

// Space below each card. sizeHint() adds it plus 2 pixels to the card's height, and paint() takes
// the same amounts off the item's rectangle, so a card is painted at exactly its kHeight. The two
// must change together.
constexpr int kCardGap = 12;

// Paints the cards of an OrderCardList from its model.
class OrderCardDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto* model = qobject_cast<const OrderCardListModel*>(index.model());
    if (!model) {
      return;
    }
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The current item counts as focused just while its view has the keyboard, so of several lists
    // side by side, those without the focus mark no card.
    const bool focused = (option.state & QStyle::State_HasFocus) && view && view->hasFocus();
    const bool hovered = (option.state & QStyle::State_MouseOver) != 0;
    const QRect card = option.rect.adjusted(2, 2, -2, -kCardGap);
    if (model->kind() == OrderCardListModel::Kind::full) {
      paintOrderCard(*painter, card, model->fullContent(index.row()), focused, hovered);
    } else {
      paintMinimalCard(*painter, card, model->minimalContent(index.row()), focused, hovered);
    }
  }

  // The height depends on the model's kind and not on the row, which is what lets OrderCardList
  // declare uniform item sizes.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const auto* model = qobject_cast<const OrderCardListModel*>(index.model());
    const bool full = !model || model->kind() == OrderCardListModel::Kind::full;
    return {240, (full ? OrderCard::kHeight : MinimalOrderCard::kHeight) + kCardGap + 2};
  }
};

}  // namespace

OrderCardListModel::OrderCardListModel(Kind kind, bool showRemainingTime, QObject* parent)
    : QAbstractListModel(parent), m_kind(kind), m_showRemainingTime(showRemainingTime) {}

// Drops all cached card contents and empties the slots for the new rows. The model reset also
// clears the view's current index, so callers that want to keep the keyboard's row read it before
// this call and set it again after.
void OrderCardListModel::setOrders(QList<OrderModel> orders) {
  beginResetModel();
  m_orders = std::move(orders);
  m_full.clear();
  m_minimal.clear();
  // One time for the whole list: minimal cards are worked out against this moment, whenever they
  // happen to be painted, and it moves on with the next setOrders().
  m_now = QDateTime::currentDateTimeUtc();
  // The cache of the list's own kind is the one given slots. Calling the accessor of the other
  // kind would index an empty list.
  if (m_kind == Kind::full) {
    m_full.resize(m_orders.size());
  } else {
    m_minimal.resize(m_orders.size());
  }
  endResetModel();
}

// Works out a card's content the first time its row is painted or read, then serves it from the
// cache. `row` must be within the list, as it isn't checked here. The reference holds until the
// next setOrders().
const OrderCardContent& OrderCardListModel::fullContent(int row) const {
  std::optional<OrderCardContent>& slot = m_full[row];
  if (!slot) {
    slot = orderCardContent(m_orders.at(row), false, m_showRemainingTime, true);
  }
  return *slot;
}

// Same lazy cache as fullContent(), with the time kept by setOrders() as the reference.
const MinimalCardContent& OrderCardListModel::minimalContent(int row) const {
  std::optional<MinimalCardContent>& slot = m_minimal[row];
  if (!slot) {
    slot = minimalCardContent(m_orders.at(row), m_now);
  }
  return *slot;
}

// A flat list: rows exist under the invalid root index, and a card has no children.
int OrderCardListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_orders.size());
}

QVariant OrderCardListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_orders.size()) {
    return {};
  }
  switch (role) {
    // Both roles give the card's accessible name, which goes through the same cache as painting,
    // so reading a row aloud and drawing it work from one content.
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return m_kind == Kind::full ? fullContent(index.row()).accessibleName
                                  : minimalContent(index.row()).accessibleName;
    case Qt::ToolTipRole:
      return QStringLiteral("View Order-") + QString::number(m_orders.at(index.row()).id);
    default:
      return {};
  }
}

OrderCardList::OrderCardList(OrderCardListModel::Kind kind, bool showRemainingTime, OpenOrderAction open,
                             QWidget* parent)
    : QListView(parent), m_model(new OrderCardListModel(kind, showRemainingTime, this)), m_open(std::move(open)) {
  setObjectName(QStringLiteral("order_card_list"));
  setModel(m_model);
  setItemDelegate(new OrderCardDelegate(this));
  // Lets the view measure one row instead of all of them. It holds as long as the delegate gives
  // every row of a list the same size.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The delegate's hover look needs mouse moves reported without a button held down.
  setMouseTracking(true);
  setFrameShape(QFrame::NoFrame);
  // Each card is read as an item that "press" opens, as Enter and a click do.
  a11y::describeItemView(this, [this](const QModelIndex& index) {
    if (index.isValid() && m_open) {
      m_open(m_model->order(index.row()));
    }
  });
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  // Transparent through the palette: a style sheet per list would be parsed for every list.
  QPalette clear = palette();
  clear.setColor(QPalette::Base, Qt::transparent);
  clear.setColor(QPalette::Window, Qt::transparent);
  setPalette(clear);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  // In pixels, since the list scrolls per pixel and not per item.
  verticalScrollBar()->setSingleStep(24);
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid() && m_open) {
      m_open(m_model->order(index.row()));
    }
  });
}

// In the viewport's coordinates, so it shifts as the list scrolls. It is the item's whole
// rectangle, including the gap below the painted card.
QRect OrderCardList::cardRect(int row) const { return visualRect(m_model->index(row)); }

// With a current card, the three keys open it and stop here, so the base class doesn't act on the
// same key again. Without one, or for other keys such as the arrows, the list view's own handling
// applies.
void OrderCardList::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (const QModelIndex current = currentIndex(); current.isValid() && m_open) {
        event->accept();
        m_open(m_model->order(current.row()));
        return;
      }
      break;
    default:
      break;
  }
  QListView::keyPressEvent(event);
}

void OrderCardList::focusInEvent(QFocusEvent* event) {
  // Coming in by Tab lands on the first card, so Enter has something to open.
  if (!currentIndex().isValid() && m_model->rowCount() > 0) {
    setCurrentIndex(m_model->index(0));
  }
  QListView::focusInEvent(event);
}

// The body is a stack of two pages, the "No ... orders" label and the card list, and setOrders()
// picks one. The width set here is a starting value that the board's fitColumns() may change.
OrderColumn::OrderColumn(QString title, bool showRemainingTime, const OpenOrderAction& open, QWidget* parent)
    : QWidget(parent), m_name(std::move(title)) {
  setObjectName(QStringLiteral("order_column"));
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(AppTheme::themed(QStringLiteral("#order_column { background: %1; border-radius: 14px; }"))
                    .arg(AppTheme::sheen(140).name(QColor::HexArgb)));
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 12, 8, 10);
  column->setSpacing(10);
  m_title = new QLabel(this);
  m_title->setFont(AppTheme::font(15, QFont::Bold));
  column->addWidget(m_title);
  m_body = new QStackedWidget(this);
  m_empty =
      centredText(QStringLiteral("No ") + m_name.toLower() + QStringLiteral(" orders"), AppTheme::mutedText, m_body);
  // Tab reaches an empty column too: the board scrolls to the column that has the keyboard.
  m_empty->setObjectName(QStringLiteral("order_column_empty"));
  m_empty->setFocusPolicy(Qt::TabFocus);
  m_empty->setStyleSheet(AppTheme::themed(
      QStringLiteral("#order_column_empty:focus { border: 2px solid %focusRing%; border-radius: 10px; }")));
  m_body->addWidget(m_empty);
  m_list = new OrderCardList(OrderCardListModel::Kind::full, showRemainingTime, open, m_body);
  m_list->setAccessibleName(m_name + QStringLiteral(" orders"));
  m_body->addWidget(m_list);
  column->addWidget(m_body, 1);
  // The title is still empty at this point, so setOrders() doesn't take its early return for an
  // unchanged list, and the column starts with a count of 0 and the empty label.
  setOrders({});
}

// An unchanged list returns early, which keeps the cached contents, the scroll position and the
// current card. The test on the title lets the very first call through, when both lists are empty.
void OrderColumn::setOrders(const QList<OrderModel>& orders) {
  if (m_list->cards()->orders() == orders && !m_title->text().isEmpty()) {
    return;
  }
  m_title->setText(m_name + QStringLiteral(" (") + QString::number(orders.size()) + QStringLiteral(")"));
  // Read before the model reset clears it. The keyboard keeps its row number, not its order: on
  // row 2 it stays on row 2 if the new list has three or more orders, otherwise there is no
  // current card.
  const int row = m_list->currentIndex().row();
  m_list->cards()->setOrders(orders);
  if (row >= 0 && row < orders.size()) {
    m_list->setCurrentIndex(m_list->cards()->index(row));
  }
  m_body->setCurrentWidget(orders.isEmpty() ? static_cast<QWidget*>(m_empty) : m_list);
}

QString OrderColumn::title() const { return m_title->text(); }
int OrderColumn::cardCount() const { return m_list->cards()->rowCount(); }

OrderStatusBoard::OrderStatusBoard(OpenOrderAction open, QWidget* parent)
    : QWidget(parent), m_open(std::move(open)), m_columnWidth(OrderColumn::kWidth) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_scroll = makeScrollArea(this);
  m_scroll->setObjectName(QStringLiteral("status_columns"));
  m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The viewport is watched rather than the board, because its width is what the columns have to
  // share.
  m_scroll->viewport()->installEventFilter(this);
  column->addWidget(m_scroll);
  // This signal reports focus changes in the whole application; showFocused() ignores widgets
  // outside the columns. The connection is kept so that the destructor can cut it before the child
  // widgets are destroyed.
  m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { showFocused(now); });
}

// The focus moves while the columns go: no longer heard from here.
OrderStatusBoard::~OrderStatusBoard() { disconnect(m_focusWatch); }

bool OrderStatusBoard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
    fitColumns();
  }
  return QWidget::eventFilter(watched, event);
}

// Sets one width for all shown columns. If they fit at kWidth they keep it; otherwise as many as
// fit at kMinWidth are widened to fill the viewport. Suppose a least width of 300, a gap of 10 and
// 952 pixels for four columns: (952 + 10) / 310 gives 3 in view, each (952 - 20) / 3 = 310 wide,
// with 2 pixels to spare.
void OrderStatusBoard::fitColumns() {
  if (m_shown.isEmpty() || !m_scroll->widget()) {
    return;
  }
  const int gap = OrderColumn::kGap;
  const int count = static_cast<int>(m_shown.size());
  const int available = m_scroll->viewport()->width();
  int width = OrderColumn::kWidth;
  int inView = count;
  int spare = 0;
  if (count * width + (count - 1) * gap > available) {
    // As many whole columns as fit at their least width share the board; the rest are scrolled to.
    inView = std::clamp((available + gap) / (kMinWidth + gap), 1, count);
    width = std::max(kMinWidth, (available - (inView - 1) * gap) / inView);
    spare = std::max(0, available - inView * width - (inView - 1) * gap);
  }
  m_columnWidth = width;
  m_visibleColumns = inView;
  // What the columns leave over closes the row, so that the last scroll step ends on a column.
  if (QLayout* row = m_scroll->widget()->layout()) {
    // With the spare pixels as right margin, the furthest scroll value is (count - inView) *
    // (width + gap), a whole number of columns. When all columns are in view there is nothing to
    // scroll and the margin is 0.
    row->setContentsMargins(0, 0, inView < count ? spare : 0, 0);
  }
  for (QWidget* shown : std::as_const(m_shown)) {
    // Setting a fixed width asks for a new layout, so columns that already have it are left alone.
    if (shown->width() != width || shown->minimumWidth() != width) {
      shown->setFixedWidth(width);
    }
  }
  m_scroll->horizontalScrollBar()->setSingleStep(width + gap);
  m_scroll->horizontalScrollBar()->setPageStep(inView * (width + gap));
  // New widths move the columns under the old scroll value, so the column with the keyboard is
  // brought back into view.
  if (QWidget* focused = QApplication::focusWidget()) {
    showFocused(focused);
  }
}

// A negative index goes to the first column; an index past the end stops at the scroll bar's
// maximum.
void OrderStatusBoard::scrollToColumn(int index) {
  m_scroll->horizontalScrollBar()->setValue(std::max(0, index) * (m_columnWidth + OrderColumn::kGap));
}

// Scrolls by the least number of whole columns that shows the focused one. With a pitch of 310,
// three columns in view and column 1 at the left edge, focus in column 4 scrolls to (4 - 3 + 1) *
// 310 = 620, showing columns 2 to 4, while focus in column 0 scrolls to 0.
void OrderStatusBoard::showFocused(QWidget* focused) {
  QWidget* row = m_scroll->widget();
  if (!focused || !row || !row->isAncestorOf(focused)) {
    return;
  }
  const qsizetype index = std::distance(
      m_shown.cbegin(), std::find_if(m_shown.cbegin(), m_shown.cend(),
                                     [focused](QWidget* column) { return column->isAncestorOf(focused); }));
  // The search ended without a match: the focused widget lies in the row but inside none of the
  // columns.
  if (index >= m_shown.size()) {
    return;
  }
  // The column wholly in view, the row moved by whole columns.
  QScrollBar* bar = m_scroll->horizontalScrollBar();
  const int pitch = m_columnWidth + OrderColumn::kGap;
  const int first = pitch > 0 ? bar->value() / pitch : 0;
  const int shown = std::max(1, m_visibleColumns);
  // Also taken when the row stands between two columns: at 400 with a pitch of 310 it snaps back
  // to 310, unless the focused column lies further left still.
  if (index < first || bar->value() % pitch != 0) {
    bar->setValue(static_cast<int>(std::min<qsizetype>(index, first)) * pitch);
  }
  // The bar is read again because the step above may have moved it.
  if (index >= bar->value() / pitch + shown) {
    bar->setValue(static_cast<int>(index - shown + 1) * pitch);
  }
}

namespace {

// What a column is made from: its heading, the status of the orders it takes, and whether its
// cards show the remaining time.
struct ColumnSpec {
  QString title;
  OrderStatus status;
  bool remaining;
};

// The left-to-right order of the columns, six with the pending pair and four without.
// buildColumns(), showPlaceholder() and setOrders() all take it from here, and setOrders() pairs
// specs with columns by position, so the sequence must be the same for the same flag.
QList<ColumnSpec> columnSpecs(bool showPaymentPending) {
  QList<ColumnSpec> specs;
  if (showPaymentPending) {
    specs << ColumnSpec{QStringLiteral("Pending"), OrderStatus::pending, true}
          << ColumnSpec{QStringLiteral("Payment Pending"), OrderStatus::paymentPending, true};
  }
  specs << ColumnSpec{QStringLiteral("Confirmed (Todo)"), OrderStatus::confirmed, true}
        << ColumnSpec{QStringLiteral("In Progress"), OrderStatus::inProgress, true}
        << ColumnSpec{QStringLiteral("Completed"), OrderStatus::completed, false}
        << ColumnSpec{QStringLiteral("Cancelled"), OrderStatus::cancelled, false};
  return specs;
}

}  // namespace

// Replaces the whole row with fresh, empty columns; setOrders() fills them afterwards. The scroll
// offset is read before the old row goes and set again once fitColumns() has given the new columns
// their widths.
void OrderStatusBoard::buildColumns(bool showPaymentPending) {
  const int offset = m_scroll->horizontalScrollBar()->value();
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(OrderColumn::kGap);
  m_columns.clear();
  for (const ColumnSpec& spec : columnSpecs(showPaymentPending)) {
    auto* column = new OrderColumn(spec.title, spec.remaining, m_open, row);
    layout->addWidget(column);
    m_columns << column;
  }
  // Takes up the room to the right, so columns that don't fill the board stay at the left at their
  // fixed width.
  layout->addStretch(1);
  // Switched to the new columns before the old row is deleted, so that a resize or focus change
  // during the swap doesn't walk through deleted widgets.
  m_shown = QList<QWidget*>(m_columns.cbegin(), m_columns.cend());
  setBoardPage(m_scroll, row);  // deletes the previous row
  fitColumns();
  m_scroll->horizontalScrollBar()->setValue(offset);
  m_builtWithPending = showPaymentPending;
}

void OrderStatusBoard::showPlaceholder(bool showPaymentPending) {
  // The same columns, each with a title bar and three grey cards.
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(OrderColumn::kGap);
  m_shown.clear();
  for (const ColumnSpec& spec : columnSpecs(showPaymentPending)) {
    auto* placeholder = new QWidget(row);
    m_shown << placeholder;
    placeholder->setObjectName(QStringLiteral("order_shimmer"));
    placeholder->setAttribute(Qt::WA_StyledBackground, true);
    placeholder->setStyleSheet(
        AppTheme::themed(QStringLiteral("#order_shimmer { background: %1; border-radius: 14px; }"
                                        "QWidget#bar { background: %2; border-radius: 8px; }"))
            .arg(AppTheme::sheen(102).name(QColor::HexArgb), AppTheme::sheen(191).name(QColor::HexArgb)));
    placeholder->setFixedWidth(OrderColumn::kWidth);
    auto* boxes = new QVBoxLayout(placeholder);
    boxes->setContentsMargins(10, 12, 10, 10);
    boxes->setSpacing(12);
    for (int i = 0; i < 4; ++i) {
      auto* bar = new QWidget(placeholder);
      bar->setObjectName(QStringLiteral("bar"));
      // The first bar stands for the title, the other three have the height of a full card, so
      // little moves when the real columns arrive.
      bar->setFixedHeight(i == 0 ? 22 : OrderCard::kHeight);
      boxes->addWidget(bar);
    }
    boxes->addStretch(1);
    placeholder->setAccessibleName(spec.title + QStringLiteral(" loading"));
    layout->addWidget(placeholder);
  }
  layout->addStretch(1);
  setBoardPage(m_scroll, row);
  // These columns belonged to the row that was just deleted.
  m_columns.clear();
  fitColumns();
  // No real columns stand now. The empty value differs from both true and false, so the next
  // setOrders() that isn't loading builds them.
  m_builtWithPending.reset();
}

// Splits the orders by status, keeping their order within each column. Columns are rebuilt when
// the pending flag changes or a placeholder is showing; otherwise the existing ones are updated in
// place.
void OrderStatusBoard::setOrders(const QList<OrderModel>& orders, bool showPaymentPending, bool loading) {
  if (loading) {
    showPlaceholder(showPaymentPending);
    return;
  }
  if (m_builtWithPending != showPaymentPending) {
    buildColumns(showPaymentPending);
  }
  std::map<OrderStatus, QList<OrderModel>> parts;
  for (const OrderModel& order : orders) {
    parts[order.status] << order;
  }
  const QList<ColumnSpec> specs = columnSpecs(showPaymentPending);
  for (int i = 0; i < specs.size() && i < m_columns.size(); ++i) {
    // A status without orders yields an empty list here, which clears its column. Orders whose
    // status has no column are not shown, such as pending ones while the pending pair is off.
    m_columns[i]->setOrders(parts[specs[i].status]);
  }
}

// One table of the "By Tables" grid: a rounded card with the table's name, its active orders as
// compact cards and the day's completed and cancelled counts. Until its contents are built it is an
// empty card that takes the keyboard focus (and then builds them and hands the focus on), so Tab
// reaches every table. `placed` puts a card built that way back in its place in the tab order.
class TableDashboardCard : public QWidget {
 public:
  TableDashboardCard(const OpenOrderAction& open, std::function<void()> placed, QWidget* parent)
      : QWidget(parent), m_open(open), m_placed(std::move(placed)) {
    setObjectName(QStringLiteral("table_card"));
    setFocusPolicy(Qt::StrongFocus);
  }

  // The table's data; shown at once when the contents are built, else kept for when they are.
  void setContent(const QString& name, const QList<OrderModel>& active, int completed, int cancelled) {
    if (m_name == name && m_active == active && m_completed == completed && m_cancelled == cancelled) {
      return;
    }
    m_name = name;
    m_active = active;
    m_completed = completed;
    m_cancelled = cancelled;
    setAccessibleName(name);
    if (m_list) {
      fill();
    }
  }

  const QString& name() const { return m_name; }
  bool isBuilt() const { return m_list != nullptr; }

  // Runs once; later calls return at once. m_list doubles as the mark that the contents exist, and
  // setContent() and focusInEvent() test it too.
  void build() {
    if (m_list) {
      return;
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    m_title = new QLabel(this);
    m_title->setFont(AppTheme::font(18, QFont::Bold));
    AppTheme::setTextColor(m_title, Qt::white);
    column->addWidget(m_title);
    m_list = new OrderCardList(OrderCardListModel::Kind::minimal, false, m_open, this);
    column->addWidget(m_list, 1);
    m_counts = new QLabel(this);
    m_counts->setFont(AppTheme::font(12, QFont::DemiBold));
    column->addWidget(m_counts);
    // The list takes the focus from now on. (Qt puts the card with its new children at the end of
    // the tab order: the view puts it back.)
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_list);
    fill();
    // Children added to a widget that is already visible stay hidden until shown. The counts label
    // is left out because fill() decides whether it shows.
    m_title->show();
    m_list->show();
  }

  // Builds the contents if needed but doesn't call m_placed, so the caller has to put the tab
  // order right, as ByTableDashboardView::lists() does.
  OrderCardList* list() {
    build();
    return m_list;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::tableCardFill);
    painter.drawRoundedRect(QRectF(rect()), 16, 16);
  }

  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    // Reached while the card is unbuilt; afterwards the focus proxy sends the focus to the list.
    // The tab order is restored before the focus moves on, so the next Tab leads to the following
    // table. The reason is passed along so the list sees how the focus came.
    if (!m_list) {
      build();
      if (m_placed) {
        m_placed();
      }
      m_list->setFocus(event->reason());
    }
  }

 private:
  // Needs the contents to be built. A change in the counts or name alone leaves the list's model
  // untouched, and with it the cached cards and the scroll position.
  void fill() {
    m_title->setText(m_name);
    m_list->setAccessibleName(m_name + QStringLiteral(" orders"));
    if (m_list->cards()->orders() != m_active) {
      // A poll that changes this table keeps the keyboard on the same row.
      const int row = m_list->currentIndex().row();
      m_list->cards()->setOrders(m_active);
      if (row >= 0 && row < m_active.size()) {
        m_list->setCurrentIndex(m_list->cards()->index(row));
      }
    }
    // A count of zero is left out, and with both at zero the label hides and gives its height to
    // the list. The text is HTML, where plain spaces would collapse, hence the non-breaking ones
    // between the two counts.
    QStringList parts;
    if (m_completed > 0) {
      parts << QStringLiteral("<span style='color:%1'>completed ").arg(AppTheme::successSoft.name()) +
                   QString::number(m_completed) + QStringLiteral("</span>");
    }
    if (m_cancelled > 0) {
      parts << QStringLiteral("<span style='color:%1'>cancelled ").arg(AppTheme::errorSoft.name()) +
                   QString::number(m_cancelled) + QStringLiteral("</span>");
    }
    m_counts->setText(parts.join(QStringLiteral("&nbsp;&nbsp;")));
    m_counts->setVisible(!parts.isEmpty());
  }

  OpenOrderAction m_open;
  // Run after a build caused by the focus; the view passes restoreTabOrder() here.
  std::function<void()> m_placed;
  QString m_name;
  QList<OrderModel> m_active;
  int m_completed = 0;
  int m_cancelled = 0;
  QLabel* m_title = nullptr;
  // Null until build() has run.
  OrderCardList* m_list = nullptr;
  QLabel* m_counts = nullptr;
};

ByTableDashboardView::ByTableDashboardView(OpenOrderAction open, QWidget* parent)
    : QWidget(parent), m_open(std::move(open)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_scroll = makeScrollArea(this);
  m_scroll->setObjectName(QStringLiteral("table_grid"));
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  column->addWidget(m_scroll);
  // The kit's page, for the whole life of the view, inside the grid's scroll area (its bar always
  // shows, so nothing moves when the grid comes or goes): a white spinner while the tables load, their
  // failure's message, the empty notice or the grid, each 16 pixels in from the edges and at the top.
  // The cards are moved within the grid.
  m_page = new ListPage(QStringLiteral("table_grid"));
  constexpr int kTableGridMargin = 16;
  const QMargins margins(kTableGridMargin, kTableGridMargin, kTableGridMargin, kTableGridMargin);
  kit::SpinnerLook waiting;
  waiting.size = 24;
  waiting.strokeWidth = 3;
  waiting.color = QColor(Qt::white);
  waiting.top = 0;
  waiting.margins = margins;
  m_page->setLoadingLook(waiting);
  auto* failure = new QWidget();
  auto* failureColumn = new QVBoxLayout(failure);
  failureColumn->setContentsMargins(margins);
  QLabel* message = centredText(QString(), Qt::white, failure);
  failureColumn->addWidget(message);
  failureColumn->addStretch(1);
  m_page->setFailureContent(failure, message);
  m_page->setListSpacing(margins, 0);  // the empty notice stands where the grid would
  m_page->setEmptyContent(
      centredText(QStringLiteral("No tables with active orders. Add an order to see it here."), Qt::white, nullptr),
      Qt::AlignTop);
  auto* content = new QWidget();
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(margins);
  m_grid = new QWidget(content);
  m_gridLayout = new QGridLayout(m_grid);
  m_gridLayout->setContentsMargins(0, 0, 0, 0);
  contentColumn->addWidget(m_grid);
  contentColumn->addStretch(1);
  m_page->setContent(content);
  setBoardPage(m_scroll, m_page);
  // Scrolling is what brings unbuilt cards near the viewport.
  connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildVisible(); });
}

ByTableDashboardView::~ByTableDashboardView() = default;

QStringList ByTableDashboardView::shownTables() const {
  QStringList names;
  for (const TableDashboardCard* card : m_order) {
    names << card->name();
  }
  return names;
}

// Builds every shown card, however far down, since a list exists only in a built one. The tab
// order is restored once at the end instead of after each card.
QList<OrderCardList*> ByTableDashboardView::lists() {
  QList<OrderCardList*> lists;
  bool built = false;
  for (TableDashboardCard* card : m_order) {
    // Must be read before list(), which builds the card.
    built = built || !card->isBuilt();
    lists << card->list();
  }
  if (built) {
    restoreTabOrder();
  }
  return lists;
}

int ByTableDashboardView::builtCards() const {
  return static_cast<int>(
      std::count_if(m_order.cbegin(), m_order.cend(), [](const TableDashboardCard* card) { return card->isBuilt(); }));
}

// Groups the orders by booked table id, then walks `tables` to make or reuse one card for each
// table with active orders. Cards are kept by table id, so a table that stays on the board keeps
// its widget, its scroll position and its keyboard row through a refresh.
void ByTableDashboardView::setData(const QList<OrderModel>& orders, const std::optional<QList<PropertyModel>>& tables,
                                   const QString& tableError, bool tablesLoading) {
  // The dashboard hands over its list on every state change of its holders; an unchanged list
  // changes nothing.
  Input input{orders, tables, tableError, tablesLoading};
  if (m_input == input) {
    return;
  }
  m_input = std::move(input);
  // One repaint and one layout pass for the whole change.
  const bool updates = updatesEnabled();
  setUpdatesEnabled(false);
  QList<TableDashboardCard*> shown;
  QHash<qint64, TableDashboardCard*> kept;
  // On an error or while loading, no cards are collected, so all the present ones are removed
  // further down.
  if (tableError.isEmpty() && !tablesLoading) {
    QHash<qint64, QList<OrderModel>> active;
    QHash<qint64, int> completed;
    QHash<qint64, int> cancelled;
    for (const OrderModel& order : orders) {
      if (!order.bookingDetails || !order.bookingDetails->bookedProperties) {
        continue;
      }
      // An order booked at two tables counts at both. Any status other than completed or cancelled
      // makes it active.
      for (const OrderBookedProperty& booked : *order.bookingDetails->bookedProperties) {
        switch (order.status) {
          case OrderStatus::completed:
            ++completed[booked.id];
            break;
          case OrderStatus::cancelled:
            ++cancelled[booked.id];
            break;
          default:
            active[booked.id] << order;
        }
      }
    }
    // Cards follow the sequence of `tables`. A table with 3 completed and no active orders gets no
    // card, a booked id that isn't in the list is left out, and an id listed twice gets one card.
    for (const PropertyModel& table : tables.value_or(QList<PropertyModel>{})) {
      const auto found = active.constFind(table.id);
      if (found == active.cend() || found->isEmpty() || kept.contains(table.id)) {
        continue;
      }
      // Taking the card out of m_cards means that what is left there after the loop belongs to
      // tables no longer shown. An unknown id gives null, and a new card is made.
      TableDashboardCard* card = m_cards.take(table.id);
      if (!card) {
        card = new TableDashboardCard(
            m_open, [this] { restoreTabOrder(); }, m_grid);
      }
      card->setContent(table.name, *found, completed.value(table.id), cancelled.value(table.id));
      kept.insert(table.id, card);
      shown << card;
    }
  }
  std::swap(m_cards, kept);
  // What is left over are the cards of tables that no longer have active orders.
  for (TableDashboardCard* card : std::as_const(kept)) {
    // Hidden at once because deleteLater() keeps the widget alive until control is back in the
    // event loop.
    card->hide();
    m_gridLayout->removeWidget(card);
    card->deleteLater();
  }
  // Compares the cards themselves, so an update that changes just their contents leaves the grid's
  // placement alone. Whenever a card was removed above, the lists differ and m_order lets go of it
  // here.
  if (shown != m_order) {
    m_order = std::move(shown);
    restoreTabOrder();
    m_columns = 0;  // placed again by relayout()
  }
  // An error takes precedence over loading, and loading over the empty notice.
  if (!tableError.isEmpty()) {
    m_page->showFailure(tableError);
  } else if (tablesLoading) {
    m_page->showLoading();
  } else if (m_order.isEmpty()) {
    m_page->showEmpty();
  } else {
    m_page->showContent();
  }
  relayout();
  // Puts back the earlier state instead of plain true, so a caller that had paused updates keeps
  // them paused.
  setUpdatesEnabled(updates);
}

void ByTableDashboardView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void ByTableDashboardView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Laid out while its tab was hidden, the grid had no real width yet.
  relayout();
}

// Fits as many columns of at least 300 pixels as the width allows and shares the rest among them.
// In a wide window with a 1032 pixel viewport, 1000 remain inside the margins: (1000 + 16) / 316
// gives 3 columns, each (1000 - 32) / 3 = 322 wide and 322 / 0.8 = 402 high.
void ByTableDashboardView::relayout() {
  if (m_order.isEmpty()) {
    return;
  }
  const bool narrow = window()->width() <= 600;
  const int spacing = narrow ? 4 : 16;
  const double ratio = narrow ? 0.88 : 0.8;
  const int scrollBar = m_scroll->verticalScrollBar()->isVisible() ? m_scroll->verticalScrollBar()->width() : 0;
  // The larger of two measures, as the viewport's width may lag behind the view's own until its
  // layout has run. The 32 is the page's margin of 16 on both sides, and the floor of 200 keeps
  // the cells from collapsing.
  const int available = std::max(200, std::max(m_scroll->viewport()->width(), width() - scrollBar) - 32);
  const int columns = std::max(1, (available + spacing) / (300 + spacing));
  const int cellWidth = (available - spacing * (columns - 1)) / columns;
  const int cellHeight = static_cast<int>(cellWidth / ratio);
  // Cards are placed again just when the column count differs, which setData() forces by setting
  // it to 0. All are taken out first, so that none is left in an old cell.
  if (columns != m_columns) {
    for (TableDashboardCard* card : m_order) {
      m_gridLayout->removeWidget(card);
    }
    for (int i = 0; i < m_order.size(); ++i) {
      m_gridLayout->addWidget(m_order[i], i / columns, i % columns);
    }
    m_columns = columns;
  }
  m_gridLayout->setSpacing(spacing);
  for (TableDashboardCard* card : m_order) {
    if (card->size() != QSize(cellWidth, cellHeight)) {
      card->setFixedSize(cellWidth, cellHeight);
    }
  }
  m_cellHeight = cellHeight;
  m_spacing = spacing;
  buildVisible();
}

// Builds the cards in the rows near the viewport; once built, a card stays so when scrolled away.
// A hidden view builds nothing, and the relayout() in showEvent() catches up. With rows of 418
// pixels, three columns, a viewport of 800 and a scroll value of 1000, `top` is 984 and rows 2 to
// 6 are built, that is cards 6 to 20.
void ByTableDashboardView::buildVisible() {
  if (m_order.isEmpty() || m_columns == 0 || !isVisible()) {
    return;
  }
  // The rows within the viewport and one viewport's height below it, worked out from the grid's
  // shape (the page's margin above it) rather than from a layout pass that has not run yet.
  const int height = m_scroll->viewport()->height();
  const int top = m_scroll->verticalScrollBar()->value() - 16;
  const int rowHeight = m_cellHeight + m_spacing;
  if (rowHeight <= 0) {
    return;
  }
  const int first = std::max(0, top / rowHeight);
  const int last = (top + 2 * height) / rowHeight;
  // The last row may be only partly filled, so the end is capped at the number of cards.
  const qsizetype end = std::min<qsizetype>(m_order.size(), static_cast<qsizetype>(last + 1) * m_columns);
  bool built = false;
  for (qsizetype i = static_cast<qsizetype>(first) * m_columns; i < end; ++i) {
    if (!m_order[i]->isBuilt()) {
      m_order[i]->build();
      built = true;
    }
  }
  if (built) {
    restoreTabOrder();
  }
}

// Links each card to the next, so the whole sequence is set anew wherever a freshly built card had
// ended up. Needed after each change to m_order and after each build; with fewer than two cards
// there is nothing to link.
void ByTableDashboardView::restoreTabOrder() {
  // Tab goes through the cards (a built one through its list) as they are shown.
  for (qsizetype i = 1; i < m_order.size(); ++i) {
    QWidget::setTabOrder(m_order[i - 1], m_order[i]);
  }
}

}  // namespace velto

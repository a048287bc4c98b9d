/*
 * Shows the inventory's entry page: two action cards with the dates of the last receipt and
 * closing, links to the activities and the full list, and the branch's stock rows. fetchStocks()
 * adds one event to the stock bloc and one to the timeline bloc; their state changes come back to
 * renderStocks() and renderTimeline(), which draw from the state the bloc holds. The pages opened
 * from the action cards go through pushAndRefresh(), which fetches again on return. The last drawn
 * stock state is remembered, so an unchanged answer leaves the rows alone.
 */
#include "screens/inventory/dashboard/inventory_dashboard_screen.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/stock_bloc/stock_bloc.h"
#include "blocs/stock_timeline_bloc/stock_timeline_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/clock.h"
#include "core/utils/date_format.h"
#include "core/utils/detach.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_bar_actions.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_numbers.h"
#include "widgets/list_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <any>

namespace velto {

// Counts whole spans of 86,400 seconds rather than calendar days: 90,000 seconds gives 1 and
// "Yesterday", 259,200 gives "3 days ago", and from seven spans on the local date is written out.
QString shortRelativeDate(const QString& text, const QDateTime& now) {
  if (text.isEmpty()) {
    return {};
  }
  const QDateTime moment = parseIsoDateTime(text);
  if (!moment.isValid()) {
    return text;
  }
  const qint64 days = moment.secsTo(now) / 86400;
  if (days == 0) {
    return QStringLiteral("Today");
  }
  if (days == 1) {
    return QStringLiteral("Yesterday");
  }
  if (days < 7) {
    return QString::number(days) + QStringLiteral(" days ago");
  }
  return QLocale(QLocale::English).toString(moment.toLocalTime().date(), QStringLiteral("d MMM"));
}

// The title is stored as the button's text, which paintEvent() reads back through text(). The
// fixed vertical policy with sizeHint() holds the card at 118 pixels while its width follows the
// row.
InventoryActionCard::InventoryActionCard(QString title, bool highlighted, QWidget* parent)
    : QAbstractButton(parent), m_highlighted(highlighted) {
  setText(title);
  setAccessibleName(title);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumHeight(118);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  a11y::activateOnEnter(this);
}

// No value becomes an empty string, which leaves the subtitle's line blank without moving
// anything, since the texts are painted at fixed positions. The card draws itself, so a new text
// needs update() to show.
void InventoryActionCard::setSubtitle(const std::optional<QString>& subtitle) {
  m_subtitle = subtitle.value_or(QString());
  setAccessibleDescription(m_subtitle);
  update();
}

// QAbstractButton draws nothing of its own, so the whole look is here. From the top: the icon
// square at 16 to 52, the title at 60 to 82 and the subtitle at 84 to 102, which leaves a 16 pixel
// margin at the bottom of the 118.
void InventoryActionCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the 1 pixel border inside the widget; on the bare rectangle, half
  // of it would be clipped.
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor fill = Qt::white;
  QColor border = AppTheme::inputBorder;
  QColor square = AppTheme::hoverFill;
  QColor icon = AppTheme::slateText;
  if (m_highlighted) {
    fill = AppTheme::primary;
    fill.setAlphaF(0.10);
    border = AppTheme::primary;
    border.setAlphaF(0.30);
    square = AppTheme::primary;
    square.setAlphaF(0.20);
    icon = AppTheme::primary;
  }
  painter.setPen(QPen(border, 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(card, 12, 12);
  const QRectF squareRect(16, 16, 36, 36);
  painter.setPen(Qt::NoPen);
  painter.setBrush(square);
  painter.drawRoundedRect(squareRect, 8, 8);
  // Seven pixels off each side of the 36 pixel square leaves 22, the size asked of the pixmap, so
  // the icon is drawn without scaling.
  painter.drawPixmap(squareRect.adjusted(7, 7, -7, -7).toRect(),
                     AppIcons::pixmap(m_highlighted ? AppIcon::Plus : AppIcon::Box, 22, icon));
  painter.setPen(AppTheme::onSurface);
  painter.setFont(AppTheme::font(16, QFont::Bold));
  painter.drawText(QRectF(16, 60, width() - 32, 22), Qt::AlignLeft | Qt::AlignVCenter, text());
  painter.setPen(AppTheme::slateText);
  painter.setFont(AppTheme::font(12));
  // The metrics come from the font just set on the painter, so the text is shortened to the same
  // 32 pixels less than the card's width that it is drawn in.
  painter.drawText(QRectF(16, 84, width() - 32, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(painter.font()).elidedText(m_subtitle, Qt::ElideRight, width() - 32));
  // Painted last, so that the fill and the border do not cover the ring.
  if (hasFocus()) {
    a11y::paintFocusRing(painter, card, 12);
  }
}

InventoryDashboardScreen::InventoryDashboardScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("InventoryDashboardScreen"));
  kit::paintBackground(this, Qt::white);
  auto* column = kit::flushColumn(this);
  kit::TitleBar bar = kit::pageTitleBar(QStringLiteral("Inventory"), nullptr, this);
  QPushButton* refresh = kit::linkButton(QString(), AppTheme::primary, bar.widget,
                                         AppIcons::pixmap(AppIcon::Refresh, 20, AppTheme::primary));
  refresh->setObjectName(QStringLiteral("inventory_refresh"));
  refresh->setAccessibleName(QStringLiteral("Refresh"));
  refresh->setToolTip(QStringLiteral("Refresh"));
  connect(refresh, &QPushButton::clicked, this, &InventoryDashboardScreen::fetchStocks);
  bar.trailing->addWidget(refresh);
  bar.trailing->addWidget(new AppBarActions(context, true, false, bar.widget));
  column->addWidget(bar.widget);
  // The platform's refresh key does the same as the button in the title bar.
  auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
  connect(shortcut, &QShortcut::activated, this, &InventoryDashboardScreen::fetchStocks);

  auto* page = new QWidget();
  kit::paintBackground(page, Qt::white);
  auto* body = new QVBoxLayout(page);
  body->setContentsMargins(16, 16, 16, 16);
  body->setSpacing(16);

  auto* linkRow = new QHBoxLayout();
  linkRow->addStretch(1);
  m_activities = kit::linkButton(QStringLiteral("Activities"), AppTheme::primary, page,
                                 AppIcons::pixmap(AppIcon::ChevronRight, 16, AppTheme::primary));
  m_activities->setObjectName(QStringLiteral("dashboard_activities"));
  m_activities->setLayoutDirection(Qt::RightToLeft);  // the chevron after the word
  connect(m_activities, &QPushButton::clicked, this,
          [this] { m_context.router.push(QStringLiteral("/inventory/activities")); });
  linkRow->addWidget(m_activities);
  body->addLayout(linkRow);

  auto* cards = new QHBoxLayout();
  cards->setSpacing(16);
  m_addCard = new InventoryActionCard(QStringLiteral("Add Stock"), true, page);
  m_addCard->setObjectName(QStringLiteral("dashboard_add_stock"));
  m_closeCard = new InventoryActionCard(QStringLiteral("Close Stock"), false, page);
  m_closeCard->setObjectName(QStringLiteral("dashboard_close_stock"));
  // A click handler cannot await, so the task is handed to detach. The two links, by contrast, use
  // a plain push and fetch nothing when the user comes back.
  connect(m_addCard, &QAbstractButton::clicked, this, [this] {
    detach(pushAndRefresh(QStringLiteral("/inventory/create-stock-in")), QStringLiteral("inventory.dashboard"));
  });
  connect(m_closeCard, &QAbstractButton::clicked, this, [this] {
    detach(pushAndRefresh(QStringLiteral("/inventory/create-stock-closing")), QStringLiteral("inventory.dashboard"));
  });
  cards->addWidget(m_addCard, 1);
  cards->addWidget(m_closeCard, 1);
  body->addLayout(cards);

  auto* header = new QHBoxLayout();
  header->addWidget(kit::text(QStringLiteral("Current"), 18, QFont::Bold, AppTheme::onSurface, page));
  header->addStretch(1);
  m_explore = kit::linkButton(QStringLiteral("Explore Items"), AppTheme::primary, page,
                              AppIcons::pixmap(AppIcon::ChevronRight, 16, AppTheme::primary));
  m_explore->setObjectName(QStringLiteral("dashboard_explore"));
  m_explore->setLayoutDirection(Qt::RightToLeft);
  connect(m_explore, &QPushButton::clicked, this,
          [this] { m_context.router.push(QStringLiteral("/inventory/stocks")); });
  header->addWidget(m_explore);
  body->addLayout(header);

  m_section = new QWidget(page);
  m_section->setObjectName(QStringLiteral("dashboard_stock_section"));
  auto* sectionColumn = new QVBoxLayout(m_section);
  sectionColumn->setContentsMargins(0, 0, 0, 0);
  // The section's states on the kit's page; its rows are the page's content, since the dashboard
  // scrolls them with the cards above.
  m_sectionPage = new ListPage(QStringLiteral("dashboard_stock"), m_section);
  sectionColumn->addWidget(m_sectionPage);
  // Holds the stock rows apart from the section's other states: renderStocks() empties and refills
  // this widget's layout, while m_sectionPage chooses whether it is on show.
  auto* rows = new QWidget();
  m_sectionLayout = kit::flushColumn(rows, 12);
  m_sectionPage->setContent(rows);
  const kit::EmptyState empty = kit::emptyState(
      QStringLiteral("No stock items"), QStringLiteral("Add your first stock item to get started"),
      QStringLiteral("Create Stock Item"),
      [this] { detach(pushAndRefresh(QStringLiteral("/inventory/add-stock")), QStringLiteral("inventory.dashboard")); },
      m_sectionPage);
  m_sectionPage->setEmptyContent(empty.widget);
  // Retrying asks for the stocks alone; the timeline is left as it is, unlike in fetchStocks().
  connect(m_sectionPage, &ListPage::retryRequested, this, [this] {
    if (const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
        branch && m_stocks) {
      m_stocks->add(FetchStocks{
          .branchId = *branch, .query = std::nullopt, .stockType = std::nullopt, .refresh = false, .perPage = 100});
    }
  });
  body->addWidget(m_section);
  body->addStretch(1);
  column->addWidget(kit::scrollArea(page, this), 1);

  m_stocks = &context.providers.read<StockBloc>();
  m_timeline = &context.providers.read<StockTimelineBloc>();
  // The order of these steps matters. The cards and the section's layout must exist before the
  // first render, the connections must stand before the fetch so that its answers are seen, and
  // the two renders show at once whatever the blocs already hold.
  connect(m_stocks, &BlocBase::stateChanged, this, &InventoryDashboardScreen::renderStocks);
  connect(m_timeline, &BlocBase::stateChanged, this, &InventoryDashboardScreen::renderTimeline);
  renderTimeline();
  renderStocks();
  fetchStocks();
}

// Requests both halves of the page or neither: with no branch selected, or with either bloc gone,
// nothing is sent.
void InventoryDashboardScreen::fetchStocks() {
  const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
  if (!branch || !m_stocks || !m_timeline) {
    return;
  }
  m_stocks->add(FetchStocks{
      .branchId = *branch, .query = std::nullopt, .stockType = std::nullopt, .refresh = false, .perPage = 100});
  // One entry per page is enough here, since renderTimeline() reads only lastAdded and lastClosed
  // and not the entries.
  m_timeline->add(FetchStockTimeline{.branchId = *branch, .refresh = false, .perPage = 1});
}

// Opens a page and fetches again once it has closed, whatever result it gave. The location is
// taken by value because a coroutine keeps its own copy of such a parameter; a reference could
// dangle once the caller has moved on.
QCoro::Task<> InventoryDashboardScreen::pushAndRefresh(QString location) {
  const AwaitGuard guard = m_awaits.guard();
  co_await m_context.router.pushForResult(location);
  // The screen may be gone by the time the pushed page answers, so the guard, taken before the
  // wait, is tested before any member is used.
  if (!guard) {
    co_return;
  }
  fetchStocks();
}

// Sets both subtitles from the timeline. A loaded state without a date clears the line, one with a
// date two days old reads "Last added: 2 days ago", and any state other than loaded shows the bare
// prefix.
void InventoryDashboardScreen::renderTimeline() {
  const QString addedPrefix = QStringLiteral("Last added: ");
  const QString closedPrefix = QStringLiteral("Last Closed: ");
  const StockTimelineState state = m_timeline ? m_timeline->state() : StockTimelineState{};
  if (const auto* loaded = std::get_if<StockTimelineLoaded>(&state)) {
    const QDateTime now = Clock::current().now();
    auto subtitle = [&](const QString& prefix, const std::optional<QString>& value) -> std::optional<QString> {
      if (!value) {
        return std::nullopt;
      }
      return prefix + shortRelativeDate(*value, now);
    };
    m_addCard->setSubtitle(subtitle(addedPrefix, loaded->lastAdded));
    m_closeCard->setSubtitle(subtitle(closedPrefix, loaded->lastClosed));
  } else {
    m_addCard->setSubtitle(addedPrefix);
    m_closeCard->setSubtitle(closedPrefix);
  }
}

void InventoryDashboardScreen::renderStocks() {
  // The rows stay when the answer shows what they show already (a refresh starting, or answered
  // with the same items): built again, they would take the keyboard off the row it is on.
  StockState state = m_stocks ? m_stocks->state() : StockState{};
  // The flag is cleared on a local copy, so the bloc's own state is untouched and two states that
  // differ only in this flag compare as equal.
  if (auto* loaded = std::get_if<StockLoaded>(&state)) {
    loaded->isRefreshing = false;
  }
  // m_shownStocks starts out empty, and an empty optional equals no state, so the first call
  // always draws.
  if (m_shownStocks == state) {
    return;
  }
  m_shownStocks = state;
  // takeAt() hands the layout item to the caller, who must delete it, and deleting the item does
  // not delete its widget. The widget is therefore fetched first and removed by itself.
  while (QLayoutItem* item = m_sectionLayout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // deleteLater() waits for the event loop; hiding the old row first keeps it from showing
      // beside the new ones until then.
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  if (std::holds_alternative<StockLoading>(state)) {
    m_sectionPage->showLoading();
  } else if (const auto* failure = std::get_if<StockFailure>(&state)) {
    m_sectionPage->showFailure(failure->message);
  } else if (const auto* loaded = std::get_if<StockLoaded>(&state)) {
    for (const StockModel& stock : loaded->stocks) {
      // Rows are made as children of the widget that holds the layout, so they scroll and are
      // hidden along with it.
      m_sectionLayout->addWidget(stockRow(stock, m_sectionLayout->parentWidget()));
    }
    if (loaded->stocks.isEmpty()) {
      m_sectionPage->showRows({});
    } else {
      m_sectionPage->showContent();
    }
  } else {
    // Reached by a state that is neither loading, failed nor loaded: the section stays blank
    // rather than claiming that there is no stock.
    m_sectionPage->showBlank();
  }
  a11y::orderTabsAsTree(this);
}

// Works out how much one package holds from totals: the converted balance of a packaging divided
// by the number of its packages. Entries of 2 and 1 boxes with a converted balance of 36 kg give
// 36 / 3, so both lines end in "12.00 kg".
QStringList InventoryDashboardScreen::packagingLines(const StockModel& stock) {
  const BalanceGroupModel& balance = stock.balanceData;
  QMap<qint64, double> packages;
  // Sums every entry, not just the two that get a line, because the converted balance it is
  // divided into covers the packaging as a whole.
  for (const BalanceRawItemModel& entry : balance.raw) {
    packages[entry.conversion ? entry.conversion->id : 0] += entry.quantity;
  }
  QStringList lines;
  for (qsizetype i = 0; i < balance.raw.size() && i < 2; ++i) {
    const BalanceRawItemModel& entry = balance.raw.at(i);
    QString line = kit::plainNumber(entry.quantity) + QLatin1Char(' ') + entry.unit.value_or(QString());
    const BalanceConversionItemModel* match = nullptr;
    if (entry.conversion) {
      // The converted balance is found by the conversion's id, not by position; an entry with no
      // conversion or no match keeps just its quantity and unit.
      for (const BalanceConversionItemModel& converted : balance.conversion) {
        if (converted.conversion.id == entry.conversion->id) {
          match = &converted;
          break;
        }
      }
    }
    if (match) {
      const double total = packages.value(entry.conversion->id);
      // A total of zero or less gives a content of 0 instead of a division by zero.
      const double content = total > 0 ? match->baseValue / total : 0;
      line += QStringLiteral(" × ") + kit::fixed(content, 2) + QLatin1Char(' ') + match->baseUnit.value_or(QString());
    }
    lines << line;
  }
  return lines;
}

// Builds one stock item as a single large button, with the name, type and packaging lines on the
// left and the total balance on the right. An item without a name is called "Unknown Item" on
// screen and in the accessible texts alike.
QWidget* InventoryDashboardScreen::stockRow(const StockModel& stock, QWidget* parent) {
  auto* row = new TapArea(parent);
  row->setObjectName(QStringLiteral("dashboard_stock_row"));
  AppTheme::setRole(row, QStringLiteral("card"));
  row->setFocusRingRadius(12);
  row->setCursor(Qt::PointingHandCursor);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(16, 12, 16, 12);
  auto* lines = new QVBoxLayout();
  lines->setSpacing(2);
  const QString name = stock.name.value_or(QStringLiteral("Unknown Item"));
  const QString type =
      stock.stockType == StockStockType::raw ? QStringLiteral("Raw Ingredient") : QStringLiteral("Product");
  lines->addWidget(kit::text(name, 16, QFont::DemiBold, AppTheme::onSurface, row));
  lines->addWidget(kit::text(type, 12, QFont::Normal, AppTheme::slateText, row));
  const QStringList packaging = packagingLines(stock);
  for (const QString& line : packaging) {
    lines->addWidget(kit::text(line, 11, QFont::Normal, AppTheme::slateText, row));
  }
  QAbstractButton* viewAll = nullptr;
  // The limit of 2 must match the one in packagingLines(): the link appears just when there are
  // entries that got no line.
  if (stock.balanceData.raw.size() > 2) {
    viewAll = kit::linkButton(QStringLiteral("View All"), AppTheme::primary, row,
                              AppIcons::pixmap(AppIcon::ChevronRight, 12, AppTheme::primary));
    viewAll->setObjectName(QStringLiteral("dashboard_view_all"));
    viewAll->setFont(AppTheme::font(11, QFont::DemiBold));
    viewAll->setLayoutDirection(Qt::RightToLeft);
    viewAll->setAccessibleName(QStringLiteral("View All, ") + name);
    lines->addWidget(viewAll, 0, Qt::AlignLeft);
  }
  layout->addLayout(lines, 1);
  const QString balance = kit::fixed(stock.balanceTotal, 2) + QLatin1Char(' ') + stock.balanceUnit.value_or(QString());
  QLabel* total = kit::text(balance, 16, QFont::Bold, AppTheme::onSurface, row);
  total->setObjectName(QStringLiteral("dashboard_stock_balance"));
  layout->addWidget(total, 0, Qt::AlignRight | Qt::AlignVCenter);
  row->setAccessibleName(name);
  // The row is announced as one control, so its description repeats what the labels show, for
  // instance "Product, 5.00 kg", followed by the packaging lines if there are any.
  row->setAccessibleDescription(
      QStringList({type, balance}).join(QStringLiteral(", ")) +
      (packaging.isEmpty() ? QString() : QStringLiteral(", ") + packaging.join(QStringLiteral(", "))));
  // The handler outlives the state this reference points into, so it carries its own copy, which
  // is also what the ledger route receives.
  const StockModel copy = stock;
  auto open = [this, copy] { m_context.router.push(QStringLiteral("/inventory/stock-ledger"), copy); };
  connect(row, &QAbstractButton::clicked, this, open);
  if (viewAll) {
    // The link is a button of its own inside the row and takes its own clicks, so it must be
    // connected separately to open the same ledger.
    connect(viewAll, &QAbstractButton::clicked, this, open);
  }
  return row;
}

}  // namespace velto

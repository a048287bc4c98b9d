/*
 * Lists the selected branch's stock items, with a search field, optional type tabs and a button
 * for adding an item. Typing, clearing, changing tab and retrying go through fetchStocks, which
 * adds the current tab's type to the request; the page's own refresh sends its event directly. The
 * stock bloc answers with states, and render turns each into the page's loading, failure, blank or
 * row view. The constructor depends on its order: the bloc is read and followed after the widgets
 * are built, and the first fetch comes last.
 */
#include "screens/inventory/stock_list/stock_list_screen.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/stock_bloc/stock_bloc.h"
#include "core/bloc/providers.h"
#include "core/network/app_config.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/icon_button.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_numbers.h"
#include "widgets/list_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// Builds one row of the list: name and type badge above, balance below, chevron at the right. The
// whole card is the tap target, and it belongs to the given parent.
QWidget* stockItemCard(const StockModel& stock, const std::function<void()>& onTap, QWidget* parent) {
  auto* card = new TapArea(parent);
  card->setObjectName(QStringLiteral("stock_item_card"));
  AppTheme::setRole(card, QStringLiteral("surfacePanel"));
  card->setFocusRingRadius(6);
  card->setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(4, 12, 4, 12);
  auto* lines = new QVBoxLayout();
  lines->setSpacing(4);
  auto* titleRow = new QHBoxLayout();
  titleRow->setSpacing(8);
  // An item without a name is titled by its product id, for example "Product #7".
  const QString name = stock.name.value_or(QStringLiteral("Product #") +
                                           (stock.productId ? QString::number(*stock.productId) : QString()));
  titleRow->addWidget(kit::text(name, 16, QFont::Bold, AppTheme::onSurface, card));
  // Only the raw type gets the ingredient badge; whatever else the item carries reads as
  // "Product".
  const QString type =
      stock.stockType == StockStockType::raw ? QStringLiteral("Raw Ingredient") : QStringLiteral("Product");
  QLabel* badge = kit::text(type, 10, QFont::Normal, Qt::black, card);
  badge->setStyleSheet(
      AppTheme::themed(QStringLiteral("color: black; border: 1px solid %primary%; padding: 2px 4px;")));
  titleRow->addWidget(badge);
  titleRow->addStretch(1);
  lines->addLayout(titleRow);
  const QString balance = kit::fixed(stock.balanceTotal, 2) + QLatin1Char(' ') + stock.balanceUnit.value_or(QString());
  QLabel* balanceLabel = kit::text(balance, 14, QFont::Normal, AppTheme::slateText, card);
  balanceLabel->setObjectName(QStringLiteral("stock_item_balance"));
  lines->addWidget(balanceLabel);
  row->addLayout(lines, 1);
  row->addWidget(kit::glyphLabel(AppIcon::ChevronRight, 18, AppTheme::slateText, card));
  // The texts sit in child labels, so the focusable card repeats them for a screen reader: the
  // name as its name, type and balance as its description.
  card->setAccessibleName(name);
  card->setAccessibleDescription(type + QStringLiteral(", ") + balance);
  // The card is also the context object, so the connection and its copy of onTap end with the
  // card.
  QObject::connect(card, &QAbstractButton::clicked, card, onTap);
  return card;
}

}  // namespace

StockListScreen::StockListScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("StockListScreen"));
  kit::paintBackground(this, Qt::white);
  auto* column = kit::flushColumn(this);
  column->addWidget(kit::pageTitleBar(QStringLiteral("Stock Items"), &context.router, this).widget);

  auto* searchRow = new QWidget(this);
  searchRow->setObjectName(QStringLiteral("stock_search_box"));
  searchRow->setAttribute(Qt::WA_StyledBackground);
  searchRow->setStyleSheet(
      AppTheme::themed(QStringLiteral("#stock_search_box { background: %hoverFill%; border-radius: 12px; }")));
  auto* searchLayout = new QHBoxLayout(searchRow);
  searchLayout->setContentsMargins(12, 4, 4, 4);
  searchLayout->addWidget(kit::glyphLabel(AppIcon::Search, 20, AppTheme::slateText, searchRow));
  m_search = new QLineEdit(searchRow);
  m_search->setObjectName(QStringLiteral("stock_search"));
  m_search->setPlaceholderText(QStringLiteral("Search stock..."));
  m_search->setAccessibleName(QStringLiteral("Search stock"));
  m_search->setFrame(false);
  m_search->setFont(AppTheme::font(14));
  AppTheme::setRole(m_search, QStringLiteral("bareField"));
  searchLayout->addWidget(m_search, 1);
  m_clear = new IconButton(AppIcon::Close, AppTheme::slateText, 18, searchRow);
  m_clear->setObjectName(QStringLiteral("stock_search_clear"));
  m_clear->setAccessibleName(QStringLiteral("Clear search"));
  m_clear->hide();
  searchLayout->addWidget(m_clear);
  auto* searchMargin = new QHBoxLayout();
  searchMargin->setContentsMargins(16, 16, 16, 16);
  searchMargin->addWidget(searchRow);
  column->addLayout(searchMargin);
  // textEdited reports the user's typing but not changes made by code. The clear button can
  // therefore empty the field without setting off this handler and a second request.
  connect(m_search, &QLineEdit::textEdited, this, [this](const QString& typed) {
    m_clear->setVisible(!typed.isEmpty());
    fetchStocks(typed, false);
  });
  // Since clear() does not emit textEdited, the button is hidden here by hand. Focus goes back to
  // the field, because the button that had it is now hidden. The request carries no query but
  // keeps the chosen tab's type.
  connect(m_clear, &QAbstractButton::clicked, this, [this] {
    m_search->clear();
    m_clear->hide();
    m_search->setFocus();
    fetchStocks(std::nullopt, true);
  });

  if (AppConfig::inventory().showStockFilterTabs) {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("stock_filter_bar"));
    bar->setFixedHeight(40);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(AppTheme::themed(QStringLiteral("#stock_filter_bar { border: 1px solid %primary%; }")));
    auto* tabs = new QHBoxLayout(bar);
    tabs->setContentsMargins(1, 1, 1, 1);
    tabs->setSpacing(0);
    // The order matters: selectFilter picks the tab to check by its position, 0 for all, 1 for
    // products and 2 for materials.
    const QList<std::pair<QString, std::optional<StockStockType>>> choices = {
        {QStringLiteral("All"), std::nullopt},
        {QStringLiteral("By products"), StockStockType::stock},
        {QStringLiteral("By materials"), StockStockType::raw}};
    for (qsizetype i = 0; i < choices.size(); ++i) {
      auto* tab = new QPushButton(choices[i].first, bar);
      tab->setObjectName(QStringLiteral("stock_filter_tab"));
      // A click on a checkable button flips its own state first. selectFilter then sets every tab
      // again, so clicking the tab that is already selected leaves it checked.
      tab->setCheckable(true);
      tab->setAccessibleName(choices[i].first);
      tab->setFont(AppTheme::font(13, QFont::DemiBold));
      tab->setCursor(Qt::PointingHandCursor);
      tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      // Each tab after the first draws the line that parts it from the one before.
      AppTheme::setRole(tab, QStringLiteral("segment"), i == 0 ? QString() : QStringLiteral("joined"));
      a11y::activateOnEnter(tab);
      // Copied out of the list for the lambda, because choices is gone once the constructor
      // returns.
      const std::optional<StockStockType> value = choices[i].second;
      connect(tab, &QPushButton::clicked, this, [this, value] { selectFilter(value); });
      tabs->addWidget(tab, 1);
      m_tabs << tab;
    }
    auto* barMargin = new QHBoxLayout();
    barMargin->setContentsMargins(16, 0, 16, 16);
    barMargin->addWidget(bar);
    column->addLayout(barMargin);
    // Marks "All" as checked. The filter already is nullopt, so this counts as no change and sends
    // no request; the bloc has not been read at this point.
    selectFilter(std::nullopt);
  }

  m_page = new ListPage(QStringLiteral("stock_list"), this);
  m_page->setObjectName(QStringLiteral("stock_list_area"));
  m_page->setListSpacing(QMargins(16, 0, 16, 80), 0);
  // render has no case of its own for zero items: it passes an empty list of rows and leaves this
  // content to the page.
  m_page->setEmptyContent(
      kit::emptyState(QStringLiteral("No stock items"), QStringLiteral("No stock items found"), QString(), {}, nullptr)
          .widget,
      Qt::AlignTop);
  connect(m_page, &ListPage::retryRequested, this, [this] { fetchStocks(std::nullopt, true); });
  column->addWidget(m_page, 1);

  m_add = new QPushButton(this);
  m_add->setObjectName(QStringLiteral("stock_add"));
  m_add->setAccessibleName(QStringLiteral("Add stock item"));
  m_add->setToolTip(QStringLiteral("Add stock item"));
  m_add->setIcon(QIcon(AppIcons::pixmap(AppIcon::Plus, 26, Qt::white)));
  m_add->setIconSize(QSize(26, 26));
  m_add->setFixedSize(56, 56);
  m_add->setCursor(Qt::PointingHandCursor);
  AppTheme::setRole(m_add, QStringLiteral("fab"));
  a11y::activateOnEnter(m_add);
  connect(m_add, &QPushButton::clicked, this,
          [this] { m_context.router.push(QStringLiteral("/inventory/add-stock")); });
  auto* addRow = new QHBoxLayout();
  addRow->setContentsMargins(16, 8, 16, 16);
  addRow->addStretch(1);
  addRow->addWidget(m_add);
  column->addLayout(addRow);

  connect(m_page, &ListPage::refreshRequested, this, [this] {
    // The list's pull-to-refresh: every stock item, without query or type.
    if (const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
        branch && m_stocks) {
      // Built here rather than through fetchStocks, which would put the chosen tab's type into the
      // request.
      m_stocks->add(FetchStocks{.branchId = *branch,
                                .query = std::nullopt,
                                .stockType = std::nullopt,
                                .refresh = true,
                                .perPage = std::nullopt});
    }
  });

  m_stocks = &context.providers.read<StockBloc>();
  // Comes after m_page is created and before the first fetch, so that the states this fetch brings
  // about are rendered.
  m_page->follow(m_stocks.data(), [this](const StockState& state) { render(state); });
  fetchStocks(std::nullopt, false);
}

// The type always comes from m_filter, so a caller that changes the tab must store it before
// calling. Without a selected branch, or once the bloc is gone, nothing is sent and the page stays
// as it is.
void StockListScreen::fetchStocks(std::optional<QString> query, bool refresh) {
  const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
  if (!branch || !m_stocks) {
    return;
  }
  m_stocks->add(FetchStocks{.branchId = *branch,
                            .query = std::move(query),
                            .stockType = m_filter,
                            .refresh = refresh,
                            .perPage = std::nullopt});
}

// Keeps three things in step: the stored filter, the look of the tabs with their accessible state,
// and the list. Going from "All" to "By materials" gives index 2, checks the third tab and
// requests raw items that match the text now in the search field. When the tab bar is not shown,
// m_tabs is empty and the loop does nothing.
void StockListScreen::selectFilter(std::optional<StockStockType> filter) {
  // Compared before the assignment below, after which the two would always be equal. Without this
  // check a click on the current tab would repeat the request.
  const bool changed = filter != m_filter;
  m_filter = filter;
  const int selected = !filter ? 0 : *filter == StockStockType::stock ? 1 : 2;
  for (qsizetype i = 0; i < m_tabs.size(); ++i) {
    m_tabs[i]->setChecked(i == selected);
    a11y::setSelected(m_tabs[i], i == selected);
  }
  if (changed) {
    fetchStocks(m_search->text(), true);
  }
}

// Rebuilds the rows in full for each loaded state; a state that is neither loading, failed nor
// loaded leaves the page blank.
void StockListScreen::render(const StockState& state) {
  if (std::holds_alternative<StockLoading>(state)) {
    m_page->showLoading();
  } else if (const auto* failure = std::get_if<StockFailure>(&state)) {
    m_page->showFailure(failure->message);
  } else if (const auto* loaded = std::get_if<StockLoaded>(&state)) {
    QList<QWidget*> rows;
    for (qsizetype i = 0; i < loaded->stocks.size(); ++i) {
      // Dividers go between items only, so three items make five widgets.
      if (i > 0) {
        rows << kit::divider(m_page->rowParent());
      }
      // The tap handler captures this copy by value, as it may run long after the state passed to
      // render has been replaced.
      const StockModel stock = loaded->stocks.at(i);
      rows << stockItemCard(
          stock, [this, stock] { m_context.router.push(QStringLiteral("/inventory/stock-detail"), stock); },
          m_page->rowParent());
    }
    m_page->showRows(rows);
  } else {
    m_page->showBlank();
  }
  // The rows may be new widgets, and Qt puts new widgets at the end of the tab chain, so the order
  // is set again after each state.
  a11y::orderTabsAsTree(this);
}

}  // namespace velto

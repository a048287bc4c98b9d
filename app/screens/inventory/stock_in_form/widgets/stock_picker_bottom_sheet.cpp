/*
 * Lets the user search a list of stocks in a modal sheet and pick one. show() builds the picker,
 * opens the sheet and waits; the search text narrows m_stocks to m_filtered, rebuild() draws that
 * list, and choose() closes the sheet with the stock at the given row. Row numbers in the list
 * widget are positions in m_filtered, so the two must change together.
 */
#include "screens/inventory/stock_in_form/widgets/stock_picker_bottom_sheet.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/icon_button.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_numbers.h"
#include "widgets/responsive_modal_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

// The picker works on its own copy of the stocks, so changes in the caller's list don't reach an
// open sheet. The window height is used just for the size hint.
StockPickerBottomSheet::StockPickerBottomSheet(QList<StockModel> stocks, std::optional<qint64> selectedStockId,
                                               QSet<qint64> excludedStockIds, int windowHeight, QWidget* parent)
    : QWidget(parent),
      m_stocks(std::move(stocks)),
      m_selected(selectedStockId),
      m_excluded(std::move(excludedStockIds)),
      m_windowHeight(windowHeight) {
  setObjectName(QStringLiteral("StockPickerBottomSheet"));
  setWindowTitle(QStringLiteral("Select Stock"));
  kit::paintBackground(this, Qt::white);
  auto* column = kit::flushColumn(this);
  auto* header = new QHBoxLayout();
  header->setContentsMargins(16, 12, 8, 4);
  QLabel* title = kit::text(QStringLiteral("Select Stock"), 18, QFont::Bold, AppTheme::onSurface, this);
  title->setObjectName(QStringLiteral("sheet_title"));
  header->addWidget(title, 1);
  auto* close = new IconButton(AppIcon::Close, AppTheme::slateText, 22, this);
  close->setObjectName(QStringLiteral("picker_close"));
  connect(close, &QAbstractButton::clicked, this, [this] {
    // Closes without handing over a stock, which the caller of show() sees as no choice. Outside a
    // sheet the button does nothing.
    if (ModalSheet* sheet = ModalSheet::of(this)) {
      sheet->pop();
    }
  });
  header->addWidget(close);
  column->addLayout(header);

  auto* searchRow = new QHBoxLayout();
  searchRow->setContentsMargins(16, 4, 8, 4);
  searchRow->addWidget(kit::glyphLabel(AppIcon::Search, 20, AppTheme::slateText, this));
  m_search = new QLineEdit(this);
  m_search->setObjectName(QStringLiteral("picker_search"));
  m_search->setPlaceholderText(QStringLiteral("Search stocks..."));
  m_search->setAccessibleName(QStringLiteral("Search stocks"));
  m_search->setFrame(false);
  m_search->setFont(AppTheme::font(14));
  AppTheme::setRole(m_search, QStringLiteral("bareField"));
  searchRow->addWidget(m_search, 1);
  m_clear = new IconButton(AppIcon::Close, AppTheme::slateText, 18, this);
  m_clear->setObjectName(QStringLiteral("picker_clear"));
  m_clear->setAccessibleName(QStringLiteral("Clear search"));
  m_clear->hide();
  connect(m_clear, &QAbstractButton::clicked, this, [this] {
    // Clearing the text triggers onSearchChanged(), which brings the full list back and hides this
    // button; the focus then returns to the search field so typing can go on.
    m_search->clear();
    m_search->setFocus();
  });
  searchRow->addWidget(m_clear);
  column->addLayout(searchRow);
  column->addWidget(kit::divider(this));

  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("picker_list"));
  m_list->setAccessibleName(QStringLiteral("Stocks"));
  m_list->setFrameShape(QFrame::NoFrame);
  m_list->setIconSize(QSize(36, 36));
  m_list->setFont(AppTheme::font(15, QFont::Medium));
  m_list->setStyleSheet(
      AppTheme::themed(QStringLiteral("QListWidget::item { padding: 8px 12px; border-bottom: 1px solid %divider%; }"
                                      "QListWidget::item:selected { background: %selectedFill%; color: black; }")));
  // Activation covers the Enter key, and the click below covers a single mouse click, which
  // doesn't activate an item on every platform. Both end in choose().
  connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { choose(m_list->row(item)); });
  connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(m_list->row(item)); });
  a11y::describeItemView(m_list, [this](const QModelIndex& index) { choose(index.row()); });
  column->addWidget(m_list, 1);
  m_none = kit::text(QStringLiteral("No stocks found"), 14, QFont::Normal, AppTheme::slateText, this);
  m_none->setObjectName(QStringLiteral("picker_none"));
  m_none->setAlignment(Qt::AlignCenter);
  column->addWidget(m_none, 1);

  connect(m_search, &QLineEdit::textChanged, this, &StockPickerBottomSheet::onSearchChanged);
  // Connecting sends nothing by itself, so this call fills the list for the first time. It needs
  // the clear button, the list and the empty text to exist already.
  onSearchChanged(QString());
}

// Asks for 60% of the window height, the same share that show() sets as the maximum: 432 for a
// window of 720.
QSize StockPickerBottomSheet::sizeHint() const { return {560, static_cast<int>(m_windowHeight * 0.6)}; }

// Filters from the full list each time, so deleting a letter brings stocks back, and their order
// is kept. Both sides are lowercased: "flo" finds "Flour". Spaces in the query count as typed.
void StockPickerBottomSheet::onSearchChanged(const QString& text) {
  m_clear->setVisible(!text.isEmpty());
  const QString query = text.toLower();
  m_filtered.clear();
  for (const StockModel& stock : m_stocks) {
    // Tested before the query, so no search can bring an excluded stock back.
    if (m_excluded.contains(stock.id)) {
      continue;
    }
    // A stock without a name is compared as empty text: it shows while the search is empty, but
    // typing "unknown", the word its row displays, doesn't find it.
    if (query.isEmpty() || stock.name.value_or(QString()).toLower().contains(query)) {
      m_filtered << stock;
    }
  }
  rebuild();
}

void StockPickerBottomSheet::rebuild() {
  m_list->clear();
  for (const StockModel& stock : m_filtered) {
    // Marks the stock chosen earlier with an icon and a tint; it doesn't select the row in the
    // list widget.
    const bool selected = m_selected && stock.id == *m_selected;
    const QString name = stock.name.value_or(QStringLiteral("Unknown"));
    const QString type =
        stock.stockType == StockStockType::raw ? QStringLiteral("Raw Ingredient") : QStringLiteral("Product");
    const QString balance =
        kit::fixed(stock.balanceTotal, 2) + QLatin1Char(' ') + stock.balanceUnit.value_or(QString());
    // Passing the list as parent appends the item and gives the list ownership, so clear() deletes
    // it at the next rebuild.
    auto* item = new QListWidgetItem(name + QLatin1Char('\n') + type + QStringLiteral("   ") + balance, m_list);
    item->setIcon(QIcon(AppIcons::pixmap(selected ? AppIcon::CheckCircleOutline : AppIcon::Box, 24,
                                         selected ? AppTheme::primary : AppTheme::slateText)));
    // Screen readers get commas in place of the line break and spacing, and the word "selected",
    // which is otherwise shown just by icon and colour.
    item->setData(Qt::AccessibleTextRole, name + QStringLiteral(", ") + type + QStringLiteral(", ") + balance +
                                              (selected ? QStringLiteral(", selected") : QString()));
    if (selected) {
      item->setBackground(AppTheme::withOpacity(AppTheme::primary, 20 / 255.0));
    }
  }
  // The list and the "No stocks found" text take turns in the same space, so exactly one of them
  // is switched on.
  m_list->setVisible(!m_filtered.isEmpty());
  m_none->setVisible(m_filtered.isEmpty());
}

void StockPickerBottomSheet::choose(int row) {
  // A row outside the filtered list is ignored, so at() below can't go out of range.
  if (row < 0 || row >= m_filtered.size()) {
    return;
  }
  if (ModalSheet* sheet = ModalSheet::of(this)) {
    sheet->pop(m_filtered.at(row));
  }
}

QCoro::Task<std::optional<StockModel>> StockPickerBottomSheet::show(QWidget* context, QList<StockModel> stocks,
                                                                    std::optional<qint64> selectedStockId,
                                                                    QSet<qint64> excludedStockIds) {
  QWidget* host = ResponsiveModalUtil::navigatorFor(context);
  // Without a host widget, 720 stands in for the window height.
  const int height = host ? host->height() : 720;
  auto* picker = new StockPickerBottomSheet(std::move(stocks), selectedStockId, std::move(excludedStockIds), height);
  ModalSheet::Options options;
  options.maxWidth = 600;
  options.maxHeight = static_cast<int>(height * 0.6);
  options.shape = ModalShape::topRounded(16);
  // The sheet may be destroyed while the coroutine waits; a QPointer then turns null instead of
  // dangling.
  QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(context, picker, options);
  // The type asked for here must match what choose() passes to pop(), a StockModel.
  co_return co_await ResponsiveModalUtil::awaitResult<StockModel>(sheet);
}

}  // namespace velto

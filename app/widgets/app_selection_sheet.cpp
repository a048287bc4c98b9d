/*
 * Shows a searchable two-column grid of entries to tick, with buttons to clear and to apply the
 * selection. The view keeps no selection of its own: it asks for labels and states through calls
 * such as labelAt and isSelectedAt, and hands taps back through toggleAt. The cells are snapshots,
 * so a change of query or selection shows only once rebuild() has replaced them. The constructor
 * does not call rebuild(), so the grid has no cells until its first run.
 */
#include "widgets/app_selection_sheet.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/icon_button.h"
#include "widgets/primary_button.h"
#include "widgets/sheet_header.h"
#include "widgets/vertical_scroll_area.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kOptionCellHeight = 52;
constexpr int kCellSpacing = 10;
constexpr int kSidePadding = 20;

// Holds a cell's position in the full entry list; rebuild() writes it and reads it back to find
// which entry had the focus.
constexpr char kEntryIndexProperty[] = "entryIndex";

// One entry: leading widget, label and a check box; a tap anywhere, Enter or Space toggles it.
// Read as one check box named by its label.
class SelectionCell : public QAbstractButton {
 public:
  SelectionCell(const QString& label, QWidget* leading, bool selected, std::function<void()> onToggle, QWidget* parent)
      : QAbstractButton(parent), m_selected(selected), m_onToggle(std::move(onToggle)), m_fullLabel(label) {
    setObjectName(QStringLiteral("selectionCell"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setCheckable(true);
    setChecked(selected);
    setAccessibleName(label);
    a11y::describe(this, QAccessible::CheckBox);
    a11y::activateOnEnter(this);
    // Toggling rebuilds the grid and deletes this cell: run it after the event is done.
    connect(this, &QAbstractButton::clicked, this, [this] {
      // The click has already flipped the checked state, so this puts it back.
      setChecked(m_selected);  // the cell shows the selection, which the rebuild brings
      // The grid is the receiver because it outlives the cell, and the queued call works on its
      // own copy of the callback.
      QMetaObject::invokeMethod(parentWidget(), m_onToggle, Qt::QueuedConnection);
    });
    setFixedHeight(kOptionCellHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Repaints the cell when the pointer enters or leaves, which the underMouse() fill in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 10, 0);
    row->setSpacing(10);
    if (leading) {
      // The cell becomes the parent of the leading widget, which is therefore deleted with it on
      // the next rebuild.
      leading->setParent(this);
      leading->setAttribute(Qt::WA_TransparentForMouseEvents);
      row->addWidget(leading);
    }
    m_label = new QLabel(label, this);
    m_label->setObjectName(QStringLiteral("cellLabel"));
    // With the width ignored, a long label cannot widen its column; it takes the space left over
    // and is elided in resizeEvent.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_label->setFont(AppTheme::font(14, selected ? QFont::Bold : QFont::Normal));
    AppTheme::setTextColor(m_label, selected ? AppTheme::primary : AppTheme::onSurface);
    row->addWidget(m_label, 1);
    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("cellCheck"));
    m_check->setChecked(selected);
    m_check->setAttribute(Qt::WA_TransparentForMouseEvents);  // the cell takes the tap
    m_check->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_check);
  }

  QString label() const { return m_fullLabel; }
  QCheckBox* checkBox() const { return m_check; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // Elides from the full text, not from what the label shows now, so letters cut off earlier
    // return when the cell widens.
    m_label->setText(m_label->fontMetrics().elidedText(m_fullLabel, Qt::ElideRight, std::max(0, m_label->width())));
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
      painter.setPen(QPen(AppTheme::primary, 1.2));
      painter.setBrush(AppTheme::withOpacity(AppTheme::primary, 0.06));
    } else {
      painter.setPen(QPen(AppTheme::inputBorder, 1));
      painter.setBrush(underMouse() ? AppTheme::groupFill : QColor(Qt::white));
    }
    painter.drawRoundedRect(area, 10, 10);
    if (hasFocus()) {
      a11y::paintFocusRing(painter, QRectF(rect()), 10);
    }
  }

 private:
  // Set once at construction; a new state arrives with a new cell.
  bool m_selected;
  std::function<void()> m_onToggle;
  QString m_fullLabel;
  QLabel* m_label;
  QCheckBox* m_check;
};

}  // namespace

SelectionSheetView::SelectionSheetView(QString title, bool showSearch, int windowHeight, QWidget* parent)
    : QWidget(parent), m_windowHeight(windowHeight) {
  setObjectName(QStringLiteral("appSelectionSheet"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Caps the sheet at four fifths of the window, for example 720 for a height of 900; sizeHint()
  // respects the same limit.
  setMaximumHeight(qRound(windowHeight * 0.8));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kSidePadding, 10, kSidePadding, 20);
  layout->setSpacing(0);

  SheetHeader::Options headerOptions;
  headerOptions.title = std::move(title);
  headerOptions.actionText = QStringLiteral("Clear All");
  headerOptions.actionColor = AppTheme::primary;
  headerOptions.rowSpacing = 4;
  auto* header = new SheetHeader(headerOptions, this);
  m_clearAll = header->actionButton();
  m_clearAll->setObjectName(QStringLiteral("clearAllButton"));
  connect(m_clearAll, &QPushButton::clicked, this, &SelectionSheetView::clearAllTapped);
  m_close = header->closeButton();
  layout->addWidget(header);
  layout->addSpacing(12);

  // The search field and its clear button are created only here, which is why the other methods
  // test those pointers before using them.
  if (showSearch) {
    auto* searchBox = new QFrame(this);
    searchBox->setObjectName(QStringLiteral("searchBox"));
    searchBox->setFixedHeight(44);
    searchBox->setStyleSheet(AppTheme::themed(
        QStringLiteral("QFrame#searchBox { background: %lightGreyFill%; border-radius: 10px; border: none; }")));
    auto* row = new QHBoxLayout(searchBox);
    row->setContentsMargins(12, 0, 4, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(searchBox);
    icon->setPixmap(AppIcons::pixmap(AppIcon::Search, 20, AppTheme::mutedText, devicePixelRatioF()));
    row->addWidget(icon);
    m_search = new QLineEdit(searchBox);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Search..."));
    m_search->setFont(AppTheme::font(14));
    m_search->setProperty("role", QStringLiteral("bareField"));
    row->addWidget(m_search, 1);
    m_clearSearch = new IconButton(AppIcon::Close, AppTheme::mutedText, 18, searchBox);
    m_clearSearch->setObjectName(QStringLiteral("clearSearchButton"));
    m_clearSearch->hide();
    row->addWidget(m_clearSearch);
    connect(m_search, &QLineEdit::textChanged, this, &SelectionSheetView::setQuery);
    connect(m_clearSearch, &IconButton::clicked, this, [this] {
      m_search->clear();
      setQuery(QString());
      m_search->clearFocus();
    });
    layout->addWidget(searchBox);
    layout->addSpacing(14);
  }

  m_body = new QStackedWidget(this);
  auto* noResults = new QWidget(m_body);
  noResults->setObjectName(QStringLiteral("noResults"));
  auto* noResultsLayout = new QVBoxLayout(noResults);
  noResultsLayout->addStretch();
  auto* bigIcon = new QLabel(noResults);
  bigIcon->setPixmap(AppIcons::pixmap(AppIcon::SearchOff, 56, AppTheme::faintText, 2.0));
  bigIcon->setAlignment(Qt::AlignCenter);
  noResultsLayout->addWidget(bigIcon);
  auto* noResultsText = new QLabel(QStringLiteral("No results found"), noResults);
  noResultsText->setAlignment(Qt::AlignCenter);
  noResultsText->setFont(AppTheme::font(15, QFont::Medium));
  AppTheme::setTextColor(noResultsText, AppTheme::mutedText);
  noResultsLayout->addWidget(noResultsText);
  noResultsLayout->addStretch();
  // Must be added first: rebuild() and showsNoResults() take page 0 as the empty state and page 1
  // as the grid.
  m_body->addWidget(noResults);

  auto* scroll = framelessScrollArea(m_body);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_grid = new QWidget(scroll);
  m_grid->setObjectName(QStringLiteral("entryGrid"));
  m_gridLayout = new QGridLayout(m_grid);
  m_gridLayout->setContentsMargins(0, 0, 0, 0);
  m_gridLayout->setHorizontalSpacing(kCellSpacing);
  m_gridLayout->setVerticalSpacing(kCellSpacing);
  scroll->setWidget(m_grid);
  scroll->viewport()->setAutoFillBackground(false);
  m_grid->setAutoFillBackground(false);
  m_body->addWidget(scroll);
  layout->addWidget(m_body, 1);
  layout->addSpacing(16);

  PrimaryButton::Options applyOptions;
  applyOptions.onPressed = [this] { applyTapped(); };
  m_apply = new PrimaryButton(QStringLiteral("Apply Filters"), applyOptions, this);
  m_apply->setObjectName(QStringLiteral("applyButton"));
  layout->addWidget(m_apply);
}

// Text that differs from the field goes through the field first, and the early return keeps that
// pass from rebuilding twice. Without a search field the query is applied directly.
void SelectionSheetView::setQuery(const QString& query) {
  if (m_search && m_search->text() != query) {
    m_search->setText(query);  // comes back here through textChanged
    return;
  }
  m_query = query;
  if (m_clearSearch) {
    m_clearSearch->setVisible(!query.isEmpty());
  }
  rebuild();
}

// Returns positions in the full list, not in the filtered one, so they can be passed straight to
// labelAt() or toggleAt(). Case is ignored: with "Tea", "Coffee" and "Iced tea", the query "TEA"
// gives 0 and 2. An empty query keeps every entry.
QList<int> SelectionSheetView::filteredIndices() const {
  QList<int> indices;
  const QString needle = m_query.toLower();
  for (int i = 0; i < entryCount(); ++i) {
    if (needle.isEmpty() || labelAt(i).toLower().contains(needle)) {
      indices << i;
    }
  }
  return indices;
}

bool SelectionSheetView::showsNoResults() const { return m_body->currentIndex() == 0; }

void SelectionSheetView::rebuild() {
  // A cell toggled from the keyboard is built again: the focus goes to its successor.
  int focusedEntry = -1;
  // Has to run before the old cells are hidden, since hiding a widget takes its focus away.
  for (QWidget* cell : m_cells) {
    if (cell->hasFocus()) {
      focusedEntry = cell->property(kEntryIndexProperty).toInt();
    }
  }
  for (QWidget* cell : m_cells) {
    m_gridLayout->removeWidget(cell);
    // deleteLater() waits for the event loop; hiding keeps the old cell from showing among the new
    // ones until then.
    cell->hide();
    cell->deleteLater();
  }
  m_cells.clear();
  const QList<int> indices = filteredIndices();
  for (int n = 0; n < indices.size(); ++n) {
    const int index = indices.at(n);
    // The callback captures the entry's index in the full list, so it still names the right entry
    // when a filter has moved the cell.
    auto* cell = new SelectionCell(
        labelAt(index), leadingAt(index), isSelectedAt(index), [this, index] { toggleAt(index); }, m_grid);
    cell->setProperty(kEntryIndexProperty, index);
    // Fills row by row, two to a row: the fifth match (n = 4) lands in row 2, column 0.
    m_gridLayout->addWidget(cell, n / 2, n % 2);
    m_cells << cell;
    if (index == focusedEntry) {
      // The cell must be visible to take the focus at once. If the query has filtered the entry
      // out, no cell gets here and the focus is not restored.
      cell->show();
      cell->setFocus(Qt::TabFocusReason);
    }
  }
  m_gridLayout->setRowStretch(m_gridLayout->rowCount(), 0);
  // A grid layout keeps its rows and their stretch after the cells are gone, so stretch left by an
  // earlier, different number of matches is reset.
  for (int r = 0; r < m_gridLayout->rowCount(); ++r) {
    m_gridLayout->setRowStretch(r, 0);
  }
  // The first row below the cells takes the spare height and keeps them packed at the top. Five
  // matches fill rows 0 to 2, and (5 + 1) / 2 gives row 3.
  m_gridLayout->setRowStretch((static_cast<int>(indices.size()) + 1) / 2, 1);
  m_body->setCurrentIndex(indices.isEmpty() ? 0 : 1);
  a11y::orderTabsAsTree(this);  // new rows go between the search and "Apply Filters"
  m_clearAll->setVisible(hasSelection());
  // The number of rows may have changed, so the parent layout has to ask for sizeHint() again.
  updateGeometry();
}

void SelectionSheetView::clearAllTapped() {
  clearSelection();
  // The existing cells still show their old ticks, so they are replaced. The sheet stays open and
  // nothing is applied yet.
  rebuild();
}

void SelectionSheetView::applyTapped() {
  // The selection is applied before the sheet is popped. Outside a ModalSheet the lookup gives
  // null and only the applying happens.
  applySelection();
  if (ModalSheet* sheet = ModalSheet::of(this)) {
    sheet->pop();
  }
}

// Derives the height from the number of matches, so the sheet shrinks and grows with the query.
// Five matches make 3 rows: 3 × 52 + 2 × 10 = 176. One or two rows, or no match at all, fall back
// to 160, which leaves room for the "No results found" page. The fixed parts around the grid are
// added, and the sum is capped at the maximum height, beyond which the grid scrolls.
QSize SelectionSheetView::sizeHint() const {
  const int rows = std::max(1, static_cast<int>((filteredIndices().size() + 1) / 2));
  const int grid = std::max(160, rows * kOptionCellHeight + (rows - 1) * kCellSpacing);
  const int chrome = 10 + 4 + 12 + 44 + 12 + (m_search ? 44 + 14 : 0) + 16 + AppTheme::buttonHeight + 20;
  return {600, std::min(chrome + grid, maximumHeight())};
}

void SelectionSheetView::paintEvent(QPaintEvent*) { paintSheetPanel(this); }

}  // namespace velto

/*
 * Shows bills as a read-only table with a copy button in each row, and swaps it for a spinner or a
 * failure message through a ListPage. The constructor builds the widgets once; setRows then
 * rebuilds the cells and decides between full table and empty state, which share the content page.
 * setSpinner and showFailure only switch pages and leave the rows alone, so a caller that wants
 * the failure seen calls showFailure last. Copying an ID goes from the button to the clipboard and
 * then to the owner's callback.
 */
#include "screens/finance_screen/register_table.h"

#include "core/utils/money.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

namespace {

const QColor kRegisterGreen = AppTheme::success;
const QColor kRegisterRed = AppTheme::onErrorContainer;
const QColor kRegisterIdBlue = AppTheme::onInfoContainer;
// Pixel widths in the order of kColumns. The constructor reads one entry for each title there, so
// a new column needs a width here too. The last one is only a starting width, as the header
// stretches that column.
constexpr int kRegisterColumnWidths[] = {50, 120, 100, 110, 130, 190, 160, 100};

QTableWidgetItem* registerCell(const QString& text, const QColor& color) {
  auto* item = new QTableWidgetItem(text);
  // Enabled alone, without the selectable or editable flags, keeps the cell at full colour while
  // it can be neither picked nor changed. The table takes ownership once the item is passed to
  // setItem.
  item->setFlags(Qt::ItemIsEnabled);
  item->setForeground(color);
  return item;
}

}  // namespace

// An empty or unreadable date gives an empty cell rather than an error text. A time with an offset
// is converted to the local zone: "2024-01-05T10:15:00Z" reads "Jan 5, 2024, 4:00 PM" on a machine
// at UTC+5:45. The C locale keeps month names and AM/PM in English.
QString RegisterTable::dateText(const QString& createdAt) {
  if (createdAt.isEmpty()) {
    return QString();
  }
  QDateTime when = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
  if (!when.isValid()) {
    when = QDateTime::fromString(createdAt, Qt::ISODate);
  }
  if (!when.isValid()) {
    return QString();
  }
  return QLocale::c().toString(when.toLocalTime(), QStringLiteral("MMM d, yyyy, h:mm AP"));
}

QString RegisterTable::discountText(double amount) {
  return amount == 0 ? QStringLiteral("-") : money::formatRupees(amount);
}

RegisterTable::RegisterTable(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
  setObjectName(QStringLiteral("register_box"));
  // A plain QWidget subclass does not paint a style sheet background without this attribute. The
  // sheet selects by object name, so the border stays on this box and does not spread to its
  // children.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(AppTheme::themed(
      QStringLiteral("#register_box { background: white; border: 1px solid %divider%; border-radius: 8px; }")));
  auto* layout = new QVBoxLayout(this);
  // One pixel on each side keeps the pages from covering the border.
  layout->setContentsMargins(1, 1, 1, 1);
  m_pages = new ListPage(QStringLiteral("register"), this);
  m_pages->setRetryText(QStringLiteral("Try Again"));
  connect(m_pages, &ListPage::retryRequested, this, &RegisterTable::retryRequested);
  layout->addWidget(m_pages);

  // The table is built in place: a header font set on a table outside the window is lost when the
  // style sheet polishes it there.
  m_tablePage = new QWidget(m_pages);
  m_pages->setContent(m_tablePage);
  auto* column = kit::flushColumn(m_tablePage);
  m_table = new QTableWidget(0, int(kColumns.size()), m_tablePage);
  m_table->setObjectName(QStringLiteral("register_table"));
  m_table->setAccessibleName(m_options.name);
  // Each row's copy button sits in a cell: read in the table, where a screen reader finds it.
  a11y::describeControlTable(m_table);
  m_table->setHorizontalHeaderLabels(kColumns);
  m_table->verticalHeader()->hide();
  m_table->setSelectionMode(QAbstractItemView::NoSelection);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The keyboard goes from copy button to copy button; the table itself is no Tab stop.
  m_table->setFocusPolicy(Qt::NoFocus);
  m_table->setTabKeyNavigation(false);
  m_table->setShowGrid(false);
  m_table->setWordWrap(false);
  m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_table->verticalHeader()->setDefaultSectionSize(48);
  QHeaderView* header = m_table->horizontalHeader();
  header->setFocusPolicy(Qt::NoFocus);
  header->setHighlightSections(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setStretchLastSection(true);
  header->setFont(AppTheme::font(13, QFont::Bold));
  for (int i = 0; i < int(kColumns.size()); ++i) {
    m_table->setColumnWidth(i, kRegisterColumnWidths[i]);
  }
  m_table->setStyleSheet(AppTheme::themed(
      QStringLiteral("QTableWidget { border: none; font-size: 13px; }"
                     "QHeaderView::section { background: %lightGreyFill%; border: none; padding: 0 8px;"
                     " height: 44px; color: %onSurface%; }"
                     "QTableWidget::item { padding: 0 8px; border-bottom: 1px solid %divider%; }")));
  column->addWidget(m_table, 1);

  // The empty state sits under the table on the same page, so the column header stays visible
  // above it.
  m_empty = new QWidget(m_tablePage);
  m_empty->setObjectName(QStringLiteral("register_empty"));
  auto* emptyColumn = new QVBoxLayout(m_empty);
  emptyColumn->addStretch(1);
  auto* disc = new QLabel(m_empty);
  disc->setFixedSize(72, 72);
  disc->setAlignment(Qt::AlignCenter);
  disc->setPixmap(AppIcons::pixmap(AppIcon::SearchOff, 36, AppTheme::mutedText));
  disc->setStyleSheet(AppTheme::themed(QStringLiteral("background: %lightGreyFill%; border-radius: 36px;")));
  a11y::setPicture(disc);
  emptyColumn->addWidget(disc, 0, Qt::AlignHCenter);
  QLabel* title = kit::text(m_options.emptyTitle, 16, QFont::DemiBold, AppTheme::onSurface, m_empty);
  title->setObjectName(QStringLiteral("register_empty_title"));
  emptyColumn->addWidget(title, 0, Qt::AlignHCenter);
  emptyColumn->addWidget(kit::text(kEmptyHint, 13, QFont::Normal, AppTheme::mutedText, m_empty), 0, Qt::AlignHCenter);
  emptyColumn->addStretch(1);
  column->addWidget(m_empty, 1);
  m_pages->showContent();

  // A copy button that takes the keyboard comes into view.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now || !m_table->viewport()->isAncestorOf(now)) {
      return;
    }
    // The row was stored on the button by setRows; column 1 is the cell that holds the button.
    const int row = now->property("registerRow").toInt();
    m_table->scrollTo(m_table->model()->index(row, 1));
  });
  // Puts the table into its empty layout before the first rows arrive.
  setRows({});
}

void RegisterTable::setSpinner(bool spinning) {
  if (spinning) {
    m_pages->showLoading();
  } else {
    // Also leaves a failure page, since it shows the content whatever page was up before.
    m_pages->showContent();
  }
}

void RegisterTable::showFailure(const QString& message) { m_pages->showFailure(message); }

bool RegisterTable::showsSpinner() const { return m_pages->view() == ListPage::View::Loading; }

// True only on the content page, so having no rows while loading or after a failure does not count
// as an empty register.
bool RegisterTable::showsEmptyState() const { return m_pages->view() == ListPage::View::Content && m_rows.isEmpty(); }

void RegisterTable::setRows(const QList<BillSummaryModel>& rows) {
  // Unchanged rows are left in place, because a rebuild replaces the copy buttons and would take
  // the keyboard focus from the one in use. Empty rows always go on: the constructor's first call
  // has nothing to compare against, yet still has to set up the empty layout.
  if (rows == m_rows && m_table->rowCount() == rows.size() && !rows.isEmpty()) {
    return;
  }
  m_rows = rows;
  // Affects display only; m_rows keeps the signs. With absoluteAmounts a total of -500 is shown as
  // 500.
  const auto shown = [this](double amount) { return m_options.absoluteAmounts ? std::abs(amount) : amount; };
  m_table->clearContents();
  m_table->setRowCount(int(rows.size()));
  for (int i = 0; i < rows.size(); ++i) {
    const BillSummaryModel& bill = rows.at(i);
    m_table->setItem(i, 0, registerCell(QString::number(i + 1), AppTheme::onSurface));

    auto* idCell = new QWidget(m_table);
    a11y::describe(idCell, QAccessible::Cell);
    auto* idRow = new QHBoxLayout(idCell);
    idRow->setContentsMargins(8, 0, 4, 0);
    idRow->setSpacing(6);
    QLabel* id = kit::text(QString::number(bill.id), 13, QFont::DemiBold, kRegisterIdBlue, idCell);
    idRow->addWidget(id);
    auto* copyButton = new QToolButton(idCell);
    copyButton->setObjectName(QStringLiteral("register_copy"));
    copyButton->setText(QStringLiteral("Copy"));
    copyButton->setAccessibleName(QStringLiteral("Copy ID ") + QString::number(bill.id));
    copyButton->setToolTip(QStringLiteral("Copy ID"));
    copyButton->setCursor(Qt::PointingHandCursor);
    copyButton->setFocusPolicy(Qt::StrongFocus);
    // The focus handler reads this to scroll to the row. It stays right because a changed list
    // creates new buttons with new indexes.
    copyButton->setProperty("registerRow", i);
    copyButton->setStyleSheet(AppTheme::themed(
        QStringLiteral("QToolButton { color: %mutedText%; border: 1px solid %divider%; border-radius: 4px;"
                       " padding: 1px 6px; font-size: 11px; background: white; }"
                       "QToolButton:focus { border: 2px solid %primary%; }")));
    a11y::activateOnEnter(copyButton);
    // The ID is captured by value, so the click does not depend on m_rows or on a reference into
    // the list.
    const qint64 billId = bill.id;
    connect(copyButton, &QToolButton::clicked, this, [this, billId] { copy(billId); });
    idRow->addWidget(copyButton);
    idRow->addStretch(1);
    m_table->setCellWidget(i, 1, idCell);
    // An item lies under the widget so that cellText can read the ID in this column as in the
    // others. Its text is transparent, or it would be drawn behind the label.
    m_table->setItem(i, 1, registerCell(QString::number(bill.id), Qt::transparent));

    // The comparison ignores case, so "CANCELLED" is red as well; every other status is green.
    const bool cancelled = bill.status.toLower() == QLatin1String("cancelled");
    m_table->setItem(i, 2, registerCell(bill.status, cancelled ? kRegisterRed : kRegisterGreen));
    const double discount = shown(bill.discountAmount);
    m_table->setItem(i, 3,
                     registerCell(discountText(discount), discount == 0 ? AppTheme::hintText : AppTheme::mutedText));
    m_table->setItem(i, 4,
                     registerCell(money::formatRupees(shown(bill.grandTotal)),
                                  m_options.absoluteAmounts ? kRegisterGreen : AppTheme::onSurface));
    m_table->setItem(i, 5, registerCell(dateText(bill.createdAt), AppTheme::onSurface));
    // A missing customer name or sync status becomes an empty cell, so each column still has an
    // item.
    m_table->setItem(i, 6, registerCell(bill.customerName.value_or(QString()), AppTheme::onSurface));
    m_table->setItem(i, 7, registerCell(bill.syncStatus.value_or(QString()), AppTheme::onSurface));
  }
  const bool empty = rows.isEmpty();
  m_empty->setVisible(empty);
  // With no rows the table shrinks to its header and the empty state fills the rest.
  m_table->setMaximumHeight(empty ? m_table->horizontalHeader()->sizeHint().height() + 2 : QWIDGETSIZE_MAX);
  // At header height a scroll bar would take up the little room there is, so both are off until
  // rows return.
  m_table->setVerticalScrollBarPolicy(empty ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  m_table->setHorizontalScrollBarPolicy(empty ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

// A position without an item, such as a row past the end, gives an empty string.
QString RegisterTable::cellText(int row, int column) const {
  const QTableWidgetItem* item = m_table->item(row, column);
  return item ? item->text() : QString();
}

// Finds the button by the object name set in setRows, so the two names have to match. Returns null
// for a row that does not exist.
QToolButton* RegisterTable::copyButton(int row) const {
  QWidget* cell = m_table->cellWidget(row, 1);
  return cell ? cell->findChild<QToolButton*>(QStringLiteral("register_copy")) : nullptr;
}

void RegisterTable::copy(qint64 id) {
  // The clipboard is filled before the callback runs, so a message shown by the owner comes after
  // the copy. The callback is optional.
  QApplication::clipboard()->setText(QString::number(id));
  if (m_options.onCopied) {
    m_options.onCopied(id);
  }
}

}  // namespace velto

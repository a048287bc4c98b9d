/*
 * Shows the "SCHEDULE_5" rows of the selected branch for one fiscal year in a read-only table.
 * fetchSchedule() sends a request to ScheduleBloc, the bloc reports back through stateChanged, and
 * render() draws whatever state it then holds: loading, an error, a missing billing profile or the
 * rows. The year picker and "Try Again" just start another fetch. Titles, cell texts and number
 * alignment are tied together by column position alone, and the export takes its rows from the
 * bloc's state, not from the table.
 */
#include "screens/finance_screen/materialized_view_screen.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/export_bloc/bulk_export_hand_over.h"
#include "blocs/export_bloc/export_bloc.h"
#include "blocs/schedule_bloc/schedule_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/utils/app_exception.h"
#include "core/utils/time_helper.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_bar_actions.h"
#include "widgets/app_icons.h"
#include "widgets/export_options_sheet/export_options_sheet.h"
#include "widgets/export_options_sheet/workbook_layouts.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velto {

namespace {

// Screen width from which the horizontal scroll bar shows only when needed: at 1199 it is always
// there, at 1200 only if the columns overflow.
constexpr int kScheduleWideEnough = 1200;

// A missing figure is a dash, which keeps it apart from a real zero: 0 gives "0.00", 1234.5 gives
// "1234.50", with no thousands separator.
QString scheduleDecimal(const std::optional<double>& value) {
  return value ? QString::number(*value, 'f', 2) : QStringLiteral("-");
}

// A missing flag reads "No", just like false; unlike the figures, it gets no dash.
QString scheduleYesNo(const std::optional<bool>& value) {
  return value.value_or(false) ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString scheduleId(const std::optional<qint64>& value) { return value ? QString::number(*value) : QString(); }

// A centred notice: an icon in a tinted circle, a title, a text and optionally a widget below.
QWidget* scheduleNotice(AppIcon icon, const QColor& colour, const QString& title, const QString& text, QLabel** textOut,
                        QWidget* below, QWidget* parent) {
  const kit::Notice notice =
      kit::notice(QStringLiteral("schedule_notice"), icon, colour, 80, title, text, parent, below);
  // Only a caller that needs the text label later asks for it; the others pass null.
  if (textOut) {
    *textOut = notice.text;
  }
  return notice.page;
}

}  // namespace

// The position in this list is the column number. cellTexts() must give its 22 texts in the same
// order and isNumericColumn() names columns by number, so a column added or moved here has to be
// changed in all three.
const QStringList& MaterializedViewScreen::columnTitles() {
  static const QStringList titles{
      "Fiscal Year",    "Bill No",        "Bill Date",   "Customer Name", "Customer PAN",  "Amount",
      "Discount",       "Taxable Amount", "Tax Amount",  "Total Amount",  "Sync with IRD", "Is Bill Printed",
      "Is Bill Active", "Printed Time",   "Entered By",  "Entered By ID", "Printed By",    "Printed By ID",
      "Payment Method", "VAT Refund",     "Is realtime", "Transaction Id"};
  return titles;
}

bool MaterializedViewScreen::isNumericColumn(int column) {
  // Amount to Total Amount are 5 to 9 and VAT Refund is 19. The ID columns are left out, so they
  // are aligned left like text.
  static const QList<int> numeric{5, 6, 7, 8, 9, 19};
  return numeric.contains(column);
}

QString MaterializedViewScreen::formatDateTime(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) {
    return QStringLiteral("-");
  }
  // Tried with milliseconds first, then without; a text that fits neither is shown as it came, so
  // nothing the row holds is lost.
  QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
  if (!time.isValid()) {
    time = QDateTime::fromString(*text, Qt::ISODate);
  }
  if (!time.isValid()) {
    return *text;
  }
  // A time with a UTC offset is moved to the computer's time zone; one without is taken as local
  // already, so "2024-03-05T14:07:00" shows as "Mar 5, 2024 2:07 PM". The fixed locale keeps month
  // names English on every system.
  return QLocale(QLocale::English, QLocale::UnitedStates)
      .toString(time.toLocalTime(), QStringLiteral("MMM d, yyyy h:mm AP"));
}

// One text per column, in the order of columnTitles(). Missing texts and IDs become empty cells,
// while missing figures and a missing printed time become a dash.
QStringList MaterializedViewScreen::cellTexts(const ScheduleRowModel& row) {
  const auto text = [](const std::optional<QString>& value) { return value.value_or(QString()); };
  return {row.fiscalYear,
          text(row.billNo),
          text(row.billDate),
          text(row.customerName),
          text(row.customerPan),
          scheduleDecimal(row.amount),
          scheduleDecimal(row.discount),
          scheduleDecimal(row.taxableAmount),
          scheduleDecimal(row.taxAmount),
          scheduleDecimal(row.totalAmount),
          scheduleYesNo(row.syncWithIrd),
          scheduleYesNo(row.isBillPrinted),
          scheduleYesNo(row.isBillActive),
          formatDateTime(row.printedTime),
          text(row.enteredBy),
          scheduleId(row.enteredById),
          text(row.printedBy),
          scheduleId(row.printedById),
          text(row.paymentMethod),
          scheduleDecimal(row.vatRefundAmount),
          scheduleYesNo(row.isRealtime),
          text(row.transactionId)};
}

MaterializedViewScreen::MaterializedViewScreen(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_bloc(context.providers.read<ScheduleBloc>()),
      m_branches(context.providers.read<BranchBloc>()),
      m_fiscalYears(TimeHelper::getRecentFiscalYears()) {
  // Starts on the first year of the list; value() gives an empty string instead of failing if the
  // list is empty.
  m_selectedFiscalYear = m_fiscalYears.value(0);
  setObjectName(QStringLiteral("MaterializedViewScreen"));
  kit::onFirstShow(this, [this] { fetchSchedule(); });
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", QStringLiteral("surfacePanel"));
  auto* layout = kit::flushColumn(this);

  const kit::TitleBar bar = kit::panelTitleBar(kTitle, QStringLiteral("schedule_title"), this);
  a11y::describe(bar.title, QAccessible::Heading);
  bar.trailing->addWidget(new AppBarActions(m_context, true, false, bar.widget));
  layout->addWidget(bar.widget);

  // The header row: "Export" and the fiscal year, to the right.
  auto* header = new QWidget(this);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(20, 8, 20, 8);
  headerRow->setSpacing(12);
  headerRow->addStretch(1);
  PrimaryButton::Options exportOptions;
  exportOptions.backgroundColor = Qt::white;
  exportOptions.textColor = AppTheme::primary;
  exportOptions.borderSide = QPen(AppTheme::primary, 1);
  exportOptions.width = 130;
  exportOptions.height = 38;
  exportOptions.icon = AppIcon::ArrowForward;
  m_export = new PrimaryButton(QStringLiteral("Export"), exportOptions, header);
  m_export->setObjectName(QStringLiteral("schedule_export"));
  headerRow->addWidget(m_export);
  auto* yearBox = new QWidget(header);
  auto* yearRow = kit::flushRow(yearBox, 6);
  QLabel* yearLabel = kit::text(QStringLiteral("FY:"), 14, QFont::DemiBold, AppTheme::onSurface, yearBox);
  yearRow->addWidget(yearLabel);
  m_picker = new QComboBox(yearBox);
  m_picker->setObjectName(QStringLiteral("schedule_fiscal_year"));
  const QIcon calendar = AppIcons::icon(AppIcon::Calendar, AppTheme::primary, 16);
  for (const QString& label : m_fiscalYears) {
    m_picker->addItem(calendar, label);
  }
  m_picker->setCurrentText(m_selectedFiscalYear);
  m_picker->setMinimumHeight(38);
  m_picker->setMinimumWidth(130);
  m_picker->setAccessibleName(QStringLiteral("Fiscal year"));
  yearLabel->setBuddy(m_picker);
  // textActivated comes only from a choice by the user, not from setCurrentText(), so
  // selectFiscalYear() can set the picker without being called again.
  connect(m_picker, &QComboBox::textActivated, this, &MaterializedViewScreen::selectFiscalYear);
  yearRow->addWidget(m_picker);
  headerRow->addWidget(yearBox);
  layout->addWidget(header);

  m_area = new ListPage(QStringLiteral("schedule"), this);
  layout->addWidget(m_area, 1);

  m_tablePage = new QWidget(m_area);
  m_area->setContent(m_tablePage);  // built in place, so that the header keeps its font
  {
    auto* column = new QVBoxLayout(m_tablePage);
    column->setContentsMargins(20, 4, 20, 16);
    column->setSpacing(0);
    m_table = new QTableWidget(0, int(columnTitles().size()), m_tablePage);
    m_table->setObjectName(QStringLiteral("schedule_table"));
    m_table->setAccessibleName(QStringLiteral("Annex 5 schedule"));
    // Read, never acted on: cells that cannot be selected, so none is offered as a control (an empty
    // cell would be one without a name). The table is a Tab stop all the same: wider and longer than
    // the window, it is scrolled from the keyboard by the arrows, Home, End and the page keys, which
    // move the current cell (the view follows it, and a screen reader reads it). The table's edge
    // and the current cell's outline show where the keyboard is.
    m_table->setFocusPolicy(Qt::StrongFocus);
    m_table->setTabKeyNavigation(false);  // Tab leaves the table, as from any other control
    a11y::describeControlTable(m_table);
    m_table->setHorizontalHeaderLabels(columnTitles());
    m_table->verticalHeader()->setVisible(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->horizontalHeader()->setFont(AppTheme::font(13, QFont::Bold));
    m_table->setStyleSheet(AppTheme::themed(
        QStringLiteral("QTableWidget { border: 1px solid %divider%; border-radius: 8px; gridline-color: %divider%; }"
                       "QTableWidget:focus { border: 2px solid %primary%; }"
                       "QTableWidget::item:focus { border: 2px solid %primary%; }"
                       "QHeaderView::section { background: %lightGreyFill%; padding: 6px 10px; border: none;"
                       " border-bottom: 1px solid %divider%; }")));
    column->addWidget(m_table, 1);
    m_emptyPanel =
        scheduleNotice(AppIcon::SearchOff, AppTheme::mutedText, kEmptyTitle, kEmptyText, nullptr, nullptr, m_tablePage);
    m_emptyPanel->setObjectName(QStringLiteral("schedule_empty"));
    m_emptyPanel->setMinimumHeight(200);
    column->addWidget(m_emptyPanel, 1);
  }

  PrimaryButton::Options retry;
  retry.width = 160;
  // Asks again with the branch and year selected at the time of the press, not those of the failed
  // request.
  retry.onPressed = [this] { fetchSchedule(); };
  auto* tryAgain = new PrimaryButton(QStringLiteral("Try Again"), retry, m_area);
  tryAgain->setObjectName(QStringLiteral("schedule_try_again"));
  // The text starts empty. Its label is handed to the list page together with the notice, and
  // render() supplies the message through showFailure().
  QWidget* errorPage =
      scheduleNotice(AppIcon::Error, AppTheme::error, kErrorTitle, QString(), &m_errorText, tryAgain, m_area);
  m_errorText->setObjectName(QStringLiteral("schedule_error"));
  m_area->setFailureContent(errorPage, m_errorText);
  // Without a billing profile the page has no schedule to show: its notice is the empty view.
  m_area->setEmptyContent(
      scheduleNotice(AppIcon::Warning, AppTheme::warning, kProfileTitle, kProfileText, nullptr, nullptr, m_area));

  connect(&m_bloc, &BlocBase::stateChanged, this, &MaterializedViewScreen::render);
  // The bloc comes from the providers and may already hold a state, which would send no signal
  // now. This call must stay last, as render() uses the table, the notices and the export button
  // built above.
  render();
}

void MaterializedViewScreen::fetchSchedule() {
  // With no branch selected no request is sent, and the page stays as it is.
  if (const std::optional<qint64> branchId = m_branches.selectedBranchId()) {
    m_bloc.add(FetchSchedule{QStringLiteral("SCHEDULE_5"), *branchId, m_selectedFiscalYear});
  }
}

void MaterializedViewScreen::selectFiscalYear(const QString& label) {
  // Choosing the same year again does not fetch, and a label that is not in the list is ignored.
  if (label == m_selectedFiscalYear || !m_fiscalYears.contains(label)) {
    return;
  }
  // Stored before the fetch, which reads the year from here.
  m_selectedFiscalYear = label;
  m_picker->setCurrentText(label);
  fetchSchedule();
}

bool MaterializedViewScreen::showsEmptyState() const {
  // isVisibleTo() asks whether the panel would show if its page did, so the answer does not depend
  // on the window being on screen.
  return m_body == Body::Table && m_emptyPanel->isVisibleTo(m_tablePage);
}

// The label can still hold the message of an earlier failure, so it counts only while the error
// page is the body.
QString MaterializedViewScreen::errorText() const { return m_body == Body::Error ? m_errorText->text() : QString(); }

void MaterializedViewScreen::render() {
  const ScheduleState& state = m_bloc.state();
  const auto* success = std::get_if<ScheduleSuccess>(&state);
  // Settled before the early returns below, so the loading and error pages never keep the export
  // action of an earlier result. A result without rows has none either.
  if (success && !success->schedules.isEmpty()) {
    m_export->setOnPressed([this] { exportSchedule5(); });
  } else {
    m_export->setOnPressed({});
  }
  if (const auto* error = std::get_if<ScheduleError>(&state)) {
    // A missing billing profile is no failure to retry: it gets its own notice, without "Try
    // Again".
    m_body = error->branchNotFound ? Body::Profile : Body::Error;
    if (error->branchNotFound) {
      m_area->showEmpty();
    } else {
      m_area->showFailure(error->message);
    }
    return;
  }
  // A state that is neither an error nor a success counts as loading.
  if (!success) {
    m_body = Body::Loading;
    m_area->showLoading();
    return;
  }
  m_body = Body::Table;
  const QList<ScheduleRowModel>& rows = success->schedules;
  // Going through zero rows deletes the old items, so nothing of the previous year remains in the
  // table.
  m_table->setRowCount(0);
  m_table->setRowCount(int(rows.size()));
  for (int r = 0; r < rows.size(); ++r) {
    const QStringList cells = cellTexts(rows.at(r));
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells.at(c));
      item->setFlags(Qt::ItemIsEnabled);
      item->setTextAlignment(isNumericColumn(c) ? (Qt::AlignRight | Qt::AlignVCenter)
                                                : (Qt::AlignLeft | Qt::AlignVCenter));
      m_table->setItem(r, c, item);
    }
  }
  // Only after the cells are filled, since the widths are measured from their contents.
  m_table->resizeColumnsToContents();
  m_table->setHorizontalScrollBarPolicy(width() < kScheduleWideEnough ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  const bool empty = rows.isEmpty();
  m_emptyPanel->setVisible(empty);
  // With no rows the table is only its header row; the empty panel fills the rest.
  if (empty) {
    // Room for the header, the scroll bar and the frame at top and bottom: with 30, 14 and a frame
    // of 1, the limit is 30 + 14 + 2 = 46.
    m_table->setMaximumHeight(m_table->horizontalHeader()->sizeHint().height() +
                              m_table->horizontalScrollBar()->sizeHint().height() + 2 * m_table->frameWidth());
  } else {
    // Lifts the limit set by an empty result; otherwise the next year's rows would be squeezed
    // into the height of the header.
    m_table->setMaximumHeight(QWIDGETSIZE_MAX);
  }
  m_area->showContent();
}

ExportOptions MaterializedViewScreen::exportOptions() const {
  const auto* success = std::get_if<ScheduleSuccess>(&m_bloc.state());
  // Holds the rows as they are when the sheet opens. The lambda below captures them by value, so a
  // later fetch cannot change what is written while the sheet is open.
  const QList<ScheduleRowModel> rows = success ? success->schedules : QList<ScheduleRowModel>();
  ExportOptions options;
  options.baseFileName = kBaseFileName;
  options.fiscalYear = m_selectedFiscalYear;
  options.reportType = ExportReportType::schedule5;
  options.recordCount = QString::number(rows.size()) + QStringLiteral(" records");
  options.onExportCurrentView = [rows](const QString&, const QString& path, const ExcelProgress& progress) {
    writeSchedulesXlsx(path, rows, progress);
  };
  // The bulk export is not given these rows; its handler is built from the branch bloc and
  // ExportBloc instead.
  options.onBulkExport = bulkExportHandOver(m_branches, m_context.providers.read<ExportBloc>());
  return options;
}

void MaterializedViewScreen::exportSchedule5() {
  if (!m_branches.selectedBranchId()) {
    return;
  }
  // The options are built anew for each opening, so they carry the year and the rows of that
  // moment.
  ExportOptionsSheet::open(this, &m_context.snackbarHost, exportOptions());
}

}  // namespace velto

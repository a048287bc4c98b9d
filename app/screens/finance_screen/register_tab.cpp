/*
 * Lays out a register page and keeps its cards, export button and table in step with rows that a
 * subclass supplies. A fetch goes out through sendFetch and returns nothing here; the result
 * reaches the page when render runs and pulls rows, loading state and failure through the virtual
 * methods. render stores the filtered rows in m_shown, which the totals, the table and the export
 * sheet all share. The date range in m_range feeds both the request and the export, so both cover
 * the same days.
 */
#include "screens/finance_screen/register_tab.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/export_bloc/bulk_export_hand_over.h"
#include "blocs/export_bloc/export_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/utils/app_exception.h"
#include "core/utils/money.h"
#include "core/utils/time_helper.h"
#include "screens/finance_screen/finance_overview_card.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/custom_date_picker.h"
#include "widgets/custom_snackbar.h"
#include "widgets/export_options_sheet/export_options_sheet.h"
#include "widgets/primary_button.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace velto {

QString RegisterTab::rangeText(const std::optional<DateRange>& range) {
  if (!range) {
    return QStringLiteral("Select Date");
  }
  // The C locale keeps the month names English whatever the system language is. The year is left
  // out of the text.
  const QLocale c = QLocale::c();
  return c.toString(range->start.date(), QStringLiteral("MMM d")) + QStringLiteral(" - ") +
         c.toString(range->end.date(), QStringLiteral("MMM d"));
}

GetBillsInput RegisterTab::filterOf(const std::optional<DateRange>& range) {
  GetBillsInput input;
  if (range) {
    // Only the calendar day is kept, so a time of day inside the range never reaches the request.
    // A range from January 5 to January 12, 2024 gives "2024-01-05" and "2024-01-12".
    input.fromDate = range->start.date().toString(QStringLiteral("yyyy-MM-dd"));
    input.toDate = range->end.date().toString(QStringLiteral("yyyy-MM-dd"));
  }
  return input;
}

// Neither render nor fetch is called here, because both need virtual methods of a subclass that is
// not built yet; the cards start at zero instead. The body reads m_setup, since the setup
// parameter has already been moved from.
RegisterTab::RegisterTab(AppContext& context, Setup setup, QWidget* parent)
    : QWidget(parent), m_context(context), m_branches(context.providers.read<BranchBloc>()), m_setup(std::move(setup)) {
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(16, 16, 16, 16);
  m_layout->setSpacing(12);

  auto* cards = new QHBoxLayout();
  cards->setSpacing(12);
  m_countCard =
      new FinanceOverviewCard(m_setup.countTitle, QStringLiteral("0"), m_setup.countIcon, m_setup.countAccent, this);
  m_countCard->setObjectName(QStringLiteral("finance_count_card"));
  m_amountCard = new FinanceOverviewCard(m_setup.amountTitle, money::formatRupees(0), m_setup.amountIcon,
                                         m_setup.amountAccent, this);
  m_amountCard->setObjectName(QStringLiteral("finance_amount_card"));
  cards->addWidget(m_countCard, 1);
  cards->addWidget(m_amountCard, 1);
  m_layout->addLayout(cards);

  auto* actions = new QHBoxLayout();
  actions->setSpacing(12);
  actions->addStretch(1);
  PrimaryButton::Options exportOptions;
  exportOptions.width = 120;
  exportOptions.height = 44;
  exportOptions.backgroundColor = Qt::transparent;
  exportOptions.textColor = AppTheme::primary;
  exportOptions.borderSide = QPen(AppTheme::primary, 1);
  m_export = new PrimaryButton(QStringLiteral("Export"), exportOptions, this);
  m_export->setObjectName(QStringLiteral("finance_export"));
  actions->addWidget(m_export);
  m_datePicker = new CustomDatePicker(
      rangeText(std::nullopt), [this] { showDateRangePicker(); }, this);
  m_datePicker->setObjectName(QStringLiteral("finance_date"));
  m_datePicker->setFixedWidth(220);
  m_datePicker->setFocusPolicy(Qt::StrongFocus);
  a11y::activateOnEnter(m_datePicker);
  actions->addWidget(m_datePicker);
  m_layout->addLayout(actions);

  // Works on a copy, so the callback added below does not change m_setup.table.
  RegisterTable::Options tableOptions = m_setup.table;
  // The callback is kept by the table while the host belongs to the context; the QPointer turns
  // null if the host is deleted first, and the message is then skipped.
  QPointer<QWidget> host(&m_context.snackbarHost);
  tableOptions.onCopied = [host](qint64 id) {
    if (host) {
      CustomSnackbar::show(host, QStringLiteral("Copied ID: ") + QString::number(id), SnackbarType::success);
    }
  };
  m_table = new RegisterTable(std::move(tableOptions), this);
  connect(m_table, &RegisterTable::retryRequested, this, &RegisterTab::fetch);
  m_layout->addWidget(m_table, 1);
}

void RegisterTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_fetchedOnce) {
    return;
  }
  // Set before the timer is queued, so hiding and showing the tab again before it fires cannot
  // queue a second fetch.
  m_fetchedOnce = true;
  // After the first frame: the page is on screen before the request leaves.
  const AwaitGuard guard = m_awaits.guard();
  QTimer::singleShot(0, this, [this, guard] {
    if (guard) {
      fetch();
    }
  });
}

// The range is stored before fetch, which reads m_range. There is no check for an unchanged range,
// so applying the same one again sends a new request.
void RegisterTab::setRange(std::optional<DateRange> range) {
  m_range = std::move(range);
  m_datePicker->setText(rangeText(m_range));
  m_datePicker->update();
  fetch();
}

void RegisterTab::fetch() {
  const std::optional<qint64> branchId = m_branches.selectedBranchId();
  // Without a selected branch no request leaves and the page stays as it was.
  if (!branchId) {
    return;
  }
  sendFetch(*branchId, filterOf(m_range));
}

void RegisterTab::render() {
  m_shown = filtered(stateRows());
  double total = 0.0;
  for (const BillSummaryModel& row : m_shown) {
    total += amountOf(row);
  }
  // Read once, so the cards, the table and the snackbar below act on the same failure.
  const std::optional<QString> failed = failure();
  // A load that failed with nothing to keep has no totals to tell.
  const bool unknown = failed && m_shown.isEmpty();
  m_countCard->setValue(unknown ? QStringLiteral("-") : QString::number(m_shown.size()));
  m_amountCard->setValue(unknown ? QStringLiteral("-") : money::formatRupees(total));
  if (m_shown.isEmpty()) {
    m_export->setOnPressed({});
  } else {
    m_export->setOnPressed([this] { showExportSheet(); });
  }
  // The rows are in place before the spinner goes: the keyboard on the page then goes on to the
  // first row, not to a page read as an empty register.
  m_table->setRows(m_shown);
  m_table->setSpinner(loadingWithoutRows());
  // A load that failed is told, never shown as a register without bills: with nothing to keep the
  // table gives way to the sentence and "Try Again"; rows kept from before stay, and it is said once,
  // while the tab is on show (a failure of an earlier visit is not told again).
  if (unknown) {
    // Has to follow setSpinner: setSpinner(false) switches back to the content page and would hide
    // the failure.
    m_table->showFailure(*failed);
  } else if (failed && m_toldFailure != failed && isVisible()) {
    CustomSnackbar::show(&m_context.snackbarHost, *failed, SnackbarType::error);
  }
  // Updated on each render, even while the tab is hidden. A render without a failure resets it to
  // none, so the same sentence is told again if it returns after that.
  m_toldFailure = failed;
}

void RegisterTab::showDateRangePicker() {
  const AwaitGuard guard = m_awaits.guard();
  CustomDateBottomSheet::Options options;
  options.initialDateRange = m_range;
  options.onApply = [this, guard](DateRange range) {
    // The sheet's callbacks hold the tab by pointer, so they check the guard before touching it.
    if (guard) {
      setRange(range);
    }
  };
  options.onReset = [this, guard] {
    if (guard) {
      setRange(std::nullopt);
    }
  };
  CustomDateBottomSheet::open(this, std::move(options));
}

void RegisterTab::showExportSheet() {
  // The method is public and can be called without the button, so it repeats the check for rows
  // that render makes.
  if (m_shown.isEmpty()) {
    return;
  }
  ExportOptions options;
  options.baseFileName = m_setup.exportBaseName;
  // This is the current fiscal year even when m_range lies in another one; the chosen days travel
  // separately in dateFrom and dateTo, which are left alone without a range.
  options.fiscalYear = TimeHelper::getCurrentNepaliFiscalYear();
  options.bills = m_shown;
  options.adjustmentType = m_setup.adjustmentType;
  if (m_range) {
    const GetBillsInput filter = filterOf(m_range);
    options.dateFrom = filter.fromDate;
    options.dateTo = filter.toDate;
  }
  options.onBulkExport = bulkExportHandOver(m_branches, m_context.providers.read<ExportBloc>());
  ExportOptionsSheet::open(this, &m_context.snackbarHost, std::move(options));
}

}  // namespace velto

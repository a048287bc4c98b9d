/*
 * Offers two ways to export: writing a workbook to disk, or requesting a report by email. A disk
 * export runs on a pool thread that shares only an ExportRun with the sheet: row counts come back
 * through it, a cancel request goes out through it, and a timer polls it for the progress bar. A
 * future watcher brings the outcome back to the sheet's thread, where exportFinished() closes the
 * sheet or makes it usable again. The email request runs synchronously in sendBulkExport(). One
 * loading flag locks both ways while either is under way.
 */
#include "widgets/export_options_sheet/export_options_sheet.h"

#include "core/services/telemetry_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/error_handler.h"
#include "core/utils/export/export_helper.h"
#include "core/utils/time_helper.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/custom_snackbar.h"
#include "widgets/export_options_sheet/workbook_layouts.h"
#include "widgets/kit_layout.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <exception>
#include <limits>

namespace velto {

namespace {

// Title and subtitle share one button text, split by a line break; the accessible name and
// description hand them to a screen reader separately.
QPushButton* exportModeChip(const QString& title, const QString& subtitle, QWidget* parent) {
  auto* chip = new QPushButton(title + QLatin1Char('\n') + subtitle, parent);
  chip->setCheckable(true);
  chip->setCursor(Qt::PointingHandCursor);
  chip->setFocusPolicy(Qt::StrongFocus);
  chip->setAccessibleName(title);
  chip->setAccessibleDescription(subtitle);
  a11y::activateOnEnter(chip);
  chip->setMinimumHeight(64);
  // HexArgb keeps the 8% opacity in the colour's name; the plain form would drop the alpha and
  // fill a checked chip with the solid colour.
  chip->setStyleSheet(
      AppTheme::themed(
          QStringLiteral("QPushButton { background: white; border: 1px solid %divider%; border-radius: 12px;"
                         " color: %onSurface%; font-size: 14px; padding: 8px; text-align: center; }"
                         "QPushButton:checked { background: %1; border: 2px solid %primary%; color: %primary%;"
                         " font-weight: 600; }"
                         "QPushButton:focus { border: 2px solid %onSurface%; }"))
          .arg(AppTheme::withOpacity(AppTheme::primary, 0.08).name(QColor::HexArgb)));
  return chip;
}

QLabel* exportSheetLabel(const QString& text, QWidget* parent, int size = 14, QFont::Weight weight = QFont::Normal) {
  auto* label = new QLabel(text, parent);
  label->setFont(AppTheme::font(size, weight));
  label->setWordWrap(true);
  return label;
}

QLineEdit* exportSheetField(const QString& hint, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setPlaceholderText(hint);
  field->setMinimumHeight(44);
  field->setStyleSheet(
      AppTheme::themed(QStringLiteral("QLineEdit { border: 1px solid %inputBorder%; border-radius: %1px;"
                                      " padding: 0 12px; }"
                                      "QLineEdit:focus { border: 1px solid %primary%; }"))
          .arg(AppTheme::inputRadius));
  return field;
}

// The text of a failure after "Failed to export: ": an application failure's own sentence, else its
// description.
QString exportErrorText(const std::exception& error) {
  if (const auto* own = dynamic_cast<const AppException*>(&error)) {
    return own->message();
  }
  return ErrorHandler::describe(error);
}
// An exception_ptr can't be inspected directly, so it is rethrown here and caught by type. It must
// not be null, as std::rethrow_exception requires.
QString exportErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& thrown) {
    return exportErrorText(thrown);
  } catch (...) {  // any other thrown value still gets a sentence: this only reads the failure
    return ErrorHandler::describe(error);
  }
}

// Thrown on the writing thread when the export was cancelled: it unwinds the writing, and the part
// file is removed on the way out.
struct ExportCancelledByUser {};

}  // namespace

// What the window and the writing thread share while a workbook is written.
struct ExportOptionsSheet::ExportRun {
  // Atomic because two threads use them without a lock: the sheet sets `cancelled`, and the
  // writing thread stores the two counts. The run is held by shared_ptr on both sides, so it
  // outlives whichever finishes first.
  std::atomic<bool> cancelled{false};
  std::atomic<qint64> written{0};
  std::atomic<qint64> total{0};
};

// What the writing thread hands back. At most one of the three is set: a name when the file was
// written, the flag after a cancel, or the exception of a failure.
struct ExportOptionsSheet::ExportOutcome {
  QString saved;  // the shown name of the file, when it was written
  bool cancelled = false;
  std::exception_ptr error;
};

// Asks only for an "@" and a dot, anywhere in the text. Blanks around the address are accepted
// here and trimmed when the request is built.
std::optional<QString> ExportOptionsSheet::validateEmail(const QString& text) {
  if (text.trimmed().isEmpty()) {
    return QStringLiteral("Email is required");
  }
  if (!text.contains(QLatin1Char('@')) || !text.contains(QLatin1Char('.'))) {
    return QStringLiteral("Enter a valid email");
  }
  return std::nullopt;
}

// Builds both pages up front and switches between them later, so what was typed on one page
// survives a visit to the other.
ExportOptionsSheet::ExportOptionsSheet(ExportOptions options, QWidget* snackbarHost, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_snackbarHost(snackbarHost) {
  setObjectName(QStringLiteral("ExportOptionsSheet"));
  setWindowTitle(kTitle);
  setMaximumWidth(480);
  if (m_options.fiscalYears.isEmpty()) {
    m_options.fiscalYears = TimeHelper::getRecentFiscalYears();
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 12, 24, 24);
  column->setSpacing(14);

  auto* grabBar = new QWidget(this);
  grabBar->setFixedSize(40, 4);
  grabBar->setStyleSheet(AppTheme::themed(QStringLiteral("background: %disabledFill%; border-radius: 2px;")));
  column->addWidget(grabBar, 0, Qt::AlignHCenter);
  QLabel* title = exportSheetLabel(kTitle, this, 20, QFont::Bold);
  title->setObjectName(QStringLiteral("export_title"));
  column->addWidget(title);

  // The two modes.
  const QString count =
      m_options.recordCount.value_or(QString::number(m_options.bills.size()) + QStringLiteral(" records"));
  auto* chips = new QHBoxLayout();
  chips->setSpacing(12);
  // The subtitle is recordCount when given, else the number of bills, e.g. "12 records".
  QPushButton* current = exportModeChip(QStringLiteral("Current View"), count, this);
  current->setObjectName(QStringLiteral("export_mode_current"));
  QPushButton* bulk = exportModeChip(QStringLiteral("Bulk Export"), QStringLiteral("via email"), this);
  bulk->setObjectName(QStringLiteral("export_mode_bulk"));
  m_modes = new QButtonGroup(this);
  m_modes->setExclusive(true);
  // The ids 0 and 1 are also the page indexes in m_pages, so the pages must be added in this same
  // order.
  m_modes->addButton(current, 0);
  m_modes->addButton(bulk, 1);
  current->setChecked(true);
  chips->addWidget(current, 1);
  chips->addWidget(bulk, 1);
  column->addLayout(chips);

  m_pages = new QStackedWidget(this);
  column->addWidget(m_pages);

  // Current View.
  auto* currentPage = new QWidget(m_pages);
  auto* currentColumn = kit::flushColumn(currentPage, 8);
  QLabel* fileLabel = exportSheetLabel(QStringLiteral("File name"), currentPage, 14, QFont::Medium);
  currentColumn->addWidget(fileLabel);
  m_fileName = exportSheetField(m_options.baseFileName, currentPage);
  m_fileName->setObjectName(QStringLiteral("export_file_name"));
  m_fileName->setText(m_options.baseFileName);
  m_fileName->setAccessibleName(QStringLiteral("File name"));
  fileLabel->setBuddy(m_fileName);
  currentColumn->addWidget(m_fileName);
  m_exportButton = new PrimaryButton(QStringLiteral("Export XLSX"), currentPage);
  m_exportButton->setObjectName(QStringLiteral("export_xlsx"));
  // With neither bills nor a report type there is nothing to write, so the button gets no handler.
  if (!m_options.bills.isEmpty() || m_options.reportType) {
    m_exportButton->setOnPressed([this] { exportCurrentView(); });
  }
  currentColumn->addSpacing(8);
  currentColumn->addWidget(m_exportButton);
  // While a workbook is written: how far it has come, and the way to stop it.
  m_progressRow = new QWidget(currentPage);
  auto* progressLine = new QHBoxLayout(m_progressRow);
  progressLine->setContentsMargins(0, 4, 0, 0);
  progressLine->setSpacing(12);
  auto* progressColumn = new QVBoxLayout();
  progressColumn->setSpacing(6);
  m_progressText = exportSheetLabel(QString(), m_progressRow, 12);
  m_progressText->setObjectName(QStringLiteral("export_progress_text"));
  progressColumn->addWidget(m_progressText);
  m_progress = new QProgressBar(m_progressRow);
  m_progress->setObjectName(QStringLiteral("export_progress"));
  m_progress->setAccessibleName(QStringLiteral("Export progress"));
  // A range of 0 to 0 makes Qt show a busy bar, used until the number of rows is known.
  m_progress->setRange(0, 0);
  m_progress->setTextVisible(false);
  m_progress->setFixedHeight(8);
  m_progress->setStyleSheet(
      AppTheme::themed(QStringLiteral("QProgressBar { background: %disabledFill%; border: none; border-radius: 4px; }"
                                      "QProgressBar::chunk { background: %primary%; border-radius: 4px; }")));
  progressColumn->addWidget(m_progress);
  progressLine->addLayout(progressColumn, 1);
  PrimaryButton::Options cancelLook;
  cancelLook.width = 120;
  cancelLook.backgroundColor = Qt::white;
  cancelLook.textColor = AppTheme::primary;
  cancelLook.borderSide = QPen(AppTheme::primary, 1);
  m_cancelButton = new PrimaryButton(QStringLiteral("Cancel"), cancelLook, m_progressRow);
  m_cancelButton->setObjectName(QStringLiteral("export_cancel"));
  m_cancelButton->setAccessibleName(QStringLiteral("Cancel export"));
  m_cancelButton->setOnPressed([this] { cancelExport(); });
  progressLine->addWidget(m_cancelButton);
  m_progressRow->hide();
  currentColumn->addWidget(m_progressRow);
  // The counts are polled ten times a second, so the writing thread only stores numbers and never
  // touches a widget.
  m_progressTimer = new QTimer(this);
  m_progressTimer->setInterval(100);
  connect(m_progressTimer, &QTimer::timeout, this, [this] { showProgress(); });
  currentColumn->addStretch(1);
  m_pages->addWidget(currentPage);

  // Bulk Export.
  auto* bulkPage = new QWidget(m_pages);
  auto* bulkColumn = kit::flushColumn(bulkPage, 8);
  QLabel* emailLabel = exportSheetLabel(QStringLiteral("Enter your email to receive the full export"), bulkPage);
  bulkColumn->addWidget(emailLabel);
  m_email = exportSheetField(QStringLiteral("name@example.com"), bulkPage);
  m_email->setObjectName(QStringLiteral("export_email"));
  m_email->setAccessibleName(QStringLiteral("Email"));
  m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  emailLabel->setBuddy(m_email);
  bulkColumn->addWidget(m_email);
  m_emailError = exportSheetLabel(QString(), bulkPage, 12);
  m_emailError->setObjectName(QStringLiteral("export_email_error"));
  m_emailError->setProperty("role", QStringLiteral("errorText"));
  m_emailError->hide();
  bulkColumn->addWidget(m_emailError);
  auto* yearRow = new QHBoxLayout();
  QLabel* yearLabel = exportSheetLabel(QStringLiteral("Fiscal Year"), bulkPage, 14, QFont::Medium);
  yearRow->addWidget(yearLabel, 1);
  m_fiscalYear = new QComboBox(bulkPage);
  m_fiscalYear->setObjectName(QStringLiteral("export_fiscal_year"));
  m_fiscalYear->setAccessibleName(QStringLiteral("Fiscal Year"));
  m_fiscalYear->addItems(m_options.fiscalYears);
  // setCurrentText() on a combo box that isn't editable selects only an existing item, so a fiscal
  // year absent from the list is put in first.
  if (!m_options.fiscalYears.contains(m_options.fiscalYear)) {
    m_fiscalYear->insertItem(0, m_options.fiscalYear);
  }
  m_fiscalYear->setCurrentText(m_options.fiscalYear);
  m_fiscalYear->setMinimumWidth(140);
  yearLabel->setBuddy(m_fiscalYear);
  yearRow->addWidget(m_fiscalYear);
  bulkColumn->addLayout(yearRow);
  m_sendButton = new PrimaryButton(QStringLiteral("Send Export to Email"), bulkPage);
  m_sendButton->setObjectName(QStringLiteral("export_send"));
  m_sendButton->setOnPressed([this] { sendBulkExport(); });
  bulkColumn->addSpacing(8);
  bulkColumn->addWidget(m_sendButton);
  bulkColumn->addStretch(1);
  m_pages->addWidget(bulkPage);

  // idClicked comes from clicks, not from setChecked(), so the setChecked() in setBulkMode()
  // doesn't lead back here.
  connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { setBulkMode(id == 1); });
  connect(m_email, &QLineEdit::returnPressed, this, [this] { sendBulkExport(); });
  connect(m_fileName, &QLineEdit::returnPressed, this, [this] {
    // Return must not start an export that the button itself would refuse.
    if (m_exportButton->isInteractive()) {
      exportCurrentView();
    }
  });
}

// Checks the chip as well as switching the page, so a call from code leaves both in agreement just
// as a click does.
void ExportOptionsSheet::setBulkMode(bool bulk) {
  m_modes->button(bulk ? 1 : 0)->setChecked(true);
  m_pages->setCurrentIndex(bulk ? 1 : 0);
  if (auto* sheet = ModalSheet::of(this)) {
    sheet->relayout();
  }
}

bool ExportOptionsSheet::isBulkMode() const { return m_pages->currentIndex() == 1; }

// Both buttons are locked together, and both export methods test m_loading first, so an export
// begun on one page also blocks the other.
void ExportOptionsSheet::setLoading(bool loading) {
  m_loading = loading;
  m_exportButton->setLoading(loading);
  m_sendButton->setLoading(loading);
}

// Does nothing when the widget doesn't sit in a ModalSheet. The sheet's content may be destroyed
// by the pop, so callers take what they still need beforehand.
void ExportOptionsSheet::close() {
  if (auto* sheet = ModalSheet::of(this)) {
    sheet->pop();
  }
}

// The writing isn't waited for: the pool thread holds its own share of the run and never uses the
// sheet, so it can wind down after the sheet is gone.
ExportOptionsSheet::~ExportOptionsSheet() {
  if (m_run) {
    m_run->cancelled = true;  // the writing thread stops at its next row and removes its file
  }
}

// Reads what it needs from the widgets, starts the writing on a pool thread and returns at once;
// exportFinished() takes over when the thread is done.
void ExportOptionsSheet::exportCurrentView() {
  if (m_loading) {
    return;
  }
  setLoading(true);
  const QString fileName =
      ExportHelper::exportFileName(m_fileName->text(), m_options.baseFileName, QStringLiteral(".xlsx"));
  std::function<void(const QString& format, const QString& path, const ExcelProgress& progress)> write =
      m_options.onExportCurrentView;
  // A handler given in the options wins over the built-in bill list. Either one runs on the pool
  // thread, so it must not touch widgets; the built-in one therefore captures copies of the bills
  // and the chosen fiscal year.
  if (!write) {
    write = [bills = m_options.bills, fiscalYear = m_fiscalYear->currentText()](const QString&, const QString& path,
                                                                                const ExcelProgress& progress) {
      writeBillsXlsx(path, bills, fiscalYear, progress);
    };
  }
  auto run = std::make_shared<ExportRun>();
  m_run = run;
  const QString folder = m_options.downloadsFolder;
  // Captures no `this`, since the sheet may be closed and destroyed while the workbook is being
  // written.
  QFuture<ExportOutcome> written = QtConcurrent::run([run, write, folder, fileName] {
    ExportOutcome outcome;
    // Called by the writer as it goes. A cancel takes effect here by throwing, so the writer has
    // to let the exception pass through, and one that reports rarely also stops late.
    const ExcelProgress progress = [run](qint64 done, qint64 total) {
      run->total = total;
      run->written = done;
      if (run->cancelled) {
        throw ExportCancelledByUser{};
      }
    };
    const std::function<void(const QString&)> writeWorkbook = [&write, &progress, &run](const QString& path) {
      // A cancel can come while the task still waits for a free pool thread; then nothing is
      // written.
      if (run->cancelled) {
        throw ExportCancelledByUser{};
      }
      write(QStringLiteral("xlsx"), path, progress);
      if (run->cancelled) {
        throw ExportCancelledByUser{};  // cancelled while the file was being closed
      }
    };
    try {
      // An empty folder leaves the choice of place to ExportHelper. The name is assigned only when
      // the write returns normally, so a failed or cancelled run leaves `saved` empty.
      outcome.saved = folder.isEmpty() ? ExportHelper::writeFile(fileName, writeWorkbook)
                                       : ExportHelper::writeFileTo(folder, fileName, writeWorkbook);
    } catch (const ExportCancelledByUser&) {
      outcome.cancelled = true;
    } catch (...) {  // the writing thread's boundary: every failure goes back to the sheet, none escapes
      outcome.error = std::current_exception();
    }
    return outcome;
  });
  m_watcher = new QFutureWatcher<ExportOutcome>(this);
  // Connected before setFuture(), so that even a future that has already finished is reported. The
  // signal arrives through the event loop of the sheet's thread, after this method has set up the
  // progress row.
  connect(m_watcher, &QFutureWatcher<ExportOutcome>::finished, this, [this] { exportFinished(); });
  m_watcher->setFuture(written);
  // Back to the busy look, as an earlier attempt may have left a range and a value behind.
  m_progress->setRange(0, 0);
  m_progressText->setText(QStringLiteral("Writing the workbook…"));
  // An earlier cancelled export leaves this button in its loading state.
  m_cancelButton->setLoading(false);
  m_progressRow->show();
  m_progressTimer->start();
  if (auto* sheet = ModalSheet::of(this)) {
    sheet->relayout();
  }
}

// Until the writer has reported a total the busy bar stays. After that, 1500 of 12000 rows reads
// "1,500 of 12,000 rows".
void ExportOptionsSheet::showProgress() {
  if (!m_run) {
    return;
  }
  const qint64 total = m_run->total;
  if (total > 0) {
    // QProgressBar counts in int, so larger totals are capped at its maximum. The value is capped
    // to the range too, because setValue() ignores anything beyond it.
    m_progress->setRange(0, static_cast<int>(std::min<qint64>(total, std::numeric_limits<int>::max())));
    m_progress->setValue(static_cast<int>(std::min<qint64>(m_run->written, m_progress->maximum())));
    // Fixed to US English so the digits are grouped with commas whatever the system's locale.
    static const QLocale grouped(QLocale::English, QLocale::UnitedStates);
    m_progressText->setText(QStringLiteral("%1 of %2 rows")
                                .arg(grouped.toString(m_progress->value()), grouped.toString(m_progress->maximum())));
    m_progress->setAccessibleDescription(m_progressText->text());
  }
}

// Only asks for the stop. The sheet stays locked, with Cancel shown as loading, until the writing
// thread notices and exportFinished() runs.
void ExportOptionsSheet::cancelExport() {
  if (!m_run) {
    return;
  }
  m_run->cancelled = true;
  m_cancelButton->setLoading(true);
}

void ExportOptionsSheet::exportFinished() {
  // Doesn't block, since the future has finished by now.
  const ExportOutcome outcome = m_watcher->result();
  // Deleted later because this runs inside the watcher's own signal.
  m_watcher->deleteLater();
  m_watcher = nullptr;
  // Without a run, showProgress() and cancelExport() return at once and the destructor has nothing
  // to stop.
  m_run.reset();
  m_progressTimer->stop();
  m_progressRow->hide();
  // Tested first: a cancel pressed after the writing thread's last check comes too late, and the
  // file that was written is announced as a success.
  if (!outcome.saved.isEmpty()) {
    // Copied to a local because close() may destroy this sheet, after which its members can't be
    // read.
    QPointer<QWidget> host = m_snackbarHost;
    close();
    if (host) {
      CustomSnackbar::show(host, outcome.saved + QStringLiteral(" exported successfully!"), SnackbarType::success);
    }
    return;
  }
  // After a cancel or a failure the sheet stays open with its fields as they were, ready for
  // another try.
  setLoading(false);
  if (auto* sheet = ModalSheet::of(this)) {
    sheet->relayout();
  }
  // A cancel is the user's choice, so it returns before the telemetry report below.
  if (outcome.cancelled) {
    if (m_snackbarHost) {
      CustomSnackbar::show(m_snackbarHost, kCancelled, SnackbarType::info);
    }
    return;
  }
  TelemetryService::instance().reportError(outcome.error, QString(), QStringLiteral("current_view_export"));
  if (m_snackbarHost) {
    CustomSnackbar::show(m_snackbarHost, QStringLiteral("Failed to export: ") + exportErrorText(outcome.error),
                         SnackbarType::error);
  }
}

// Checks the address, then calls the bulk handler directly on this thread. The closing message
// means that the handler returned without throwing, not that the report is ready.
void ExportOptionsSheet::sendBulkExport() {
  if (m_loading) {
    return;
  }
  if (const std::optional<QString> problem = validateEmail(m_email->text())) {
    m_emailError->setText(*problem);
    m_emailError->show();
    // Makes the layout take in the newly shown error line at once, before the modal sheet is laid
    // out again.
    layout()->activate();
    if (auto* sheet = ModalSheet::of(this)) {
      sheet->relayout();
    }
    // Lets a screen reader give the reason along with the field that takes the focus.
    m_email->setAccessibleDescription(*problem);
    m_email->setFocus();
    return;
  }
  m_emailError->hide();
  // Clears the problem of an earlier attempt, which would otherwise still be read out with the
  // field.
  m_email->setAccessibleDescription(QString());
  setLoading(true);
  try {
    // Thrown rather than handled here, so a missing handler takes the same path as a failing one:
    // telemetry, unlock, message.
    if (!m_options.onBulkExport) {
      throw std::runtime_error("Bulk export is not available here");
    }
    // A base name of "bills" becomes "bills_bulk_export", and a sheet without a report type asks
    // for the bill list.
    m_options.onBulkExport(BulkExportRequest{m_options.baseFileName + QStringLiteral("_bulk_export"),
                                             m_options.reportType.value_or(ExportReportType::billList),
                                             m_fiscalYear->currentText(), m_email->text().trimmed(),
                                             m_options.adjustmentType, m_options.dateFrom, m_options.dateTo});
    // A local copy, since close() may destroy the sheet, as in exportFinished().
    QPointer<QWidget> host = m_snackbarHost;
    close();
    if (host) {
      CustomSnackbar::show(host, QStringLiteral("The Excel report will be processed and sent to the provided email"),
                           SnackbarType::success);
    }
  } catch (const std::exception& error) {
    TelemetryService::instance().reportError(error, QString(), QStringLiteral("bulk_export"));
    // Unlocks the sheet so the user can send again; the address typed is still there.
    setLoading(false);
    if (m_snackbarHost) {
      CustomSnackbar::show(m_snackbarHost, QStringLiteral("Failed to request export: ") + exportErrorText(error),
                           SnackbarType::error);
    }
  }
}

// The content is created without a parent and handed to the modal. The returned pointer is only
// good while the sheet is open, so a caller that keeps it should hold it in a QPointer.
ExportOptionsSheet* ExportOptionsSheet::open(QWidget* context, QWidget* snackbarHost, ExportOptions options) {
  auto* content = new ExportOptionsSheet(std::move(options), snackbarHost);
  ModalSheet::Options sheetOptions;
  sheetOptions.maxWidth = 480;
  sheetOptions.maxHeight = 640;
  ResponsiveModalUtil::open(context, content, sheetOptions);
  return content;
}

// Opens the sheet and completes once its result has arrived, or at once when there is no sheet to
// wait for. The result is dropped, since the sheet shows its own messages.
QCoro::Task<> ExportOptionsSheet::show(QWidget* context, QWidget* snackbarHost, ExportOptions options) {
  // Held in QPointers because the widgets can be destroyed outside this coroutine's control.
  QPointer<ExportOptionsSheet> content = open(context, snackbarHost, std::move(options));
  QPointer<ModalSheet> sheet = content ? ModalSheet::of(content) : nullptr;
  if (sheet) {
    (void)co_await ResponsiveModalUtil::awaitResult<int>(sheet);
  }
}

}  // namespace velto

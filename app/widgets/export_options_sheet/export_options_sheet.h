#pragma once

#include "core/utils/export/excel_helper.h"
#include "enums/export_report_type.h"
#include "models/bill_model/bill_summary_model.h"
#include "models/report_model/bulk_export_request.h"

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class QTimer;
template <typename T>
class QFutureWatcher;

namespace velto {

class PrimaryButton;

// What the export dialog is opened with.
struct ExportOptions {
  QString baseFileName;
  QString fiscalYear;
  QList<BillSummaryModel> bills;
  std::optional<ExportReportType> reportType;
  std::optional<QString> recordCount;
  std::optional<QString> adjustmentType;
  std::optional<QString> dateFrom;
  std::optional<QString> dateTo;
  // Writes the workbook of the rows on screen ("xlsx" is passed) to the file at `path`, telling
  // `progress` how far it has come; replaces the bills when given. It runs on a worker thread while
  // the window goes on, so it holds its own copy of the rows.
  std::function<void(const QString& format, const QString& path, const ExcelProgress& progress)> onExportCurrentView;
  // Hands a bulk export over (to the export state holder); throws to refuse it (no branch).
  std::function<void(const BulkExportRequest&)> onBulkExport;
  // The folder a current-view export is saved in: the user's Downloads folder when empty (a test
  // gives another).
  QString downloadsFolder;
  // The fiscal years offered (TimeHelper::getRecentFiscalYears when empty).
  QStringList fiscalYears;
};

// The one export dialog: "Current View" writes the rows on screen into a workbook in the Downloads
// folder; "Bulk Export" has the server e-mail the full report of a fiscal year. The workbook is
// written on a worker thread straight into its file, with its progress shown and a "Cancel" that
// stops it and leaves no file; closing the dialog cancels it as well.
class ExportOptionsSheet : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Export Options");
  static inline const QString kCancelled = QStringLiteral("Export cancelled");

  ExportOptionsSheet(ExportOptions options, QWidget* snackbarHost, QWidget* parent = nullptr);
  ~ExportOptionsSheet() override;

  // Opens the dialog over `context` and resumes when it closes.
  static QCoro::Task<> show(QWidget* context, QWidget* snackbarHost, ExportOptions options);
  // Opens it without waiting (tests and callers that do not wait); the dialog deletes itself.
  static ExportOptionsSheet* open(QWidget* context, QWidget* snackbarHost, ExportOptions options);

  // "Email is required", "Enter a valid email", or nothing for a valid address.
  static std::optional<QString> validateEmail(const QString& text);

  void setBulkMode(bool bulk);
  bool isBulkMode() const;
  QLineEdit* fileNameField() const { return m_fileName; }
  QLineEdit* emailField() const { return m_email; }
  QComboBox* fiscalYearPicker() const { return m_fiscalYear; }
  PrimaryButton* exportButton() const { return m_exportButton; }
  PrimaryButton* sendButton() const { return m_sendButton; }
  QLabel* emailError() const { return m_emailError; }
  QProgressBar* exportProgress() const { return m_progress; }
  PrimaryButton* cancelButton() const { return m_cancelButton; }
  // Whether a current-view export is being written.
  bool isExporting() const { return m_run != nullptr; }

  void exportCurrentView();
  void cancelExport();
  void sendBulkExport();

 private:
  struct ExportRun;
  struct ExportOutcome;

  void setLoading(bool loading);
  void showProgress();
  void exportFinished();
  void close();

  ExportOptions m_options;
  QPointer<QWidget> m_snackbarHost;
  QButtonGroup* m_modes = nullptr;
  QStackedWidget* m_pages = nullptr;
  QLineEdit* m_fileName = nullptr;
  QLineEdit* m_email = nullptr;
  QLabel* m_emailError = nullptr;
  QComboBox* m_fiscalYear = nullptr;
  PrimaryButton* m_exportButton = nullptr;
  PrimaryButton* m_sendButton = nullptr;
  QWidget* m_progressRow = nullptr;
  QLabel* m_progressText = nullptr;
  QProgressBar* m_progress = nullptr;
  PrimaryButton* m_cancelButton = nullptr;
  QTimer* m_progressTimer = nullptr;
  std::shared_ptr<ExportRun> m_run;  // shared with the writing thread while an export runs
  QFutureWatcher<ExportOutcome>* m_watcher = nullptr;
  bool m_loading = false;
};

}  // namespace velto

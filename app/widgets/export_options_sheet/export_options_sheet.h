#pragma once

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
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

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
  // The workbook of the rows on screen ("xlsx" is passed); replaces the bills when given.
  std::function<QByteArray(const QString& format)> onExportCurrentView;
  // Hands a bulk export over (to the export state holder); throws to refuse it (no branch).
  std::function<void(const BulkExportRequest&)> onBulkExport;
  // Saves the bytes under a file name and gives the name to show: ExportHelper::saveBytes unless a
  // test gives another folder.
  std::function<QString(const QByteArray& bytes, const QString& fileName)> save;
  // The fiscal years offered (TimeHelper::getRecentFiscalYears when empty).
  QStringList fiscalYears;
};

// The one export dialog: "Current View" writes the rows on screen into a workbook in the Downloads
// folder; "Bulk Export" has the server e-mail the full report of a fiscal year.
class ExportOptionsSheet : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Export Options");

  ExportOptionsSheet(ExportOptions options, QWidget* snackbarHost, QWidget* parent = nullptr);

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

  void exportCurrentView();
  void sendBulkExport();

 private:
  void setLoading(bool loading);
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
  bool m_loading = false;
};

}  // namespace velto

#pragma once

#include "core/utils/await_guard.h"
#include "models/printer_model/printer_model.h"
#include "screens/printing/printing_context.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QVariantAnimation;

namespace velto {

class ListPage;
class PrimaryButton;

// "Add Printer": finds a printer, tests it, saves it and hands it back. Two tabs: USB lists the
// printers installed in the system; Network connects to a typed address, or searches a range of
// addresses the user gives for printers that accept a connection (only those addresses are
// probed).
class PrinterScannerScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Add Printer");
  static inline const QString kConnectFailed =
      QStringLiteral("Failed to connect to printer. Check if it is on and reachable.");

  explicit PrinterScannerScreen(PrintingContext printing, QWidget* parent = nullptr);

  // Opens the screen as a page and completes with the saved printer, or nothing when left.
  static QCoro::Task<std::optional<PrinterModel>> open(QWidget* context, PrintingContext printing);

  PrinterConnectionType selectedType() const { return m_selectedType; }
  bool isScanning() const { return m_isScanning; }
  bool isSearching() const { return m_isSearching; }
  const QList<PrinterModel>& discoveredPrinters() const { return m_discovered; }
  const QList<PrinterModel>& networkResults() const { return m_networkResults; }
  QPushButton* usbTab() const { return m_usbTab; }
  QPushButton* networkTab() const { return m_networkTab; }
  QPushButton* refreshButton() const { return m_refresh; }
  QLineEdit* ipField() const { return m_ip; }
  QLineEdit* portField() const { return m_port; }
  QLineEdit* rangeFirstField() const { return m_first; }
  QLineEdit* rangeLastField() const { return m_last; }
  QLineEdit* rangePortField() const { return m_rangePort; }
  PrimaryButton* connectButton() const { return m_connect; }
  PrimaryButton* searchButton() const { return m_search; }
  // The "Add" buttons of the entries shown on the open tab, in list order.
  QList<QPushButton*> addButtons() const;

  // How long the test of a chosen network printer and a search probe may wait for a connection.
  void setTimeouts(std::chrono::milliseconds test, std::chrono::milliseconds probe) {
    m_testTimeout = test;
    m_probeTimeout = probe;
  }

  void selectType(PrinterConnectionType type);
  QCoro::Task<> startScan();
  QCoro::Task<> connectToIp();
  QCoro::Task<> searchNetwork();
  QCoro::Task<> connectAndReturn(PrinterModel printer);

 Q_SIGNALS:
  void printerAdded(const velto::PrinterModel& printer);

 private:
  void refresh();
  void showError(const QString& text);
  QWidget* buildNetworkTab();
  // The rows of `printers`, each with its Add button (a spinner on the one being connected).
  QList<QWidget*> printerRows(const QList<PrinterModel>& printers, QWidget* parent);

  PrintingContext m_printing;
  PrinterConnectionType m_selectedType = PrinterConnectionType::usb;
  bool m_isScanning = false;
  bool m_isSearching = false;
  QList<PrinterModel> m_discovered;
  QList<PrinterModel> m_networkResults;
  std::optional<PrinterModel> m_connecting;
  std::chrono::milliseconds m_testTimeout;
  std::chrono::milliseconds m_probeTimeout;

  QPushButton* m_refresh;
  QPushButton* m_usbTab;
  QPushButton* m_networkTab;
  QStackedWidget* m_pages;
  ListPage* m_usbPage;
  QLineEdit* m_ip;
  QLineEdit* m_port;
  PrimaryButton* m_connect;
  QLineEdit* m_first;
  QLineEdit* m_last;
  QLineEdit* m_rangePort;
  PrimaryButton* m_search;
  QWidget* m_networkList;
  QVBoxLayout* m_networkListLayout;
  QVariantAnimation* m_pulse;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto

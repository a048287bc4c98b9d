#pragma once

#include "core/utils/await_guard.h"
#include "models/printer_model/printer_model.h"
#include "screens/printing/printing_context.h"

#include <qcoro/qcorotask.h>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QAbstractButton;
class QPushButton;

namespace velto {

struct AppContext;
class ListPage;
class PrimaryButton;

// One saved printer: a tile by connection type, the name, a badge ("USB" or "Network") with the
// address of a network printer, and the buttons "Rename" and "Remove". When selectable, a click,
// Enter or Space on the card chooses it.
class PrinterCard : public QFrame {
  Q_OBJECT
 public:
  PrinterCard(PrinterModel printer, bool selectable, QWidget* parent = nullptr);

  const PrinterModel& printer() const { return m_printer; }
  QPushButton* renameButton() const { return m_rename; }
  QPushButton* removeButton() const { return m_remove; }

 Q_SIGNALS:
  void chosen(const velto::PrinterModel& printer);
  void renameRequested(const velto::PrinterModel& printer);
  void removeRequested(const velto::PrinterModel& printer);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  PrinterModel m_printer;
  bool m_selectable;
  QPushButton* m_rename;
  QPushButton* m_remove;
};

// The list of saved printers shared by the printers screen and the printer choice dialog: reads the
// store when shown and after each of its own changes; renames, removes and adds (through the
// printer scanner). In the dialog a card chooses its printer.
class SavedPrintersView : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { screen, dialog };

  SavedPrintersView(PrintingContext printing, Mode mode, QWidget* parent = nullptr);

  const QList<PrinterModel>& printers() const { return m_printers; }
  bool isLoading() const { return m_loading; }
  QList<PrinterCard*> cards() const;
  // The "Add Printer" button of the dialog's empty state (none on the screen).
  QAbstractButton* emptyAddButton() const { return m_emptyAdd; }

  QCoro::Task<> reload();
  // Opens the scanner and reloads when it returns a printer.
  QCoro::Task<> openScanner();
  QCoro::Task<> renamePrinter(PrinterModel printer);
  QCoro::Task<> removePrinter(PrinterModel printer);

 Q_SIGNALS:
  void chosen(const velto::PrinterModel& printer);
  void contentChanged();

 private:
  void rebuild();

  PrintingContext m_printing;
  Mode m_mode;
  QList<PrinterModel> m_printers;
  bool m_loading = true;
  ListPage* m_page;
  QWidget* m_empty;
  QAbstractButton* m_emptyAdd = nullptr;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

// "Manage Printers": the saved printers on a page of their own, with the floating "Add Printer".
class PrintersScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Manage Printers");

  // `onBack` leaves the page (the router's pop on the route; closing the page when opened over a
  // sheet).
  PrintersScreen(PrintingContext printing, std::function<void()> onBack, QWidget* parent = nullptr);
  // The route "/printers".
  explicit PrintersScreen(AppContext& context, QWidget* parent = nullptr);

  SavedPrintersView* view() const { return m_view; }
  QPushButton* addButton() const { return m_add; }

  // Opens the screen as a page over the navigator of `context` and returns when it is left.
  static QCoro::Task<> openAsPage(QWidget* context, PrintingContext printing);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  SavedPrintersView* m_view;
  QPushButton* m_add;
};

// "Select Printer": chooses one saved printer for a print; nothing when closed without a choice.
class SavedPrintersDialog : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Select Printer");

  explicit SavedPrintersDialog(PrintingContext printing, QWidget* parent = nullptr);

  SavedPrintersView* view() const { return m_view; }
  QPushButton* addButton() const { return m_add; }
  QPushButton* cancelButton() const { return m_cancel; }

  static QCoro::Task<std::optional<PrinterModel>> show(QWidget* context, PrintingContext printing);

 private:
  void refreshFooter();

  SavedPrintersView* m_view;
  QPushButton* m_add;
  QPushButton* m_cancel;
};

// The rename dialog: the new name, or nothing when cancelled.
QCoro::Task<std::optional<QString>> askPrinterName(QWidget* context, QString current);

}  // namespace velto

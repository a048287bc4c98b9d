#pragma once

#include "core/utils/await_guard.h"
#include "models/bill_model/checkout_models.h"
#include "models/branch_model/branch_model.h"
#include "screens/printing/printing_context.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velto {

struct AppContext;
struct RouteState;
class Navigator;
class BillPreviewBloc;
class BillPrintRecorder;
class PrimaryButton;

// "Customer Bill Preview": the bill as the customer receives it and, while a staff member's POS
// session is active, "Print Bill": the printer is chosen, the print recorded on the server (the
// original once, then counted copies) and the invoice printed with the server's answer.
class CustomerBillPreviewScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Customer Bill Preview");
  static inline const QString kPrinted = QStringLiteral("Bill printed successfully");
  static inline const QString kSentNotConfirmed =
      QStringLiteral("Bill sent, not confirmed: this printer does not report whether it printed");

  struct Dependencies {
    BillPrintRecorder* recorder = nullptr;
    PrintingContext printing;
    bool printAllowed = false;  // a POS session with a signed-in staff member is active
    // Whether the signed-in member may print a copy of a bill already printed (none: allowed). A
    // bill whose original is printed offers "Print Bill" only to those allowed.
    std::function<bool()> reprintAllowed;
    // Opens the order's details (none: no way to the order).
    std::function<void(qint64 orderId, const BillPreviewViewModel& bill)> openOrderDetails;
    // Leaves the screen.
    std::function<void()> close;
    // Chooses the printer of a print (the printer choice dialog when not set).
    std::function<QCoro::Task<std::optional<PrinterModel>>(QWidget* context)> choosePrinter;
  };

  CustomerBillPreviewScreen(AppContext& context, BillPreviewViewModel bill, bool showViewOrderDetails,
                            Dependencies dependencies, QWidget* parent = nullptr);
  ~CustomerBillPreviewScreen() override;

  // The route "/customer-bill-preview": a BillPreviewViewModel, or a map with "bill" and
  // "showViewOrderDetails".
  static std::unique_ptr<QWidget> create(AppContext& context, const RouteState& state);
  // Opens the preview of a bill on top of the current page.
  static void open(Navigator& router, const BillPreviewViewModel& bill);

  const BillPreviewViewModel& currentBill() const { return m_currentBill; }
  PrimaryButton* printButton() const { return m_print; }
  QPushButton* viewOrderButton() const { return m_viewOrder; }
  bool isPrinting() const { return m_printing; }
  QWidget* receipt() const { return m_receipt; }
  // The line shown in place of "Print Bill" when a copy may not be printed (hidden otherwise).
  QLabel* reprintNote() const { return m_reprintNote; }
  static inline const QString kReprintNotAllowed =
      QStringLiteral("This bill has been printed. You do not have permission to reprint bills.");
  // The lines of the on-screen bill, top to bottom (for the accessibility tree and tests).
  QStringList shownLines() const;

  QCoro::Task<> handlePrint();

 private:
  void rebuild();
  void onBlocState();
  void setPrinting(bool printing);
  void updatePrintOffer();
  QCoro::Task<> loadBranch();

  AppContext& m_context;
  Dependencies m_deps;
  BillPreviewViewModel m_currentBill;
  bool m_showViewOrderDetails;
  std::optional<BranchModel> m_branch;
  BillPreviewBloc* m_bloc;
  bool m_printing = false;
  QWidget* m_receipt;
  QVBoxLayout* m_receiptLayout;
  PrimaryButton* m_print = nullptr;
  QPushButton* m_viewOrder = nullptr;
  QLabel* m_reprintNote = nullptr;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto

#pragma once

#include "blocs/checkout_bloc/checkout_access.h"
#include "blocs/checkout_bloc/checkout_bloc.h"
#include "core/utils/await_guard.h"
#include "models/billing_device_model/billing_device_model.h"
#include "models/branch_billing_profile_model/branch_billing_profile_model.h"
#include "models/order_detail_model/order_detail_model.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace velto {

struct AppContext;
class CheckoutBuyerInfoSection;
class ListPage;
class CheckoutIndicator;
class CheckoutPaymentSection;
class CheckoutSectionHeader;
class CheckoutSummaryCard;
class PosModeService;
class PrimaryButton;

// A full-window message of the gate: an icon, a title, a message and one button.
class CheckoutGateScaffold : public QWidget {
  Q_OBJECT
 public:
  CheckoutGateScaffold(const QString& title, const QString& message, const QString& buttonText,
                       std::function<void()> onPressed, QWidget* parent = nullptr);
  QString title() const { return m_title; }
  QString message() const { return m_message; }
  PrimaryButton* button() const { return m_button; }

 private:
  QString m_title;
  QString m_message;
  PrimaryButton* m_button;
};

// The settlement: the bill's summary, invoice type and payment status, the buyer's details, the
// payment method and "Finalize & Issue Bill". Reacts once to each success (opens the customer bill
// preview, then closes the checkout with the bill) and each error (a red snackbar).
class CheckoutSettlementScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kFinalize = QStringLiteral("Finalize & Issue Bill");
  static inline const QString kBuyerNameRequired = QStringLiteral("Buyer Name is required for Standard Invoices.");

  CheckoutSettlementScreen(AppContext& context, CheckoutBloc& bloc, OrderDetailModel order, QWidget* parent = nullptr);

  CheckoutBuyerInfoSection* buyerSection() const { return m_buyer; }
  CheckoutPaymentSection* paymentSection() const { return m_payment; }
  CheckoutSummaryCard* summaryCard() const { return m_summary; }
  CheckoutIndicator* invoiceIndicator() const { return m_invoiceIndicator; }
  // Null when the order has no payment status.
  CheckoutIndicator* paymentStatusIndicator() const { return m_paymentIndicator; }
  CheckoutSectionHeader* buyerHeader() const { return m_buyerHeader; }
  PrimaryButton* finalizeButton() const { return m_finalize; }
  QWidget* bottomBar() const { return m_bottomBar; }
  QLabel* grandTotalLabel() const { return m_grandTotal; }
  // Which body shows: "form", "progress" or "empty".
  QString bodyShown() const;

  void finalize();

  // The indicator of an order's payment status: label and colour; none for an absent or empty status.
  struct StatusLook {
    QString label;
    QColor color;
    bool neutral = false;
  };
  static std::optional<StatusLook> paymentStatusLook(const std::optional<QString>& status);

 private:
  void onState();
  void sendBuyerInfo();
  QCoro::Task<> openPreview(BillPreviewViewModel bill, BillModel rawBill);

  AppContext& m_context;
  QPointer<CheckoutBloc> m_bloc;
  OrderDetailModel m_order;
  CheckoutState m_lastState;
  ListPage* m_body;
  QWidget* m_form;
  CheckoutIndicator* m_invoiceIndicator;
  CheckoutIndicator* m_paymentIndicator = nullptr;
  CheckoutSummaryCard* m_summary;
  CheckoutSectionHeader* m_buyerHeader;
  CheckoutBuyerInfoSection* m_buyer;
  CheckoutPaymentSection* m_payment;
  QWidget* m_bottomBar;
  QLabel* m_grandTotal;
  PrimaryButton* m_finalize;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

// "/checkout": runs the gate for the order, then shows the settlement with a CheckoutBloc of its own.
class CheckoutScreenWrapper : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kGateTitle = QStringLiteral("POS Billing");

  CheckoutScreenWrapper(AppContext& context, OrderDetailModel order, QWidget* parent = nullptr);
  ~CheckoutScreenWrapper() override;

  // The outcome shown, or none while the check runs or after it failed.
  std::optional<CheckoutMode> mode() const { return m_mode; }
  bool isChecking() const { return m_checking; }
  bool checkFailed() const { return m_failed; }
  CheckoutGateScaffold* gate() const { return m_gate; }
  CheckoutSettlementScreen* settlement() const { return m_settlement; }
  CheckoutBloc* bloc() const { return m_bloc.get(); }
  // Runs the whole gate again (the failed screen's "Retry").
  void retry();

 private:
  QCoro::Task<> runGate();
  void showChecking();
  void showOutcome(const CheckoutAccessState& access);
  void showFailure();
  void showGate(const QString& title, const QString& message, const QString& button, std::function<void()> action);
  void setPage(QWidget* page);
  QString issuerName() const;

  AppContext& m_context;
  OrderDetailModel m_order;
  QVBoxLayout* m_column;
  QWidget* m_page = nullptr;
  CheckoutGateScaffold* m_gate = nullptr;
  CheckoutSettlementScreen* m_settlement = nullptr;
  std::unique_ptr<CheckoutBloc> m_bloc;
  std::optional<CheckoutMode> m_mode;
  bool m_checking = false;
  bool m_failed = false;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto

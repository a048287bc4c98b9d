#pragma once

#include "blocs/checkout_bloc/checkout_access.h"
#include "blocs/checkout_bloc/checkout_bloc.h"
#include "core/utils/await_guard.h"
#include "models/bill_model/checkout_models.h"
#include "models/billing_device_model/billing_device_model.h"
#include "models/branch_billing_profile_model/branch_billing_profile_model.h"
#include "models/order_detail_model/order_detail_model.h"
#include "themes/app_theme.h"
#include "widgets/app_icons.h"

#include <qcoro/qcorotask.h>
#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVariantAnimation;
class QLineEdit;
class QVBoxLayout;

namespace velto {

struct AppContext;
class ListPage;
class PosModeService;
class PrimaryButton;

// ---- The checkout's own pieces: money, the app bar's icon button, sections and indicators
// The red of the checkout's warnings and errors.
inline const QColor kCheckoutRed = AppTheme::alert;

namespace checkout_ui {

// "NPR " and the absolute amount with exactly two decimals.
QString npr(double amount);

}  // namespace checkout_ui

// A section header: an icon and the title in upper case.
class CheckoutSectionHeader : public QWidget {
  Q_OBJECT
 public:
  CheckoutSectionHeader(AppIcon icon, const QString& title, QWidget* parent = nullptr);
  // The title as given (shown upper-cased).
  QString title() const { return m_title; }
  void setTitle(const QString& title);

 private:
  QString m_title;
  QLabel* m_label;
};

// A rounded indicator chip: an icon and a label in one colour on a light tint of it.
class CheckoutIndicator : public QWidget {
  Q_OBJECT
 public:
  CheckoutIndicator(QWidget* parent = nullptr);
  void set(AppIcon icon, const QString& label, const QColor& color);
  QString label() const { return m_label; }
  QColor color() const { return m_color; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcon m_icon = AppIcon::CheckCircleOutline;
  QString m_label;
  QColor m_color;
};

// The amounts of the bill: Subtotal, Discount (when above 0), Taxable Amount and VAT (when a rate
// applies). Each amount as "NPR " with two decimals, never signed.
class CheckoutSummaryCard : public QWidget {
  Q_OBJECT
 public:
  explicit CheckoutSummaryCard(QWidget* parent = nullptr);
  void setSummary(const BillSummaryViewModel& summary);
  // The rows as shown: label and amount text, top to bottom.
  QList<QPair<QString, QString>> rows() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BillSummaryViewModel m_summary;
  class QVBoxLayout* m_column;
  QList<QPair<QLabel*, QLabel*>> m_rows;
};

// One outlined buyer input: an icon in front, the name as hint text, an optional length limit.
class CheckoutInput : public QWidget {
  Q_OBJECT
 public:
  CheckoutInput(AppIcon icon, const QString& hint, int maxLength, QWidget* parent = nullptr);
  QLineEdit* lineEdit() const { return m_edit; }
  QString text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* m_edit;
  bool m_focused = false;
};

// The buyer's four inputs, with the amber notice when the buyer's name is required.
class CheckoutBuyerInfoSection : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kRequiredNotice =
      QStringLiteral("Taxable amount exceeds Rs. 10,000. Standard invoice rules apply. Buyer Name is mandatory.");

  // `onChanged` runs after every change of any of the four texts.
  CheckoutBuyerInfoSection(QWidget* parent, std::function<void()> onChanged);
  void setRequired(bool required);
  bool isRequired() const { return m_required; }
  CheckoutInput* nameInput() const { return m_name; }
  CheckoutInput* panInput() const { return m_pan; }
  CheckoutInput* phoneInput() const { return m_phone; }
  CheckoutInput* addressInput() const { return m_address; }
  QWidget* notice() const { return m_notice; }

 private:
  bool m_required = false;
  QWidget* m_notice;
  CheckoutInput* m_name;
  CheckoutInput* m_pan;
  CheckoutInput* m_phone;
  CheckoutInput* m_address;
};

// One payment method tile; the selected one is filled with the accent colour (animated, 200 ms).
class CheckoutPaymentTile : public QAbstractButton {
  Q_OBJECT
 public:
  CheckoutPaymentTile(const QString& label, AppIcon icon, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return m_selected; }
  QSize sizeHint() const override { return {150, 72}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcon m_icon;
  bool m_selected = false;
  qreal m_fill = 0;  // 0 plain … 1 selected
  QVariantAnimation* m_animation;
};

// "Cash", "Card" and "Bank Transfer" in a wrapping row.
class CheckoutPaymentSection : public QWidget {
  Q_OBJECT
 public:
  static inline const QStringList kMethods = {QStringLiteral("Cash"), QStringLiteral("Card"),
                                              QStringLiteral("Bank Transfer")};

  // `onChosen` gets the label of every tap, also of the tile already selected.
  CheckoutPaymentSection(QWidget* parent, std::function<void(const QString&)> onChosen);
  void setSelected(const QString& label);
  QString selected() const { return m_selected; }
  CheckoutPaymentTile* tile(const QString& label) const;

 private:
  QString m_selected;
  QList<CheckoutPaymentTile*> m_tiles;
};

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

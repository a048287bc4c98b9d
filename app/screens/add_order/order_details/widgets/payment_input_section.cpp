/*
 * Lets the user split what is due on an order over three payment rows, shows what has been paid
 * and what remains, and starts refunds and deletions of recorded payments. Data comes in as
 * Inputs: rebuildSummary() draws the summary and sums m_alreadyPaid, then recalculate() reads the
 * rows, works out the rest and reports through m_onChanged. That order matters, because
 * recalculate() uses the sum and the label the rebuild leaves behind. Refund and delete run as
 * coroutines that share m_gate and hand the server work to the owner's callbacks.
 * ConfirmOrderDialog puts the panel into a sheet and returns its last report.
 */
#include "screens/add_order/order_details/widgets/payment_input_section.h"
#include "widgets/kit_text.h"

#include "core/utils/detach.h"
#include "core/utils/money.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/custom_snackbar.h"
#include "widgets/focus_keys.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/sheet_header.h"
#include "widgets/vertical_scroll_area.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>

#include <cmath>

namespace velto {

namespace {

// The position in this list is the row's index throughout. The read-only branch of the constructor
// picks the row by the method's number, so cash, card and online transfer must be numbered 0, 1
// and 2. The label is also the method text of a reported payment and is compared with pending
// ones, so changing a label changes data and not just the display.
const QString kRowLabels[3] = {QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("Online Transfer")};
const OrderPaymentMethod kRowMethods[3] = {OrderPaymentMethod::cash, OrderPaymentMethod::card,
                                           OrderPaymentMethod::onlineTransfer};

// Empty or unreadable text counts as 0, so a row left blank adds nothing to the sum and is not
// reported as a payment.
double readAmount(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok ? value : 0;
}

// Every amount of the payment panel carries the paisa, so that it can be checked against the
// order's total to the last paisa.
QString rupees(double value) { return QStringLiteral("Rs. ") + money::formatAmount(value); }

// The labels belong to the parent, but the row itself has no owner until the caller adds it to a
// layout. An invalid rightColor, the default, keeps the normal text colour.
QHBoxLayout* pair(const QString& left, const QString& right, QWidget* parent, const QColor& rightColor = QColor(),
                  bool bold = false) {
  auto* row = new QHBoxLayout();
  row->addWidget(kit::text(left, 13, bold ? QFont::Bold : QFont::Normal, AppTheme::onSurface, parent));
  row->addStretch(1);
  QLabel* value = kit::text(right, 13, bold ? QFont::Bold : QFont::Normal, AppTheme::onSurface, parent);
  if (rightColor.isValid()) {
    AppTheme::setTextColor(value, rightColor);
  }
  row->addWidget(value);
  return row;
}

// The hint serves as accessible name too. Callers set a name of their own where the hint says too
// little, as with "Amount", which stands in three rows.
QLineEdit* field(const QString& hint, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setPlaceholderText(hint);
  edit->setAccessibleName(hint);
  edit->setMinimumHeight(36);
  edit->setStyleSheet(AppTheme::themed(
      QStringLiteral("QLineEdit { border: 1px solid %inputBorder%; border-radius: 8px; padding: 0 8px; "
                     "background: white; } QLineEdit:focus { border: 2px solid %primary%; }"
                     "QLineEdit:read-only { background: %lightGreyFill%; }")));
  // The hint is read whole: never narrower than its text, the border (1 px), the padding (8 px) and
  // the line edit's own margin (2 px) on each side.
  edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(hint) + 22);
  return edit;
}

QPushButton* link(const QString& label, const QColor& color, QWidget* parent) {
  auto* button = new QPushButton(label, parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      AppTheme::themed(QStringLiteral("QPushButton { color: %1; font-weight: bold; border: none; padding: 2px 4px; }"
                                      "QPushButton:focus { border: 1px solid %1; border-radius: 4px; }"))
          .arg(color.name()));
  a11y::activateOnEnter(button);
  return button;
}

// "200" or "200.50": rupees with their paisa, none when whole.
QString moneyText(double value) {
  // Plain digits with a point matter here, because confirmRefund puts this text into the refund
  // field and refundAmount accepts nothing else. 20050 paisa gives "200.50", 20000 gives "200"; a
  // value checkedPaisa refuses falls back to Qt's own number format.
  const std::optional<qint64> paisa = money::checkedPaisa(value);
  if (!paisa) {
    return QString::number(value);
  }
  if (*paisa % 100 == 0) {
    return QString::number(*paisa / 100);
  }
  return QString::number(static_cast<double>(*paisa) / 100.0, 'f', 2);
}

}  // namespace

QString PaymentInputSection::methodLabel(OrderPaymentMethod method) {
  switch (method) {
    case OrderPaymentMethod::card:
      return QStringLiteral("Card");
    case OrderPaymentMethod::onlineTransfer:
      return QStringLiteral("Online Transfer");
    case OrderPaymentMethod::cash:
      break;
  }
  return QStringLiteral("Cash");
}

// The stored status decides only the refunded case; the other texts follow from the money, so 500
// paid of 1200 is "Partially Paid" whatever the status says. Equality counts as paid in full, and
// so does a total of 0 with nothing paid. rebuildSummary picks the badge's colour by comparing
// these very texts, so both must change together.
QString PaymentInputSection::displayStatus(const std::optional<QString>& status, double alreadyPaid, double total) {
  if (status == QStringLiteral("refunded")) {
    return QStringLiteral("Refunded");
  }
  if (alreadyPaid >= total) {
    return QStringLiteral("100% Paid");
  }
  return alreadyPaid > 0 ? QStringLiteral("Partially Paid") : QStringLiteral("Unpaid");
}

PaymentInputSection::PaymentInputSection(Inputs inputs, ChangeReport onChanged, DeleteAction onDelete,
                                         RefundAction onRefund, QWidget* parent)
    : QWidget(parent),
      m_inputs(std::move(inputs)),
      m_onChanged(std::move(onChanged)),
      m_onDelete(std::move(onDelete)),
      m_onRefund(std::move(onRefund)) {
  setObjectName(QStringLiteral("payment_input_section"));
  m_columns = new QBoxLayout(QBoxLayout::LeftToRight, this);
  m_columns->setContentsMargins(0, 0, 0, 0);
  m_columns->setSpacing(32);

  m_entries = new QWidget(this);
  auto* entryColumn = new QVBoxLayout(m_entries);
  entryColumn->setContentsMargins(0, 0, 0, 0);
  m_rows = new QWidget(m_entries);
  auto* rows = new QVBoxLayout(m_rows);
  rows->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    auto* head = new QHBoxLayout();
    head->addWidget(kit::text(kRowLabels[i], 13, QFont::DemiBold, AppTheme::onSurface, m_rows));
    head->addStretch(1);
    QPushButton* fill = link(QStringLiteral("⚡ Auto Fill"), AppTheme::primary, m_rows);
    fill->setAccessibleName(QStringLiteral("Auto Fill ") + kRowLabels[i]);
    m_autoFill[i] = fill;
    // Adds the rest to what the row already holds. With 1200 due and 500 in cash, the rest is 700:
    // filling card gives 700.00, filling cash gives 1200.00. setText fires textChanged, so
    // recalculate() runs, the rest becomes 0 and the buttons hide.
    connect(fill, &QPushButton::clicked, this, [this, i] {
      const double value = readAmount(m_amounts[i]->text()) + m_remaining;
      m_amounts[i]->setText(QString::number(value, 'f', 2));
    });
    head->addWidget(fill);
    rows->addLayout(head);
    auto* inputs = new QHBoxLayout();
    m_amounts[i] = field(QStringLiteral("Amount"), m_rows);
    m_amounts[i]->setAccessibleName(kRowLabels[i] + QStringLiteral(" amount"));
    // Standard notation keeps exponents such as "1e5" from being typed. The validator filters
    // typing but not setText, so the fills made in code go past it.
    auto* validator = new QDoubleValidator(0, 1e9, 2, m_amounts[i]);
    validator->setNotation(QDoubleValidator::StandardNotation);
    m_amounts[i]->setValidator(validator);
    m_notes[i] = field(QStringLiteral("Add note (optional)"), m_rows);
    m_notes[i]->setAccessibleName(kRowLabels[i] + QStringLiteral(" note"));
    inputs->addWidget(m_amounts[i], 2);
    inputs->addWidget(m_notes[i], 3);
    rows->addLayout(inputs);
    m_amountErrors[i] = kit::text(kAmountExceeded, 12, QFont::Normal, AppTheme::error, m_rows);
    m_amountErrors[i]->setObjectName(QStringLiteral("amount_error_%1").arg(i));
    m_amountErrors[i]->hide();
    rows->addWidget(m_amountErrors[i]);
    connect(m_amounts[i], &QLineEdit::textChanged, this, &PaymentInputSection::recalculate);
    // A note is part of the reported payment, so a change of it alone must lead to a new report.
    connect(m_notes[i], &QLineEdit::textChanged, this, &PaymentInputSection::recalculate);
  }
  entryColumn->addWidget(m_rows);
  entryColumn->addWidget(
      kit::text(QStringLiteral("Settlement Note"), 13, QFont::DemiBold, AppTheme::onSurface, m_entries));
  m_settlement = new QPlainTextEdit(m_entries);
  m_settlement->setPlaceholderText(QStringLiteral("Add a settlement note for this order (optional)"));
  m_settlement->setAccessibleName(QStringLiteral("Settlement Note"));
  // Otherwise Tab would put a tab character into the note and the keyboard could not move on.
  m_settlement->setTabChangesFocus(true);
  m_settlement->setFixedHeight(60);
  m_settlement->setPlainText(m_inputs.settlementNote.value_or(QString()));
  connect(m_settlement, &QPlainTextEdit::textChanged, this, &PaymentInputSection::recalculate);
  entryColumn->addWidget(m_settlement);
  entryColumn->addStretch(1);

  m_summary = new QWidget(this);
  m_summaryLayout = new QVBoxLayout(m_summary);
  m_summaryLayout->setContentsMargins(0, 0, 0, 0);
  m_columns->addWidget(m_entries, 1);
  m_columns->addWidget(m_summary, 1);

  // Each setText below fires recalculate(). While the flag is up it returns at once, so the owner
  // gets no report of half-filled rows, and none before m_alreadyPaid has been summed.
  m_filling = true;
  if (m_inputs.isReadOnly) {
    for (const OrderPaymentRecordModel& payment : m_inputs.existingPayments) {
      const int row = static_cast<int>(payment.method);
      m_amounts[row]->setText(money::formatAmount(payment.amount));
      m_notes[row]->setText(payment.note.value_or(QString()));
    }
  } else {
    for (const OrderPaymentModel& pending : m_inputs.pendingPayments) {
      for (int i = 0; i < 3; ++i) {
        // A pending payment names its method by text. Case is ignored, so "online transfer" finds
        // the "Online Transfer" row.
        if (pending.method.compare(kRowLabels[i], Qt::CaseInsensitive) == 0) {
          m_amounts[i]->setText(QString::number(pending.amount, 'f', 2));
          m_notes[i]->setText(pending.note);
        }
      }
    }
  }
  for (int i = 0; i < 3; ++i) {
    m_amounts[i]->setReadOnly(m_inputs.isReadOnly);
    m_notes[i]->setReadOnly(m_inputs.isReadOnly);
  }
  m_settlement->setReadOnly(m_inputs.isReadOnly);
  m_filling = false;
  rebuildSummary();
  // Queued, so that the owner's callback does not run inside this constructor: ConfirmOrderDialog
  // stores the panel's pointer only after it returns. With this object as the timer's context, the
  // call is dropped if the panel is destroyed first.
  QTimer::singleShot(0, this, &PaymentInputSection::recalculate);
}

// Takes new data into a living panel. Unlike the constructor it recalculates directly, so
// m_onChanged runs before this returns.
void PaymentInputSection::update(Inputs inputs) {
  const bool grew = inputs.existingPayments.size() > m_inputs.existingPayments.size();
  const bool noteChanged = inputs.settlementNote != m_inputs.settlementNote;
  m_inputs = std::move(inputs);
  m_filling = true;
  // More recorded payments than before means that the typed amounts may now be among them. A cash
  // row still holding 500 after those 500 were recorded would be counted twice, as 1000. When the
  // list shrinks or keeps its size, as after a deletion, the typed rows stay.
  if (grew && !m_inputs.isReadOnly) {
    for (int i = 0; i < 3; ++i) {
      m_amounts[i]->clear();
      m_notes[i]->clear();
    }
  }
  // The text is replaced only when the incoming note differs from the last one, so that an update
  // about payments does not wipe a note being typed.
  if (noteChanged) {
    m_settlement->setPlainText(m_inputs.settlementNote.value_or(QString()));
  }
  m_filling = false;
  rebuildSummary();
  recalculate();
}

void PaymentInputSection::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Judged by the window and not by the panel's own width: at 800 the halves are stacked, from 801
  // they stand side by side.
  const bool wide = window()->width() > 800;
  m_columns->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  m_columns->setSpacing(wide ? 32 : 24);
}

// Replaces the whole summary by one built from m_inputs and decides whether the entry rows show.
// The new remaining label starts empty, so a recalculate() has to follow.
void PaymentInputSection::rebuildSummary() {
  // A refund or delete button with the keyboard is built anew: its successor takes the keyboard,
  // else the first control of the panel, so that it never falls out of the sheet.
  QString focusedName;
  if (QWidget* focused = QApplication::focusWidget(); focused && m_summary->isAncestorOf(focused)) {
    focusedName = focused->accessibleName();
    if (focusedName.isEmpty()) {
      // A focused control without a name still needs a non-empty marker, or the focus would not be
      // restored at the end. No button built here has this name, so the search falls to the first
      // control.
      focusedName = QStringLiteral("summary");
    }
  }
  // takeAt hands the item over to us but leaves its widget alive, so both need their own removal.
  // deleteLater waits for the event loop; hiding the widget now keeps the old content from showing
  // beside the new.
  while (QLayoutItem* item = m_summaryLayout->takeAt(0)) {
    if (item->widget()) {
      item->widget()->hide();
      item->widget()->deleteLater();
    }
    if (item->layout()) {
      QLayout* inner = item->layout();
      while (QLayoutItem* child = inner->takeAt(0)) {
        if (child->widget()) {
          child->widget()->deleteLater();
        }
        delete child;
      }
    }
    delete item;
  }
  m_alreadyPaid = 0;
  for (const OrderPaymentRecordModel& payment : m_inputs.existingPayments) {
    // Net of refunds: a payment of 500 with 200 refunded adds 300, so the refunded part is due
    // again.
    m_alreadyPaid += payment.amount - payment.refundedAmount;
  }
  auto* content = new QWidget(m_summary);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout();
  header->addWidget(kit::text(QStringLiteral("Payment Details"), 15, QFont::Bold, AppTheme::onSurface, content));
  if (m_inputs.paymentStatus) {
    const QString status = displayStatus(m_inputs.paymentStatus, m_alreadyPaid, m_inputs.totalAmount);
    QLabel* badge = kit::text(status, 11, QFont::Bold, AppTheme::onSurface, content);
    const QString colour = status == QStringLiteral("100% Paid")        ? AppTheme::statusGood.name()
                           : status == QStringLiteral("Partially Paid") ? AppTheme::statusPartial.name()
                           : status == QStringLiteral("Unpaid")         ? AppTheme::error.name()
                                                                        : AppTheme::statusNeutral.name();
    badge->setStyleSheet(
        AppTheme::themed(QStringLiteral("color: white; background: %1; border-radius: 8px; padding: 2px 8px;"))
            .arg(colour));
    header->addWidget(badge);
  }
  header->addStretch(1);
  column->addLayout(header);
  auto* card = new QWidget(content);
  card->setObjectName(QStringLiteral("payment_summary_card"));
  card->setAttribute(Qt::WA_StyledBackground, true);
  card->setStyleSheet(
      AppTheme::themed(QStringLiteral("#payment_summary_card { background: %summaryFill%; border-radius: 10px; }")));
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->addLayout(pair(QStringLiteral("Total Items"), QString::number(m_inputs.totalItems), card));
  // totalAmount already has the discount taken off, so the subtotal is found by adding it back:
  // 1080 and 120 give 1200.
  if (m_inputs.discount && *m_inputs.discount > 0) {
    cardColumn->addLayout(pair(QStringLiteral("Subtotal"), rupees(m_inputs.totalAmount + *m_inputs.discount), card));
    cardColumn->addLayout(pair(QStringLiteral("Discount"), rupees(*m_inputs.discount), card, AppTheme::success));
  }
  cardColumn->addLayout(pair(QStringLiteral("Total"), rupees(m_inputs.totalAmount), card, QColor(), true));
  column->addWidget(card);
  if (!m_inputs.existingPayments.isEmpty()) {
    column->addWidget(kit::text(QStringLiteral("Already Paid"), 13, QFont::Bold, AppTheme::onSurface, content));
    for (const OrderPaymentRecordModel& payment : m_inputs.existingPayments) {
      auto* row = new QHBoxLayout();
      QStringList parts{methodLabel(payment.method)};
      if (payment.status == OrderPaymentStatus::pending) {
        parts << QStringLiteral("Pending");
      } else if (payment.status == OrderPaymentStatus::failed) {
        parts << QStringLiteral("Failed");
      }
      parts << payment.createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      if (payment.refundedAmount > 0) {
        parts << QStringLiteral("Refunded: Rs. ") + money::formatAmount(payment.refundedAmount);
      }
      QLabel* info = kit::text(parts.join(QStringLiteral(" · ")), 12, QFont::Normal, AppTheme::onSurface, content);
      info->setWordWrap(true);
      row->addWidget(info, 1);
      row->addWidget(kit::text(rupees(payment.amount), 13, QFont::Bold, AppTheme::onSurface, content));
      // A payment of which some part was refunded offers neither button, and a pending or failed
      // one can be deleted but not refunded.
      if (!m_inputs.isReadOnly && payment.refundedAmount == 0) {
        if (payment.status == OrderPaymentStatus::completed) {
          QPushButton* refund = link(QStringLiteral("Refund"), AppTheme::warning, content);
          // Method and amount tell the buttons of several payments apart for a screen reader. The
          // name is also the key by which rebuildSummary() finds the button that gets the keyboard
          // back, so it must come out the same after a rebuild.
          refund->setAccessibleName(QStringLiteral("Refund ") + methodLabel(payment.method) + QLatin1Char(' ') +
                                    rupees(payment.amount));
          // The payment is captured by value, because update() replaces the list it comes from
          // while this button's dialog may still be open.
          connect(refund, &QPushButton::clicked, this,
                  [this, payment] { detach(confirmRefund(payment), QStringLiteral("PaymentInputSection.refund")); });
          row->addWidget(refund);
        }
        QPushButton* remove = link(QStringLiteral("Delete"), AppTheme::error, content);
        remove->setAccessibleName(QStringLiteral("Delete ") + methodLabel(payment.method) + QLatin1Char(' ') +
                                  rupees(payment.amount));
        connect(remove, &QPushButton::clicked, this,
                [this, payment] { detach(confirmDelete(payment), QStringLiteral("PaymentInputSection.delete")); });
        row->addWidget(remove);
      }
      column->addLayout(row);
    }
  }
  auto* box = new QWidget(content);
  box->setObjectName(QStringLiteral("remaining_box"));
  box->setAttribute(Qt::WA_StyledBackground, true);
  box->setStyleSheet(
      AppTheme::themed(QStringLiteral("#remaining_box { background: %selectedFill%; border-radius: 10px; }")));
  auto* boxRow = new QHBoxLayout(box);
  boxRow->addWidget(kit::text(QStringLiteral("Remaining Amount"), 14, QFont::Bold, AppTheme::onSurface, box));
  boxRow->addStretch(1);
  m_remainingLabel = kit::text(QString(), 16, QFont::Bold, AppTheme::onSurface, box);
  AppTheme::setTextColor(m_remainingLabel, AppTheme::primary);
  boxRow->addWidget(m_remainingLabel);
  column->addWidget(box);
  column->addStretch(1);
  m_summaryLayout->addWidget(content);
  // The rows go once nothing is due and payments exist. With no payments at all they stay, even at
  // a total of 0. This is settled before the focus is restored, because that search may move on to
  // the entry side.
  const bool rowsShown = m_inputs.totalAmount - m_alreadyPaid > 0 || m_inputs.existingPayments.isEmpty();
  m_rows->setVisible(rowsShown);
  // Shown at once (its layout would show it later in this turn of the event loop), so that the
  // keyboard can be given to it now.
  content->show();
  if (!focusedName.isEmpty()) {
    restoreSummaryFocus(focusedName);
  }
}

// Looks for a control of the given name in the new summary, then for a first one there, then on
// the entry side. A hidden panel does not ask for the keyboard.
void PaymentInputSection::restoreSummaryFocus(const QString& name) {
  if (!isVisible()) {
    return;
  }
  QWidget* next =
      order_ui::tabStopOrFirst(m_summary, [&name](const QWidget* widget) { return widget->accessibleName() == name; });
  if (!next) {
    // Nothing to act on is left in the summary: the entry rows, else the settlement note.
    next = order_ui::tabStopOrFirst(m_entries, {});
  }
  if (next) {
    next->setFocus(Qt::OtherFocusReason);
  }
}

// Reads the rows afresh on each call, so there is no running sum to keep right. With a total of
// 1200, 300 already paid and 500 in cash, the rest is 400. The report comes last, since the owner
// may ask overEntered() from within it.
void PaymentInputSection::recalculate() {
  if (m_filling) {
    return;
  }
  double entered = 0;
  QList<OrderPaymentModel> payments;
  for (int i = 0; i < 3; ++i) {
    const double amount = readAmount(m_amounts[i]->text());
    entered += amount;
    if (amount > 0 && !m_inputs.isReadOnly) {
      payments << OrderPaymentModel{kRowLabels[i], amount, m_notes[i]->text().trimmed()};
    }
  }
  // Read-only rows are copies of recorded payments: they are shown, never reported as new ones.
  if (m_inputs.isReadOnly) {
    entered = 0;
  }
  // Held at 0, so an excess does not appear as a negative rest; m_overEntered carries that news
  // instead.
  m_remaining = std::max(0.0, m_inputs.totalAmount - m_alreadyPaid - entered);
  // More entered than is due (to the paisa): each row that holds an amount says so, and the openers
  // keep their save and confirm buttons off until it is mended.
  const qint64 duePaisa = std::llround((m_inputs.totalAmount - m_alreadyPaid) * 100.0);
  // Whole paisa are compared because sums of doubles drift: 0.10 and 0.20 add up to slightly more
  // than 0.30, yet both sides round to 30 and the rows are not flagged. A negative due, when more
  // was paid than the total, is taken as 0 below, so empty rows raise no error.
  const qint64 enteredPaisa = std::llround(entered * 100.0);
  m_overEntered = !m_inputs.isReadOnly && enteredPaisa > std::max<qint64>(0, duePaisa);
  for (int i = 0; i < 3; ++i) {
    const bool flagged = m_overEntered && readAmount(m_amounts[i]->text()) > 0;
    m_amountErrors[i]->setVisible(flagged);
    // The description gives the same message to a screen reader when the field has the focus; an
    // empty string takes it away again.
    m_amounts[i]->setAccessibleDescription(flagged ? kAmountExceeded : QString());
  }
  if (m_remainingLabel) {
    m_remainingLabel->setText(rupees(m_remaining));
  }
  for (int i = 0; i < 3; ++i) {
    m_autoFill[i]->setVisible(m_remaining > 0 && !m_inputs.isReadOnly);
  }
  const QString note = m_settlement->toPlainText().trimmed();
  if (m_onChanged) {
    // A note of nothing but spaces is reported as no note.
    m_onChanged(payments, note.isEmpty() ? std::nullopt : std::optional<QString>(note), m_remaining);
  }
}

// Takes the payment by value: the coroutine outlives the click, and a reference into the button's
// handler would dangle once rebuildSummary() deletes the button. The attempt is a local of the
// coroutine, so it is held until the action has finished or an early return drops it.
QCoro::Task<> PaymentInputSection::confirmDelete(OrderPaymentRecordModel payment) {
  const AwaitGuard guard = m_awaits.guard();
  // One payment change at a time, from its dialog to the server's answer.
  const SubmissionGate::Attempt attempt = m_gate->attempt();
  if (!attempt) {
    co_return;
  }
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Delete Payment?");
  options.message = QStringLiteral("Are you sure you want to delete this ") + methodLabel(payment.method) +
                    QStringLiteral(" payment of Rs. ") + money::formatAmount(payment.amount) +
                    QStringLiteral("? This action cannot be undone.");
  options.confirmText = QStringLiteral("Delete");
  options.confirmColor = AppTheme::error;
  const std::optional<bool> answer = co_await AppConfirmDialog::show(this, options);
  // The guard is asked first, because the panel may have gone while the dialog was open and
  // m_onDelete is a member of it. A dialog closed without an answer counts as no.
  if (!guard || !answer.value_or(false) || !m_onDelete) {
    co_return;
  }
  // A coroutine lambda reads its captures from the function object. This copy lives in the
  // coroutine's frame and keeps them alive even if the panel is destroyed during the wait.
  DeleteAction action = m_onDelete;
  co_await action(payment.id);
}

// Gives the amount to refund, or nothing when the text is not a plain amount from 0.01 up to the
// refundable rest.
std::optional<double> PaymentInputSection::refundAmount(const QString& text, double refundable) {
  const QString trimmed = text.trimmed();
  // Digits with at most two decimals: "200" and "200.5" pass, while "", "-5", ".5", "1,000" and
  // "12.345" do not. A name before "::" is looked up among namespaces and types, so this variable
  // does not hide money::checkedPaisa below.
  static const QRegularExpression money(QStringLiteral("^\\d+(\\.\\d{1,2})?$"));
  if (!money.match(trimmed).hasMatch()) {
    return std::nullopt;
  }
  const std::optional<qint64> paisa = money::checkedPaisa(trimmed.toDouble());
  const std::optional<qint64> limit = money::checkedPaisa(refundable);
  // Compared in paisa, so the full rest can be refunded without rounding trouble: with 200.50
  // left, "200.50" is 20050 against 20050 and passes, "200.51" does not, and "0" falls below one
  // paisa.
  if (!paisa || !limit || *paisa < 1 || *paisa > *limit) {
    return std::nullopt;
  }
  return static_cast<double>(*paisa) / 100.0;
}

QCoro::Task<> PaymentInputSection::confirmRefund(OrderPaymentRecordModel payment) {
  const AwaitGuard guard = m_awaits.guard();
  // One payment change at a time, from its dialog to the server's answer.
  const SubmissionGate::Attempt attempt = m_gate->attempt();
  if (!attempt) {
    co_return;
  }
  // Rupees with paisa: what is left of the payment after earlier refunds.
  const double refundable = std::round((payment.amount - payment.refundedAmount) * 100.0) / 100.0;
  if (refundable < 0.01) {
    CustomSnackbar::show(this, QStringLiteral("This payment is already fully refunded"), SnackbarType::error);
    co_return;
  }
  const QString refundableText = moneyText(refundable);
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  QLabel* head =
      kit::text(methodLabel(payment.method) + QStringLiteral(" — Rs. ") + money::formatAmount(payment.amount), 13,
                QFont::Bold, AppTheme::onSurface, content);
  head->setAlignment(Qt::AlignCenter);
  column->addWidget(head);
  column->addWidget(kit::text(QStringLiteral("Refund Amount"), 13, QFont::Normal, AppTheme::onSurface, content));
  QLineEdit* amount = field(QStringLiteral("Max Rs. ") + refundableText, content);
  amount->setAccessibleName(QStringLiteral("Refund Amount"));
  amount->setText(refundableText);
  column->addWidget(amount);
  QLabel* amountError = kit::text(QString(), 11, QFont::Normal, AppTheme::onSurface, content);
  AppTheme::setTextColor(amountError, AppTheme::error);
  column->addWidget(amountError);
  column->addWidget(kit::text(QStringLiteral("Reason for refund"), 13, QFont::Normal, AppTheme::onSurface, content));
  QLineEdit* reason = field(QStringLiteral("Why is this being refunded?"), content);
  reason->setAccessibleName(QStringLiteral("Reason for refund"));
  column->addWidget(reason);
  QLabel* reasonError = kit::text(QString(), 11, QFont::Normal, AppTheme::onSurface, content);
  AppTheme::setTextColor(reasonError, AppTheme::error);
  column->addWidget(reasonError);
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Refund Payment");
  options.content = content;
  options.confirmText = QStringLiteral("Refund");
  options.confirmColor = AppTheme::warning;
  // What onConfirm hands to the coroutine. The coroutine goes on after the dialog has closed, when
  // the line edits may be deleted, so the values are copied out while the fields still exist. The
  // QPointer turns null if the content goes first.
  struct Entered {
    double amount = 0;
    QString reason;
    QPointer<QWidget> content;
  };
  auto entered = std::make_shared<Entered>();
  entered->content = content;
  // Checks both fields before deciding, so that both errors can show at once. The sheet is popped
  // with true only when both are good; otherwise the messages stay beside the fields for another
  // try.
  options.onConfirm = [entered, amount, reason, amountError, reasonError, refundable, refundableText] {
    const std::optional<double> value = refundAmount(amount->text(), refundable);
    const bool amountBad = !value;
    amountError->setText(amountBad ? QStringLiteral("Amount must be between 0.01 and ") + refundableText : QString());
    const bool reasonBad = reason->text().trimmed().isEmpty();
    reasonError->setText(reasonBad ? QStringLiteral("Please provide a reason") : QString());
    if (!amountBad && !reasonBad && entered->content) {
      entered->amount = *value;
      entered->reason = reason->text().trimmed();
      if (ModalSheet* sheet = ModalSheet::of(entered->content)) {
        sheet->pop(true);
      }
    }
  };
  AppConfirmDialog* dialog = AppConfirmDialog::open(this, options);
  const std::optional<bool> answer =
      co_await ResponsiveModalUtil::awaitResult<bool>(QPointer<ModalSheet>(ModalSheet::of(dialog)));
  // Same order as in confirmDelete: the guard comes before the member, and the entered values are
  // read only after a yes.
  if (!guard || !answer.value_or(false) || !m_onRefund) {
    co_return;
  }
  RefundAction action = m_onRefund;
  co_await action(payment.id, entered->amount, entered->reason);
}

// The widget given as context is used up to the opening of the sheet and not after the wait, so it
// need not outlive the dialog.
QCoro::Task<std::optional<ConfirmOrderDialogResult>> ConfirmOrderDialog::show(
    QWidget* context, Inputs inputs, PaymentInputSection::DeleteAction onDelete,
    PaymentInputSection::RefundAction onRefund) {
  auto* body = new QWidget();
  body->setObjectName(QStringLiteral("confirm_order_dialog"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(20, 16, 20, 16);
  auto* head = new QHBoxLayout();
  head->addWidget(kit::text(QStringLiteral("Confirm Order"), 18, QFont::Bold, AppTheme::onSurface, body));
  head->addStretch(1);
  head->addWidget(dialogCloseButton(body));
  column->addLayout(head);
  // Shared by the panel's callback and the Save button. It starts with the given payments and
  // note, so saving before the panel's first report returns those and not an empty result.
  auto state = std::make_shared<ConfirmOrderDialogResult>();
  state->payments = inputs.pendingPayments;
  state->settlementNote = inputs.settlementNote;
  auto remaining = std::make_shared<double>(inputs.remainingAmount);
  auto* confirm = new QPushButton(QStringLiteral("Save"), body);
  PaymentInputSection::Inputs panelInputs;
  panelInputs.totalItems = inputs.totalItems;
  // The panel expects the total after the discount: a subtotal of 1200 less 120 is passed as 1080,
  // and the panel adds the 120 back for its subtotal line.
  panelInputs.totalAmount = inputs.subtotal - inputs.discount;
  if (inputs.discount > 0) {
    panelInputs.discount = inputs.discount;
  }
  panelInputs.existingPayments = inputs.existingPayments;
  panelInputs.settlementNote = inputs.settlementNote;
  panelInputs.pendingPayments = inputs.pendingPayments;
  // Turns null when the button is deleted, so a report that comes while the sheet is being taken
  // down does not touch it.
  QPointer<QPushButton> confirmButton(confirm);
  // The panel reports before its constructor returns only through a queued first report.
  auto panelHolder = std::make_shared<QPointer<PaymentInputSection>>();
  // The callback must exist before the panel does, yet has to ask it for overEntered(). It
  // therefore goes through panelHolder, which is filled right after the constructor and before the
  // queued first report.
  auto* panel = new PaymentInputSection(
      panelInputs,
      [state, remaining, confirmButton, panelHolder](const QList<OrderPaymentModel>& payments,
                                                     const std::optional<QString>& note, double left) {
        state->payments = payments;
        state->settlementNote = note;
        *remaining = left;
        if (confirmButton) {
          const bool overEntered = *panelHolder && (*panelHolder)->overEntered();
          // "&&": a single "&" in a button's text would be a shortcut mark.
          confirmButton->setText(payments.isEmpty() ? QStringLiteral("Save") : QStringLiteral("Save && Pay"));
          // The rest arrives held at 0 or above, so an excess shows up in overEntered() and that
          // is what turns the button off.
          confirmButton->setEnabled(left >= 0 && !overEntered);
        }
      },
      std::move(onDelete), std::move(onRefund), body);
  *panelHolder = panel;
  auto* scroll = framelessScrollArea(body);
  scroll->setWidget(panel);
  column->addWidget(scroll, 1);
  auto* buttons = new QHBoxLayout();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), body);
  for (QPushButton* button : {cancel, confirm}) {
    button->setMinimumHeight(44);
    a11y::activateOnEnter(button);
  }
  confirm->setStyleSheet(
      AppTheme::themed(QStringLiteral("QPushButton { background: %primary%; color: white; border-radius: 8px; "
                                      "font-weight: bold; } QPushButton:focus { border: 2px solid %focusRing%; }")));
  buttons->addWidget(cancel, 1);
  buttons->addWidget(confirm, 1);
  column->addLayout(buttons);
  // The sheet is looked up at the click, because the body is put into one only further down.
  // Cancel pops without a value, while Save pops a copy of the state as last reported.
  QObject::connect(cancel, &QPushButton::clicked, body, [body] { ModalSheet::of(body)->pop(); });
  QObject::connect(confirm, &QPushButton::clicked, body, [body, state] { ModalSheet::of(body)->pop(*state); });
  ModalSheet::Options options;
  const int windowWidth = context->window()->width();
  // The same 800 limit as in the panel's resizeEvent, so the wide sheet goes with two columns. The
  // height is held to 85% of the window: 850 of 1000.
  options.maxWidth = windowWidth > 800 ? 1000 : 480;
  options.maxHeight = static_cast<int>(context->window()->height() * 0.85);
  options.shape = ModalShape::topRounded(20);
  QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(context, body, options);
  co_return co_await ResponsiveModalUtil::awaitResult<ConfirmOrderDialogResult>(sheet);
}

}  // namespace velto

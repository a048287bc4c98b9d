/*
 * Turns one order into one bill: the constructor works out the form from the billing profile and
 * the order's lines, edits of buyer and payment replace that form, and finalizing sends it to the
 * billing repository. Both edits and finalizing act only in the CheckoutEditing state, which is
 * what blocks a second finalize while the first runs. A failed finalize emits the error and then
 * the same form again, so the user can retry under the same idempotency key. m_finalizeFailed is
 * carried from one attempt to the next and decides how a later answer is turned into a document.
 */
#include "blocs/checkout_bloc/checkout_bloc.h"

#include "blocs/marker_states.h"
#include "core/logging/log_categories.h"
#include "core/services/ird_billing_rules_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/clock.h"
#include "core/utils/error_handler.h"
#include "core/utils/money.h"
#include "models/bill_model/bill_dates.h"
#include "repositories/billing_repo/billing_repo.h"

#include <QPointer>

#include <cmath>

namespace velto {

namespace {

// Makes an empty text absent, so the bill input has one form for a field left blank.
std::optional<QString> nonEmpty(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) {
    return std::nullopt;
  }
  return text;
}

// Matches a part of the status in any letter case, so Cancelled, CANCELED and cancellation all
// count.
bool isCancelled(const BillModel& bill) { return bill.status.toLower().contains(QLatin1String("cancel")); }

}  // namespace

QString toString(const CheckoutState& state) {
  return familyText(state, [](const auto& s) -> QString {
    using S = std::decay_t<decltype(s)>;
    if constexpr (std::is_same_v<S, CheckoutEditing>) {
      return QStringLiteral(
                 "CheckoutState.editing(invoiceType: %1, taxableAmount: %2, total: %3, "
                 "forceStandardInvoice: %4, payment: %5)")
          .arg(invoiceTypeToJson(s.invoiceType), money::formatAmount(s.summary.taxableAmount),
               money::formatAmount(s.summary.totalAmountPayable),
               s.forceStandardInvoice ? QStringLiteral("true") : QStringLiteral("false"), s.payment.method);
    } else {
      return QStringLiteral("CheckoutState.success(bill: %1)").arg(s.rawBill.id);
    }
  });
}

// Sums quantity times unit price over the three nested levels and rounds once at the end: 2 at
// 10.50 and 1 at 4.25 give 25.25, and no lines give 0.
double CheckoutBloc::linesSubtotal(const OrderDetailModel& order) {
  double sum = 0;
  for (const OrderedProductDetailModel& product : order.orderedProducts) {
    for (const OrderedVariantDetailModel& variant : product.orderedVariants) {
      for (const OrderedItemDetailModel& item : variant.orderedItems) {
        sum += static_cast<double>(item.quantity) * item.orderedProductPricing.price;
      }
    }
  }
  return money::roundToCents(sum);
}

CheckoutEditing CheckoutBloc::initialForm(const BranchBillingProfileModel& profile, const OrderDetailModel& order) {
  // The bill is made of the order's lines, so its subtotal is theirs; an order total that says
  // otherwise is stale or mis-summed and goes to the developer log only.
  const double subtotal = linesSubtotal(order);
  // Half a cent of tolerance leaves out floating-point noise: 100.00 against 100.01 is logged,
  // 100.00 against 100.001 is not.
  if (std::abs(subtotal - order.totalPrice) >= 0.005) {
    qCWarning(lcOrders) << "Order" << order.id << "lines sum to" << money::formatAmount(subtotal)
                        << "but its total reads" << money::formatAmount(order.totalPrice)
                        << "; the bill uses the lines";
  }
  // A negative discount would raise the bill; it counts as none.
  const double discount = std::max(0.0, order.discount.value_or(0.0));
  const double taxRate = IrdBillingRulesService::taxRateForBillType(profile.billType);
  CheckoutDiscountViewModel discountRecord;
  discountRecord.amount = discount;
  // Worked out before the form is built, because both the invoice type and the threshold flag
  // depend on its taxable amount.
  const BillSummaryViewModel summary =
      IrdBillingRulesService::calculateSummary(discountRecord, profile.isVatInclusive, subtotal, taxRate);
  return CheckoutEditing{
      .buyerInfo = {},
      .payment = CheckoutPaymentViewModel{},
      .discount = discountRecord,
      .summary = summary,
      .isVatInclusive = profile.isVatInclusive,
      .taxRate = taxRate,
      .invoiceType = IrdBillingRulesService::determineInvoiceType(profile.billType, profile.cbmsEnabled, {},
                                                                  summary.taxableAmount),
      .forceStandardInvoice = summary.taxableAmount > IrdBillingRulesService::kInvoiceThreshold,
  };
}

// The base is initialised before the members, so initialForm reads profile and order while they
// are still whole; the members then take them by move. The body has to use m_order, as order has
// been moved from.
CheckoutBloc::CheckoutBloc(BranchBillingProfileModel profile, BillingRepo& repo, std::optional<QString> deviceId,
                           std::optional<QString> deviceSecret, OrderDetailModel order, QString issuerName,
                           CartSnapshotClearer clearCartSnapshot, QObject* parent)
    : Bloc(initialForm(profile, order), parent),
      m_profile(std::move(profile)),
      m_repo(repo),
      m_deviceId(std::move(deviceId)),
      m_deviceSecret(std::move(deviceSecret)),
      m_order(std::move(order)),
      m_issuerName(std::move(issuerName)),
      m_clearCartSnapshot(std::move(clearCartSnapshot)) {
  // One key for the whole checkout: a finalize repeated after a lost answer is the same request.
  m_idempotencyKey = QStringLiteral("req-%1-%2").arg(m_order.id).arg(Clock::current().nowMs());
  on<CheckoutUpdateBuyerInfo>(&CheckoutBloc::onUpdateBuyerInfo);
  on<CheckoutUpdatePaymentMethod>(&CheckoutBloc::onUpdatePaymentMethod);
  on<CheckoutFinalizeBill>(&CheckoutBloc::onFinalizeBill);
}

// New buyer details can change the invoice type but not the amounts, so the summary is kept and
// only the type is determined again.
QCoro::Task<> CheckoutBloc::onUpdateBuyerInfo(CheckoutUpdateBuyerInfo event) {
  const auto* editing = std::get_if<CheckoutEditing>(&state());
  if (!editing) {
    co_return;
  }
  CheckoutEditing next = *editing;
  next.buyerInfo = event.info;
  next.invoiceType = IrdBillingRulesService::determineInvoiceType(m_profile.billType, m_profile.cbmsEnabled, event.info,
                                                                  next.summary.taxableAmount);
  next.forceStandardInvoice = next.summary.taxableAmount > IrdBillingRulesService::kInvoiceThreshold;
  emit(next);
}

QCoro::Task<> CheckoutBloc::onUpdatePaymentMethod(CheckoutUpdatePaymentMethod event) {
  const auto* editing = std::get_if<CheckoutEditing>(&state());
  if (!editing) {
    co_return;
  }
  CheckoutEditing next = *editing;
  next.payment.method = event.method;
  next.payment.isDigital = event.isDigital;
  emit(next);
}

// Fills the fields common to all invoice types, then those of the form's type, then one line per
// ordered item. Amounts come from the form's summary and are not worked out again from the lines.
CreateBillInput CheckoutBloc::buildInput(const CheckoutEditing& form, const QDateTime& now) const {
  const QString issueDate = toBillLocalTime(now).date().toString(Qt::ISODate);
  const BillSummaryViewModel& summary = form.summary;
  const InvoiceType type = form.invoiceType;
  const bool pan = isPanInvoiceType(type);
  const double vatFactor = form.taxRate / 100.0 + 1.0;

  CreateBillInput input;
  input.branchId = m_profile.branchId;
  input.invoiceFormat = invoiceTypeFormat(type);
  input.issueDate = issueDate;
  input.sellerPan = m_profile.panNumber;
  input.sellerName = m_profile.businessNameEn;
  input.sellerAddress = m_profile.businessAddress;
  input.idempotencyKey = m_idempotencyKey;
  input.deviceId = m_deviceId;
  input.deviceSecret = m_deviceSecret;
  input.orderId = m_order.id;
  input.orderUuid = m_order.uuid;
  input.buyerName = nonEmpty(form.buyerInfo.name);
  // Trimmed before the test, so a PAN of spaces only is sent as absent.
  input.buyerPan = nonEmpty(form.buyerInfo.pan ? std::optional<QString>(form.buyerInfo.pan->trimmed()) : std::nullopt);
  input.buyerPhone = nonEmpty(form.buyerInfo.phone);
  input.buyerAddress = nonEmpty(form.buyerInfo.address);
  // A discount of 50 on a subtotal of 200 gives 25; the test avoids dividing by zero when the
  // order has no priced lines.
  input.discountRate = summary.subtotal > 0 ? summary.discountAmount / summary.subtotal * 100.0 : 0.0;
  input.discountAmount = summary.discountAmount;
  input.taxRate = pan ? 0.0 : form.taxRate;
  input.subtotal = summary.subtotal;
  input.taxableAmount = summary.taxableAmount;
  input.vatAmount = summary.taxAmount;
  input.grandTotal = summary.totalAmountPayable;
  input.source = m_order.orderType.name;

  const QString method = form.payment.method.toUpper();
  // abbreviatedVat adds nothing, so its transaction date and payment fields keep the defaults of
  // CreateBillInput.
  switch (type) {
    case InvoiceType::abbreviatedVat:
      break;
    case InvoiceType::retailVat:
      input.transactionDate = issueDate;
      input.paymentMethod = method;
      input.sellerPhone = QString(QLatin1String(""));
      break;
    case InvoiceType::standardVat:
      input.transactionDate = issueDate;
      input.paymentMethod = method;
      input.isDigitalPayment = form.payment.isDigital;
      input.ePaymentRefundRate = form.payment.isDigital ? 10.0 : 0.0;
      break;
    case InvoiceType::abbreviatedPan:
    case InvoiceType::standardPan:
      input.transactionDate = issueDate;
      input.paymentMethod = method;
      input.isDigitalPayment = form.payment.isDigital;
      input.isIncomeTaxForm = true;
      break;
  }

  for (const OrderedProductDetailModel& product : m_order.orderedProducts) {
    for (const OrderedVariantDetailModel& variant : product.orderedVariants) {
      for (const OrderedItemDetailModel& item : variant.orderedItems) {
        const double price = item.orderedProductPricing.price;
        CreateBillLineInput line;
        line.description = product.name;
        if (variant.name != QLatin1String("Default")) {
          line.variantName = variant.name;
        }
        line.quantity = item.quantity;
        // A retail line carries the price with VAT. Prices that already include it go as they are;
        // otherwise 200 at a rate of 10 percent becomes 220.
        if (type == InvoiceType::retailVat) {
          line.finalConsumerUnitPrice = form.isVatInclusive ? price : price * vatFactor;
        } else {
          line.unitPrice = price;
        }
        // Quantity times price before any discount, such as 3 at 40 giving 120; the discount is
        // sent for the bill as a whole.
        if (pan) {
          line.lineTotal = static_cast<double>(item.quantity) * price;
        }
        input.lineItems.append(line);
      }
    }
  }
  return input;
}

QStringList CheckoutBloc::bookedTableNames() const {
  QStringList names;
  if (m_order.bookingDetails && m_order.bookingDetails->bookedProperties) {
    for (const BookedPropertyDetailModel& table : *m_order.bookingDetails->bookedProperties) {
      names.append(table.name);
    }
  }
  return names;
}

QCoro::Task<> CheckoutBloc::onFinalizeBill(CheckoutFinalizeBill) {
  const auto* editing = std::get_if<CheckoutEditing>(&state());
  if (!editing) {
    co_return;  // a second tap while the bill is being made, or after it exists
  }
  const AwaitGuard guard = m_awaits.guard();
  // editing points into the state that the next emit replaces, so the form is copied first; it is
  // also what a failure puts back.
  const CheckoutEditing form = *editing;
  emit(CheckoutProcessing{});
  try {
    const QDateTime builtAt = Clock::current().now();
    const CreateBillInput input = buildInput(form, builtAt);

    std::optional<BillModel> created;
    std::optional<BillModel> existing;
    // C++ allows no co_await inside a catch block, so the failure is kept here and the lookup of
    // the stored bill runs after the handler.
    std::exception_ptr createFailure;
    try {
      created = co_await m_repo.createBill(input);
    } catch (const std::exception&) {
      createFailure = std::current_exception();
    }
    if (!guard) {
      co_return;
    }
    if (createFailure) {
      if (classifyError(createFailure).code != error_code::kBillAlreadyExists) {
        std::rethrow_exception(createFailure);
      }
      // The order has a bill already (an earlier attempt whose answer was lost, another terminal):
      // the stored bill is the result.
      existing = co_await m_repo.getBillByOrderUuid(m_order.uuid, m_profile.branchId);
      if (!guard) {
        co_return;
      }
      if (!existing) {
        std::rethrow_exception(createFailure);
      }
      qCInfo(lcOrders) << "Order" << m_order.id << "already has bill" << existing->id << "; using it";
    }

    const BillModel& bill = created ? *created : *existing;
    // Covers a stored bill and a new one alike; the throw ends in the outer catch, so the cart
    // snapshot is not cleared.
    if (isCancelled(bill)) {
      // Never hand a cancelled bill on as if it were valid.
      throw AppException(kCancelledBillMessage);
    }
    BillPreviewViewModel document;
    // After a failed attempt createBill may answer with the bill of that attempt, since the key is
    // the same. If the first try went out as CASH and the form now says CARD, the stored bill
    // still says CASH, so the form must not fill the document.
    if (created && !m_finalizeFailed) {
      document = BillPreviewViewModel::fromCheckout(bill, CheckoutBillContext{.invoiceType = form.invoiceType,
                                                                              .issuerName = m_issuerName,
                                                                              .paymentMethod = form.payment.method,
                                                                              .bookedTableNames = bookedTableNames()});
      // A bill made now without a transaction date happened now, not on its invoice date.
      document.transactionDate = bill.transactionDateAd.value_or(localIsoDateTime(builtAt));
    } else {
      // A bill made earlier (or by an attempt whose answer was lost, under this checkout's key) is
      // shown as stored: its own type, buyer, payment method, cancelled and real-time flags.
      document = BillPreviewViewModel::fromStoredBill(
          bill, StoredBillContext{
                    .issuedByFallback = m_issuerName, .withOrderId = false, .bookedTableNames = bookedTableNames()});
    }

    // The bill exists: a cart snapshot that cannot be cleared must not fail the checkout.
    if (m_clearCartSnapshot) {
      try {
        co_await m_clearCartSnapshot();
      } catch (const std::exception& error) {
        qCWarning(lcOrders) << "Could not clear the pending cart snapshot after bill" << bill.id << ":"
                            << ErrorHandler::typeName(error);
      }
      // Clearing the snapshot was one more wait, so the owner may have gone since the last check.
      if (!guard) {
        co_return;
      }
    }
    emit(CheckoutSuccess{document, bill});
  } catch (const std::exception& error) {
    if (!guard) {
      co_return;
    }
    // Not set back here, so each later attempt shows its bill as stored.
    m_finalizeFailed = true;
    emit(CheckoutError{ErrorHandler::formatError(error, kFallbackMessage)});
    // Comes after the error so that the holder rests in CheckoutEditing; left in the error state,
    // it would ignore the next finalize.
    emit(form);
  }
}

}  // namespace velto

/*
 * Lays out an order as ESC/POS bytes, either as a priced slip or as a ticket without prices, and
 * sends them to a printer. The order's nested products, variants and items are first flattened
 * into lines, filtered by department when the document names one. The layout then appends the
 * sections from top to bottom to a single generator, whose call order is the order on paper, and
 * the finished bytes go to the transport in one piece. The small text helpers decide how names,
 * amounts and payments read.
 */
#include "core/services/order_slip_printer_service.h"

#include "core/services/escpos/escpos_generator.h"
#include "core/services/escpos/escpos_styles.h"
#include "core/services/escpos/printer_transport.h"
#include "core/utils/clock.h"
#include "core/utils/number_to_words.h"

#include <QLocale>

#include <cmath>

namespace velto {

namespace {

using escpos::Generator;
using escpos::hasPrintableText;
using escpos::kBold;
using escpos::kBoldCentred;
using escpos::kBoldRight;
using escpos::kCentred;
using escpos::kHeading;
using escpos::kPlain;
using escpos::kRight;
using escpos::PosColumn;

// These two variant names are left off the paper. The match is exact and case-sensitive, so
// "default" would still be printed.
bool hiddenVariant(const QString& name) { return name == QLatin1String("Default") || name == QLatin1String("Unknown"); }

QString paymentLabel(OrderPaymentMethod method) {
  switch (method) {
    case OrderPaymentMethod::cash:
      return QStringLiteral("Cash");
    case OrderPaymentMethod::card:
      return QStringLiteral("Card");
    case OrderPaymentMethod::onlineTransfer:
      return QStringLiteral("Online Transfer");
  }
  // Reached only by a value outside the cases above; the payment is then printed with its amount
  // but no label.
  return QString();
}

}  // namespace

// Halves round away from zero, so 249.5 prints as 250 and 249.4 as 249.
QString OrderSlipPrinterService::wholeRupees(double amount) { return QString::number(std::llround(amount)); }

QList<OrderSlipLine> OrderSlipPrinterService::filteredItems(const OrderDetailModel& order,
                                                            std::optional<qint64> departmentId,
                                                            const QString& unknownName) {
  QList<OrderSlipLine> lines;
  for (const OrderedProductDetailModel& product : order.orderedProducts) {
    // With a department given, a product that has no department is left out too; without one,
    // every product is kept.
    if (departmentId && (!product.departmentType || product.departmentType->id != *departmentId)) {
      continue;
    }
    for (const OrderedVariantDetailModel& variant : product.orderedVariants) {
      for (const OrderedItemDetailModel& item : variant.orderedItems) {
        // Quantity and price come from this item, while the names are looked up by id across the
        // whole order, outside the department filter as well. Two items sharing an id therefore
        // get the same names but keep their own quantity and price.
        OrderSlipLine line{item.id, unknownName, unknownName, item.quantity, item.orderedProductPricing.price};
        // The names of the last group that holds a line with this id.
        for (const OrderedProductDetailModel& p : order.orderedProducts) {
          for (const OrderedVariantDetailModel& v : p.orderedVariants) {
            for (const OrderedItemDetailModel& i : v.orderedItems) {
              if (i.id == item.id) {
                line.productName = p.name;
                line.variantName = v.name;
              }
            }
          }
        }
        lines.append(line);
      }
    }
  }
  return lines;
}

// An empty result tells build() to leave out the payment line and its spacing. Cash of 500 and
// card of 250.4 give "Payment Mode: Cash (Rs 500), Card (Rs 250)".
QString OrderSlipPrinterService::paymentText(const QList<OrderPaymentRecordModel>& payments) {
  if (payments.isEmpty()) {
    return QString();
  }
  QStringList parts;
  for (const OrderPaymentRecordModel& payment : payments) {
    parts.append(paymentLabel(payment.method) + QStringLiteral(" (Rs ") + wholeRupees(payment.amount) +
                 QLatin1Char(')'));
  }
  return QStringLiteral("Payment Mode: ") + parts.join(QStringLiteral(", "));
}

QString OrderSlipPrinterService::title(const OrderSlipDocument& document) {
  // A department named "Bar" gives "BAR TICKET".
  return document.departmentType ? document.departmentType->name.toUpper() + QStringLiteral(" TICKET")
                                 : QStringLiteral("ORDER SLIP");
}

QString OrderSlipPrinterService::slipItemText(const OrderSlipLine& line) {
  // Slips have no size column, so the variant joins the product name, as in "Tea - Large"; tickets
  // print it in a column of its own through ticketSizeText().
  return hiddenVariant(line.variantName) ? line.productName
                                         : line.productName + QStringLiteral(" - ") + line.variantName;
}

QString OrderSlipPrinterService::ticketSizeText(const OrderSlipLine& line) {
  return hiddenVariant(line.variantName) ? QString() : line.variantName;
}

QByteArray OrderSlipPrinterService::build(const OrderSlipDocument& document, const std::optional<BranchModel>& branch,
                                          const QDateTime& now) {
  const OrderDetailModel& order = document.order;
  // The C locale keeps digits and the AM/PM marks the same whatever language the system is set to.
  const QLocale c = QLocale::c();
  Generator generator(escpos::PrinterProfile::defaultProfile());

  // 1. The branch.
  if (branch) {
    // The optional name is dereferenced only after the check has found text in it; the fallback
    // name otherwise keeps the heading from being blank.
    generator.text(hasPrintableText(branch->name) ? *branch->name : kBranchFallbackName, kHeading);
    if (hasPrintableText(branch->address)) {
      generator.text(*branch->address, kCentred);
    }
    if (hasPrintableText(branch->phone)) {
      generator.text(QStringLiteral("Ph: ") + *branch->phone, kCentred);
    }
    generator.feed(1);
  }
  // 2–5. Title and order.
  generator.text(title(document), kHeading);
  generator.feed(1);
  // Printed large above the order number, so that a cancelled order is not taken for one still to
  // be prepared.
  if (order.status == OrderStatus::cancelled) {
    generator.text(QStringLiteral("*** CANCELLED ***"), kHeading);
    generator.feed(1);
  }
  generator.text(QStringLiteral("Order-%1").arg(order.id), kBoldCentred);
  generator.text(order.orderType.name, kCentred);
  generator.feed(1);
  // 6–9. Details.
  generator.text(QStringLiteral("Table: ") + document.tableName.value_or(QStringLiteral("N/A")), kPlain);
  generator.text(QStringLiteral("Customer Name: ") + order.customerName.value_or(QString()), kPlain);
  // The stored time is converted to the machine's time zone and shown on a 12-hour clock, so 15:05
  // local time prints as 03:05 PM.
  generator.text(
      QStringLiteral("Order Date: ") + c.toString(order.createdAt.toLocalTime(), QStringLiteral("yyyy-MM-dd hh:mm AP")),
      kPlain);
  generator.text(QStringLiteral("Printed At: ") + c.toString(now.toLocalTime(), QStringLiteral("hh:mm:ss AP")), kPlain);
  generator.emptyLines(1);

  // 10–13. Lines.
  const QList<OrderSlipLine> lines =
      filteredItems(order, document.departmentType ? std::optional(document.departmentType->id) : std::nullopt,
                    QStringLiteral("Unknown"));
  // The same test picks the header here and the cells in the loop below, so both must keep equal
  // columns. The widths add up to 12 in each layout: 4+2+3+3 for a slip, 6+4+2 for a ticket.
  if (document.isSlip()) {
    generator.row({PosColumn{QStringLiteral("ITEM"), 4, kBold}, PosColumn{QStringLiteral("QTY"), 2, kBold},
                   PosColumn{QStringLiteral("RATE"), 3, kBoldRight},
                   PosColumn{QStringLiteral("AMOUNT"), 3, kBoldRight}});
  } else {
    generator.row({PosColumn{QStringLiteral("ITEM"), 6, kBold}, PosColumn{QStringLiteral("SIZE"), 4, kBold},
                   PosColumn{QStringLiteral("QTY"), 2, kBoldCentred}});
  }
  generator.hr();
  for (const OrderSlipLine& line : lines) {
    if (document.isSlip()) {
      // The amount is rounded after multiplying, not built from the printed rate: 3 at 10.4 show a
      // rate of 10 and an amount of 31.
      generator.row({PosColumn{slipItemText(line), 4, kPlain}, PosColumn{QString::number(line.quantity), 2, kPlain},
                     PosColumn{wholeRupees(line.price), 3, kRight},
                     PosColumn{wholeRupees(line.price * static_cast<double>(line.quantity)), 3, kRight}});
    } else {
      generator.row({PosColumn{line.productName, 6, kPlain}, PosColumn{ticketSizeText(line), 4, kPlain},
                     PosColumn{QString::number(line.quantity), 2, kCentred}});
    }
  }
  generator.hr();

  // 14. Totals of the slip.
  if (document.isSlip()) {
    // The total comes from the document and is not summed from the lines above, so the caller has
    // to supply a matching figure.
    generator.row({PosColumn{QStringLiteral("TOTAL:"), 6, kBold},
                   PosColumn{QStringLiteral("NPR ") + wholeRupees(document.totalAmount), 6, kBoldRight}});
    generator.hr();
    // The words are made from the unrounded total, whereas the figure above has been rounded to
    // whole rupees.
    generator.text(QStringLiteral("In Words: ") + NumberToWords::convert(document.totalAmount), kPlain);
    const QString payments = paymentText(document.payments);
    if (!payments.isEmpty()) {
      generator.emptyLines(1);
      generator.text(payments, kPlain);
    }
    generator.hr();
  }
  // 15–16. Notes.
  if (hasPrintableText(document.description)) {
    generator.text(QStringLiteral("NOTE: ") + *document.description, kPlain);
    generator.emptyLines(1);
  }
  if (hasPrintableText(document.settlementNote)) {
    generator.text(QStringLiteral("Settlement Note: ") + *document.settlementNote, kPlain);
    generator.emptyLines(1);
  }
  // 17. Closing text of the slip.
  if (document.isSlip()) {
    generator.text(QStringLiteral("This is not a Tax Invoice!"), kCentred);
    generator.text(QStringLiteral("Kindly accept the original bill from the counter."), kCentred);
    generator.emptyLines(1);
    generator.text(QStringLiteral("Thank you!"), kCentred);
    generator.emptyLines(1);
  }
  // 18.
  generator.feed(2);
  generator.cut();
  return generator.takeBytes();
}

QCoro::Task<PrintDelivery> OrderSlipPrinterService::print(PrinterModel printer, OrderSlipDocument document,
                                                          std::optional<BranchModel> branch) {
  // Read before the first suspension; from there on the coroutine works with its own locals and
  // by-value parameters, not with the service object.
  engine::Messenger* const messenger = m_messenger;
  // The whole document is laid out before anything is sent.
  QByteArray bytes = build(document, branch, Clock::current().now());
  // The transport lives in the coroutine's frame, so it stays valid until the awaited send has
  // finished.
  const PrinterTransport transport(messenger);
  co_return co_await transport.send(std::move(printer), std::move(bytes), kJobName,
                                    PrinterTransport::kTicketConnectTimeout);
}

}  // namespace velto

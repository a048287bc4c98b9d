#include "core/services/order_slip_printer_service.h"

#include "core/services/escpos/escpos_generator.h"
#include "core/services/escpos/printer_transport.h"
#include "core/utils/clock.h"
#include "core/utils/number_to_words.h"

#include <QLocale>

#include <cmath>

namespace velto {

namespace {

using escpos::Align;
using escpos::Generator;
using escpos::PosColumn;
using escpos::Styles;
using escpos::TextSize;

constexpr Styles kLarge{.align = Align::center, .bold = true, .width = TextSize::size2, .height = TextSize::size2};
constexpr Styles kBoldCentre{.align = Align::center, .bold = true};
constexpr Styles kSlipCentre{.align = Align::center};
constexpr Styles kPlain{};

bool slipHasText(const std::optional<QString>& text) { return text.has_value() && !text->isEmpty(); }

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
  return QString();
}

}  // namespace

QString OrderSlipPrinterService::wholeRupees(double amount) { return QString::number(std::llround(amount)); }

QList<OrderSlipLine> OrderSlipPrinterService::filteredItems(const OrderDetailModel& order,
                                                            std::optional<qint64> departmentId,
                                                            const QString& unknownName) {
  QList<OrderSlipLine> lines;
  for (const OrderedProductDetailModel& product : order.orderedProducts) {
    if (departmentId && (!product.departmentType || product.departmentType->id != *departmentId)) {
      continue;
    }
    for (const OrderedVariantDetailModel& variant : product.orderedVariants) {
      for (const OrderedItemDetailModel& item : variant.orderedItems) {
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
  return document.departmentType ? document.departmentType->name.toUpper() + QStringLiteral(" TICKET")
                                 : QStringLiteral("ORDER SLIP");
}

QString OrderSlipPrinterService::slipItemText(const OrderSlipLine& line) {
  return hiddenVariant(line.variantName) ? line.productName
                                         : line.productName + QStringLiteral(" - ") + line.variantName;
}

QString OrderSlipPrinterService::ticketSizeText(const OrderSlipLine& line) {
  return hiddenVariant(line.variantName) ? QString() : line.variantName;
}

QByteArray OrderSlipPrinterService::build(const OrderSlipDocument& document, const std::optional<BranchModel>& branch,
                                          const QDateTime& now) {
  const OrderDetailModel& order = document.order;
  const QLocale c = QLocale::c();
  Generator generator(escpos::PrinterProfile::defaultProfile());

  // 1. The branch.
  if (branch) {
    generator.text(slipHasText(branch->name) ? *branch->name : kBranchFallbackName, kLarge);
    if (slipHasText(branch->address)) {
      generator.text(*branch->address, kSlipCentre);
    }
    if (slipHasText(branch->phone)) {
      generator.text(QStringLiteral("Ph: ") + *branch->phone, kSlipCentre);
    }
    generator.feed(1);
  }
  // 2–5. Title and order.
  generator.text(title(document), kLarge);
  generator.feed(1);
  if (order.status == OrderStatus::cancelled) {
    generator.text(QStringLiteral("*** CANCELLED ***"), kLarge);
    generator.feed(1);
  }
  generator.text(QStringLiteral("Order-%1").arg(order.id), kBoldCentre);
  generator.text(order.orderType.name, kSlipCentre);
  generator.feed(1);
  // 6–9. Details.
  generator.text(QStringLiteral("Table: ") + document.tableName.value_or(QStringLiteral("N/A")), kPlain);
  generator.text(QStringLiteral("Customer Name: ") + order.customerName.value_or(QString()), kPlain);
  generator.text(
      QStringLiteral("Order Date: ") + c.toString(order.createdAt.toLocalTime(), QStringLiteral("yyyy-MM-dd hh:mm AP")),
      kPlain);
  generator.text(QStringLiteral("Printed At: ") + c.toString(now.toLocalTime(), QStringLiteral("hh:mm:ss AP")), kPlain);
  generator.emptyLines(1);

  // 10–13. Lines.
  const Styles bold{.bold = true};
  const Styles boldRight{.align = Align::right, .bold = true};
  const Styles boldCentre{.align = Align::center, .bold = true};
  const Styles right{.align = Align::right};
  const Styles centre{.align = Align::center};
  const QList<OrderSlipLine> lines =
      filteredItems(order, document.departmentType ? std::optional(document.departmentType->id) : std::nullopt,
                    QStringLiteral("Unknown"));
  if (document.isSlip()) {
    generator.row({PosColumn{QStringLiteral("ITEM"), 4, bold}, PosColumn{QStringLiteral("QTY"), 2, bold},
                   PosColumn{QStringLiteral("RATE"), 3, boldRight}, PosColumn{QStringLiteral("AMOUNT"), 3, boldRight}});
  } else {
    generator.row({PosColumn{QStringLiteral("ITEM"), 6, bold}, PosColumn{QStringLiteral("SIZE"), 4, bold},
                   PosColumn{QStringLiteral("QTY"), 2, boldCentre}});
  }
  generator.hr();
  for (const OrderSlipLine& line : lines) {
    if (document.isSlip()) {
      generator.row({PosColumn{slipItemText(line), 4, kPlain}, PosColumn{QString::number(line.quantity), 2, kPlain},
                     PosColumn{wholeRupees(line.price), 3, right},
                     PosColumn{wholeRupees(line.price * static_cast<double>(line.quantity)), 3, right}});
    } else {
      generator.row({PosColumn{line.productName, 6, kPlain}, PosColumn{ticketSizeText(line), 4, kPlain},
                     PosColumn{QString::number(line.quantity), 2, centre}});
    }
  }
  generator.hr();

  // 14. Totals of the slip.
  if (document.isSlip()) {
    generator.row({PosColumn{QStringLiteral("TOTAL:"), 6, bold},
                   PosColumn{QStringLiteral("NPR ") + wholeRupees(document.totalAmount), 6, boldRight}});
    generator.hr();
    generator.text(QStringLiteral("In Words: ") + NumberToWords::convert(document.totalAmount), kPlain);
    const QString payments = paymentText(document.payments);
    if (!payments.isEmpty()) {
      generator.emptyLines(1);
      generator.text(payments, kPlain);
    }
    generator.hr();
  }
  // 15–16. Notes.
  if (slipHasText(document.description)) {
    generator.text(QStringLiteral("NOTE: ") + *document.description, kPlain);
    generator.emptyLines(1);
  }
  if (slipHasText(document.settlementNote)) {
    generator.text(QStringLiteral("Settlement Note: ") + *document.settlementNote, kPlain);
    generator.emptyLines(1);
  }
  // 17. Closing text of the slip.
  if (document.isSlip()) {
    generator.text(QStringLiteral("This is not a Tax Invoice!"), kSlipCentre);
    generator.text(QStringLiteral("Kindly accept the original bill from the counter."), kSlipCentre);
    generator.emptyLines(1);
    generator.text(QStringLiteral("Thank you!"), kSlipCentre);
    generator.emptyLines(1);
  }
  // 18.
  generator.feed(2);
  generator.cut();
  return generator.takeBytes();
}

QCoro::Task<> OrderSlipPrinterService::print(PrinterModel printer, OrderSlipDocument document,
                                             std::optional<BranchModel> branch) {
  engine::Messenger* const messenger = m_messenger;
  // The whole document is laid out before anything is sent.
  QByteArray bytes = build(document, branch, Clock::current().now());
  const PrinterTransport transport(messenger);
  co_await transport.send(std::move(printer), std::move(bytes), kJobName, PrinterTransport::kTicketConnectTimeout);
}

}  // namespace velto

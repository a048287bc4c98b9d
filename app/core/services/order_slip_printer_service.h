#pragma once

#include "core/services/escpos/printer_transport.h"
#include "engine/messenger.h"
#include "models/branch_model/branch_model.h"
#include "models/department_type_model/department_type_model.h"
#include "models/order_detail_model/order_detail_model.h"
#include "models/order_payment_record_model/order_payment_record_model.h"
#include "models/printer_model/printer_model.h"

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

// What an order slip or a department ticket prints: the order as the details screen holds it, the
// department (none for the order slip), and what the choice sheet gathered when it was opened.
struct OrderSlipDocument {
  OrderDetailModel order;
  std::optional<DepartmentTypeModel> departmentType;  // none: the order slip
  std::optional<QString> tableName;
  std::optional<QString> description;
  std::optional<QString> settlementNote;
  double totalAmount = 0;
  QList<OrderPaymentRecordModel> payments;

  bool isSlip() const { return !departmentType.has_value(); }
  bool operator==(const OrderSlipDocument&) const = default;
};

// One order line of a slip or ticket with the names of the product and variant that hold it.
struct OrderSlipLine {
  qint64 id = 0;
  QString productName;
  QString variantName;
  qint64 quantity = 0;
  double price = 0;

  bool operator==(const OrderSlipLine&) const = default;
};

// Lays out order slips (every line with prices, the total and the payments) and department
// tickets (only the department's lines, with sizes and quantities) as ESC/POS bytes for 80 mm
// paper, and sends them to a printer (TCP with a 5 s connect time-out, or a raw job).
class OrderSlipPrinterService {
 public:
  static inline const QString kJobName = QStringLiteral("Velto Ticket");
  static inline const QString kBranchFallbackName = QStringLiteral("Velto Restaurant");

  // The lines of the document in the order's own order: every line for the slip, only those of
  // product groups of the department for a ticket (groups without a department never). Names come
  // from the last group holding a line with the same id; `unknownName` when none does.
  static QList<OrderSlipLine> filteredItems(const OrderDetailModel& order, std::optional<qint64> departmentId,
                                            const QString& unknownName);
  // "Payment Mode: Cash (Rs 500), Card (Rs 250)", or empty without payments.
  static QString paymentText(const QList<OrderPaymentRecordModel>& payments);
  // "ORDER SLIP", or the department's name in capitals followed by " TICKET".
  static QString title(const OrderSlipDocument& document);
  // The item text of a slip line on paper: the product, " - " and the variant unless the variant
  // is "Default" or "Unknown".
  static QString slipItemText(const OrderSlipLine& line);
  static QString ticketSizeText(const OrderSlipLine& line);
  // A whole number of rupees without separators.
  static QString wholeRupees(double amount);

  // The document's bytes; fails with escpos::EscPosError when a text cannot be encoded.
  static QByteArray build(const OrderSlipDocument& document, const std::optional<BranchModel>& branch,
                          const QDateTime& now);

  explicit OrderSlipPrinterService(engine::Messenger* messenger) : m_messenger(messenger) {}

  // Lays the document out in memory, then sends it.
  // Answers whether the printer confirmed the job (PrintDelivery).
  QCoro::Task<PrintDelivery> print(PrinterModel printer, OrderSlipDocument document, std::optional<BranchModel> branch);

 private:
  engine::Messenger* m_messenger;
};

}  // namespace velto

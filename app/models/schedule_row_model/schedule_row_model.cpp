/*
 * Holds one field table for a schedule row and uses it twice: the record macro maps JSON with it,
 * and selectionSet builds the query's field list from its keys. Because both work from the same
 * tuple, a field added there is requested and read alike.
 */
#include "models/schedule_row_model/schedule_row_model.h"

#include "core/json/json_fields.h"
#include "models/inventory/inventory_fields.h"

#include <QStringList>

namespace velto {

namespace {

using json::optional;
using json::required;
using json::truncOptional;

// The order of the entries is the order of the keys in the selection set, so keep it equal to the
// declared order in the header. Integer members use the truncating helper and the others the plain
// one. `fiscalYear` alone is required: a row without it fails, whatever else it holds.
const auto kScheduleRowFields = std::make_tuple(
    truncOptional("serialNo", &ScheduleRowModel::serialNo), required("fiscalYear", &ScheduleRowModel::fiscalYear),
    optional("billNo", &ScheduleRowModel::billNo), optional("invoiceNumber", &ScheduleRowModel::invoiceNumber),
    optional("billDate", &ScheduleRowModel::billDate), optional("billDateBs", &ScheduleRowModel::billDateBs),
    optional("customerName", &ScheduleRowModel::customerName), optional("customerPan", &ScheduleRowModel::customerPan),
    optional("amount", &ScheduleRowModel::amount), optional("discount", &ScheduleRowModel::discount),
    optional("taxableAmount", &ScheduleRowModel::taxableAmount), optional("taxAmount", &ScheduleRowModel::taxAmount),
    optional("totalAmount", &ScheduleRowModel::totalAmount), optional("grandTotal", &ScheduleRowModel::grandTotal),
    optional("vatAmount", &ScheduleRowModel::vatAmount),
    optional("vatRebateAmount", &ScheduleRowModel::vatRebateAmount),
    optional("syncWithIrd", &ScheduleRowModel::syncWithIrd),
    optional("isBillPrinted", &ScheduleRowModel::isBillPrinted),
    optional("isBillActive", &ScheduleRowModel::isBillActive), optional("printedTime", &ScheduleRowModel::printedTime),
    optional("enteredBy", &ScheduleRowModel::enteredBy), truncOptional("enteredById", &ScheduleRowModel::enteredById),
    optional("printedBy", &ScheduleRowModel::printedBy), truncOptional("printedById", &ScheduleRowModel::printedById),
    optional("paymentMethod", &ScheduleRowModel::paymentMethod),
    optional("vatRefundAmount", &ScheduleRowModel::vatRefundAmount),
    optional("isRealtime", &ScheduleRowModel::isRealtime), optional("transactionId", &ScheduleRowModel::transactionId),
    truncOptional("reprintCount", &ScheduleRowModel::reprintCount), optional("saleDate", &ScheduleRowModel::saleDate),
    truncOptional("billCount", &ScheduleRowModel::billCount), optional("totalRevenue", &ScheduleRowModel::totalRevenue),
    optional("totalVat", &ScheduleRowModel::totalVat), optional("referenceBillNo", &ScheduleRowModel::referenceBillNo),
    optional("reason", &ScheduleRowModel::reason), optional("cancelledAt", &ScheduleRowModel::cancelledAt));

}  // namespace

VELTO_RECORD_FIELDS(ScheduleRowModel, kScheduleRowFields)

QString ScheduleRowModel::selectionSet() {
  QStringList keys;
  // std::apply unpacks the tuple into arguments, and the comma fold appends their keys from left
  // to right, so the result starts with "serialNo fiscalYear billNo". The keys are read as
  // Latin-1.
  std::apply([&keys](const auto&... field) { (keys.append(QLatin1String(field.key)), ...); }, kScheduleRowFields);
  return keys.join(QLatin1Char(' '));
}

}  // namespace velto

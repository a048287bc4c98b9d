/*
 * Ties a stored payment, with its refund details, to its JSON keys; the method and status are read
 * as enum values and the times as QDateTime.
 */
#include "models/order_payment_record_model/order_payment_record_model.h"

#include "core/json/json_fields.h"
#include "models/order_model/date_time_field.h"

namespace velto {

namespace {
using json::defaulted;
using json::optional;
using json::required;

// `refundedAmount` has a default, so sums can use it without a check, while `refundedAt` and
// `refundReason` stay absent for a payment that carries no refund. `createdAt` and `updatedAt` are
// required, but `dueDate` may be missing.
const auto kOrderPaymentRecordFields = std::make_tuple(
    required("id", &OrderPaymentRecordModel::id), required("orderId", &OrderPaymentRecordModel::orderId),
    required("amount", &OrderPaymentRecordModel::amount), required("method", &OrderPaymentRecordModel::method),
    optional("sourceProvider", &OrderPaymentRecordModel::sourceProvider),
    optional("transactionId", &OrderPaymentRecordModel::transactionId),
    required("status", &OrderPaymentRecordModel::status), optional("dueDate", &OrderPaymentRecordModel::dueDate),
    optional("note", &OrderPaymentRecordModel::note), required("createdAt", &OrderPaymentRecordModel::createdAt),
    required("updatedAt", &OrderPaymentRecordModel::updatedAt),
    optional("createdBy", &OrderPaymentRecordModel::createdBy),
    defaulted("refundedAmount", &OrderPaymentRecordModel::refundedAmount),
    optional("refundedAt", &OrderPaymentRecordModel::refundedAt),
    optional("refundReason", &OrderPaymentRecordModel::refundReason));
}  // namespace

VELTO_RECORD_FIELDS(OrderPaymentRecordModel, kOrderPaymentRecordFields)

}  // namespace velto

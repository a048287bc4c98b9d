/*
 * Names the JSON keys under which an entered payment is written.
 */
#include "models/order_payment_model/order_payment_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
// `note` is a plain string, so a payment entered without one holds empty text, not an absent
// value.
const auto kOrderPaymentFields = std::make_tuple(json::required("method", &OrderPaymentModel::method),
                                                 json::required("amount", &OrderPaymentModel::amount),
                                                 json::required("note", &OrderPaymentModel::note));
}  // namespace

VELTO_WRITTEN_RECORD_FIELDS(OrderPaymentModel, kOrderPaymentFields)

}  // namespace velto

/*
 * Reads, writes, prints and hashes one order in full. The tables nest like the data: an order
 * holds products, a product its variants, a variant its ordered items, and each item its pricing,
 * with every level read through its own table. The smaller records get their functions from the
 * macro, while OrderDetailModel defines its own because its text and hash also take in
 * fromLocalStore, which is not a JSON field. The date-time fields rely on the Codec from
 * date_time_field.h.
 */
#include "models/order_detail_model/order_detail_model.h"

#include "core/json/json_fields.h"
#include "models/order_model/date_time_field.h"

namespace velto {

namespace {
using json::optional;
using json::required;

// updatedAt has to parse as a date-time; a text that does not fails the record.
const auto kDepartmentFields =
    std::make_tuple(required("id", &OrderDepartmentTypeModel::id), required("name", &OrderDepartmentTypeModel::name),
                    required("shortName", &OrderDepartmentTypeModel::shortName),
                    required("updatedAt", &OrderDepartmentTypeModel::updatedAt));

const auto kOrderedPricingFields = std::make_tuple(
    required("id", &OrderedProductPricingModel::id), required("name", &OrderedProductPricingModel::name),
    required("price", &OrderedProductPricingModel::price), required("currency", &OrderedProductPricingModel::currency));

const auto kOrderedItemFields = std::make_tuple(
    required("id", &OrderedItemDetailModel::id), required("quantity", &OrderedItemDetailModel::quantity),
    required("productVariantPriceId", &OrderedItemDetailModel::productVariantPriceId),
    required("orderedProductPricing", &OrderedItemDetailModel::orderedProductPricing));

const auto kOrderedVariantFields =
    std::make_tuple(required("id", &OrderedVariantDetailModel::id), required("name", &OrderedVariantDetailModel::name),
                    required("orderedItems", &OrderedVariantDetailModel::orderedItems));

// departmentType may be left out, but once present it must carry all four of its required keys.
const auto kOrderedProductFields =
    std::make_tuple(required("id", &OrderedProductDetailModel::id), required("name", &OrderedProductDetailModel::name),
                    optional("description", &OrderedProductDetailModel::description),
                    required("orderedVariants", &OrderedProductDetailModel::orderedVariants),
                    optional("departmentType", &OrderedProductDetailModel::departmentType));

const auto kOrderedBookedFields =
    std::make_tuple(required("id", &BookedPropertyDetailModel::id), required("name", &BookedPropertyDetailModel::name),
                    optional("capacity", &BookedPropertyDetailModel::capacity));

// Absence is possible at two levels: an order may have no bookingDetails, and bookingDetails may
// have no bookedProperties. Check both before reaching the list of tables.
const auto kOrderedBookingFields =
    std::make_tuple(optional("bookedProperties", &BookingDetailsDetailModel::bookedProperties));

// fromLocalStore is left out on purpose of the record format: it is not read from the server's
// answer and not written back. Any other member added to the struct needs an entry here, or it
// keeps its initial value after a read and is missing from the JSON.
const auto kDetailFields = std::make_tuple(
    required("id", &OrderDetailModel::id), required("uuid", &OrderDetailModel::uuid),
    optional("bookingId", &OrderDetailModel::bookingId), required("branchId", &OrderDetailModel::branchId),
    required("createdAt", &OrderDetailModel::createdAt), required("orderTypeId", &OrderDetailModel::orderTypeId),
    optional("customerName", &OrderDetailModel::customerName), optional("address", &OrderDetailModel::address),
    optional("phoneNumber", &OrderDetailModel::phoneNumber), optional("trackId", &OrderDetailModel::trackId),
    optional("description", &OrderDetailModel::description), optional("duration", &OrderDetailModel::duration),
    optional("paymentStatus", &OrderDetailModel::paymentStatus),
    optional("settlementNote", &OrderDetailModel::settlementNote), optional("remarks", &OrderDetailModel::remarks),
    optional("discount", &OrderDetailModel::discount), required("orderedProducts", &OrderDetailModel::orderedProducts),
    required("status", &OrderDetailModel::status), optional("bookingDetails", &OrderDetailModel::bookingDetails),
    required("totalPrice", &OrderDetailModel::totalPrice), required("orderType", &OrderDetailModel::orderType));
}  // namespace

VELTO_RECORD_FIELDS(OrderDepartmentTypeModel, kDepartmentFields)
VELTO_RECORD_FIELDS(OrderedProductPricingModel, kOrderedPricingFields)
VELTO_RECORD_FIELDS(OrderedItemDetailModel, kOrderedItemFields)
VELTO_RECORD_FIELDS(OrderedVariantDetailModel, kOrderedVariantFields)
VELTO_RECORD_FIELDS(OrderedProductDetailModel, kOrderedProductFields)
VELTO_RECORD_FIELDS(BookedPropertyDetailModel, kOrderedBookedFields)
VELTO_RECORD_FIELDS(BookingDetailsDetailModel, kOrderedBookingFields)

OrderDetailModel OrderDetailModel::fromJson(const QJsonObject& json) {
  // The result has fromLocalStore false, its initial value; code that rebuilds an order from the
  // local store has to set the flag itself afterwards.
  return json::readRecord<OrderDetailModel>("OrderDetailModel", json, kDetailFields);
}
// Drops fromLocalStore, so an order passed through toJson and fromJson comes back with the flag
// false.
QJsonObject OrderDetailModel::toJson() const { return json::writeRecord(*this, kDetailFields); }
QString OrderDetailModel::toString() const {
  QString text = json::recordText("OrderDetailModel", *this, kDetailFields);
  if (fromLocalStore) {
    // Inserting at size - 1 puts the flag before the last character, inside the closing mark of
    // the record text; appending would place it outside.
    text.insert(text.size() - 1, QStringLiteral(", fromLocalStore: true"));
  }
  return text;
}
size_t qHash(const OrderDetailModel& value, size_t seed) {
  // The flag is mixed in separately because toJson leaves it out while operator== compares it.
  // Without it, two orders differing only in the flag would always share a hash.
  return qHashMulti(json::hashOf("OrderDetailModel", value.toJson(), seed), value.fromLocalStore);
}

}  // namespace velto

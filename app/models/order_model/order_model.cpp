/*
 * Ties the order list record and the records nested in it to their JSON keys, with one table of
 * fields for each record. An order leads to its items, an item to its product details, and those
 * to a pricing and a variant; a booking leads to its booked properties. The tables only pair keys
 * with members, and the macros at the end attach each one to its record.
 */
#include "models/order_model/order_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::optional;
using json::required;

// A pricing may lack its name, but one without a currency, price or variant id fails, and with it
// the whole order that contains it.
const auto kOrderPricingFields = std::make_tuple(
    required("id", &OrderPricingDetails::id), optional("name", &OrderPricingDetails::name),
    required("currency", &OrderPricingDetails::currency), required("price", &OrderPricingDetails::price),
    required("variantId", &OrderPricingDetails::variantId));

const auto kOrderVariantFields =
    std::make_tuple(required("id", &OrderVariantDetails::id), optional("name", &OrderVariantDetails::name));

// Both halves are optional, so an empty object is a valid value and readers must check each half
// before using it.
const auto kOrderProductFields = std::make_tuple(optional("pricing", &OrderProductDetails::pricing),
                                                 optional("variant", &OrderProductDetails::variant));

const auto kExtendedItemFields =
    std::make_tuple(required("id", &OrderExtendedItem::id), required("quantity", &OrderExtendedItem::quantity),
                    required("productVariantPriceId", &OrderExtendedItem::productVariantPriceId),
                    optional("productDetails", &OrderExtendedItem::productDetails));

const auto kOrderBookedFields =
    std::make_tuple(required("id", &OrderBookedProperty::id), required("name", &OrderBookedProperty::name));

// An absent list stays distinct from an empty one, because the member is an optional list.
const auto kOrderBookingFields = std::make_tuple(optional("bookedProperties", &OrderBookingDetails::bookedProperties));

// The required entries are the plain members and the optional ones are the std::optional members,
// so a change to one side needs the same change on the other. Keys are matched as spelled:
// "remaningTime" is optional, so altering its spelling here would make the value read as absent
// without any error.
const auto kOrderFields = std::make_tuple(
    required("id", &OrderModel::id), required("uuid", &OrderModel::uuid), optional("trackId", &OrderModel::trackId),
    optional("description", &OrderModel::description), optional("address", &OrderModel::address),
    optional("phoneNumber", &OrderModel::phoneNumber), required("status", &OrderModel::status),
    required("totalPrice", &OrderModel::totalPrice), optional("duration", &OrderModel::duration),
    optional("isArchived", &OrderModel::isArchived), optional("customerName", &OrderModel::customerName),
    optional("bookingId", &OrderModel::bookingId), optional("completedAt", &OrderModel::completedAt),
    required("createdAt", &OrderModel::createdAt), optional("updatedAt", &OrderModel::updatedAt),
    required("branchId", &OrderModel::branchId), required("orderTypeId", &OrderModel::orderTypeId),
    optional("remaningTime", &OrderModel::remaningTime), optional("paymentStatus", &OrderModel::paymentStatus),
    optional("discount", &OrderModel::discount), optional("orderType", &OrderModel::orderType),
    optional("bookingDetails", &OrderModel::bookingDetails), optional("items", &OrderModel::items));
}  // namespace

// Each record must be paired with its own table; a member added to a struct has no JSON key until
// it is also entered there.
VELTO_RECORD_FIELDS(OrderPricingDetails, kOrderPricingFields)
VELTO_RECORD_FIELDS(OrderVariantDetails, kOrderVariantFields)
VELTO_RECORD_FIELDS(OrderProductDetails, kOrderProductFields)
VELTO_RECORD_FIELDS(OrderExtendedItem, kExtendedItemFields)
VELTO_RECORD_FIELDS(OrderBookedProperty, kOrderBookedFields)
VELTO_RECORD_FIELDS(OrderBookingDetails, kOrderBookingFields)
VELTO_RECORD_FIELDS(OrderModel, kOrderFields)

}  // namespace velto

/*
 * Maps an order line to JSON and takes apart its compound id, from which the server item id and
 * the pricing id are derived on each call and not stored.
 */
#include "models/order_item_model/order_item_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::required;

const auto kOrderItemFields =
    std::make_tuple(required("id", &OrderItemModel::id), required("productId", &OrderItemModel::productId),
                    required("name", &OrderItemModel::name), required("variant", &OrderItemModel::variant),
                    required("price", &OrderItemModel::price), required("quantity", &OrderItemModel::quantity));
}  // namespace

VELTO_RECORD_FIELDS(OrderItemModel, kOrderItemFields)

std::optional<qint64> OrderItemModel::serverItemId() const {
  const qsizetype underscore = id.indexOf(QLatin1Char('_'));
  if (underscore < 0) {
    return std::nullopt;
  }
  bool ok = false;
  // "7_42" gives 7; "_42" has an empty first part, which does not convert, so it gives none.
  const qint64 value = id.left(underscore).trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

qint64 OrderItemModel::pricingId() const {
  const qsizetype underscore = id.lastIndexOf(QLatin1Char('_'));
  // "7_42" gives "42", and a plain "42" is used whole.
  const QString part = underscore < 0 ? id : id.mid(underscore + 1);
  bool ok = false;
  const qint64 value = part.trimmed().toLongLong(&ok);
  // 0 stands for no usable id, as with "7_", so check for it before using the result.
  return ok ? value : 0;
}

}  // namespace velto

/*
 * Builds the input object for creating an order, reads the new order's id from the answer, and
 * asks for the creation key. The key comes first: keyFor() works from the order's content, its
 * result is stored in `uuid`, and toInput() then writes that `uuid` as it stands.
 */
#include "models/order_model/order_creation.h"

#include "core/json/json_fields.h"
#include "core/utils/money.h"

#include <QJsonArray>

namespace velto {

namespace {

bool hasVisibleCharacter(const QString& text) { return !text.trimmed().isEmpty(); }

}  // namespace

QString OrderCreation::createdId(const QJsonObject& data) {
  // A missing or non-object "internalCreateOrder" turns into an empty object here, so the lookup
  // ends in an undefined value and the result is empty text, not a failure.
  const QJsonValue id = data.value(QStringLiteral("internalCreateOrder")).toObject().value(QStringLiteral("id"));
  if (const std::optional<qint64> number = json::wholeNumber<qint64>(id)) {
    return QString::number(*number);
  }
  return id.isString() ? id.toString() : QString();
}

QJsonObject OrderCreation::toInput(const QString& status, double totalPrice) const {
  QJsonArray lines;
  for (const OrderCreationLine& line : items) {
    lines.append(QJsonObject{{"productVariantPriceId", line.productVariantPriceId}, {"quantity", line.quantity}});
  }
  QJsonObject input{{"branchId", branchId}, {"orderTypeId", orderTypeId},
                    {"status", status},     {"totalPrice", money::roundToCents(totalPrice)},
                    {"uuid", uuid},         {"items", lines}};
  if (hasVisibleCharacter(customerName)) {
    input.insert(QStringLiteral("customerName"), customerName.trimmed());
  }
  const std::pair<const char*, const QString*> texts[] = {{"phoneNumber", &phoneNumber},
                                                          {"description", &description},
                                                          {"duration", &duration},
                                                          {"address", &address},
                                                          {"userEmail", &userEmail}};
  for (const auto& [key, value] : texts) {
    if (hasVisibleCharacter(*value)) {
      input.insert(QLatin1String(key), *value);
    }
  }
  QJsonArray tables;
  for (qint64 id : tableIds) {
    // Ids 0, 4 and -2 send [4]; when nothing is left, the key is omitted altogether and no empty
    // list is sent.
    if (id > 0) {
      tables.append(id);
    }
  }
  if (!tables.isEmpty()) {
    input.insert(QStringLiteral("tableIds"), tables);
  }
  return input;
}

QString OrderCreation::toString() const {
  return QStringLiteral("OrderCreation(branchId: %1, orderTypeId: %2, lines: %3, tables: %4, uuid: %5)")
      .arg(branchId)
      .arg(orderTypeId)
      .arg(items.size())
      .arg(tableIds.size())
      .arg(uuid);
}

QString OrderCreationKey::keyFor(const OrderCreation& creation) {
  OrderCreation content = creation;
  // `uuid` takes part in the defaulted operator==, so it is blanked on a copy; otherwise an order
  // that already carries its key would not compare equal to the same content without one.
  content.uuid.clear();
  return m_kept.keyFor(content);
}

}  // namespace velto

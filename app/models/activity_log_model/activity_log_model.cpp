/*
 * Reads, writes and prints audit log entries through two field tables that differ by one field.
 * Reading uses the table without the id, because that value may come as a string, a number or
 * another JSON kind; fromJson checks it, lets the table fill the rest and then sets the id from
 * auditIdText. Writing and the text form use the full table, so the id goes out from its stored
 * text whatever kind it came in as.
 */
#include "models/activity_log_model/activity_log_model.h"

#include "core/json/json_fields.h"
#include "models/inventory/inventory_fields.h"

#include <QJsonDocument>

namespace velto {

namespace {
using json::optional;
using json::required;
using json::truncOptional;
using json::truncRequired;
using E = BillAuditEntry;

// Every field but the id, which any JSON kind may carry.
#define VELTO_AUDIT_FIELDS_AFTER_ID                                                                               \
  required("action", &E::action), truncOptional("billId", &E::billId), truncRequired("branchId", &E::branchId),   \
      truncOptional("userId", &E::userId), optional("userDisplayName", &E::userDisplayName),                      \
      optional("description", &E::description), truncOptional("entityId", &E::entityId),                          \
      optional("entityType", &E::entityType), optional("reason", &E::reason), optional("deviceId", &E::deviceId), \
      optional("invoiceNumber", &E::invoiceNumber), optional("invoiceFormat", &E::invoiceFormat),                 \
      optional("grandTotal", &E::grandTotal), required("createdAt", &E::createdAt)

// Both tables expand the same macro, so a field added there is read, written and printed alike.
const auto kAuditFieldsAfterId = std::make_tuple(VELTO_AUDIT_FIELDS_AFTER_ID);
const auto kAuditFields = std::make_tuple(required("id", &E::id), VELTO_AUDIT_FIELDS_AFTER_ID);

#undef VELTO_AUDIT_FIELDS_AFTER_ID

// The text form of an entry's id: a string as it is, a number in its decimal form (whole numbers in
// range without a fraction), anything else as compact JSON.
QString auditIdText(const QJsonValue& value) {
  if (value.isString()) {
    return value.toString();
  }
  if (value.isDouble()) {
    // Whole numbers go first, so 42 gives "42". A value such as 12.5 falls through to the shortest
    // text that reads back as the same double, "12.5".
    if (const std::optional<qint64> whole = json::wholeNumber<qint64>(value)) {
      return QString::number(*whole);
    }
    return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
  }
  if (value.isBool()) {
    return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  }
  // QJsonDocument holds an array or an object at its top, so the kind is picked here. fromJson has
  // already dealt with null and undefined.
  const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
  return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}
}  // namespace

BillAuditEntry BillAuditEntry::fromJson(const QJsonObject& json) {
  const QJsonValue id = json.value(QStringLiteral("id"));
  // The table used below has no id, so the check is made by hand. A null let through would reach
  // auditIdText and come out as an empty object, "{}".
  if (id.isUndefined() || id.isNull()) {
    json::missingRequired(json::where("BillAuditEntry", "id"), id);
  }
  BillAuditEntry entry = json::readRecord<BillAuditEntry>("BillAuditEntry", json, kAuditFieldsAfterId);
  entry.id = auditIdText(id);
  return entry;
}
QJsonObject BillAuditEntry::toJson() const { return json::writeRecord(*this, kAuditFields); }
QString BillAuditEntry::toString() const { return json::recordText("BillAuditEntry", *this, kAuditFields); }

}  // namespace velto

#pragma once

// The members every record has, declared once. A record is a plain struct of values (aggregate
// initialisation, designated initialisers included, keeps working) whose body ends with
//
//   struct StockModel {
//     qint64 id = 0;
//     std::optional<QString> name;
//     VELTO_RECORD(StockModel);
//   };
//
// which declares:
//   - `operator==`: value equality, member by member;
//   - `QJsonObject toJson() const`: every key present, absent fields as null, in declaration order;
//   - `QString toString() const`: "StockModel(" and every field with its value, in declaration order;
//   - `qHash(const StockModel&, size_t seed = 0)`, found by argument-dependent lookup: a hash that
//     agrees with equality (equal records write equal JSON);
//   - `static StockModel fromJson(const QJsonObject&)`: reads the server's object. It fails with
//     json::JsonTypeError (a required key missing or null, a value of another JSON kind) or
//     EnumValueError (a text outside an enumeration's wire values); nothing partial is returned.
// VELTO_WRITTEN_RECORD(Name) declares the same but fromJson, for a record that is only written.
// A record whose reading or writing says more than that says so above the line. Most records define
// these functions over their field table with VELTO_RECORD_FIELDS or VELTO_WRITTEN_RECORD_FIELDS
// (core/json/json_fields.h); those with their own reading or writing define them by hand.
#include <QHashFunctions>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1String>
#include <QString>

#include <cstddef>

namespace velto::json {

// A hash that agrees with value equality: equal records write equal JSON.
inline size_t hashOf(const char* record, const QJsonObject& json, size_t seed) {
  return qHashMulti(seed, QLatin1String(record), QJsonDocument(json).toJson(QJsonDocument::Compact));
}

}  // namespace velto::json

#define VELTO_WRITTEN_RECORD(Name)                             \
  friend size_t qHash(const Name& value, size_t seed = 0) {    \
    return ::velto::json::hashOf(#Name, value.toJson(), seed); \
  }                                                            \
  bool operator==(const Name&) const = default;                \
  QJsonObject toJson() const;                                  \
  QString toString() const

#define VELTO_RECORD(Name)    \
  VELTO_WRITTEN_RECORD(Name); \
  static Name fromJson(const QJsonObject& json)

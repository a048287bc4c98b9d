#pragma once

#include "core/json/json_fields.h"

#include <QString>
#include <QStringList>

#include <concepts>
#include <initializer_list>
#include <utility>
#include <variant>

namespace velto {

// A visitor made of one lambda per alternative of a variant.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// One field of an event's or state's text form: its name and its value as the record texts print it.
struct TextField {
  const char* name;
  QString value;

  template <typename T>
  TextField(const char* fieldName, const T& fieldValue) : name(fieldName), value(json::show(fieldValue)) {}
};

// The diagnostic text form of an event or state: "Family.variant(name: value, other: null)"; a variant
// without fields ends in "()". Used in logs only.
inline QString textForm(const char* familyAndVariant, std::initializer_list<TextField> fields = {}) {
  QStringList parts;
  for (const TextField& field : fields) {
    parts.append(QLatin1String(field.name) + QStringLiteral(": ") + field.value);
  }
  return QLatin1String(familyAndVariant) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// An event or state that gives its own text form.
template <typename T>
concept HasTextForm = requires(const T& value) {
  { value.toString() } -> std::convertible_to<QString>;
};

// The text form of the event or state a family's variant holds ("StockState.initial()"), for a
// family whose alternatives each give their own. A family's toString calls it.
template <HasTextForm... Alternatives>
QString alternativeText(const std::variant<Alternatives...>& value) {
  return std::visit([](const auto& alternative) { return alternative.toString(); }, value);
}

}  // namespace velto

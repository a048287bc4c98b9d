#pragma once

// A record held by value behind a pointer, for records that nest themselves (a category's parent) or
// each other (a product's category holds products). Immutable once built, so copies share it.

#include "core/json/json_fields.h"

#include <memory>
#include <utility>

namespace velto {

template <typename T>
class Indirect {
 public:
  Indirect(T value) : m_value(std::make_shared<const T>(std::move(value))) {}  // NOLINT: implicit on purpose

  const T& value() const { return *m_value; }
  const T& operator*() const { return *m_value; }
  const T* operator->() const { return m_value.get(); }

  bool operator==(const Indirect& other) const { return m_value == other.m_value || *m_value == *other.m_value; }

 private:
  std::shared_ptr<const T> m_value;
};

namespace json {
template <typename T>
struct Codec<Indirect<T>> {
  static Indirect<T> read(const QJsonValue& value, const QString& at) { return Indirect<T>(Codec<T>::read(value, at)); }
  static QJsonValue write(const Indirect<T>& value) { return Codec<T>::write(*value); }
  static QString text(const Indirect<T>& value) { return Codec<T>::text(*value); }
};
}  // namespace json

}  // namespace velto

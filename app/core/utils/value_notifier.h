#pragma once

#include <QObject>

#include <utility>

namespace velto {

// The signal half of a ValueNotifier (a template cannot carry signals itself).
class ValueNotifierBase : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 Q_SIGNALS:
  void changed();
};

// An observable value owned by a screen: panels and sheets read it and replace it as a whole;
// every assignment tells every listener, also when the new value equals the old one (a list is
// always replaced, never changed in place).
template <typename T>
class ValueNotifier : public ValueNotifierBase {
 public:
  explicit ValueNotifier(T value = T(), QObject* parent = nullptr)
      : ValueNotifierBase(parent), m_value(std::move(value)) {}

  const T& value() const { return m_value; }
  void setValue(T value) {
    m_value = std::move(value);
    Q_EMIT changed();
  }

 private:
  T m_value;
};

}  // namespace velto

/*
 * Holds form values as text and checks them with small validator functions. Each factory returns a
 * closure that gives nothing for an acceptable value, or an error key with a detail for the
 * message. A control runs its validators anew whenever its errors or validity are asked for, so no
 * stored result can go stale; its signals tell listeners when to ask again. A group finds controls
 * by name and sums up their validity and values.
 */
#include "widgets/reactive_form.h"

#include <QRegularExpression>

namespace velto {

namespace Validators {

// Blanks alone count as missing. The email, minLength, pattern and number checks pass an empty
// value, so an optional field can use them alone and a mandatory one adds this.
FormValidator required() {
  return [](const QString& value) -> std::optional<std::pair<QString, QVariant>> {
    if (value.trimmed().isEmpty()) {
      return std::pair{QStringLiteral("required"), QVariant(true)};
    }
    return std::nullopt;
  };
}

FormValidator email() {
  return [](const QString& value) -> std::optional<std::pair<QString, QVariant>> {
    static const QRegularExpression re(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    if (!value.isEmpty() && !re.match(value).hasMatch()) {
      return std::pair{QStringLiteral("email"), QVariant(value)};
    }
    return std::nullopt;
  };
}

// The limit is the error's detail, so a message can name it. Length is counted in UTF-16 units, so
// an emoji may count as two or more.
FormValidator minLength(int length) {
  return [length](const QString& value) -> std::optional<std::pair<QString, QVariant>> {
    if (!value.isEmpty() && value.size() < length) {
      return std::pair{QStringLiteral("minLength"), QVariant(length)};
    }
    return std::nullopt;
  };
}

FormValidator maxLength(int length) {
  return [length](const QString& value) -> std::optional<std::pair<QString, QVariant>> {
    if (value.size() > length) {
      return std::pair{QStringLiteral("maxLength"), QVariant(length)};
    }
    return std::nullopt;
  };
}

FormValidator pattern(const QString& regex) {
  // The group makes the anchors hold for every alternative: "a|b" becomes "^(?:a|b)$", whereas
  // "^a|b$" would also accept "ax".
  const QRegularExpression re(QStringLiteral("^(?:%1)$").arg(regex));
  return [re](const QString& value) -> std::optional<std::pair<QString, QVariant>> {
    if (!value.isEmpty() && !re.match(value).hasMatch()) {
      return std::pair{QStringLiteral("pattern"), QVariant(re.pattern())};
    }
    return std::nullopt;
  };
}

FormValidator number() {
  return [](const QString& value) -> std::optional<std::pair<QString, QVariant>> {
    bool ok = true;
    if (!value.isEmpty()) {
      value.toDouble(&ok);
    }
    if (!ok) {
      return std::pair{QStringLiteral("number"), QVariant(value)};
    }
    return std::nullopt;
  };
}

}  // namespace Validators

FormControl::FormControl(QString value, QList<FormValidator> validators, QObject* parent)
    : QObject(parent), m_value(std::move(value)), m_validators(std::move(validators)) {}

// The early return for an equal value also ends the round trip between a bound field and its
// control. The new value is stored before either signal, so listeners already see it in value()
// and errors().
void FormControl::setValue(const QString& value) {
  if (value == m_value) {
    return;
  }
  m_value = value;
  Q_EMIT valueChanged(m_value);
  Q_EMIT statusChanged();
}

// Runs every validator, not just up to the first failure. The map is sorted by key, and if two
// validators share a key, the later one's detail replaces the earlier one's.
QMap<QString, QVariant> FormControl::errors() const {
  QMap<QString, QVariant> result;
  for (const auto& validator : m_validators) {
    if (auto error = validator(m_value)) {
      result.insert(error->first, error->second);
    }
  }
  return result;
}

void FormControl::markAsTouched() {
  if (!m_touched) {
    m_touched = true;
    Q_EMIT statusChanged();
  }
}

// The group owns the control as its QObject parent. The map keeps one control per name, so names
// within a group must differ.
FormControl* FormGroup::addControl(const QString& name, QString value, QList<FormValidator> validators) {
  auto* control = new FormControl(std::move(value), std::move(validators), this);
  m_controls.insert(name, control);
  return control;
}

// Untouched controls count too, so a form can be invalid before any error shows. A group without
// controls is valid.
bool FormGroup::valid() const {
  for (auto* control : m_controls) {
    if (!control->valid()) {
      return false;
    }
  }
  return true;
}

void FormGroup::markAllAsTouched() {
  for (auto* control : m_controls) {
    control->markAsTouched();
  }
}

// Values are handed out as typed, without trimming.
QMap<QString, QString> FormGroup::value() const {
  QMap<QString, QString> result;
  for (auto it = m_controls.begin(); it != m_controls.end(); ++it) {
    result.insert(it.key(), it.value()->value());
  }
  return result;
}

}  // namespace velto

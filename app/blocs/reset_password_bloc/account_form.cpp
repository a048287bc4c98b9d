/*
 * Validates text fields and keeps their error and touched state for a form. Each control runs its
 * rules on demand and announces changes by signal. The form listens to its controls' value changes
 * and compares two chosen fields again after each one, storing a mismatch on the confirming
 * control. Rules return an error key, or nothing when the value passes.
 */
#include "blocs/reset_password_bloc/account_form.h"

#include <QRegularExpression>

namespace velto {

namespace AccountRules {

AccountFormRule required() {
  return [](const QString& value) -> std::optional<QString> {
    // Text made only of white space counts as missing.
    if (value.trimmed().isEmpty()) {
      return QStringLiteral("required");
    }
    return std::nullopt;
  };
}

bool isEmailAddress(const QString& value) {
  // Local part: dot-separated runs of characters other than <>()[]\.,;:, white space, "@" and '"',
  // or any non-empty quoted text. Domain: a bracketed IPv4 address, or labels of ASCII letters,
  // digits and hyphens each followed by a dot, ending in two or more ASCII letters.
  static const QRegularExpression pattern(QStringLiteral(
      R"(^(?:[^<>()\[\]\\.,;:\s@"]+(?:\.[^<>()\[\]\\.,;:\s@"]+)*|".+")@(?:\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\]|(?:[a-zA-Z0-9-]+\.)+[a-zA-Z]{2,})$)"));
  return pattern.match(value).hasMatch();
}

AccountFormRule email() {
  return [](const QString& value) -> std::optional<QString> {
    // An empty value passes, so an optional field can use this rule; combine it with required()
    // where a value is needed.
    if (!value.isEmpty() && !isEmailAddress(value)) {
      return QStringLiteral("email");
    }
    return std::nullopt;
  };
}

AccountFormRule minLength(int length) {
  return [length](const QString& value) -> std::optional<QString> {
    // Counts UTF-16 units, so a character outside the basic plane counts as two. With length 8,
    // seven units fail, eight pass, and an empty value passes.
    if (!value.isEmpty() && value.size() < length) {
      return QStringLiteral("minLength");
    }
    return std::nullopt;
  };
}

AccountFormRule number() {
  return [](const QString& value) -> std::optional<QString> {
    static const QRegularExpression digits(QStringLiteral(R"(^-?[0-9]+$)"));
    // Unlike email and minLength, this rejects an empty value, as at least one digit is needed.
    // "-12" passes; "+3" and "1.5" do not.
    if (!digits.match(value).hasMatch()) {
      return QStringLiteral("number");
    }
    return std::nullopt;
  };
}

}  // namespace AccountRules

AccountFormControl::AccountFormControl(QList<AccountFormRule> rules, QObject* parent)
    : QObject(parent), m_rules(std::move(rules)) {}

void AccountFormControl::setValue(const QString& value) {
  // An unchanged value sends no signal, which also ends the loop when a field and this control
  // update each other.
  if (value == m_value) {
    return;
  }
  m_value = value;
  // Sent before statusChanged so that the form's comparison has already run when listeners read
  // the errors.
  Q_EMIT valueChanged(m_value);
  Q_EMIT statusChanged();
}

QStringList AccountFormControl::errors() const {
  if (m_groupError) {
    // A group error hides the control's own rule errors until it is cleared.
    return {*m_groupError};
  }
  QStringList result;
  // Collects errors in the order the rules were given, so that order decides which one firstError
  // returns.
  for (const AccountFormRule& rule : m_rules) {
    if (std::optional<QString> error = rule(m_value)) {
      result.append(*error);
    }
  }
  return result;
}

std::optional<QString> AccountFormControl::firstError() const {
  const QStringList all = errors();
  return all.isEmpty() ? std::nullopt : std::optional<QString>(all.first());
}

void AccountFormControl::markAsTouched() {
  if (!m_touched) {
    m_touched = true;
    Q_EMIT statusChanged();
  }
}

void AccountFormControl::setGroupError(std::optional<QString> error) {
  if (error == m_groupError) {
    return;
  }
  m_groupError = std::move(error);
  Q_EMIT statusChanged();
}

void AccountFormControl::reset() {
  // Remembered before clearing: valueChanged is sent only if there was text, while statusChanged
  // is always sent. The group error is left for the form to update.
  const bool changed = !m_value.isEmpty();
  m_value.clear();
  m_touched = false;
  if (changed) {
    Q_EMIT valueChanged(m_value);
  }
  Q_EMIT statusChanged();
}

AccountFormControl* AccountForm::addControl(const QString& name, QList<AccountFormRule> rules) {
  // The form is the parent and deletes the control; callers get a pointer they do not own.
  auto* control = new AccountFormControl(std::move(rules), this);
  m_controls.emplace_back(name, control);
  // Connected for each control, so editing either field of the pair repeats the comparison.
  connect(control, &AccountFormControl::valueChanged, this, &AccountForm::runGroupRule);
  return control;
}

AccountFormControl* AccountForm::control(const QString& name) const {
  // The first match wins. A second control under the same name would not be found here but would
  // still count in valid().
  for (const auto& [controlName, control] : m_controls) {
    if (controlName == name) {
      return control;
    }
  }
  return nullptr;
}

QString AccountForm::value(const QString& name) const {
  const AccountFormControl* found = control(name);
  // An unknown name gives the same empty string as an empty field.
  return found ? found->value() : QString();
}

bool AccountForm::valid() const {
  for (const auto& entry : m_controls) {
    if (!entry.second->valid()) {
      return false;
    }
  }
  return true;
}

void AccountForm::markAllAsTouched() {
  for (const auto& entry : m_controls) {
    entry.second->markAsTouched();
  }
}

void AccountForm::reset(const QStringList& names) {
  for (const auto& [name, control] : m_controls) {
    // An empty list of names resets the whole form.
    if (names.isEmpty() || names.contains(name)) {
      control->reset();
    }
  }
  // Controls that were already empty send no valueChanged, so the comparison is run here in any
  // case.
  runGroupRule();
}

void AccountForm::setMustMatch(const QString& source, const QString& confirm) {
  // Replaces an earlier pair. The names may be set before their controls exist, since the rule
  // does nothing until both are found.
  m_mustMatch = std::pair{source, confirm};
  runGroupRule();
}

void AccountForm::runGroupRule() {
  if (!m_mustMatch) {
    return;
  }
  AccountFormControl* source = control(m_mustMatch->first);
  AccountFormControl* confirm = control(m_mustMatch->second);
  if (!source || !confirm) {
    return;
  }
  // Two empty fields are equal and give no group error; an empty value is left to the controls'
  // own rules.
  if (source->value() != confirm->value()) {
    confirm->setGroupError(QStringLiteral("mustMatch"));
    // Marks the confirming field as touched even when the edit was in the source field.
    confirm->markAsTouched();
  } else {
    confirm->setGroupError(std::nullopt);
  }
}

}  // namespace velto

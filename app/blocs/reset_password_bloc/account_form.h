#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace velto {

// A rule of an account form: the name it reports a failure under, or nothing when it passes.
using AccountFormRule = std::function<std::optional<QString>(const QString& value)>;

namespace AccountRules {
// "required": fails on an empty value or one of blanks only.
AccountFormRule required();
// "email": a present, non-empty value must be a whole address (local part, "@", domain).
AccountFormRule email();
// "minLength": fails when a non-empty value has fewer characters than the limit.
AccountFormRule minLength(int length);
// "number": an optional leading minus sign, then digits only; an empty value fails it too.
AccountFormRule number();
bool isEmailAddress(const QString& value);
}  // namespace AccountRules

// One named text of an account form with its rules, in order. Its error shows once it is touched.
class AccountFormControl : public QObject {
  Q_OBJECT
 public:
  AccountFormControl(QList<AccountFormRule> rules, QObject* parent = nullptr);

  QString value() const { return m_value; }
  void setValue(const QString& value);
  // The names of the failing rules in rule order; a group error stands in place of them all.
  QStringList errors() const;
  std::optional<QString> firstError() const;
  bool valid() const { return errors().isEmpty(); }
  bool touched() const { return m_touched; }
  void markAsTouched();
  // An error put on the control by its form's group rule (none clears it).
  void setGroupError(std::optional<QString> error);
  // Back to the start: empty and untouched.
  void reset();

 Q_SIGNALS:
  void valueChanged(const QString& value);
  // The value, the errors or the touched flag changed.
  void statusChanged();

 private:
  QString m_value;
  QList<AccountFormRule> m_rules;
  std::optional<QString> m_groupError;
  bool m_touched = false;
};

// Named controls and an optional group rule, run on every change of any control.
class AccountForm : public QObject {
  Q_OBJECT
 public:
  explicit AccountForm(QObject* parent = nullptr) : QObject(parent) {}

  AccountFormControl* addControl(const QString& name, QList<AccountFormRule> rules);
  AccountFormControl* control(const QString& name) const;
  QString value(const QString& name) const;
  bool valid() const;
  void markAllAsTouched();
  // Empties the named controls (all when none are named) and leaves them untouched.
  void reset(const QStringList& names = {});
  // `confirm` must equal `source`: when they differ "mustMatch" is put on `confirm` in place of its
  // other errors and `confirm` is marked touched, so the error shows at once.
  void setMustMatch(const QString& source, const QString& confirm);

 private:
  void runGroupRule();

  std::vector<std::pair<QString, AccountFormControl*>> m_controls;
  std::optional<std::pair<QString, QString>> m_mustMatch;
};

}  // namespace velto

#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace velto {

// A validator gives an error (key and detail) for a value, or nothing.
using FormValidator = std::function<std::optional<std::pair<QString, QVariant>>(const QString&)>;

namespace Validators {
FormValidator required();                     // "required"
FormValidator email();                        // "email"
FormValidator minLength(int length);          // "minLength"
FormValidator maxLength(int length);          // "maxLength"
FormValidator pattern(const QString& regex);  // "pattern"
FormValidator number();                       // "number"
}  // namespace Validators

// One named value of a form with its validators. Errors are shown once the control is touched
// (the field lost focus, or the form asked for all errors).
class FormControl : public QObject {
  Q_OBJECT
 public:
  explicit FormControl(QString value = {}, QList<FormValidator> validators = {}, QObject* parent = nullptr);

  QString value() const { return m_value; }
  void setValue(const QString& value);
  QMap<QString, QVariant> errors() const;
  bool valid() const { return errors().isEmpty(); }
  bool touched() const { return m_touched; }
  void markAsTouched();
  bool showErrors() const { return m_touched && !valid(); }

 Q_SIGNALS:
  void valueChanged(const QString& value);
  void statusChanged();

 private:
  QString m_value;
  QList<FormValidator> m_validators;
  bool m_touched = false;
};

// Named controls.
class FormGroup : public QObject {
  Q_OBJECT
 public:
  explicit FormGroup(QObject* parent = nullptr) : QObject(parent) {}
  FormControl* addControl(const QString& name, QString value = {}, QList<FormValidator> validators = {});
  FormControl* control(const QString& name) const { return m_controls.value(name); }
  bool valid() const;
  void markAllAsTouched();
  QMap<QString, QString> value() const;

 private:
  QMap<QString, FormControl*> m_controls;
};

// Error key to the text shown under a field.
using ValidationMessages = QMap<QString, std::function<QString(const QVariant&)>>;

}  // namespace velto

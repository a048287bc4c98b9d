#pragma once

#include "blocs/property_bloc/property_bloc.h"
#include "core/utils/await_guard.h"
#include "widgets/submission_gate.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace velto {

struct AppContext;
class CustomTextField;
class PrimaryButton;
class TextEditingController;

// "/create-property" and "/edit-property": one form that creates a table or changes one.
class CreatePropertyScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kNameMissing = QStringLiteral("Please enter a table name");
  static inline const QString kCapacityInvalid = QStringLiteral("Please enter a valid capacity");

  CreatePropertyScreen(AppContext& context, std::optional<PropertyModel> table, QWidget* parent = nullptr);

  bool isEditing() const { return m_table.has_value(); }
  CustomTextField* nameField() const { return m_nameField; }
  CustomTextField* capacityField() const { return m_capacityField; }
  // None while POS mode is on.
  PrimaryButton* submitButton() const { return m_submit; }
  // The text as a whole number; anything else counts as 0.
  static qint64 capacityOf(const QString& text);

 private:
  void refreshButton();
  QCoro::Task<> onSubmit();

  AppContext& m_context;
  std::optional<PropertyModel> m_table;
  QPointer<PropertyBloc> m_bloc;
  TextEditingController* m_name;
  TextEditingController* m_capacity;
  CustomTextField* m_nameField;
  CustomTextField* m_capacityField;
  QVBoxLayout* m_bottom;
  PrimaryButton* m_submit = nullptr;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  // One submission at a time (the button shows it).
  SubmissionGate* m_gate = new SubmissionGate(this);
  AwaitScope m_awaits;
};

}  // namespace velto

#pragma once

#include "blocs/member_bloc/member_bloc.h"
#include "core/utils/await_guard.h"
#include "widgets/submission_gate.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace velto {

struct AppContext;
class FormGroup;
class PrimaryButton;
class ReactiveInputField;

// "/invite-member": an e-mail address and a role, sent as an invitation to the current branch.
// Closes at the first success sentence of the members state holder.
class InviteMemberScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Invite Member");
  static inline const QString kSelectRole = QStringLiteral("Select Role");

  explicit InviteMemberScreen(AppContext& context, QWidget* parent = nullptr);

  FormGroup* form() const { return m_form; }
  ReactiveInputField* emailField() const { return m_email; }
  QPushButton* rolePicker() const { return m_rolePicker; }
  PrimaryButton* sendButton() const { return m_send; }
  // Whether the role picker is outlined red (role touched and empty).
  bool roleShowsError() const;

 private:
  void refreshButton();
  void refreshRolePicker();
  void onState();
  QCoro::Task<> openRoleSheet();
  QCoro::Task<> submit();

  AppContext& m_context;
  QPointer<MemberBloc> m_bloc;
  FormGroup* m_form;
  ReactiveInputField* m_email;
  QPushButton* m_rolePicker;
  PrimaryButton* m_send;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  // One submission at a time (the button shows it).
  SubmissionGate* m_gate = new SubmissionGate(this);
  AwaitScope m_awaits;
};

}  // namespace velto

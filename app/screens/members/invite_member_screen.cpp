/*
 * Collects an e-mail address and a role in a FormGroup and sends them as an InviteMember event to
 * the MemberBloc taken from the providers. Changes in the form, the gate and the bloc lead to
 * refreshButton(), which redraws the role picker and decides whether the button does anything. A
 * submission passes through the gate, a connection check, a second validation and the branch
 * lookup before the event is added. The result arrives in onState(), which closes the page on
 * success or reopens the gate on an error.
 */
#include "screens/members/invite_member_screen.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/detach.h"
#include "screens/members/member_choice_sheet.h"
#include "screens/members/members_screen.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_parts.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"
#include "widgets/reactive_form.h"
#include "widgets/reactive_input_field.h"
#include "widgets/vertical_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

// The picker and button pointers have no initial value in the header, so the signals that reach
// refreshButton() are connected after both widgets are built.
InviteMemberScreen::InviteMemberScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("InviteMemberScreen"));
  kit::paintBackground(this, Qt::white);
  m_bloc = &m_context.providers.read<MemberBloc>();
  m_form = new FormGroup(this);
  // Both controls start empty, so the form is invalid and the button has no action at first.
  m_form->addControl(QStringLiteral("email"), QString(), {Validators::required(), Validators::email()});
  m_form->addControl(QStringLiteral("role"), QString(), {Validators::required()});

  auto* column = kit::flushColumn(this);
  column->addWidget(kit::titleBar(
                        kTitle, kit::pageBarLook(QString(), 64, QMargins(12, 0, 16, 0), 22),
                        kit::chevronBack(QStringLiteral("invite_back")), [this] { m_context.router.pop(); }, this)
                        .widget);

  auto* scroll = framelessScrollArea(this);
  auto* body = new QWidget(scroll);
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(24, 16, 24, 16);
  bodyColumn->setSpacing(12);
  ReactiveInputField::Options email;
  email.label = QStringLiteral("Email Address");
  email.formControlName = QStringLiteral("email");
  email.form = m_form;
  email.hint = QStringLiteral("e.g. asha.rai@example.com");
  email.keyboardType = TextInputType::emailAddress;
  // The keys are the names of the failed validators; each picks the sentence shown under the
  // field.
  email.validationMessages = {
      {QStringLiteral("required"), [](const QVariant&) { return QStringLiteral("Email is required"); }},
      {QStringLiteral("email"), [](const QVariant&) { return QStringLiteral("Invalid email format"); }}};
  m_email = new ReactiveInputField(email, body);
  m_email->setMaximumWidth(640);
  bodyColumn->addWidget(m_email);
  QLabel* roleLabel = kit::text(QStringLiteral("Assign Role"), 14, QFont::DemiBold, AppTheme::onSurface, body);
  bodyColumn->addWidget(roleLabel);
  m_rolePicker = new QPushButton(body);
  m_rolePicker->setObjectName(QStringLiteral("invite_role"));
  m_rolePicker->setMinimumHeight(48);
  m_rolePicker->setMaximumWidth(640);
  m_rolePicker->setCursor(Qt::PointingHandCursor);
  m_rolePicker->setFont(AppTheme::font(15));
  a11y::activateOnEnter(m_rolePicker);
  a11y::labelField(roleLabel, m_rolePicker);
  // The click handler cannot await, so detach() starts the coroutine and lets the handler return.
  connect(m_rolePicker, &QPushButton::clicked, this,
          [this] { detach(openRoleSheet(), QStringLiteral("InviteMemberScreen.roleSheet")); });
  bodyColumn->addWidget(m_rolePicker);
  bodyColumn->addStretch(1);
  scroll->setWidget(body);
  column->addWidget(scroll, 1);

  // Sits outside the scroll area, so the button stays in view while the form scrolls.
  auto* bottom = new QWidget(this);
  auto* bottomRow = new QHBoxLayout(bottom);
  bottomRow->setContentsMargins(24, 12, 24, 20);
  m_send = new PrimaryButton(QStringLiteral("Send Invitation"), bottom);
  m_send->setObjectName(QStringLiteral("invite_send"));
  m_send->setMaximumWidth(640);
  bottomRow->addWidget(m_send);
  bottomRow->addStretch(1);
  column->addWidget(bottom);

  // Listens to value and status alike: the picker's text follows the value, while the button
  // depends on validity.
  for (const QString& name : {QStringLiteral("email"), QStringLiteral("role")}) {
    FormControl* control = m_form->control(name);
    connect(control, &FormControl::valueChanged, this, &InviteMemberScreen::refreshButton);
    connect(control, &FormControl::statusChanged, this, &InviteMemberScreen::refreshButton);
  }
  connect(m_bloc, &BlocBase::stateChanged, this, &InviteMemberScreen::onState);
  connect(m_gate, &SubmissionGate::busyChanged, this, &InviteMemberScreen::refreshButton);
  refreshRolePicker();
  refreshButton();
  setFocusProxy(m_email);
}

bool InviteMemberScreen::roleShowsError() const { return m_form->control(QStringLiteral("role"))->showErrors(); }

// Shows the role control's value, as the picker is a plain button with no binding to the form. The
// style state is built from two independent words: "empty" before a choice, "empty error" once the
// missing role is reported, and an empty string when a role is set.
void InviteMemberScreen::refreshRolePicker() {
  const QString role = m_form->control(QStringLiteral("role"))->value();
  a11y::setLiteralText(m_rolePicker, role.isEmpty() ? kSelectRole : role);
  m_rolePicker->setAccessibleName(QStringLiteral("Assign Role: ") + (role.isEmpty() ? kSelectRole : role));
  QStringList state;
  if (role.isEmpty()) {
    state << QStringLiteral("empty");
  }
  if (roleShowsError()) {
    state << QStringLiteral("error");
  }
  AppTheme::setRole(m_rolePicker, QStringLiteral("pickerField"), state.join(QLatin1Char(' ')));
}

// Brings picker and button in line with the form, the gate and the bloc; it is safe to call
// repeatedly, since it derives everything anew. An invalid form gets an empty handler, so a press
// starts nothing.
void InviteMemberScreen::refreshButton() {
  refreshRolePicker();
  if (m_form->valid()) {
    m_send->setOnPressed([this] { detach(submit(), QStringLiteral("InviteMemberScreen.submit")); });
  } else {
    m_send->setOnPressed({});
  }
  // The gate covers the time before the bloc reports loading, such as the connection check in
  // submit().
  m_send->setLoading(m_gate->busy() || (m_bloc && m_bloc->state().isLoading));
}

// Handles each state of the bloc. A success message is looked at first and ends the handling, so
// an error in the same state is not shown.
void InviteMemberScreen::onState() {
  if (m_bloc && m_bloc->state().error && !m_bloc->state().isLoading) {
    // Must precede refreshButton(), which reads the gate to decide on the loading look.
    m_gate->end();  // refused: the form can be sent again
  }
  refreshButton();
  if (!m_bloc) {
    return;
  }
  const MemberState& state = m_bloc->state();
  if (state.successMessage) {
    CustomSnackbar::show(&m_context.snackbarHost, *state.successMessage, SnackbarType::success);
    // Pops only while this page is the current location; otherwise the pop would close some other
    // page.
    if (m_context.router.location() == QLatin1String("/invite-member")) {
      m_context.router.pop();
    }
    return;
  }
  if (state.error) {
    CustomSnackbar::show(&m_context.snackbarHost, *state.error, SnackbarType::error);
  }
}

// Lets the user pick one role and writes it to the form. Cancelling leaves the control as it was,
// neither changed nor touched.
QCoro::Task<> InviteMemberScreen::openRoleSheet() {
  // Taken before the first co_await and tested right after it, before any member is used: the
  // screen may be gone when the sheet closes.
  const AwaitGuard guard = m_awaits.guard();
  FormControl* control = m_form->control(QStringLiteral("role"));
  QStringList current;
  if (!control->value().isEmpty()) {
    current << control->value();
  }
  const std::optional<QStringList> chosen = co_await MemberChoiceSheet::show(
      this, MembersScreen::kMemberRoleTitle, MembersScreen::kRoleOptions, current, false, QStringLiteral("Confirm"));
  if (!guard || !chosen) {
    co_return;
  }
  control = m_form->control(QStringLiteral("role"));
  // Confirming without a choice gives an empty list, on which first() must not be called; the role
  // then becomes empty and, being touched, shows its error.
  control->setValue(chosen->isEmpty() ? QString() : chosen->first());
  control->markAsTouched();
  // Called directly so that the picker's outline also follows the touched mark, not just a new
  // value.
  refreshButton();
  m_rolePicker->setFocus(Qt::OtherFocusReason);
}

// Sends the invitation if each check passes. The early exits come before keep(), so they do not
// hold the gate for an answer that will never arrive.
QCoro::Task<> InviteMemberScreen::submit() {
  const AwaitGuard guard = m_awaits.guard();
  // One submission at a time: a second press while this one checks or sends is dropped.
  SubmissionGate::Attempt attempt = m_gate->attempt();
  if (!attempt) {
    co_return;
  }
  const bool isOnline = co_await kit::connected(m_context, this);
  // The guard is tested first, since a resumed coroutine may no longer have a screen to work on.
  if (!guard || !isOnline) {
    co_return;
  }
  // Checked again because the fields could be edited while the connection check was awaited.
  if (!m_form->valid()) {
    m_form->markAllAsTouched();
    refreshButton();
    co_return;
  }
  // The BranchBloc is read only after contains() confirms it, and the MemberBloc may have been
  // destroyed during the wait.
  if (!m_context.providers.contains<BranchBloc>() || !m_bloc) {
    co_return;
  }
  const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
  if (!branch) {
    co_return;
  }
  InviteMember event;
  event.branchId = *branch;
  event.email = m_form->control(QStringLiteral("email"))->value();
  event.role = m_form->control(QStringLiteral("role"))->value();
  // Keeps the submission open beyond the end of this coroutine, until onState() ends it on an
  // error. It comes before add(), so a prompt answer finds the gate already held.
  attempt.keep();
  m_bloc->add(event);
}

}  // namespace velto

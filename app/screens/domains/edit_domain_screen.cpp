/*
 * Shows a form that adds or renames a domain and sends the change to the shared DomainBloc. A
 * press of the button or Enter runs submit, which starts submitChecked; that coroutine checks the
 * connection, the field and the selected branch in this order before it adds one event. The
 * outcome returns through onState, which compares the new state with the previous one so that an
 * old message is not taken for a fresh answer. After a send the gate stays taken until a new error
 * ends it, while success pops the screen.
 */
#include "screens/domains/edit_domain_screen.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/connectivity_guard.h"
#include "core/services/connectivity_service.h"
#include "core/utils/detach.h"
#include "core/utils/uuid_util.h"
#include "themes/app_theme.h"
#include "velto_build_config.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/custom_snackbar.h"
#include "widgets/custom_text_field.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_parts.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

EditDomainScreen::EditDomainScreen(AppContext& context, std::optional<DomainModel> domain, QWidget* parent)
    : QWidget(parent), m_context(context), m_domain(std::move(domain)) {
  setObjectName(QStringLiteral("EditDomainScreen"));
  kit::paintBackground(this, AppTheme::surface);
  // The bloc exists apart from this screen, so its present state becomes the baseline: a message
  // it already holds does not count as an answer to this form.
  m_bloc = &m_context.providers.read<DomainBloc>();
  m_lastState = m_bloc->state();
  const QString suffix = storeDomainSuffix();
  const QString title = isEditing() ? QStringLiteral("Edit Domain") : QStringLiteral("Add Domain");

  auto* column = kit::flushColumn(this);
  m_back = kit::chevronBack(QStringLiteral("edit_domain_back"), 24);
  column->addWidget(kit::titleBar(
                        title, kit::pageBarLook(QString(), 64, QMargins(12, 0, 16, 0), 22), m_back,
                        [this] { m_context.router.pop(); }, this)
                        .widget);

  auto* body = new QWidget(this);
  body->setMaximumWidth(720);
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(24, 16, 24, 24);
  rows->setSpacing(8);
  QLabel* label = kit::text(QStringLiteral("Domain Name"), 14, QFont::DemiBold, AppTheme::onSurface, body);
  rows->addWidget(label);
  auto* fieldRow = new QHBoxLayout();
  fieldRow->setSpacing(8);
  m_field = kit::textField(QStringLiteral("edit_domain_name"),
                           {.hint = QStringLiteral("e.g. yourstore"), .validator = kit::requiredText(kRequired)}, body);
  m_field->setText(isEditing() ? initialText(m_domain->domainName, suffix) : QString());
  a11y::labelField(label, m_field->lineEdit());
  // A touched field shows its message from then on.
  connect(m_field, &TextFieldBase::focusLost, m_field, [field = m_field] { field->validate(); });
  connect(m_field->lineEdit(), &QLineEdit::returnPressed, this, &EditDomainScreen::submit);
  fieldRow->addWidget(m_field, 1);
  m_suffix = kit::text(suffix, 14, QFont::Medium, AppTheme::mutedText, body);
  m_suffix->setObjectName(QStringLiteral("edit_domain_suffix"));
  m_suffix->setAccessibleName(QStringLiteral("Store domain ") + suffix);
  m_suffix->setStyleSheet(AppTheme::themed(QStringLiteral(
      "background: %lightGreyFill%; border: 1px solid %inputBorder%; border-radius: 10px; padding: 0 14px;")));
  m_suffix->setFixedHeight(AppTheme::buttonHeight);
  fieldRow->addWidget(m_suffix, 0, Qt::AlignTop);
  rows->addLayout(fieldRow);
  rows->addStretch(1);
  PrimaryButton::Options submitOptions;
  submitOptions.onPressed = [this] { submit(); };
  m_submit = new PrimaryButton(isEditing() ? QStringLiteral("Update Domain") : QStringLiteral("Add Domain"),
                               submitOptions, body);
  m_submit->setObjectName(QStringLiteral("edit_domain_submit"));
  m_gate->drive(m_submit);
  a11y::activateOnEnter(m_submit);
  rows->addWidget(m_submit);
  column->addWidget(body, 1);

  // stateChanged reports later changes only, so work already running when the screen opens has to
  // be put on the button here.
  m_submit->setLoading(m_lastState.isLoading);
  connect(m_bloc, &BlocBase::stateChanged, this, &EditDomainScreen::onState);
}

QString EditDomainScreen::storeDomainSuffix() { return QStringLiteral(VELTO_STORE_DOMAIN_SUFFIX); }

// The match is case-sensitive. With the suffix ".example" (8 characters), "abc.example" (11) gives
// its first 3 characters, "abc"; a name with another ending comes back whole.
QString EditDomainScreen::initialText(const QString& domainName, const QString& suffix) {
  if (!suffix.isEmpty() && domainName.endsWith(suffix)) {
    return domainName.left(domainName.size() - suffix.size());
  }
  return domainName;
}

void EditDomainScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The zero timer puts the focus off until the event loop runs again, after the show event is
  // done. The line edit is the timer's context, so the call is dropped if the field is destroyed
  // first.
  QTimer::singleShot(0, m_field->lineEdit(), [line = m_field->lineEdit()] { line->setFocus(Qt::OtherFocusReason); });
}

void EditDomainScreen::submit() {
  // The two tests differ: isLoading also covers work of the bloc that this form did not start, and
  // busy covers an attempt of its own that is still checking the connection.
  if (m_submit->isLoading() || m_gate->busy()) {
    return;
  }
  detach(submitChecked(), QStringLiteral("EditDomainScreen.submit"));
}

QCoro::Task<> EditDomainScreen::submitChecked() {
  // The guard has to be taken before the first co_await, while the screen surely exists.
  const AwaitGuard guard = m_awaits.guard();
  // One submission at a time: a second press while this one checks or sends is dropped.
  SubmissionGate::Attempt attempt = m_gate->attempt();
  if (!attempt) {
    co_return;
  }
  const bool up = co_await kit::connected(m_context, this);
  // The guard is tested first because the screen may be gone after the wait, and the tests after
  // it read members.
  if (!guard || !up || !ConnectivityGuard::isShown(this) || !m_bloc) {
    co_return;
  }
  if (!m_field->validate()) {
    m_field->lineEdit()->setFocus(Qt::OtherFocusReason);
    co_return;
  }
  const QString fullName = m_field->text().trimmed() + storeDomainSuffix();
  // A context without a BranchBloc counts as having no selected branch, and without a branch
  // nothing is sent.
  const std::optional<qint64> branchId = m_context.providers.contains<BranchBloc>()
                                             ? m_context.providers.read<BranchBloc>().selectedBranchId()
                                             : std::nullopt;
  if (!branchId) {
    co_return;
  }
  // Both steps come before the event is added, so an outcome reported during that call already
  // finds them done. keep holds the gate beyond the end of this coroutine.
  m_sent = true;
  attempt.keep();
  if (isEditing()) {
    m_bloc->add(UpdateDomain{m_domain->id, *branchId, fullName});
    co_return;
  }
  // Sending "abc" twice in a row uses one key; changing to "abd" makes a new one. Only the last
  // name is remembered, so a return to "abc" gets a third key. Updates carry no key.
  if (fullName != m_sentName || m_idempotencyKey.isEmpty()) {
    m_sentName = fullName;
    m_idempotencyKey = UuidUtil::generateV7();
  }
  m_bloc->add(SaveDomain{*branchId, fullName, m_idempotencyKey});
}

void EditDomainScreen::onState() {
  if (!m_bloc) {
    return;
  }
  const DomainState state = m_bloc->state();
  const DomainState last = m_lastState;
  // Stored before the early returns below, so a state that arrives while the screen is hidden
  // still counts as seen.
  m_lastState = state;
  // The gate is ended before the visibility test, so a failure also frees the form of a hidden
  // screen.
  if (m_sent && state.error && state.error != last.error) {
    m_gate->end();
  }
  // Has to follow the release above: a new error then makes the button usable in the same pass,
  // unless the bloc is still loading.
  m_submit->setLoading(m_gate->busy() || state.isLoading);
  if (!m_sent || !isVisible()) {
    return;
  }
  if (state.successMessage && state.successMessage != last.successMessage) {
    // Made: back to the list, which tells the confirmation.
    m_sent = false;
    // m_sent is cleared before the pop, so a further state cannot pop a second page.
    m_context.router.pop();
    return;
  }
  if (state.error && state.error != last.error) {
    CustomSnackbar::show(&m_context.snackbarHost, *state.error, SnackbarType::error);
  }
}

}  // namespace velto

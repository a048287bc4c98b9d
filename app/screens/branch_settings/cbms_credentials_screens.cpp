/*
 * Sends new CBMS credentials for a branch, or links a further branch to the billing entity of the
 * branch the screen was opened for. Both screens take the same path: a FormGroup holds the typed
 * text, submit() checks it, raises m_submitting and adds an event to the provided
 * BranchBillingProfileBloc, and onState() reads the answer from the bloc's state. Success shows a
 * snackbar and pops the screen; an error shows its message and leaves the screen open for another
 * try. The link screen also reads BranchBloc, once for its picker and again when it submits.
 */
#include "screens/branch_settings/cbms_credentials_screens.h"
#include "widgets/kit_text.h"

#include "blocs/branch_billing_profile_bloc/branch_billing_profile_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "themes/app_theme.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_buttons.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_parts.h"
#include "widgets/list_page.h"
#include "widgets/pos_ui.h"
#include "widgets/primary_button.h"
#include "widgets/reactive_form.h"
#include "widgets/reactive_input_field.h"
#include "widgets/vertical_scroll_area.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velto {

namespace {

// A scrolling white page under the app bar; gives the column to fill.
QVBoxLayout* scrollingPage(QWidget* screen, const QString& title, std::function<void()> onBack) {
  pos_ui::paintWhite(screen);
  auto* layout = kit::flushColumn(screen);
  kit::TitleBarLook look = kit::pageBarLook(QStringLiteral("billing_app_bar"), 56, QMargins(16, 0, 16, 0), 20);
  look.titleName = QStringLiteral("title");
  // The bar is laid out above the scroll area and not inside it, so the back button stays in reach
  // however far the form is scrolled.
  layout->addWidget(
      kit::titleBar(title, look, kit::chevronBack(QStringLiteral("billing_back")), std::move(onBack), screen).widget);
  auto* scroll = framelessScrollArea(screen);
  auto* body = new QWidget(scroll);
  pos_ui::paintWhite(body);
  scroll->setWidget(body);
  layout->addWidget(scroll, 1);
  // The layout sits on body, so callers reach the parent for their fields through
  // column->parentWidget(). No stretch is added here: each screen ends its own column with one,
  // which keeps short content at the top.
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 16, 24, 24);
  column->setSpacing(12);
  return column;
}

// The object name is "field:" plus the control's name, e.g. "field:branchCode".
// LinkBranchToEntityScreen::field() searches by exactly that name, so the prefix has to change in
// both places or in neither.
ReactiveInputField* inputField(FormGroup* form, const QString& control, const QString& label, const QString& hint,
                               QWidget* parent, ValidationMessages texts = {}, bool password = false) {
  auto* field = kit::reactiveField(QStringLiteral("field:") + control,
                                   {.label = label,
                                    .formControlName = control,
                                    .form = form,
                                    .hint = hint,
                                    .isPassword = password,
                                    .validationMessages = std::move(texts)},
                                   parent);
  // The line edit is where the user types, so the label is set on it and not only on the field
  // around it.
  field->lineEdit()->setAccessibleName(label);
  return field;
}

// Blank text becomes none, so an optional entry left empty is absent from the event: "  " gives
// nullopt, " KMC " gives "KMC".
std::optional<QString> optionalTrimmed(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// UpdateCbmsCredentialsScreen

UpdateCbmsCredentialsScreen::UpdateCbmsCredentialsScreen(AppContext& context, qint64 branchId, QWidget* parent)
    : QWidget(parent), m_context(context), m_branchId(branchId) {
  setObjectName(QStringLiteral("UpdateCbmsCredentialsScreen"));
  m_bloc = &context.providers.read<BranchBillingProfileBloc>();
  m_form = new FormGroup(this);
  // Both controls are required, so valid() in submit() fails while either is empty.
  m_form->addControl(QStringLiteral("cbmsUsername"), QString(), {Validators::required()});
  m_form->addControl(QStringLiteral("cbmsPassword"), QString(), {Validators::required()});

  QVBoxLayout* column = scrollingPage(this, kTitle, [this] { m_context.router.pop(); });
  QWidget* body = column->parentWidget();
  column->addWidget(kit::text(QStringLiteral("Enter your new CBMS API credentials. These will be used for real-time "
                                             "synchronization with the IRD."),
                              AppTheme::font(14), AppTheme::mutedText, body, true));
  m_username = inputField(m_form, QStringLiteral("cbmsUsername"), QStringLiteral("CBMS Username *"),
                          QStringLiteral("Enter your CBMS API username"), body);
  column->addWidget(m_username);
  m_password = inputField(m_form, QStringLiteral("cbmsPassword"), QStringLiteral("CBMS Password *"),
                          QStringLiteral("Enter API Password"), body, {}, true);
  column->addWidget(m_password);
  column->addSpacing(8);
  PrimaryButton::Options options;
  options.onPressed = [this] { submit(); };
  m_submit = new PrimaryButton(QStringLiteral("Update Credentials"), options, body);
  m_submit->setObjectName(QStringLiteral("cbms_submit"));
  column->addWidget(m_submit);
  column->addStretch(1);
  // Connected last: onState() uses m_submit, which exists by now.
  connect(m_bloc, &BlocBase::stateChanged, this, &UpdateCbmsCredentialsScreen::onState);
}

// A second press while an update is pending is dropped, as is one after the bloc is gone. An
// invalid form sends nothing: its controls are marked as touched and the keyboard moves to the
// first error.
void UpdateCbmsCredentialsScreen::submit() {
  if (m_submitting || !m_bloc) {
    return;
  }
  if (!m_form->valid()) {
    m_form->markAllAsTouched();
    kit::focusFirstError(this);
    return;
  }
  // Raised before add(): onState() ignores the bloc while this is false, so an answer given during
  // add() would be missed and the button would go on loading.
  m_submitting = true;
  m_submit->setLoading(true);
  const QString username = m_form->control(QStringLiteral("cbmsUsername"))->value().trimmed();
  // The password is sent exactly as typed and leaves the form with this submit.
  const QString password = m_form->control(QStringLiteral("cbmsPassword"))->value();
  // The copy above has to come first. The emptied control fails its required check, so after a
  // failed update the password must be typed again before another submit gets through.
  m_form->control(QStringLiteral("cbmsPassword"))->setValue(QString());
  m_bloc->add(billing_profile::UpdateCbmsCredentials{m_branchId, username, password});
}

// The bloc comes from the shared providers and can change state for other reasons than this
// submit; m_submitting filters those changes out. A state that is neither success nor error leaves
// the button loading.
void UpdateCbmsCredentialsScreen::onState() {
  if (!m_bloc || !m_submitting) {
    return;
  }
  const BranchBillingProfileState& state = m_bloc->state();
  if (std::holds_alternative<BranchBillingProfileSuccess>(state)) {
    // Lowered before the pop, so that another success arriving before the screen is destroyed does
    // not pop a second page.
    m_submitting = false;
    m_submit->setLoading(false);
    CustomSnackbar::show(&m_context.snackbarHost, kUpdated, SnackbarType::success);
    m_context.router.pop();
  } else if (const auto* error = std::get_if<BranchBillingProfileError>(&state)) {
    m_submitting = false;
    m_submit->setLoading(false);
    CustomSnackbar::show(&m_context.snackbarHost, error->message, SnackbarType::error);
  }
}

// ---------------------------------------------------------------------------------------------
// LinkBranchToEntityScreen

LinkBranchToEntityScreen::LinkBranchToEntityScreen(AppContext& context, qint64 branchId, QWidget* parent)
    : QWidget(parent), m_context(context), m_branchId(branchId) {
  setObjectName(QStringLiteral("LinkBranchToEntityScreen"));
  m_bloc = &context.providers.read<BranchBillingProfileBloc>();
  m_form = new FormGroup(this);
  // The picker is a plain combo box, not a reactive field, so this control mirrors it by hand: an
  // index change writes the id into it, and its status draws the error below the picker. That lets
  // a single valid() cover the whole form.
  FormControl* branchControl = m_form->addControl(QStringLiteral("branchId"), QString(), {Validators::required()});
  m_form->addControl(QStringLiteral("branchCode"), QString(), {Validators::required()});
  m_form->addControl(QStringLiteral("businessAddress"), QString(), {Validators::required()});
  // Municipality and province carry no validator; left blank, they go out as none.
  m_form->addControl(QStringLiteral("municipality"));
  m_form->addControl(QStringLiteral("province"));
  m_form->addControl(QStringLiteral("irdBranchRegistrationRef"), QString(), {Validators::required()});

  QVBoxLayout* column = scrollingPage(this, kTitle, [this] { m_context.router.pop(); });
  QWidget* body = column->parentWidget();
  auto* content = new QWidget();
  auto* cardColumn = kit::flushColumn(content, 12);
  cardColumn->addWidget(
      kit::text(QStringLiteral("Link New Branch"), AppTheme::font(16, QFont::Bold), AppTheme::onSurface, content));

  QLabel* pickerLabel = kit::text(QStringLiteral("Select Branch to Link *"), AppTheme::font(14, QFont::Medium),
                                  AppTheme::onSurface, content);
  cardColumn->addWidget(pickerLabel);
  m_branches = new QComboBox(content);
  m_branches->setObjectName(QStringLiteral("link_branch_picker"));
  m_branches->setPlaceholderText(QStringLiteral("Choose an existing branch"));
  m_branches->setAccessibleName(QStringLiteral("Select Branch to Link"));
  m_branches->setMinimumHeight(40);
  pickerLabel->setBuddy(m_branches);
  cardColumn->addWidget(m_branches);
  QLabel* pickerError = kit::text(QString(), AppTheme::font(12), AppTheme::error, content);
  pickerError->setObjectName(QStringLiteral("link_branch_error"));
  pickerError->hide();
  cardColumn->addWidget(pickerError);
  // Index -1 means no choice and empties the control, which then fails its required check.
  // Otherwise the id travels as text: picking branch 9 writes "9", and submit() turns it back into
  // the number 9.
  connect(m_branches, &QComboBox::currentIndexChanged, this, [this, branchControl](int index) {
    branchControl->setValue(index < 0 ? QString() : m_branches->itemData(index).toString());
  });
  // The label is the connection's context, so the handler ends with it. Text, visibility and the
  // mark on the picker are set from one flag, so that they also clear together once the error is
  // gone.
  connect(branchControl, &FormControl::statusChanged, pickerError, [this, branchControl, pickerError] {
    const bool shown = branchControl->showErrors();
    pickerError->setText(shown ? QStringLiteral("required") : QString());
    pickerError->setVisible(shown);
    kit::markFieldError(m_branches, shown ? std::optional<QString>(pickerError->text()) : std::nullopt);
  });

  // Also keeps the field in m_fields, the list that field() searches; one made straight through
  // inputField() would not be found there. The lambda captures by reference and is for use inside
  // this constructor only.
  auto add = [&](const QString& control, const QString& label, const QString& hint, ValidationMessages texts = {}) {
    ReactiveInputField* field = inputField(m_form, control, label, hint, content, std::move(texts));
    m_fields.append(field);
    return field;
  };
  cardColumn->addWidget(
      add(QStringLiteral("branchCode"), QStringLiteral("Branch Code *"), QStringLiteral("e.g. QMV01"),
          {{QStringLiteral("required"), [](const QVariant&) { return QStringLiteral("Branch code is required"); }}}));
  cardColumn->addWidget(add(QStringLiteral("businessAddress"), QStringLiteral("Business Address *"),
                            QStringLiteral("e.g. Thamel, Kathmandu")));
  auto* pair = new QHBoxLayout();
  pair->setSpacing(12);
  pair->addWidget(add(QStringLiteral("municipality"), QStringLiteral("Municipality"), QStringLiteral("e.g. KMC")));
  pair->addWidget(add(QStringLiteral("province"), QStringLiteral("Province"), QStringLiteral("e.g. Bagmati")));
  cardColumn->addLayout(pair);
  cardColumn->addWidget(add(QStringLiteral("irdBranchRegistrationRef"), QStringLiteral("IRD Registration Reference *"),
                            QStringLiteral("Enter IRD portal registration ref")));
  m_attested = new SwitchRow(QStringLiteral("Attested VAT Copy Displayed"),
                             QStringLiteral("Is the VAT copy displayed visibly?"), false, content);
  m_attested->setObjectName(QStringLiteral("switch:attestedVatCopyDisplayed"));
  cardColumn->addWidget(m_attested);
  column->addWidget(kit::card(content, body));

  PrimaryButton::Options options;
  options.onPressed = [this] { submit(); };
  m_submit = new PrimaryButton(QStringLiteral("Link Branch"), options, body);
  m_submit->setObjectName(QStringLiteral("link_submit"));
  column->addWidget(m_submit);
  column->addStretch(1);

  fillBranches();
  connect(m_bloc, &BlocBase::stateChanged, this, &LinkBranchToEntityScreen::onState);
}

// Compares object names, so "province" finds the field named "field:province". The result is
// nullptr when none matches, as for "branchId", which the combo box edits.
ReactiveInputField* LinkBranchToEntityScreen::field(const QString& control) const {
  for (ReactiveInputField* field : m_fields) {
    if (field->objectName() == QStringLiteral("field:") + control) {
      return field;
    }
  }
  return nullptr;
}

// Offers the loaded branches except the one the screen was opened for: with 3, 7 and 9 loaded and
// the screen opened for 7, the picker lists 3 and 9. It stays empty when there is no BranchBloc or
// its list is not loaded.
void LinkBranchToEntityScreen::fillBranches() {
  // A combo box may select its first item by itself while it is filled. Without the blocker that
  // would write a branch nobody picked into the branchId control and satisfy its required check.
  const QSignalBlocker quiet(m_branches);
  m_branches->clear();
  if (!m_context.providers.contains<BranchBloc>()) {
    return;
  }
  const auto* loaded = std::get_if<BranchLoaded>(&m_context.providers.read<BranchBloc>().state());
  if (!loaded) {
    return;
  }
  for (const BranchModel& branch : loaded->branches) {
    if (branch.id == m_branchId) {
      continue;  // the branch that already holds the entity
    }
    // The id is stored as item data, so the choice does not depend on names, which may be missing
    // or equal.
    m_branches->addItem(branch.name.value_or(QStringLiteral("Unknown Branch")), QString::number(branch.id));
  }
  // No item is current, so the placeholder shows, in step with the still empty branchId control.
  m_branches->setCurrentIndex(-1);
}

void LinkBranchToEntityScreen::submit() {
  if (m_submitting || !m_bloc) {
    return;
  }
  if (!m_form->valid()) {
    m_form->markAllAsTouched();
    kit::focusFirstError(this);
    return;
  }
  const qint64 chosen = m_form->control(QStringLiteral("branchId"))->value().toLongLong();
  std::optional<BranchModel> branch;
  // The branch is looked up in the bloc's present state and not remembered from the picker, since
  // the list may have changed after the picker was filled.
  if (m_context.providers.contains<BranchBloc>()) {
    if (const auto* loaded = std::get_if<BranchLoaded>(&m_context.providers.read<BranchBloc>().state())) {
      for (const BranchModel& candidate : loaded->branches) {
        if (candidate.id == chosen) {
          branch = candidate;
          break;
        }
      }
    }
  }
  // A branch without a name is listed as "Unknown Branch" but refused here, because the event
  // carries the name. Nothing is pending yet, so this exit has no flag or button to reset.
  if (!branch || !branch->name) {
    CustomSnackbar::show(&m_context.snackbarHost, kBranchLookupFailed, SnackbarType::error);
    return;
  }
  m_submitting = true;
  m_submit->setLoading(true);
  const auto text = [this](const char* name) { return m_form->control(QLatin1String(name))->value(); };
  billing_profile::AddBranchToEntity event;
  // Two ids that must not be swapped: existingBranchId is the branch that already holds the
  // entity, externalBranchId the one being linked. Opened for 7 with 9 picked, the event carries 7
  // and 9 in that order.
  event.existingBranchId = m_branchId;
  event.branchCode = text("branchCode").trimmed();
  event.branchName = branch->name;
  event.externalBranchId = branch->id;
  event.address = text("businessAddress").trimmed();
  event.municipality = optionalTrimmed(text("municipality"));
  event.province = optionalTrimmed(text("province"));
  event.irdBranchRegRef = text("irdBranchRegistrationRef").trimmed();
  event.attestedVatCopyDisplayed = m_attested->isChecked();
  m_bloc->add(event);
}

// An error keeps the page and the typed values, so the user can correct them and press again; a
// success closes the page.
void LinkBranchToEntityScreen::onState() {
  if (!m_bloc) {
    return;
  }
  const BranchBillingProfileState& state = m_bloc->state();
  if (std::holds_alternative<BranchBillingProfileSuccess>(state)) {
    m_submitting = false;
    m_submit->setLoading(false);
    CustomSnackbar::show(&m_context.snackbarHost, kLinked, SnackbarType::success);
    m_context.router.pop();
  } else if (const auto* error = std::get_if<BranchBillingProfileError>(&state)) {
    m_submitting = false;
    m_submit->setLoading(false);
    CustomSnackbar::show(&m_context.snackbarHost, error->message, SnackbarType::error);
  }
}

}  // namespace velto

/*
 * Shows a branch's billing profile and lets the user set it up or edit it, on one page that
 * switches between loading, empty, failure, form and details. The constructor asks the bloc for
 * the profile; each state change runs onState(), which updates the flags, and then render(), which
 * picks the view from the bloc's state and m_formShown. There are two forms: the set-up form
 * serves until populate() has filled the update form from a loaded profile and set m_editMode.
 * submit() turns the current form and its switches into a SetupProfile or UpdateProfile event,
 * whose answer comes back through onState().
 */
#include "screens/branch_settings/setup_branch_billing_profile_screen.h"
#include "widgets/kit_text.h"

#include "blocs/branch_billing_profile_bloc/branch_billing_profile_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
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

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

namespace {

// Shared by the PAN and VAT controls. The upper bound of nine agrees with the maxLength(9) beside
// it and with the input limit set in buildForm(), so the three have to change together.
const QString kDigits = QStringLiteral("\\d{1,9}");

// Turns pairs of validator name and fixed text into the callbacks a field expects; the callback's
// argument is ignored. Each lambda holds its own copy of the text, because the initializer list is
// gone once the call ends.
ValidationMessages messages(std::initializer_list<std::pair<QString, QString>> entries) {
  ValidationMessages result;
  for (const auto& entry : entries) {
    result.insert(entry.first, [text = entry.second](const QVariant&) { return text; });
  }
  return result;
}

// Lets an optional entry reach the event as absent and not as an empty text: "   " gives nullopt,
// " 12345 " gives "12345".
std::optional<QString> trimmedOrNone(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString yesNo(bool value) { return value ? QStringLiteral("Yes") : QStringLiteral("No"); }

// The set-up form's controls; the edit form has those marked "both".
void addControls(FormGroup& form, bool setup, const QString& branchName, const QString& branchAddress) {
  // The branch's name seeds both the business name and, in the set-up form, the branch name; after
  // that the two are edited separately.
  form.addControl(QStringLiteral("businessNameEn"), branchName, {Validators::required()});
  form.addControl(QStringLiteral("businessNameNp"));
  form.addControl(QStringLiteral("panNumber"), QString(),
                  {Validators::required(), Validators::maxLength(9), Validators::pattern(kDigits)});
  form.addControl(QStringLiteral("vatNumber"), QString(), {Validators::maxLength(9), Validators::pattern(kDigits)});
  form.addControl(QStringLiteral("businessAddress"), branchAddress, {Validators::required()});
  // Only the set-up event carries these values. buildForm() and submit() follow the same split, so
  // a control moved in or out of this block has to move there too.
  if (setup) {
    form.addControl(QStringLiteral("branchCode"), QString(), {Validators::required()});
    form.addControl(QStringLiteral("branchName"), branchName, {Validators::required()});
    form.addControl(QStringLiteral("brandName"));
    form.addControl(QStringLiteral("ocrRegistrationNumber"));
    form.addControl(QStringLiteral("irdBranchRegistrationRef"), QString(), {Validators::required()});
    form.addControl(QStringLiteral("municipality"));
    form.addControl(QStringLiteral("province"));
  }
  // These two carry no validator. The form hides them while the CBMS switch is off, and an invalid
  // hidden control would block the submit without a visible error.
  form.addControl(QStringLiteral("cbmsEmail"));
  form.addControl(QStringLiteral("cbmsPassword"));
}

// A white column of the page that scrolls: the form and the details are each one.
struct ProfileColumn {
  // The outermost widget, the one handed to the ListPage as content; body lies inside it and is
  // the parent for the widgets added to column.
  QScrollArea* scroll = nullptr;
  QWidget* body = nullptr;
  QVBoxLayout* column = nullptr;
};

// The name becomes the scroll area's object name. The caller fills the column and ends it with a
// stretch, so that short content stays at the top.
ProfileColumn profileColumn(QWidget* page, const QString& name, int spacing) {
  ProfileColumn built;
  built.scroll = framelessScrollArea(page);
  built.scroll->setObjectName(name);
  built.body = new QWidget(built.scroll);
  pos_ui::paintWhite(built.body);
  built.column = new QVBoxLayout(built.body);
  built.column->setContentsMargins(24, 8, 24, 24);
  built.column->setSpacing(spacing);
  built.scroll->setWidget(built.body);
  return built;
}

}  // namespace

// The order matters: forms first, then the views and the bottom bar, then the connection, then
// render(), which touches both m_page and m_bottomBar. The fetch comes last, when there is someone
// to hear its answer.
SetupBranchBillingProfileScreen::SetupBranchBillingProfileScreen(AppContext& context, qint64 branchId, QWidget* parent)
    : QWidget(parent), m_context(context), m_branchId(branchId) {
  setObjectName(QStringLiteral("SetupBranchBillingProfileScreen"));
  pos_ui::paintWhite(this);
  m_bloc = &context.providers.read<BranchBillingProfileBloc>();

  // The branch's name and address, once, from the loaded branch list.
  QString branchName;
  QString branchAddress;
  // With no BranchBloc, no loaded list or no branch of this id, both texts stay empty and the user
  // has to fill in the required fields.
  if (context.providers.contains<BranchBloc>()) {
    if (const auto* loaded = std::get_if<BranchLoaded>(&context.providers.read<BranchBloc>().state())) {
      for (const BranchModel& branch : loaded->branches) {
        if (branch.id == branchId) {
          branchName = branch.name.value_or(QString());
          branchAddress = branch.address.value_or(QString());
          break;
        }
      }
    }
  }
  m_setupForm = new FormGroup(this);
  addControls(*m_setupForm, true, branchName, branchAddress);
  // The branch's values here are only a start: form() does not return this form before populate()
  // has overwritten them with the profile's own.
  m_updateForm = new FormGroup(this);
  addControls(*m_updateForm, false, branchName, branchAddress);

  auto* layout = kit::flushColumn(this);
  kit::TitleBarLook look = kit::pageBarLook(QStringLiteral("billing_app_bar"), 56, QMargins(16, 0, 16, 0), 20);
  look.titleName = QStringLiteral("title");
  layout->addWidget(
      kit::titleBar(
          kTitle, look, kit::chevronBack(QStringLiteral("billing_back")), [this] { m_context.router.pop(); }, this)
          .widget);
  m_page = new ListPage(QStringLiteral("billing_profile"), this);
  m_page->showLoading();
  layout->addWidget(m_page, 1);

  // The page render() shows in the bloc's initial state when no form is open.
  auto* noProfile = new QWidget(m_page);
  {
    auto* column = new QVBoxLayout(noProfile);
    column->addStretch(1);
    auto* icon = new QLabel(noProfile);
    icon->setPixmap(AppIcons::pixmap(AppIcon::ShoppingBasket, 64, AppTheme::mutedText));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    QLabel* title = kit::text(kNoProfile, AppTheme::font(18, QFont::Bold), AppTheme::onSurface, noProfile, true);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* hint = kit::text(QStringLiteral("Set up a billing profile to start processing transactions."),
                             AppTheme::font(14), AppTheme::mutedText, noProfile, true);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    PrimaryButton* setup = pos_ui::primary(
        QStringLiteral("Setup Billing Profile"),
        [this] {
          // Opening the form does not change the bloc's state, so no stateChanged follows and
          // render() has to be called by hand.
          m_formShown = true;
          render();
        },
        noProfile, 240);
    // The label doubles as the key for button(), so a renamed button needs its key renamed as
    // well.
    m_buttons.insert(QStringLiteral("Setup Billing Profile"), setup);
    column->addSpacing(12);
    column->addWidget(setup, 0, Qt::AlignHCenter);
    column->addStretch(1);
  }
  m_page->setEmptyContent(noProfile);

  auto* errorPage = new QWidget(m_page);
  {
    auto* column = new QVBoxLayout(errorPage);
    column->addStretch(1);
    auto* icon = new QLabel(errorPage);
    icon->setPixmap(AppIcons::pixmap(AppIcon::Error, 56, AppTheme::error));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    m_errorText = kit::text(QString(), AppTheme::font(15), AppTheme::onSurface, errorPage, true);
    m_errorText->setObjectName(QStringLiteral("billing_profile_error"));
    m_errorText->setAlignment(Qt::AlignCenter);
    column->addWidget(m_errorText);
    // Only asks again; the view changes when the bloc's new states arrive through onState().
    PrimaryButton* retry = pos_ui::primary(
        QStringLiteral("Retry"), [this] { m_bloc->add(billing_profile::FetchProfile{m_branchId}); }, errorPage, 160);
    m_buttons.insert(QStringLiteral("Retry"), retry);
    column->addSpacing(12);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
  }
  // The label is passed along with the page; render() supplies the message through showFailure().
  m_page->setFailureContent(errorPage, m_errorText);

  // Sits below the page and outside its scrolling content. render() shows it with the details and
  // hides it in all other views.
  m_bottomBar = new QWidget(this);
  m_bottomBar->setObjectName(QStringLiteral("billing_profile_bottom_bar"));
  {
    auto* row = new QHBoxLayout(m_bottomBar);
    row->setContentsMargins(24, 12, 24, 16);
    row->setSpacing(16);
    PrimaryButton::Options manage;
    manage.backgroundColor = Qt::white;
    manage.textColor = AppTheme::primary;
    manage.borderSide = QPen(AppTheme::primary, 1);
    manage.onPressed = [this] { m_context.router.push(QStringLiteral("/devices"), static_cast<int>(m_branchId)); };
    auto* manageButton = new PrimaryButton(QStringLiteral("Manage POS Devices"), manage, m_bottomBar);
    m_buttons.insert(QStringLiteral("Manage POS Devices"), manageButton);
    row->addWidget(manageButton, 1);
    PrimaryButton* edit = pos_ui::primary(
        QStringLiteral("Edit Profile"),
        [this] {
          // Once a profile has come in through onState(), populate() has set m_editMode, so this
          // opens the update form with the profile's values.
          m_formShown = true;
          render();
        },
        m_bottomBar);
    m_buttons.insert(QStringLiteral("Edit Profile"), edit);
    row->addWidget(edit, 1);
  }
  layout->addWidget(m_bottomBar);

  // Connected before the fetch is added, so that even an answer given at once reaches onState().
  connect(m_bloc, &BlocBase::stateChanged, this, &SetupBranchBillingProfileScreen::onState);
  render();
  m_bloc->add(billing_profile::FetchProfile{m_branchId});
}

// The one place that chooses the form, used for building the fields as well as for submitting, so
// what is sent is what was shown.
FormGroup* SetupBranchBillingProfileScreen::form() const { return m_editMode ? m_updateForm : m_setupForm; }

// Gives a field only while it can be seen. With VAT switched off, field("vatNumber") is nullptr
// although the widget exists, and the same holds for the whole form while another view covers it.
ReactiveInputField* SetupBranchBillingProfileScreen::field(const QString& control) const {
  ReactiveInputField* found = m_fields.value(control);
  return found && found->isVisible() ? found : nullptr;
}

SwitchRow* SetupBranchBillingProfileScreen::switchRow(const QString& control) const {
  SwitchRow* found = m_switches.value(control);
  return found && found->isVisible() ? found : nullptr;
}

// Knows the buttons put into m_buttons; the form's submit button is kept in m_submit instead. A
// button on a view that is not showing gives nullptr.
QWidget* SetupBranchBillingProfileScreen::button(const QString& label) const {
  QWidget* found = m_buttons.value(label);
  return found && found->isVisible() ? found : nullptr;
}

// Answers only while the details are the page's current content. isHidden() looks at the page's
// own hidden flag, so unlike field() this does not need the window to be on the screen.
std::optional<QString> SetupBranchBillingProfileScreen::detail(const QString& label) const {
  const QLabel* value = m_details.value(label);
  if (!value || !m_detailsPage || m_page->view() != ListPage::View::Content || m_detailsPage->isHidden()) {
    return std::nullopt;
  }
  return value->text();
}

// Flags first, view last: render() reads m_formShown and m_editMode, so both must be settled
// before it runs. An error leaves m_formShown alone, so a failed save returns to the form with the
// typed values.
void SetupBranchBillingProfileScreen::onState() {
  if (!m_bloc) {
    return;
  }
  const BranchBillingProfileState& state = m_bloc->state();
  if (const auto* error = std::get_if<BranchBillingProfileError>(&state)) {
    m_submitting = false;
    if (m_submit) {
      m_submit->setLoading(false);
    }
    CustomSnackbar::show(&m_context.snackbarHost, error->message, SnackbarType::error);
  } else if (const auto* success = std::get_if<BranchBillingProfileSuccess>(&state)) {
    // Only the first success fills the update form. Later ones, such as the answer to a save,
    // leave its values as the user entered them.
    if (!m_editMode) {
      populate(success->profile);
    }
    // Tells the answer to a save from the answer to a fetch: only a save closes the form and
    // reports it. After a first set-up, populate() has already run, so the details appear and the
    // next edit uses the update form.
    if (m_submitting) {
      m_submitting = false;
      m_formShown = false;
      // Saved: the password leaves the forms and is never shown again. A failed save keeps it, so
      // that the next press sends it (without it the credentials would be left out unseen).
      m_setupForm->control(QStringLiteral("cbmsPassword"))->setValue(QString());
      m_updateForm->control(QStringLiteral("cbmsPassword"))->setValue(QString());
      CustomSnackbar::show(&m_context.snackbarHost, kSaved, SnackbarType::success);
    }
  }
  render();
}

// Copies a profile into the update form and its switches, then turns the screen to editing.
// Missing optional values become empty text, since the controls hold plain strings.
void SetupBranchBillingProfileScreen::populate(const BranchBillingProfileModel& profile) {
  FormGroup& form = *m_updateForm;
  form.control(QStringLiteral("businessNameEn"))->setValue(profile.businessNameEn);
  form.control(QStringLiteral("businessNameNp"))->setValue(profile.businessNameNp.value_or(QString()));
  form.control(QStringLiteral("panNumber"))->setValue(profile.panNumber);
  form.control(QStringLiteral("vatNumber"))->setValue(profile.vatNumber.value_or(QString()));
  form.control(QStringLiteral("businessAddress"))->setValue(profile.businessAddress);
  // The credentials start empty and are not taken from the profile; the form's note tells the user
  // that empty keeps the existing ones.
  form.control(QStringLiteral("cbmsEmail"))->setValue(QString());
  form.control(QStringLiteral("cbmsPassword"))->setValue(QString());
  // Case is folded before comparing: "vat" and "VAT" both switch VAT on, while "pan" or any other
  // text switches it off.
  m_editSwitches.vatRegistered = profile.billType.toUpper() == QLatin1String("VAT");
  m_editSwitches.vatInclusive = profile.isVatInclusive;
  m_editSwitches.cbms = profile.cbmsEnabled;
  // The edit starts from the profile's own value, so that saving an unrelated change keeps it.
  m_editSwitches.offlineSync = profile.offlineSyncEnabled;
  // submit() addresses an update to this id in place of the one the screen was opened with.
  m_editBranchId = profile.branchId;
  // From here form() returns the update form, and buildForm() sees that a page built for set-up no
  // longer fits. No method here clears the flag again.
  m_editMode = true;
}

// The order of the tests decides the view. Loading wins over everything, also during a save. The
// open form comes before the initial and error states, so a failed save goes from loading back to
// the form and not to the failure page, which is left for errors with no form open.
void SetupBranchBillingProfileScreen::render() {
  if (!m_bloc) {
    return;
  }
  const BranchBillingProfileState& state = m_bloc->state();
  bool bottom = false;
  if (std::holds_alternative<BranchBillingProfileLoading>(state)) {
    m_page->showLoading();
  } else if (m_formShown) {
    buildForm();
    m_page->showContent(m_formPage);
  } else if (std::holds_alternative<BranchBillingProfileInitial>(state)) {
    m_page->showEmpty();
  } else if (const auto* error = std::get_if<BranchBillingProfileError>(&state)) {
    m_page->showFailure(QStringLiteral("Failed to load billing profile.\n") + error->message);
  } else if (const auto* success = std::get_if<BranchBillingProfileSuccess>(&state)) {
    // The labels hold fixed text, so each success builds a new page. The old one is hidden at once
    // but deleted later, from the event loop, as this may run inside a signal handler.
    if (m_detailsPage) {
      m_detailsPage->hide();
      m_detailsPage->deleteLater();
    }
    m_detailsPage = buildDetails(success->profile);
    m_page->setContent(m_detailsPage);
    m_page->showContent(m_detailsPage);
    // The only view that has a profile to edit, and so the only one with the bar.
    bottom = true;
  } else {
    // Any state not named above is shown as loading.
    m_page->showLoading();
  }
  // "Edit Profile" pressed: the keyboard goes to what the page shows now (the form's first field), not
  // to the next control of the window.
  const bool keyboardOnBar = !bottom && kit::letGoOfKeyboard(m_bottomBar);
  // Hidden only after the keyboard question above: Qt moves the focus on when it hides a focused
  // widget, and by then it could not be told that the bar had held it.
  m_bottomBar->setVisible(bottom);
  if (keyboardOnBar) {
    m_page->takeKeyboard();
  }
}

// Builds the form for the current mode and keeps it until the mode changes. Typed text lives in
// the FormGroup and switch positions in Switches, not in the widgets, so reopening the form shows
// them again.
void SetupBranchBillingProfileScreen::buildForm() {
  if (m_formPage && m_formBuiltForEdit == m_editMode) {
    refreshFormVisibility();
    return;
  }
  // Reached when a page built for set-up has to give way to one for editing; the two differ in
  // their fields and in the FormGroup they are bound to.
  if (m_formPage) {
    m_formPage->hide();
    m_formPage->deleteLater();
  }
  // These maps point to widgets of the old page. They are emptied before the new ones go in, or
  // refreshFormVisibility() and the lookups could reach widgets that are about to be deleted.
  m_fields.clear();
  m_switches.clear();
  m_conditional.clear();
  m_formBuiltForEdit = m_editMode;
  FormGroup* group = form();
  // A reference on purpose: the toggle handlers below keep addresses of its members and use them
  // long after this method has returned. A local copy would leave them dangling.
  Switches& values = switches();
  const bool setup = !m_editMode;

  const ProfileColumn page = profileColumn(m_page, QStringLiteral("billing_profile_form"), 10);
  QScrollArea* scroll = page.scroll;
  QWidget* body = page.body;
  QVBoxLayout* column = page.column;

  auto section = [&](const QString& title) { column->addWidget(kit::sectionHeader(title, body)); };
  // Makes a field bound to the current form, records it under its control's name for field() and
  // adds it to the column. With digits set it asks for a number keyboard and stops at nine
  // characters.
  auto input = [&](const QString& control, const QString& label, const QString& hint, ValidationMessages texts,
                   const QString& helper = QString(), bool digits = false, bool password = false) {
    ReactiveInputField::Options options;
    options.label = label;
    options.formControlName = control;
    options.form = group;
    options.hint = hint;
    options.helperText = helper;
    options.isPassword = password;
    if (digits) {
      options.keyboardType = TextInputType::number;
      options.maxLength = 9;
    }
    options.validationMessages = std::move(texts);
    auto* field = kit::reactiveField(QStringLiteral("field:") + control, options, body);
    field->lineEdit()->setAccessibleName(label);
    m_fields.insert(control, field);
    column->addWidget(field);
    return field;
  };
  // The row starts from *value and writes each change back through the pointer, so submit() reads
  // the switches without asking the widgets.
  auto toggle = [&](const QString& control, const QString& title, const QString& subtitle, bool* value) {
    auto* row = new SwitchRow(title, subtitle, *value, body);
    row->setObjectName(QStringLiteral("switch:") + control);
    connect(row, &QAbstractButton::toggled, this, [this, value](bool on) {
      *value = on;
      // Runs after the value is stored, as the visibility is worked out from the stored switches.
      refreshFormVisibility();
    });
    m_switches.insert(control, row);
    column->addWidget(row);
    return row;
  };

  section(QStringLiteral("Business Identity"));
  input(QStringLiteral("businessNameEn"), QStringLiteral("Business Name (English) *"),
        QStringLiteral("e.g. Acme Hospitality Pvt. Ltd."), {});
  input(QStringLiteral("businessNameNp"), QStringLiteral("Business Name (Nepali)"),
        QStringLiteral("Optional Nepali business name"), {});
  section(QStringLiteral("Tax Registration"));
  input(QStringLiteral("panNumber"), QStringLiteral("PAN Number *"), QStringLiteral("e.g. 123456789"),
        messages({{QStringLiteral("required"), QStringLiteral("PAN is required")},
                  {QStringLiteral("pattern"), QStringLiteral("Must contain only numbers")},
                  {QStringLiteral("maxLength"), QStringLiteral("Max 9 digits allowed")}}),
        QStringLiteral("Up to 9 digits. Must be unique across all profiles."), true);
  toggle(QStringLiteral("isVatRegistered"), QStringLiteral("VAT Registered"), QString(), &values.vatRegistered);
  // The prefix of the key names the switch that governs the widget: "vat:" for VAT Registered,
  // "cbms:" for the sync switch. The governing switches are not in this map, so they stay visible
  // and can be turned on again.
  m_conditional.insert(QStringLiteral("vat:isVatInclusive"),
                       toggle(QStringLiteral("isVatInclusive"), QStringLiteral("VAT Inclusive Pricing"),
                              QStringLiteral("When true, menu prices already include VAT"), &values.vatInclusive));
  m_conditional.insert(
      QStringLiteral("vat:vatNumber"),
      input(QStringLiteral("vatNumber"), QStringLiteral("VAT Number"), QStringLiteral("e.g. 123456789"),
            messages({{QStringLiteral("pattern"), QStringLiteral("Must contain only numbers")},
                      {QStringLiteral("maxLength"), QStringLiteral("Max 9 digits allowed")}}),
            QStringLiteral("Required if VAT registered. Up to 9 digits and match PAN."), true));
  section(QStringLiteral("Branch Details"));
  // Matches the setup block in addControls(): the update form has no such controls for these
  // fields to bind to.
  if (setup) {
    input(QStringLiteral("branchCode"), QStringLiteral("Branch Code *"), QStringLiteral("e.g. QMV01"),
          messages({{QStringLiteral("required"), QStringLiteral("Branch code is required")}}));
    input(QStringLiteral("branchName"), QStringLiteral("Branch Name *"), QStringLiteral("e.g. QMV Main Branch"),
          messages({{QStringLiteral("required"), QStringLiteral("Branch name is required")}}));
    input(QStringLiteral("brandName"), QStringLiteral("Brand Name"), QStringLiteral("e.g. My Brand"), {});
  }
  // Belongs to both forms, hence between the two set-up blocks, which keeps it in the same section
  // either way.
  input(QStringLiteral("businessAddress"), QStringLiteral("Business Address *"), QStringLiteral("Full branch address"),
        {});
  if (setup) {
    input(QStringLiteral("municipality"), QStringLiteral("Municipality"), QStringLiteral("e.g. Kathmandu"), {});
    input(QStringLiteral("province"), QStringLiteral("Province"), QStringLiteral("e.g. Bagmati"), {});
    section(QStringLiteral("IRD Registration"));
    input(QStringLiteral("ocrRegistrationNumber"), QStringLiteral("OCR Registration Number"),
          QStringLiteral("e.g. OCR-12345"), {});
    input(QStringLiteral("irdBranchRegistrationRef"), QStringLiteral("IRD Registration Ref *"),
          QStringLiteral("e.g. IRD-REF-001"), {});
    toggle(QStringLiteral("attestedVatCopyDisplayed"), QStringLiteral("Attested VAT Copy Displayed"), QString(),
           &values.attested);
  }
  section(QStringLiteral("Sync & Integration"));
  toggle(QStringLiteral("cbmsEnabled"), QStringLiteral("Enable Real-time CBMS Sync"), QString(), &values.cbms);
  // Only an edit can have stored credentials to keep, so the note is left out of the set-up form.
  if (!setup) {
    QLabel* note = kit::text(QStringLiteral("Enter credentials to update. Leave empty to keep existing."),
                             AppTheme::font(12), AppTheme::mutedText, body, true);
    m_conditional.insert(QStringLiteral("cbms:note"), note);
    column->addWidget(note);
  }
  m_conditional.insert(QStringLiteral("cbms:cbmsEmail"),
                       input(QStringLiteral("cbmsEmail"), QStringLiteral("CBMS Username"),
                             QStringLiteral("Enter your CBMS API username"), {}));
  m_conditional.insert(QStringLiteral("cbms:cbmsPassword"),
                       input(QStringLiteral("cbmsPassword"), QStringLiteral("CBMS Password"),
                             QStringLiteral("API Password"), {}, QString(), false, true));
  toggle(QStringLiteral("offlineSyncEnabled"), QStringLiteral("Enable Offline Sync"),
         QStringLiteral("Allow this branch to sync offline operations."), &values.offlineSync);
  column->addSpacing(8);
  PrimaryButton::Options submitOptions;
  submitOptions.onPressed = [this] { submit(); };
  // A form built while a save is pending starts with its button loading, in step with
  // m_submitting.
  submitOptions.isLoading = m_submitting;
  m_submit = new PrimaryButton(m_editMode ? QStringLiteral("Update Profile") : QStringLiteral("Save Profile"),
                               submitOptions, body);
  m_submit->setObjectName(QStringLiteral("billing_profile_submit"));
  column->addWidget(m_submit);
  column->addStretch(1);

  m_formPage = scroll;
  m_page->setContent(m_formPage);
  // Called once all conditional widgets are registered, so the form opens in the right shape: with
  // VAT off, the inclusive switch and the VAT number start hidden.
  refreshFormVisibility();
}

// A key starting with "vat:" follows the VAT switch and every other key follows CBMS:
// "vat:vatNumber" looks at vatRegistered, "cbms:note" at cbms. A new prefix would therefore need
// its own case here. Hiding does not clear a field, so its text is back when the switch is turned
// on again.
void SetupBranchBillingProfileScreen::refreshFormVisibility() {
  const Switches& values = switches();
  for (auto it = m_conditional.constBegin(); it != m_conditional.constEnd(); ++it) {
    const bool shown = it.key().startsWith(QLatin1String("vat:")) ? values.vatRegistered : values.cbms;
    it.value()->setVisible(shown);
  }
}

// Returns a new page and leaves it to render() to install it. Clearing m_details first drops the
// labels of the previous page, which render() has just scheduled for deletion.
QWidget* SetupBranchBillingProfileScreen::buildDetails(const BranchBillingProfileModel& profile) {
  m_details.clear();
  const ProfileColumn page = profileColumn(m_page, QStringLiteral("billing_profile_details"), 8);
  QScrollArea* scroll = page.scroll;
  QWidget* body = page.body;
  QVBoxLayout* column = page.column;

  // Each row's label is also its key in m_details, so a label must be unique across both cards; a
  // repeated one would make detail() ambiguous.
  auto detailsCard = [&](const QString& title, const QList<std::pair<QString, QString>>& rows) {
    column->addWidget(kit::sectionHeader(title, body));
    auto* content = new QWidget();
    auto* list = kit::flushColumn(content, 6);
    for (const auto& [label, value] : rows) {
      auto* row = new QHBoxLayout();
      row->addWidget(kit::text(label, AppTheme::font(14), AppTheme::mutedText, content));
      QLabel* shown = kit::text(value, AppTheme::font(14, QFont::DemiBold), AppTheme::onSurface, content);
      shown->setObjectName(QStringLiteral("detail:") + label);
      shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
      shown->setAccessibleName(label);
      a11y::readOnlyText(shown, Qt::StrongFocus);
      row->addWidget(shown, 1);
      list->addLayout(row);
      m_details.insert(label, shown);
    }
    column->addWidget(kit::card(content, body));
  };
  const BillingBranchModel& branch = profile.branch;
  // Stands in for an optional text the profile lacks, so that no row looks empty.
  const QString dash = QStringLiteral("-");
  detailsCard(QStringLiteral("Business Tax Profile"),
              {{QStringLiteral("Business Name (English)"), profile.businessNameEn},
               {QStringLiteral("Business Name (Nepali)"), profile.businessNameNp.value_or(dash)},
               {QStringLiteral("PAN Number"), profile.panNumber},
               {QStringLiteral("VAT Number"), profile.vatNumber.value_or(dash)},
               {QStringLiteral("VAT Registered"), yesNo(profile.billType.toLower() == QLatin1String("vat"))},
               {QStringLiteral("VAT Inclusive"), yesNo(profile.isVatInclusive)},
               {QStringLiteral("CBMS Enabled"), yesNo(profile.cbmsEnabled)},
               {QStringLiteral("Offline Sync"),
                profile.offlineSyncEnabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled")}});
  // An attested flag that is not set reads as "No", the same as one set to false.
  detailsCard(QStringLiteral("Branch Details"),
              {{QStringLiteral("External Branch ID"), QString::number(branch.externalBranchId)},
               {QStringLiteral("Branch Code"), branch.branchCode.value_or(dash)},
               {QStringLiteral("Branch Name"), branch.name},
               {QStringLiteral("Business Address"), profile.businessAddress},
               {QStringLiteral("IRD Reg Ref"), branch.irdBranchRegRef.value_or(dash)},
               {QStringLiteral("Attested VAT Copy"), yesNo(branch.attestedVatCopyDisplayed.value_or(false))},
               {QStringLiteral("Status"), profile.setupStatus}});
  column->addStretch(1);
  return scroll;
}

// Ignored while a save is pending or after the bloc is gone. The form is checked as a whole, and
// the search for the first error is limited to the form page.
void SetupBranchBillingProfileScreen::submit() {
  if (m_submitting || !m_bloc) {
    return;
  }
  FormGroup* group = form();
  if (!group->valid()) {
    group->markAllAsTouched();
    kit::focusFirstError(m_formPage);
    return;
  }
  const Switches values = switches();
  // Set before the event is added: onState() relies on it to recognise the answer as that of a
  // save, and would otherwise neither close the form nor report success.
  m_submitting = true;
  if (m_submit) {
    m_submit->setLoading(true);
  }
  const auto text = [group](const char* name) { return group->control(QLatin1String(name))->value(); };
  // An edit uses the id stored by populate(); a set-up, or an edit without a stored id, uses the
  // branch the screen was opened for.
  const qint64 branchId = m_editMode && m_editBranchId ? *m_editBranchId : m_branchId;
  std::optional<QString> cbmsEmail;
  std::optional<QString> cbmsPassword;
  // With the switch off both stay none, whatever is typed in the hidden fields. With it on both
  // are set, even if the text is empty.
  if (values.cbms) {
    cbmsEmail = text("cbmsEmail").trimmed();
    cbmsPassword = text("cbmsPassword");  // a password is sent as typed
  }
  // These lower-case words are what the event carries; populate() and buildDetails() compare
  // without regard to case.
  const QString billType = values.vatRegistered ? QStringLiteral("vat") : QStringLiteral("pan");
  // What a first set-up and an edit both send.
  const auto fillProfile = [&](auto& event) {
    // The lambda is generic because the two events are separate types that share these member
    // names. A value common to both belongs here, so that neither event misses it.
    event.branchId = branchId;
    event.panNumber = text("panNumber").trimmed();
    event.vatNumber = trimmedOrNone(text("vatNumber"));
    event.businessNameEn = text("businessNameEn").trimmed();
    event.businessNameNp = trimmedOrNone(text("businessNameNp"));
    event.businessAddress = text("businessAddress").trimmed();
    event.billType = billType;
    event.isVatInclusive = values.vatInclusive;
    event.cbmsEnabled = values.cbms;
    event.cbmsEmail = cbmsEmail;
    event.cbmsPassword = cbmsPassword;
    event.offlineSyncEnabled = values.offlineSync;
  };
  if (m_editMode) {
    billing_profile::UpdateProfile event;
    fillProfile(event);
    m_bloc->add(event);
    // Leaves before the set-up-only controls are read, which the update form does not have.
    return;
  }
  billing_profile::SetupProfile event;
  fillProfile(event);
  // Read from the set-up form only. The optional ones here, such as brandName and province, go out
  // as trimmed text, so a blank entry is sent as an empty string and not as none.
  event.branchCode = text("branchCode").trimmed();
  event.branchName = text("branchName").trimmed();
  event.brandName = text("brandName").trimmed();
  event.ocrRegistrationNumber = text("ocrRegistrationNumber").trimmed();
  event.irdBranchRegistrationRef = text("irdBranchRegistrationRef").trimmed();
  event.municipality = text("municipality").trimmed();
  event.province = text("province").trimmed();
  event.attestedVatCopyDisplayed = values.attested;
  m_bloc->add(event);
}

}  // namespace velto

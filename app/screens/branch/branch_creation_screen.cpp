/*
 * Builds the form that creates a branch or, when given one, edits it. A FormGroup holds the values
 * and rules; the fields write to it, and refreshDerived() works out the calling code, currency,
 * badge and button state from the form and the detail bloc. Submitting passes a gate, a connection
 * check and validation before an event goes to that bloc, whose answer onDetailState() turns into
 * a message and a page change. The logo picker, phone field and country field used by the form are
 * defined here too. Filling the form has to come before the country listener is connected.
 */
#include "screens/branch/branch_creation_screen.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/kit_parts.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"

#include "core/logging/log_categories.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/branch_detail_bloc/branch_detail_bloc.h"
#include "core/bloc/optional_provider.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/connectivity_guard.h"
#include "core/services/connectivity_service.h"
#include "core/services/file_selector.h"
#include "core/utils/detach.h"
#include "themes/app_theme.h"
#include "widgets/app_badge.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_buttons.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/primary_button.h"
#include "widgets/remote_image.h"
#include "widgets/text_field_base.h"
#include "widgets/vertical_scroll_area.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace velto {

namespace {

// Shared by the form's rule and the limit of the phone editor, so that both change together.
constexpr int kPhoneMaxLength = 10;
// Texts that a stored branch can carry in place of a real value. fillFromBranch() turns them into
// empty text, so that they are neither edited nor sent back as if the user had typed them.
const QString kNotProvided = QStringLiteral("Not provided");
const QString kNoDescription = QStringLiteral("No description provided");

// Maps each rule name to a function that ignores its argument and returns a fixed text. The text
// is copied into the function because the entries live only as long as the call.
ValidationMessages messages(std::initializer_list<std::pair<QString, QString>> entries) {
  ValidationMessages result;
  for (const auto& entry : entries) {
    result.insert(entry.first, [text = entry.second](const QVariant&) { return text; });
  }
  return result;
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
  return kit::text(text, 14, QFont::Medium, AppTheme::onSurface, parent);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// LogoPicker

LogoPicker::LogoPicker(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("branch_logo_picker"));
  setFixedSize(kDiameter, kDiameter);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("Add Logo"));
  m_logo = new RemoteImage(this);
  connect(m_logo, &RemoteImage::changed, this, &LogoPicker::pictureChanged);
  m_fade = new QVariantAnimation(this);
  m_fade->setDuration(300);
  m_fade->setStartValue(0.0);
  m_fade->setEndValue(1.0);
  // The animation only moves m_progress from 0 to 1 and asks for a repaint; paintEvent() decides
  // what the value does to the picture or the empty circle.
  connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    m_progress = value.toReal();
    update();
  });
}

bool LogoPicker::hasImage() const { return m_logo->hasPicture(); }

// Runs on each change of the image, including a failed load. Nothing happens while it is loading;
// after that the fade starts again from 0, and listeners are told even when no picture came, so
// that the caption can fall back to "Add Logo".
void LogoPicker::pictureChanged() {
  if (m_logo->isLoading()) {
    return;
  }
  setAccessibleName(hasImage() ? QStringLiteral("Branch Logo") : QStringLiteral("Add Logo"));
  m_fade->stop();
  m_progress = 0;
  m_fade->start();
  Q_EMIT imageChanged();
  update();
}

// The flag is set before the file is loaded and is not cleared again, so from the first chosen
// file on the picker ignores network addresses. No path means no choice and leaves the picture
// alone.
void LogoPicker::setLocalPath(const std::optional<QString>& path) {
  if (!path) {
    return;
  }
  m_hasLocal = true;
  m_logo->setFile(*path);
}

// A file the user picked wins over the stored logo, even when the address is set later.
void LogoPicker::setNetworkUrl(const std::optional<QString>& url) {
  if (!url || url->isEmpty() || m_hasLocal) {
    return;
  }
  m_logo->setUrl(*url);
}

// Has two faces, a picture clipped to the circle or a grey circle with an upload sign. The badge
// and the focus ring are painted last so that they lie on top of either.
void LogoPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF circle(4, 4, kDiameter - 8, kDiameter - 8);
  if (hasImage()) {
    // A white ring around the picture, which covers the circle.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    p.setPen(QPen(AppTheme::inputBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    QPainterPath clip;
    clip.addEllipse(circle);
    // The clip and the opacity apply to the picture alone; restore() lifts both, otherwise the
    // badge and the focus ring would be cut off and faded too.
    p.save();
    p.setClipPath(clip);
    p.setOpacity(m_progress);
    const QPixmap& logo = m_logo->picture();
    // Scales until the shorter side fills the circle. For a circle 100 wide, a logo of 200 x 100
    // keeps that size, is centred, and loses 50 on the left and on the right to the clip.
    const QSize scaled = logo.size().scaled(circle.size().toSize(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(circle.center().x() - scaled.width() / 2.0, circle.center().y() - scaled.height() / 2.0,
                        scaled.width(), scaled.height());
    p.drawPixmap(target, logo, QRectF(logo.rect()));
    p.restore();
  } else {
    // The empty circle never fades out fully: it starts at 0.4 and stands at 0.7 when the progress
    // is 0.5.
    p.setOpacity(m_progress < 1 ? 0.4 + 0.6 * m_progress : 1.0);
    p.setPen(QPen(AppTheme::inputBorder, 1));
    p.setBrush(AppTheme::lightGreyFill);
    p.drawEllipse(circle);
    p.drawPixmap(QPointF(circle.center().x() - 16, circle.center().y() - 26),
                 AppIcons::pixmap(AppIcon::Upload, 32, AppTheme::mutedText));
    p.setPen(AppTheme::mutedText);
    p.setFont(AppTheme::font(12, QFont::Bold));
    p.drawText(QRectF(circle.left(), circle.center().y() + 10, circle.width(), 20), Qt::AlignCenter,
               QStringLiteral("UPLOAD"));
    // This branch saves no painter state, so the opacity has to be set back by hand before the
    // badge is drawn.
    p.setOpacity(1);
  }
  // The small round button at the lower right.
  const QRectF badge(kDiameter - 40, kDiameter - 40, 36, 36);
  p.setPen(QPen(Qt::white, 3));
  p.setBrush(AppTheme::primary);
  p.drawEllipse(badge);
  p.drawPixmap(QPointF(badge.center().x() - 9, badge.center().y() - 9),
               AppIcons::pixmap(hasImage() ? AppIcon::Edit : AppIcon::Camera, 18, Qt::white));
  if (hasFocus()) {
    p.setPen(QPen(AppTheme::primary, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

// QAbstractButton reacts to Space by itself; Return and the keypad's Enter are added here. They
// end in click(), which emits the same signal as the mouse.
void LogoPicker::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// PhoneInputField

namespace {
// Made without a parent, since the field that is to hold it does not exist yet. It starts hidden
// because no calling code is known before a country is chosen. The label's object name is what the
// field's constructor searches for to get hold of it.
QWidget* makePrefix() {
  auto* prefix = new QWidget();
  prefix->setObjectName(QStringLiteral("phone_prefix"));
  auto* row = kit::flushRow(prefix, 8);
  auto* code = kit::text(QString(), 14, QFont::Medium, AppTheme::onSurface, prefix);
  code->setObjectName(QStringLiteral("phone_prefix_code"));
  row->addWidget(code);
  auto* divider = new QWidget(prefix);
  divider->setFixedSize(1, 20);
  divider->setStyleSheet(AppTheme::themed(QStringLiteral("background: %inputBorder%;")));
  row->addWidget(divider);
  prefix->hide();
  return prefix;
}

TextFieldBase::Setup phoneSetup(const ReactiveInputFieldOptions& options, QWidget* prefix) {
  TextFieldBase::Setup setup = TextFieldBase::Setup::from(options);
  setup.prefix = prefix;
  return setup;
}
}  // namespace

// The prefix must exist before the base class is built, because its setup takes the prefix along.
// Delegating to a second constructor gives the widget a name that both the base class and the
// members can use.
PhoneInputField::PhoneInputField(Options options, QWidget* parent) : PhoneInputField(options, makePrefix(), parent) {}

PhoneInputField::PhoneInputField(Options options, QWidget* prefix, QWidget* parent)
    : ReactiveInputField(options, phoneSetup(options, prefix), parent),
      m_prefix(prefix),
      m_code(prefix->findChild<QLabel*>(QStringLiteral("phone_prefix_code"))) {
  QLineEdit* edit = lineEdit();
  if (!edit) {
    return;
  }
  edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  // At most ten characters can be typed, while a longer stored number is still shown whole and can
  // be shortened: the limit is the longer of ten and the text as it stands, so it never grows.
  const auto limit = [edit](const QString& text) {
    // With a stored number of 13 characters the limit is 13. Deleting one lowers it to 12, so the
    // character cannot be typed back in; at 9 characters the limit stays at 10.
    edit->setMaxLength(std::max(kPhoneMaxLength, static_cast<int>(text.size())));
  };
  limit(edit->text());
  connect(edit, &QLineEdit::textChanged, this, limit);
}

// Without a code the prefix is hidden but its label keeps the old text, which is why prefix() goes
// by visibility. The code is also put into the editor's description, as the label stands outside
// the editor.
void PhoneInputField::setPrefix(const std::optional<QString>& callingCode) {
  if (callingCode) {
    m_code->setText(*callingCode);
  }
  m_prefix->setVisible(callingCode.has_value());
  if (lineEdit()) {
    lineEdit()->setAccessibleDescription(callingCode ? QStringLiteral("Prefix ") + *callingCode : QString());
  }
}

// Asks whether the prefix would be visible within this field, so the answer is right even before
// the page itself is shown.
std::optional<QString> PhoneInputField::prefix() const {
  return m_prefix->isVisibleTo(const_cast<PhoneInputField*>(this)) ? std::optional<QString>(m_code->text())
                                                                   : std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// CountryField

CountryField::CountryField(FormGroup* form, QWidget* parent) : QWidget(parent), m_form(form) {
  auto* column = kit::flushColumn(this, 6);
  auto* label = fieldLabel(QStringLiteral("Country"), this);
  column->addWidget(label);
  m_frame = new InputFrame(this);
  auto* row = new QHBoxLayout(m_frame);
  row->setContentsMargins(10, 7, 10, 7);
  m_combo = new QComboBox(m_frame);
  m_combo->setObjectName(QStringLiteral("country_combo"));
  m_combo->setFont(AppTheme::font(14));
  m_combo->setPlaceholderText(QStringLiteral("Select country"));
  m_combo->setFocusPolicy(Qt::StrongFocus);
  m_combo->setAccessibleName(QStringLiteral("Country"));
  AppTheme::setRole(m_combo, QStringLiteral("bareField"));
  // The combo has no frame of its own role here; the filter passes its focus on to the surrounding
  // frame and tells the form when the field is left.
  m_combo->installEventFilter(this);
  label->setBuddy(m_combo);
  row->addWidget(m_combo);
  column->addWidget(m_frame);
  m_message = kit::text(QString(), 12, QFont::Normal, AppTheme::error, this);
  m_message->setObjectName(QStringLiteral("fieldMessage"));
  m_message->hide();
  column->addWidget(m_message);

  FormControl* control = m_form->control(QStringLiteral("countryId"));
  // The activated signal comes only from a choice by the user. Setting the index from code
  // therefore does not write back to the form, which keeps showValue() from starting a loop.
  connect(m_combo, &QComboBox::activated, this,
          [this, control](int index) { control->setValue(m_combo->itemData(index).toString()); });
  connect(control, &FormControl::valueChanged, this, &CountryField::showValue);
  connect(control, &FormControl::statusChanged, this, &CountryField::refreshError);
}

// Called on each refresh of the page, so an unchanged list returns early and the combo is not
// rebuilt under the user's hands.
void CountryField::setCountries(const QList<BranchSettingsModel>& countries) {
  if (countries == m_countries && m_combo->count() == countries.size()) {
    return;
  }
  m_countries = countries;
  // Clearing and refilling moves the current index several times; the blocker keeps these passing
  // values from being signalled.
  const QSignalBlocker blocker(m_combo);
  m_combo->clear();
  for (const BranchSettingsModel& country : countries) {
    m_combo->addItem(country.name.value_or(QString()), QString::number(country.id));
  }
  // Clearing has lost the selection, so it is read back from the form. This is also how a country
  // that was set before the list arrived becomes visible.
  showValue();
}

// The items carry the country id as text, like the form. An empty or unknown id is not found,
// which gives index -1 and shows the placeholder, while the form keeps its value.
void CountryField::showValue() {
  const QSignalBlocker blocker(m_combo);
  m_combo->setCurrentIndex(m_combo->findData(m_form->control(QStringLiteral("countryId"))->value()));
}

std::optional<QString> CountryField::shownError() const {
  return m_message->isVisibleTo(const_cast<CountryField*>(this)) ? std::optional<QString>(m_message->text())
                                                                 : std::nullopt;
}

// The control has a single rule, so one fixed word is enough. Label, frame and accessible mark are
// set from the same flag and cannot disagree.
void CountryField::refreshError() {
  const bool show = m_form->control(QStringLiteral("countryId"))->showErrors();
  m_message->setText(show ? QStringLiteral("Required") : QString());
  m_message->setVisible(show);
  m_frame->setError(show);
  kit::markFieldError(m_combo, show ? std::optional<QString>(m_message->text()) : std::nullopt);
}

// Opening the list takes the focus away from the combo. That is not leaving the field, so the loss
// is ignored while the list is visible; otherwise the field would count as touched, and could show
// its error, before the user had chosen anything. The event is passed on in either case.
bool CountryField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_combo) {
    if (event->type() == QEvent::FocusIn) {
      m_frame->setFocused(true);
    } else if (event->type() == QEvent::FocusOut && !m_combo->view()->isVisible()) {
      m_frame->setFocused(false);
      m_form->control(QStringLiteral("countryId"))->markAsTouched();
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// BranchCreationScreen

BranchCreationScreen::BranchCreationScreen(AppContext& context, std::optional<BranchTypeModel> selectedType,
                                           std::optional<BranchModel> branch, QWidget* parent)
    : QWidget(parent), m_context(context), m_selectedType(std::move(selectedType)), m_branch(std::move(branch)) {
  setObjectName(QStringLiteral("BranchCreationScreen"));
  kit::paintBackground(this, Qt::white);

  // The control names are keys: the fields, fillFromBranch() and submit() look the controls up by
  // these texts, so a rename has to reach all of them.
  m_form = new FormGroup(this);
  m_form->addControl(QStringLiteral("name"), {}, {Validators::required(), Validators::minLength(3)});
  m_form->addControl(QStringLiteral("branchTypeId"), {}, {Validators::required()});
  m_form->addControl(QStringLiteral("countryId"), {}, {Validators::required()});
  m_form->addControl(QStringLiteral("address"), {}, {Validators::required(), Validators::minLength(5)});
  m_form->addControl(QStringLiteral("phone"), {}, {Validators::required(), Validators::maxLength(kPhoneMaxLength)});
  m_form->addControl(QStringLiteral("description"), {}, {Validators::minLength(10)});

  // Either bloc may be missing from the providers, and the pointer is then null. This is why each
  // later use tests it first.
  m_detail = readIfProvided<BranchDetailBloc>(m_context.providers);
  m_branches = readIfProvided<BranchBloc>(m_context.providers);
  if (m_detail) {
    m_detail->add(FetchMetadata{});
  }
  if (m_selectedType) {
    // When a branch is given as well, fillFromBranch() runs after this and puts the branch's own
    // type in its place.
    m_form->control(QStringLiteral("branchTypeId"))->setValue(QString::number(m_selectedType->id));
  }
  fillFromBranch();
  buildForm();
  // Later changes of the country only: filling the form above does not reach here.
  connect(m_form->control(QStringLiteral("countryId")), &FormControl::valueChanged, this,
          &BranchCreationScreen::countryChanged);
  if (m_detail) {
    connect(m_detail, &BlocBase::stateChanged, this, &BranchCreationScreen::onDetailState);
  }
  // Reads the bloc's state directly, so a state that was there before the signal was connected is
  // not missed.
  refreshDerived();
}

BranchCreationScreen::~BranchCreationScreen() = default;

// Absent values become empty text, and so do the placeholder texts. An address of "Not provided"
// is thus empty in the form, and the required rule asks for a real one before the branch can be
// saved.
void BranchCreationScreen::fillFromBranch() {
  if (!m_branch) {
    return;
  }
  const BranchModel& b = *m_branch;
  auto set = [this](const char* name, const QString& value) {
    m_form->control(QString::fromLatin1(name))->setValue(value);
  };
  set("name", b.name.value_or(QString()));
  set("branchTypeId", b.branchTypeId ? QString::number(*b.branchTypeId) : QString());
  // A branch without a country leaves the choice to the user rather than guessing one.
  set("countryId", b.countryId ? QString::number(*b.countryId) : QString());
  set("address", b.address == kNotProvided ? QString() : b.address.value_or(QString()));
  set("phone", b.phone.value_or(QString()));
  set("description", b.description == kNoDescription ? QString() : b.description.value_or(QString()));
}

// Creates the widgets that refreshDerived() writes to, so it has to run before the first refresh.
// The fields take their starting values from the form, which is already filled.
void BranchCreationScreen::buildForm() {
  auto* column = kit::flushColumn(this);

  auto* back = new FlatIconButton(AppIcon::ArrowBack, QString(), AppTheme::onSurface);
  back->setObjectName(QStringLiteral("branch_form_back"));
  back->setAccessibleName(QStringLiteral("Back"));
  kit::TitleBarLook look = kit::pageBarLook(QString(), 64, QMargins(12, 8, 24, 8), 20);
  look.titleName = QStringLiteral("branch_form_title");
  const kit::TitleBar bar = kit::titleBar(
      isEditMode() ? kEditTitle : kCreateTitle, look, back, [this] { m_context.router.pop(); }, this);
  m_title = bar.title;
  column->addWidget(bar.widget);

  auto* scroll = framelessScrollArea(this);
  auto* page = new QWidget();
  page->setAutoFillBackground(true);
  page->setPalette(palette());
  auto* outer = new QHBoxLayout(page);
  outer->setContentsMargins(24, 8, 24, 24);
  auto* content = new QWidget(page);
  content->setMaximumWidth(720);
  outer->addWidget(content);
  auto* body = kit::flushColumn(content, 14);

  m_logo = new LogoPicker(content);
  // Only an edited branch has a stored logo; m_branch must not be read when a new one is created.
  m_logo->setNetworkUrl(isEditMode() ? m_branch->logo : std::nullopt);
  connect(m_logo, &QAbstractButton::clicked, this, [this] { detach(pickImage(), QStringLiteral("branch.pickLogo")); });
  body->addWidget(m_logo, 0, Qt::AlignHCenter);
  m_logoCaption = kit::text(QStringLiteral("Add Logo"), 13, QFont::Medium, AppTheme::mutedText, content);
  m_logoCaption->setObjectName(QStringLiteral("branch_logo_caption"));
  body->addWidget(m_logoCaption, 0, Qt::AlignHCenter);
  connect(m_logo, &LogoPicker::imageChanged, this, [this] {
    m_logoCaption->setText(m_logo->hasImage() ? QStringLiteral("Branch Logo") : QStringLiteral("Add Logo"));
  });

  auto* headingRow = new QHBoxLayout();
  headingRow->addWidget(kit::text(QStringLiteral("Branch Details"), 18, QFont::Bold, AppTheme::onSurface, content));
  headingRow->addStretch(1);
  AppBadge::Options badgeOptions;
  badgeOptions.upperCase = true;
  badgeOptions.shadow = true;
  badgeOptions.fontSize = 9;
  badgeOptions.backgroundColor = AppTheme::primary;
  m_badge = new AppBadge(QStringLiteral("Branch"), badgeOptions, content);
  m_badge->setObjectName(QStringLiteral("branch_type_badge"));
  headingRow->addWidget(m_badge);
  body->addLayout(headingRow);
  body->addWidget(kit::text(QStringLiteral("Add a new workspace for your business operations."), 14, QFont::Normal,
                            AppTheme::mutedText, content));

  // Ties a field to the form, names it for screen readers and records it in m_fields. The object
  // name "field:" plus the control name is what field() searches for later.
  auto addField = [this, content, body](ReactiveInputField::Options options) {
    options.form = m_form;
    auto* field = kit::reactiveField(QStringLiteral("field:") + options.formControlName, options, content);
    if (field->lineEdit()) {
      field->lineEdit()->setAccessibleName(options.label);
    } else if (field->textEdit()) {
      field->textEdit()->setAccessibleName(options.label);
      // In a text of several lines Tab would insert a tab character and hold the keyboard user
      // inside the field.
      field->textEdit()->setTabChangesFocus(true);
    }
    body->addWidget(field);
    m_fields << field;
    return field;
  };

  ReactiveInputField::Options name;
  name.label = QStringLiteral("Branch Name");
  name.formControlName = QStringLiteral("name");
  name.hint = QStringLiteral("e.g. Hetauda Main Branch");
  name.validationMessages =
      messages({{QStringLiteral("required"), QStringLiteral("Branch name is required")},
                {QStringLiteral("minLength"), QStringLiteral("Branch name must be at least 3 characters")}});
  addField(name);

  auto* countryRow = new QHBoxLayout();
  countryRow->setSpacing(16);
  m_country = new CountryField(m_form, content);
  m_country->setObjectName(QStringLiteral("field:countryId"));
  countryRow->addWidget(m_country, 1, Qt::AlignTop);
  auto* currencyColumn = new QVBoxLayout();
  currencyColumn->setSpacing(6);
  currencyColumn->addWidget(fieldLabel(QStringLiteral("Currency"), content));
  auto* currencyFrame = new InputFrame(content);
  currencyFrame->setFill(AppTheme::lightGreyFill);
  auto* currencyRow = new QHBoxLayout(currencyFrame);
  currencyRow->setContentsMargins(14, 13, 14, 13);
  m_currency = new QLabel(currencyFrame);
  m_currency->setObjectName(QStringLiteral("branch_currency"));
  m_currency->setFont(AppTheme::font(14));
  m_currency->setAccessibleName(QStringLiteral("Currency"));
  // Read-only but a Tab stop, so that it is read in its place, with the currency it shows.
  a11y::readOnlyText(m_currency);
  currencyRow->addWidget(m_currency);
  currencyColumn->addWidget(currencyFrame);
  // Keeps the currency box at the top when the error line under the country makes the left side
  // taller.
  currencyColumn->addStretch(1);
  countryRow->addLayout(currencyColumn, 1);
  body->addLayout(countryRow);

  ReactiveInputField::Options address;
  address.label = QStringLiteral("Address");
  address.formControlName = QStringLiteral("address");
  address.hint = QStringLiteral("e.g. School Road, Hetauda-4");
  address.validationMessages =
      messages({{QStringLiteral("required"), QStringLiteral("Address is required")},
                {QStringLiteral("minLength"), QStringLiteral("Address must be at least 5 characters")}});
  addField(address);

  ReactiveInputField::Options phone;
  phone.label = QStringLiteral("Phone Number");
  phone.formControlName = QStringLiteral("phone");
  // The phone field has its own class and cannot go through addField(), so the same steps are done
  // here by hand: form, object name, accessible name and the entry in m_fields.
  phone.form = m_form;
  phone.hint = QStringLiteral("Enter your phone number");
  phone.validationMessages =
      messages({{QStringLiteral("required"), QStringLiteral("Phone number is required")},
                {QStringLiteral("maxLength"), QStringLiteral("Phone number cannot exceed 10 digits")}});
  m_phone = new PhoneInputField(phone, content);
  m_phone->setObjectName(QStringLiteral("field:phone"));
  m_phone->lineEdit()->setAccessibleName(phone.label);
  body->addWidget(m_phone);
  m_fields << m_phone;

  ReactiveInputField::Options description;
  description.label = QStringLiteral("Description (Optional)");
  description.formControlName = QStringLiteral("description");
  description.hint = QStringLiteral("Enter description...");
  description.maxLines = 5;
  description.validationMessages =
      messages({{QStringLiteral("minLength"), QStringLiteral("Description must be at least 10 characters")}});
  addField(description);
  body->addStretch(1);

  scroll->setWidget(page);
  column->addWidget(scroll, 1);

  // Lies outside the scroll area, so the button stays in view however long the form is.
  auto* bottom = new QWidget(this);
  auto* bottomRow = new QHBoxLayout(bottom);
  bottomRow->setContentsMargins(24, 12, 24, 16);
  PrimaryButton::Options options;
  options.width = 480;
  options.onPressed = [this] { detach(submit(), QStringLiteral("branch.submit")); };
  m_submit = new PrimaryButton(isEditMode() ? kUpdateButton : kCreateButton, options, bottom);
  m_submit->setObjectName(QStringLiteral("branch_form_submit"));
  m_gate->drive(m_submit);
  m_submit->setAccessibleName(isEditMode() ? kUpdateButton : kCreateButton);
  bottomRow->addWidget(m_submit, 0, Qt::AlignHCenter);
  auto* divider = new QFrame(this);
  divider->setFixedHeight(1);
  AppTheme::setRole(divider, QStringLiteral("divider"));
  column->addWidget(divider);
  column->addWidget(bottom);

  setTabOrder(back, m_logo);
}

// Gives null for an unknown name, and for "countryId" too, as the country field is of another
// class and is not in m_fields.
ReactiveInputField* BranchCreationScreen::field(const QString& control) const {
  for (ReactiveInputField* f : m_fields) {
    if (f->control() && f->objectName() == QStringLiteral("field:") + control) {
      return f;
    }
  }
  return nullptr;
}

QString BranchCreationScreen::title() const { return m_title->text(); }
QString BranchCreationScreen::currencyText() const { return m_currency->text(); }
QString BranchCreationScreen::badgeText() const { return m_badge->displayText(); }

// Finds the chosen id in the list the bloc holds at the moment. The result is empty without a
// choice, without a bloc, or while the list does not yet contain that id, so callers must allow
// for a country that is set but not found.
std::optional<BranchSettingsModel> BranchCreationScreen::selectedCountry() const {
  const QList<BranchSettingsModel> countries =
      m_detail ? heldCountries(m_detail->state()) : QList<BranchSettingsModel>{};
  const QString value = m_form->control(QStringLiteral("countryId"))->value();
  if (value.isEmpty()) {
    return std::nullopt;
  }
  for (const BranchSettingsModel& country : countries) {
    if (QString::number(country.id) == value) {
      return country;
    }
  }
  return std::nullopt;
}

// Decides whether the phone number survives a new country. A new branch loses it each time. In an
// edit it is cleared only when both the country and the number differ from the stored ones: going
// from stored country 1 to 2 keeps the untouched number, while a newly typed number is cleared on
// that step but kept on going back to 1.
void BranchCreationScreen::countryChanged(const QString& value) {
  if (value.isEmpty()) {
    refreshDerived();
    return;
  }
  FormControl* phone = m_form->control(QStringLiteral("phone"));
  if (!isEditMode()) {
    phone->setValue(QString());
  } else {
    const bool storedCountry = m_branch->countryId && QString::number(*m_branch->countryId) == value;
    const bool storedPhone = phone->value() == m_branch->phone.value_or(QString());
    if (!storedCountry && !storedPhone) {
      phone->setValue(QString());
    }
  }
  refreshDerived();
}

// Recomputes everything that follows from other values, and can be called at any time after
// buildForm(). It runs after a country change and after those bloc states that are neither success
// nor error.
void BranchCreationScreen::refreshDerived() {
  const BranchDetailState state = m_detail ? m_detail->state() : BranchDetailState{};
  m_country->setCountries(heldCountries(state));

  const std::optional<BranchSettingsModel> country = selectedCountry();
  std::optional<QString> callingCode;
  QString currency = kNoCountry;
  if (country) {
    // The first calling code and the first currency stand for the country when it has several. A
    // first currency without an ISO code shows kNoCurrency; a country without currencies keeps
    // kNoCountry.
    if (!country->countryCallingCodes.isEmpty() && country->countryCallingCodes.first().callingCode) {
      callingCode = country->countryCallingCodes.first().callingCode->trimmed();
    }
    if (!country->currencies.isEmpty()) {
      currency = country->currencies.first().isoCode.value_or(kNoCurrency);
    }
  }
  m_phone->setPrefix(callingCode);
  m_currency->setText(currency);
  const bool chosen = !m_form->control(QStringLiteral("countryId"))->value().isEmpty();
  AppTheme::setTextColor(m_currency, chosen ? AppTheme::strongText : AppTheme::hintText);

  // The badge: the page's type, else the type the form holds, else "Branch".
  QString badge = QStringLiteral("Branch");
  if (m_selectedType) {
    badge = m_selectedType->name.value_or(badge);
  } else {
    const QString typeId = m_form->control(QStringLiteral("branchTypeId"))->value();
    for (const BranchTypeModel& type : heldBranchTypes(state)) {
      if (!typeId.isEmpty() && QString::number(type.id) == typeId) {
        badge = type.name.value_or(badge);
        break;
      }
    }
  }
  m_badge->setText(badge);

  // Two reasons keep the button loading: a submission that holds the gate, and a bloc that reports
  // loading. It is released when neither applies.
  m_submit->setLoading(m_gate->busy() || std::holds_alternative<BranchDetailLoading>(state));
}

// A success leaves the page and does not end the gate, so a further press on the way out is still
// dropped. An error ends the gate and keeps the form as it was typed.
void BranchCreationScreen::onDetailState() {
  if (!m_detail) {
    return;
  }
  const BranchDetailState state = m_detail->state();
  if (const auto* success = std::get_if<BranchDetailSuccess>(&state)) {
    CustomSnackbar::show(&m_context.snackbarHost, success->message, SnackbarType::success);
    // Read before the new fetch: the user's first branch leads to the dashboard instead.
    bool hadBranches = false;
    if (m_branches) {
      const auto* loaded = std::get_if<BranchLoaded>(&m_branches->state());
      hadBranches = loaded && !loaded->branches.isEmpty();
      m_branches->add(FetchBranches{});
    }
    // Without a branch bloc nothing is known about earlier branches, so a newly created one counts
    // as the first and leads to the orders page.
    if (isEditMode() || hadBranches) {
      m_context.router.pop();
    } else {
      m_context.router.go(QStringLiteral("/orders"));
    }
    return;
  }
  if (const auto* error = std::get_if<BranchDetailError>(&state)) {
    m_gate->end();  // refused: the form can be sent again
    CustomSnackbar::show(&m_context.snackbarHost, error->error, SnackbarType::error);
    return;
  }
  refreshDerived();
}

QCoro::Task<> BranchCreationScreen::pickImage() {
  const AwaitGuard guard = m_awaits.guard();
  const QString path = co_await FileSelector::chooseImage(m_context.providers, QStringLiteral("Choose a logo"),
                                                          QStringList{"png", "jpg", "jpeg", "webp", "gif", "bmp"},
                                                          lcBranch, QStringLiteral("logo"));
  if (!guard || path.isEmpty()) {
    co_return;  // gone, or cancelled
  }
  // Kept for submit(), which sends the path with the event; the picker below only shows the
  // picture.
  m_localLogoPath = path;
  m_logo->setLocalPath(path);
}

// The order matters: the gate comes first so that two quick presses cannot both pass, then the
// connection, then the rules. Each early return leaves the attempt without keep(), as nothing has
// been sent that could answer later.
QCoro::Task<> BranchCreationScreen::submit() {
  const AwaitGuard guard = m_awaits.guard();
  // One submission at a time: a second press while this one checks or sends is dropped.
  SubmissionGate::Attempt attempt = m_gate->attempt();
  if (!attempt) {
    co_return;
  }
  const bool online = co_await kit::connected(m_context, this);
  // The user may have closed or left the page during the check, and a form that is out of sight
  // must not send anything.
  if (!guard || !online || !ConnectivityGuard::isShown(this)) {
    co_return;
  }
  if (!m_form->valid()) {
    // Errors show once a control is touched, so all of them are marked before the first field with
    // an error is looked for.
    m_form->markAllAsTouched();
    kit::focusFirstError(this);
    co_return;
  }
  const auto value = [this](const char* name) { return m_form->control(QString::fromLatin1(name))->value(); };
  // Text made of spaces alone is sent as empty. Other text goes out as typed, with its outer
  // spaces.
  const auto optionalText = [&value](const char* name) {
    const QString text = value(name);
    return text.trimmed().isEmpty() ? QString() : text;
  };
  // The form is valid at this point, so both ids are filled in; a text that is not a number would
  // become 0.
  const qint64 countryId = value("countryId").toLongLong();
  const qint64 branchTypeId = value("branchTypeId").toLongLong();
  const std::optional<QString> logo = isEditMode() ? m_branch->logo : std::nullopt;
  if (!m_detail) {
    co_return;
  }
  // A new branch and an edited one send the same fields; an edit names its branch.
  const auto send = [&](auto event) {
    event.name = value("name");
    event.branchTypeId = branchTypeId;
    event.countryId = countryId;
    event.address = optionalText("address");
    event.phone = value("phone");
    // The stored logo and a newly picked file travel in separate fields, so picking a file does
    // not drop the old value from the event.
    event.logo = logo;
    event.localLogoPath = m_localLogoPath;
    event.description = optionalText("description");
    // Holds the gate beyond the end of this coroutine, until onDetailState() ends it on an error.
    // It comes before add() so that an error answering the event finds the gate already held.
    attempt.keep();
    m_detail->add(event);
  };
  if (isEditMode()) {
    EditBranch event;
    event.id = m_branch->id;
    send(event);
  } else {
    send(CreateBranch{});
  }
}

}  // namespace velto

/*
 * Builds the form that creates a raw stock item and sends it to the StockMutationBloc. The
 * MeasurementBloc's state feeds the unit choices through refreshUnits, which has to run again
 * whenever the units, the stock's chosen unit or the set of packagings changes. submit checks the
 * name, the unit and the packagings, converts contents into the stock's unit, takes the submission
 * gate and keeps a request name in m_request. onMutation uses that name to pick this form's answer
 * out of the bloc's state, and the destructor hands on a request that is still unanswered.
 */
#include "screens/inventory/stock_form/stock_form_screen.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/inventory_bloc/command_states.h"
#include "blocs/inventory_lookup/inventory_lookup.h"
#include "blocs/measurement_bloc/measurement_bloc.h"
#include "blocs/stock_mutation_bloc/stock_mutation_bloc.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "models/inventory/stock_quantities.h"
#include "screens/inventory/stock_batch_form.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/custom_snackbar.h"
#include "widgets/custom_text_field.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_numbers.h"
#include "widgets/primary_button.h"
#include "widgets/submission_gate.h"
#include "widgets/text_editing_controller.h"

#include <QCompleter>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStringListModel>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

namespace {

const QString kQuantityAboveZero = QStringLiteral("Must be greater than 0");
const QString kSameMeasure = QStringLiteral("Choose a unit that measures like the stock's unit");
// Used for the stock's own unit in submit and for a packaging's content unit in checkPackaging, so
// both report a bad multiplier alike.
const QString kUnitSize = QStringLiteral("This unit has no valid size");

// A unit without a multiplier passes. One that is present has to be finite and above zero, so 1000
// and 0.5 pass while 0, -1, NaN and infinity fail; the conversion to the stock's unit relies on
// this.
bool validMultiplier(std::optional<double> multiplier) {
  return !multiplier || (std::isfinite(*multiplier) && *multiplier > 0);
}

// Takes the first value present, in the order plural, name, abbreviation: a unit with no plural
// and the name "gram" shows as "gram". With none of the three the label is empty.
QString stockUnitLabel(const MeasurementUnitModel& unit) {
  return unit.plural.value_or(unit.name.value_or(unit.abbreviation.value_or(QString())));
}

}  // namespace

// The two unit choices start without entries; the screen fills them in refreshUnits. The row holds
// no checks of its own either: the screen reads its values, runs checkPackaging and writes the
// errors back into the fields.
StockFormPackaging::StockFormPackaging(QWidget* parent)
    : QWidget(parent),
      m_quantityText(new TextEditingController(QString(), this)),
      m_brandText(new TextEditingController(QString(), this)) {
  setObjectName(QStringLiteral("stock_form_packaging"));
  // A QWidget subclass does not paint a style sheet's background and border by itself; without
  // this attribute the card's frame would be missing.
  setAttribute(Qt::WA_StyledBackground);
  // The selector names this one object, so the border and radius do not spread to the fields
  // inside.
  setStyleSheet(AppTheme::themed(QStringLiteral(
      "#stock_form_packaging { background: white; border: 1px solid %inputBorder%; border-radius: 10px; }")));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 8, 12, 12);
  column->setSpacing(8);
  auto* head = new QHBoxLayout();
  head->addStretch(1);
  m_remove = kit::linkButton(QStringLiteral("Remove"), AppTheme::error, this,
                             AppIcons::pixmap(AppIcon::Delete, 16, AppTheme::error));
  m_remove->setObjectName(QStringLiteral("packaging_remove"));
  // The row does not delete itself. It passes its own pointer out, because the screen must first
  // take it off its list of packagings.
  connect(m_remove, &QPushButton::clicked, this, [this] { Q_EMIT removeRequested(this); });
  head->addWidget(m_remove);
  column->addLayout(head);
  column->addWidget(kit::text(QStringLiteral("Quantity*"), 13, QFont::Medium, AppTheme::onSurface, this));
  auto* pair = new QHBoxLayout();
  m_quantityField = kit::textField(QStringLiteral("packaging_quantity"),
                                   {.hint = QStringLiteral("Quantity"),
                                    .controller = m_quantityText,
                                    .keyboardType = TextInputType::number,
                                    .isDense = true},
                                   this);
  // The field has a hint but no label of its own, so a screen reader needs this name.
  if (m_quantityField->lineEdit()) {
    m_quantityField->lineEdit()->setAccessibleName(QStringLiteral("Quantity"));
  }
  pair->addWidget(m_quantityField, 2, Qt::AlignTop);
  m_quantityUnit = new kit::ChoiceField(QStringLiteral("Quantity unit"), QStringLiteral("Unit"), this);
  m_quantityUnit->setObjectName(QStringLiteral("packaging_quantity_unit"));
  pair->addWidget(m_quantityUnit, 1, Qt::AlignTop);
  column->addLayout(pair);
  m_unit = new kit::ChoiceField(QStringLiteral("Unit*"), QStringLiteral("Unit..."), this);
  m_unit->setObjectName(QStringLiteral("packaging_unit"));
  column->addWidget(m_unit);
  m_brandField =
      kit::textField(QStringLiteral("packaging_brand"),
                     {.label = QStringLiteral("Brand Name"), .controller = m_brandText, .isDense = true}, this);
  column->addWidget(m_brandField);
}

// The text is returned as typed, without trimming, so " 5" reaches checkPackaging with its space
// and fails the digits pattern.
QString StockFormPackaging::quantity() const { return m_quantityText->text(); }
QString StockFormPackaging::brand() const { return m_brandText->text(); }

// Works from its arguments alone, so it can be called without a form. The three results are filled
// independently, which lets one pass show the errors of the quantity and of both units together.
StockFormScreen::PackagingErrors StockFormScreen::checkPackaging(const QString& quantity,
                                                                 std::optional<qint64> quantityUnitId,
                                                                 std::optional<qint64> unitId,
                                                                 const std::optional<MeasurementUnitModel>& stockUnit,
                                                                 const QList<MeasurementUnitModel>& units) {
  PackagingErrors errors;
  static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
  if (quantity.isEmpty()) {
    errors.quantity = QStringLiteral("Required");
  } else if (!digits.match(quantity).hasMatch()) {
    errors.quantity = QStringLiteral("Whole number only");
  } else if (quantity.toDouble() <= 0) {
    // The pattern has already ruled out a sign, so only zeros such as "0" or "000" end up here.
    errors.quantity = kQuantityAboveZero;
  } else if (quantity.toDouble() > kit::kMaxQuantity) {
    // This compares the number as typed. A number within the limit can still exceed it once
    // converted, which the unit check below looks at.
    errors.quantity = kit::kQuantityLimitMessage;
  }
  if (!quantityUnitId) {
    errors.quantityUnit = QStringLiteral("Req");
  } else {
    // The pointer refers into the caller's list, which stays unchanged for the whole call. It
    // stays null when the chosen id is not among the loaded units.
    const MeasurementUnitModel* unit = nullptr;
    for (const MeasurementUnitModel& candidate : units) {
      if (candidate.id == *quantityUnitId) {
        unit = &candidate;
      }
    }
    // Both units need the same measurement type: a content in litres fails for a stock measured in
    // grams. The error also appears while no stock unit is chosen or when the content unit has no
    // type, since there is nothing to compare.
    if (!unit || !stockUnit || !unit->measurementTypeId || unit->measurementTypeId != stockUnit->measurementTypeId) {
      errors.quantityUnit = kSameMeasure;
    } else if (!validMultiplier(unit->baseMultiplier)) {
      // Runs only when the typed quantity has passed, so an earlier message is not overwritten,
      // and only after the unit's multiplier was found valid. The error goes to the quantity, as
      // that is the value to lower.
      errors.quantityUnit = kUnitSize;
    } else if (!errors.quantity && inventory::contentInStockUnit(quantity.toDouble(), unit->baseMultiplier,
                                                                 stockUnit->baseMultiplier) > kit::kMaxQuantity) {
      // The server keeps the content in the item's own unit: 1,000,000 kg of a gram item is too much.
      errors.quantity = kit::kQuantityLimitMessage;
    }
  }
  if (!unitId) {
    errors.unit = QStringLiteral("Required");
  }
  return errors;
}

// Builds the widgets first and connects the blocs last, because refreshUnits works on m_unitField.
// No packaging row is created here; an item may be saved without one.
StockFormScreen::StockFormScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_name(new TextEditingController(QString(), this)) {
  setObjectName(QStringLiteral("StockFormScreen"));
  kit::paintBackground(this, Qt::white);
  auto* column = kit::flushColumn(this);
  column->addWidget(kit::pageTitleBar(QStringLiteral("Add Item"), &context.router, this).widget);

  auto* page = new QWidget();
  kit::paintBackground(page, Qt::white);
  auto* body = new QVBoxLayout(page);
  body->setContentsMargins(16, 16, 16, 16);
  body->setSpacing(14);
  m_nameField = kit::textField(QStringLiteral("stock_form_name"),
                               {.label = QStringLiteral("Name"),
                                .hint = QStringLiteral("Name"),
                                .controller = m_name,
                                .validator = kit::requiredText(QStringLiteral("Name is required"))},
                               page);
  // The model starts empty and is filled when loadExistingNames gets its answer, so the completer
  // can be attached at once.
  m_names = new QStringListModel(this);
  m_completer = new QCompleter(m_names, this);
  m_completer->setCaseSensitivity(Qt::CaseInsensitive);
  // Matches anywhere in a name, so typing "rice" also suggests "Basmati Rice". The suggestions do
  // not restrict what may be typed.
  m_completer->setFilterMode(Qt::MatchContains);
  if (m_nameField->lineEdit()) {
    m_nameField->lineEdit()->setCompleter(m_completer);
    connect(m_nameField->lineEdit(), &QLineEdit::editingFinished, this, [this] { m_nameField->validate(); });
  }
  body->addWidget(m_nameField);
  m_unitField = new kit::ChoiceField(QStringLiteral("Measured in"), QStringLiteral("Loading units..."), page);
  m_unitField->setObjectName(QStringLiteral("stock_form_unit"));
  // The content units on offer depend on the stock's unit. The id passed along is ignored because
  // refreshUnits reads the choice from the field.
  connect(m_unitField, &kit::ChoiceField::chosen, this, [this](qint64) { refreshUnits(); });
  body->addWidget(m_unitField);
  auto* header = new QHBoxLayout();
  QLabel* heading = kit::text(QStringLiteral("PACKAGINGS"), 12, QFont::Medium, AppTheme::slateText, page);
  header->addWidget(heading, 1);
  m_addPackaging = kit::linkButton(QStringLiteral("Add"), AppTheme::primary, page,
                                   AppIcons::pixmap(AppIcon::Plus, 16, AppTheme::primary));
  m_addPackaging->setObjectName(QStringLiteral("stock_form_add_packaging"));
  m_addPackaging->setAccessibleName(QStringLiteral("Add packaging"));
  // The focus moves here and not in addPackaging, so a row added by code leaves the keyboard where
  // it is.
  connect(m_addPackaging, &QPushButton::clicked, this, [this] {
    StockFormPackaging* packaging = addPackaging();
    if (packaging->quantityField()->lineEdit()) {
      packaging->quantityField()->lineEdit()->setFocus(Qt::TabFocusReason);
    }
  });
  header->addWidget(m_addPackaging);
  body->addLayout(header);
  m_packagingBox = new QWidget(page);
  // Rows get a box of their own, so that later ones are appended below the heading and still above
  // the stretch that ends the page.
  m_packagingLayout = kit::flushColumn(m_packagingBox, 12);
  body->addWidget(m_packagingBox);
  body->addStretch(1);
  column->addWidget(kit::scrollArea(page, this), 1);

  // The bar is added to the outer column and not to the scrolled page, so the button stays in view
  // however many packagings there are.
  auto* bar = new QWidget(this);
  kit::paintBackground(bar, Qt::white);
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(16, 12, 16, 16);
  PrimaryButton::Options submit;
  // The explicit this-> is needed: inside this function the plain name submit means the local
  // options object, not the method.
  submit.onPressed = [this] { this->submit(); };
  submit.backgroundColor = AppTheme::primary;
  m_submit = new PrimaryButton(QStringLiteral("Add Stock"), submit, bar);
  m_submit->setObjectName(QStringLiteral("stock_form_submit"));
  m_gate = new SubmissionGate(this);
  m_gate->drive(m_submit);
  barLayout->addWidget(m_submit);
  column->addWidget(kit::divider(this));
  column->addWidget(bar);

  m_mutation = &context.providers.read<StockMutationBloc>();
  connect(m_mutation, &BlocBase::stateChanged, this, &StockFormScreen::onMutation);
  connect(&context.providers.read<MeasurementBloc>(), &BlocBase::stateChanged, this, &StockFormScreen::refreshUnits);
  // The units may have been loaded before this form opened, in which case no state change would
  // follow to fill the choices.
  refreshUnits();
  // Started without waiting, so the form can be used while the names load.
  detach(loadExistingNames(), QStringLiteral("inventory.stockForm"));
}

// Gives an empty list in every state other than the loaded one. Callers take empty to mean "not
// loaded yet", so a loaded state without units looks the same to them. The state is copied first,
// which keeps the pointer from get_if valid until the list is returned.
QList<MeasurementUnitModel> StockFormScreen::loadedUnits() const {
  const MeasurementState state = m_context.providers.read<MeasurementBloc>().state();
  if (const auto* loaded = std::get_if<MeasurementUnitsLoaded>(&state)) {
    return loaded->units;
  }
  return {};
}

// Finds the type by its name, ignoring case, so "Quantity" and "QUANTITY" both match. Without
// loaded types or a match it returns nothing, and refreshUnits then does not split the units.
std::optional<qint64> StockFormScreen::quantityTypeId() const {
  if (const auto& types = m_context.providers.read<MeasurementBloc>().measurementTypes()) {
    for (const MeasurementTypeModel& type : *types) {
      if (type.name.value_or(QString()).toLower() == QStringLiteral("quantity")) {
        return type.id;
      }
    }
  }
  return std::nullopt;
}

// Looks the chosen id up in the current list at each call instead of keeping a unit, so a changed
// multiplier is picked up. Returns nothing when no unit is chosen or the chosen one is no longer
// loaded.
std::optional<MeasurementUnitModel> StockFormScreen::stockUnit() const {
  const std::optional<qint64> id = m_unitField->currentId();
  for (const MeasurementUnitModel& unit : loadedUnits()) {
    if (id && unit.id == *id) {
      return unit;
    }
  }
  return std::nullopt;
}

QCoro::Task<> StockFormScreen::loadExistingNames() {
  // The form can be closed while the names are on their way. The guard is taken before the wait
  // and tested straight after it, before a member is touched.
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
  if (!branch) {
    co_return;
  }
  try {
    const QList<StockModel> stocks =
        co_await m_context.providers.read<InventoryLookup>().stocks(*branch, StockStockType::raw);
    if (!guard) {
      co_return;
    }
    // Stocks without a name are skipped, as they would only add blank suggestions. The model is
    // set once after the loop, not for each name.
    for (const StockModel& stock : stocks) {
      if (stock.name && !stock.name->isEmpty()) {
        m_existingNames << *stock.name;
      }
    }
    m_names->setStringList(m_existingNames);
  } catch (const std::exception& error) {
    // No suggestions.
    qCWarning(lcErrors) << "The stock names to suggest did not load:" << ErrorHandler::forLog(error);
  }
}

// Sorts the loaded units into the lists behind the choices. Units of the quantity type serve as
// package units and the rest as units to measure the stock in: "box" of that type goes to
// packageUnits, "gram" of a weight type to stockUnits.
void StockFormScreen::refreshUnits() {
  const QList<MeasurementUnitModel> units = loadedUnits();
  const bool loaded = !units.isEmpty();
  const std::optional<qint64> quantityType = quantityTypeId();
  QList<std::pair<QString, qint64>> stockUnits;
  QList<std::pair<QString, qint64>> packageUnits;
  for (const MeasurementUnitModel& unit : units) {
    // While the quantity type is unknown a unit goes into both lists, so neither choice is left
    // empty. Once it is known, a unit without a type counts as a stock unit only.
    if (!quantityType || unit.measurementTypeId != quantityType) {
      stockUnits.append({stockUnitLabel(unit), unit.id});
    }
    if (!quantityType || unit.measurementTypeId == quantityType) {
      packageUnits.append({stockUnitLabel(unit), unit.id});
    }
  }
  m_unitField->setHint(loaded ? QStringLiteral("Select unit...") : QStringLiteral("Loading units..."));
  m_unitField->setEntries(stockUnits);
  // Read after the stock field has its new entries, so the content units follow the choice as it
  // stands now.
  const std::optional<MeasurementUnitModel> own = stockUnit();
  QList<std::pair<QString, qint64>> contentUnits;
  for (const MeasurementUnitModel& unit : units) {
    // Without a stock unit, or with one that has no type, all units are offered; checkPackaging
    // still refuses a pair that does not match.
    if (!own || !own->measurementTypeId || unit.measurementTypeId == own->measurementTypeId) {
      contentUnits.append({unit.abbreviation.value_or(unit.name.value_or(QString())), unit.id});
    }
  }
  for (StockFormPackaging* packaging : m_packagings) {
    packaging->quantityUnitField()->setHint(loaded ? QStringLiteral("Unit") : QStringLiteral("..."));
    packaging->quantityUnitField()->setEntries(contentUnits);
    packaging->unitField()->setHint(loaded ? QStringLiteral("Unit...") : QStringLiteral("Loading..."));
    packaging->unitField()->setEntries(packageUnits);
  }
}

// The row has to be in m_packagings before refreshUnits runs, since that walks the list to fill
// the choices; otherwise the new row would stay without units.
StockFormPackaging* StockFormScreen::addPackaging() {
  auto* packaging = new StockFormPackaging(m_packagingBox);
  connect(packaging, &StockFormPackaging::removeRequested, this, [this](StockFormPackaging* gone) {
    // Off the list first, so that submit and refreshUnits no longer see the row.
    m_packagings.removeAll(gone);
    gone->hide();
    // This runs inside a signal of the row's own button, so deleting the row at once would destroy
    // the sender while it is still emitting.
    gone->deleteLater();
    // The button that had the focus is going away, so the keyboard is given a place that remains.
    m_addPackaging->setFocus(Qt::TabFocusReason);
    a11y::orderTabsAsTree(this);
  });
  m_packagings << packaging;
  m_packagingLayout->addWidget(packaging);
  refreshUnits();
  // Qt's default tab order follows creation, which would put a later row behind the submit button.
  a11y::orderTabsAsTree(this);
  return packaging;
}

// Runs all field checks before it gives up, so one press shows every error. After that come the
// branch, the input and the gate, and only then is the event added.
void StockFormScreen::submit() {
  if (m_gate->busy()) {
    return;
  }
  const QList<MeasurementUnitModel> units = loadedUnits();
  bool valid = m_nameField->validate();
  const std::optional<MeasurementUnitModel> own = stockUnit();
  if (!own) {
    m_unitField->setError(QStringLiteral("Select a unit"));
    valid = false;
  } else if (!validMultiplier(own->baseMultiplier)) {
    m_unitField->setError(kUnitSize);
    valid = false;
  } else {
    // Clears the message a former attempt may have left.
    m_unitField->setError(std::nullopt);
  }
  for (StockFormPackaging* packaging : m_packagings) {
    const PackagingErrors errors = checkPackaging(packaging->quantity(), packaging->quantityUnitField()->currentId(),
                                                  packaging->unitField()->currentId(), own, units);
    // Set even when there is no error, because an empty value removes the old message.
    packaging->quantityField()->setErrorText(errors.quantity);
    packaging->quantityUnitField()->setError(errors.quantityUnit);
    packaging->unitField()->setError(errors.unit);
    // Combined with the earlier result, so a row that passes cannot undo a failure found before
    // it.
    valid = errors.ok() && valid;
  }
  if (!valid || !m_mutation) {
    return;
  }
  const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
  if (!branch) {
    CustomSnackbar::show(this, QStringLiteral("No branch selected"));
    return;
  }
  QJsonObject input;
  input.insert(QStringLiteral("stockType"), QStringLiteral("raw"));
  input.insert(QStringLiteral("branchId"), *branch);
  input.insert(QStringLiteral("name"), m_name->text());
  // own holds a value here, as valid became false without one.
  input.insert(QStringLiteral("measurementUnitId"), own->id);
  // Without rows the key is left out altogether; no empty array is sent.
  if (!m_packagings.isEmpty()) {
    QJsonArray packagings;
    for (StockFormPackaging* packaging : m_packagings) {
      std::optional<double> quantityMultiplier;
      for (const MeasurementUnitModel& unit : units) {
        if (unit.id == packaging->quantityUnitField()->currentId()) {
          quantityMultiplier = unit.baseMultiplier;
        }
      }
      QJsonObject map;
      // The quantity goes out converted into the stock's unit, not as typed. The content unit
      // itself is not sent, so the conversion cannot be made up for later.
      map.insert(QStringLiteral("quantity"), inventory::contentInStockUnit(packaging->quantity().toDouble(),
                                                                           quantityMultiplier, own->baseMultiplier));
      // checkPackaging has refused rows without a package unit, so the id is present.
      map.insert(QStringLiteral("unit"), *packaging->unitField()->currentId());
      // An empty brand is sent as an explicit null, so the key is there for each packaging.
      map.insert(QStringLiteral("brandName"),
                 packaging->brand().isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(packaging->brand()));
      packagings.append(map);
    }
    input.insert(QStringLiteral("packagings"), packagings);
  }
  // Taken last, after the checks that can return early; a return after this point would leave the
  // gate busy and block further attempts.
  if (!m_gate->begin()) {
    return;
  }
  // Set before the event is added, because onMutation ignores states while m_request is empty and
  // could miss an early answer.
  m_request = newInventoryRequest();
  m_mutation->add(AddStockMutation{.input = input, .request = m_request});
}

// m_request is still filled only when the form goes away before its answer came; onMutation clears
// it on success and on failure.
StockFormScreen::~StockFormScreen() {
  if (!m_mutation || m_request.isEmpty()) {
    return;
  }
  // Left while the add was under way: its answer is still told, and a stock made is listed.
  auto answer = [mutation = m_mutation.data(), request = m_request] {
    return saveAnswerOf<StockMutationSuccess, StockMutationFailure>(mutation->state(), request);
  };
  Providers& providers = m_context.providers;
  // Refers to the context's providers and not to the form, for the same reason.
  auto refresh = [&providers](qint64 branch) { refreshStockList(providers, branch); };
  followLeftSave(m_context, *m_mutation, std::move(answer), std::move(refresh), SnackbarType::success);
}

// Called on each state change of the bloc, including those caused by other requests. Only an
// answer to m_request counts; while it is neither a success nor a failure, nothing happens.
void StockFormScreen::onMutation() {
  if (!m_mutation || m_request.isEmpty()) {
    return;
  }
  const SaveAnswer answer = saveAnswerOf<StockMutationSuccess, StockMutationFailure>(m_mutation->state(), m_request);
  if (answer.kind == SaveAnswer::Kind::Succeeded) {
    // Cleared before the pop, so that the destructor does not follow the same answer and report it
    // again.
    m_request.clear();
    CustomSnackbar::show(this, answer.message, SnackbarType::success);
    if (const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId()) {
      refreshStockList(m_context, *branch);
    }
    // The gate is not ended on success, which keeps a second add from starting while the form
    // closes.
    m_context.router.pop();
  } else if (answer.kind == SaveAnswer::Kind::Failed) {
    m_request.clear();
    // Opens the gate for another try with the entries still in place; the next submit takes a new
    // request name.
    m_gate->end();
    CustomSnackbar::show(this, answer.message, SnackbarType::error);
  }
}

}  // namespace velto

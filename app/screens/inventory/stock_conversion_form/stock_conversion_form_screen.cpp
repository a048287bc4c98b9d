/*
 * Adds or edits one packaging of a stock: the unit it is packed in and how much of a measurement
 * unit it holds. The chosen ids live in members, and refreshChoices() makes the combo boxes follow
 * them. The form opens with the given stock as the only choice; loadData() then brings in the
 * branch's stocks and the units and drops ids that are in neither list. submit() sends the input
 * under a new request, and onMutation() reacts only to the answer to that request, closing the
 * sheet on success and unlocking the button on failure.
 */
#include "screens/inventory/stock_conversion_form/stock_conversion_form_screen.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/conversion_mutation_bloc/conversion_mutation_bloc.h"
#include "blocs/inventory_bloc/command_states.h"
#include "blocs/inventory_lookup/inventory_lookup.h"
#include "blocs/measurement_bloc/measurement_bloc.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/custom_snackbar.h"
#include "widgets/custom_text_field.h"
#include "widgets/icon_button.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_numbers.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/text_editing_controller.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace velto {

namespace {

// A unit without a name can still be chosen: with id 7 it reads "Unit #7".
QString unitLabel(const MeasurementUnitModel& unit) {
  return unit.name.value_or(QStringLiteral("Unit #") + QString::number(unit.id));
}

}  // namespace

// The order of the checks decides the message: an empty text is "Required", while "abc", "0" and
// "-2" get the content message. A value equal to the limit passes. submit() relies on this check
// to have refused a text that is not a number.
std::optional<QString> StockConversionFormScreen::contentError(const QString& text) {
  if (text.isEmpty()) {
    return QStringLiteral("Required");
  }
  const std::optional<double> value = kit::parseDecimal(text);
  if (!value || *value <= 0) {
    return kContentMessage;
  }
  if (*value > kit::kMaxQuantity) {
    return kit::kQuantityLimitMessage;
  }
  return std::nullopt;
}

StockConversionFormScreen::StockConversionFormScreen(AppContext& context, StockModel stock,
                                                     std::optional<StockConversionModel> packaging, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_stock(std::move(stock)),
      m_packaging(std::move(packaging)),
      m_quantity(new TextEditingController(QString(), this)),
      m_brand(new TextEditingController(QString(), this)),
      m_barCode(new TextEditingController(QString(), this)) {
  const bool editing = m_packaging.has_value();
  const QString title = editing ? QStringLiteral("Edit Conversion") : QStringLiteral("Add Conversion");
  setObjectName(QStringLiteral("StockConversionFormScreen"));
  setMinimumWidth(520);
  setWindowTitle(title);
  setAccessibleName(title);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(AppTheme::themed(
      QStringLiteral("#StockConversionFormScreen { background: %surface%; border-top-left-radius: 16px; "
                     "border-top-right-radius: 16px; }")));
  m_stockId = m_stock.id;
  if (editing) {
    // The packaging's own stock wins over the stock the form was opened with, which only fills in
    // when the packaging names none.
    m_stockId = m_packaging->stockId.value_or(m_stock.id);
    m_packagingUnitId = m_packaging->packagingUnitId;
    m_unitId = m_packaging->unitId;
    // A packaging without a value leaves the field empty, so the check asks for one instead of
    // showing an invented 0.
    m_quantity->setText(m_packaging->value ? kit::plainNumber(*m_packaging->value) : QString());
    m_brand->setText(m_packaging->brandName.value_or(QString()));
    m_barCode->setText(m_packaging->barCode.value_or(QString()));
  }

  auto* column = kit::flushColumn(this);
  auto* header = new QHBoxLayout();
  header->setContentsMargins(16, 12, 8, 12);
  QLabel* heading = kit::text(title, 18, QFont::Bold, AppTheme::onSelectedFill, this);
  heading->setObjectName(QStringLiteral("sheet_title"));
  header->addWidget(heading, 1);
  auto* close = new IconButton(AppIcon::Close, AppTheme::slateText, 22, this);
  close->setObjectName(QStringLiteral("sheet_close"));
  connect(close, &QAbstractButton::clicked, this, [this] {
    // The form may not stand in a sheet, and then there is nothing to close.
    if (ModalSheet* sheet = ModalSheet::of(this)) {
      sheet->pop();
    }
  });
  header->addWidget(close);
  column->addLayout(header);
  column->addWidget(kit::divider(this));

  auto* form = new QWidget();
  kit::paintBackground(form, Qt::white);
  auto* fields = new QVBoxLayout(form);
  fields->setContentsMargins(16, 16, 16, 16);
  fields->setSpacing(16);
  m_stockField = new kit::ChoiceField(QStringLiteral("Stock Item"), QStringLiteral("Select stock..."), form);
  m_stockField->setObjectName(QStringLiteral("conversion_stock"));
  // An existing packaging keeps its stock; only a new one lets the user choose it.
  m_stockField->comboBox()->setEnabled(!editing);
  connect(m_stockField, &kit::ChoiceField::chosen, this, [this](qint64 id) {
    // The new stock is stored first and may then change the measurement type and the unit, so the
    // choices are refreshed last and show all three together.
    m_stockId = id;
    updateMeasurementType(id);
    refreshChoices();
  });
  fields->addWidget(m_stockField);
  m_packagingUnitField =
      new kit::ChoiceField(QStringLiteral("Packaging Unit"), QStringLiteral("e.g. packet, tin, bottle..."), form);
  m_packagingUnitField->setObjectName(QStringLiteral("conversion_packaging_unit"));
  // No other field depends on this choice, so nothing has to be refreshed.
  connect(m_packagingUnitField, &kit::ChoiceField::chosen, this, [this](qint64 id) { m_packagingUnitId = id; });
  fields->addWidget(m_packagingUnitField);
  m_unitField = new kit::ChoiceField(QStringLiteral("Measurement Unit"), QStringLiteral("e.g. kg, litre..."), form);
  m_unitField->setObjectName(QStringLiteral("conversion_unit"));
  connect(m_unitField, &kit::ChoiceField::chosen, this, [this](qint64 id) {
    m_unitId = id;
    // The label of the quantity names the unit, so it has to follow: a unit named "kg" turns it
    // into "Qty in kg".
    refreshChoices();
  });
  fields->addWidget(m_unitField);

  m_quantityField = kit::textField(QStringLiteral("conversion_quantity"),
                                   {.label = QStringLiteral("Qty per package"),
                                    .controller = m_quantity,
                                    .keyboardType = TextInputType::number,
                                    .validator = [](const QString& typed) { return contentError(typed); },
                                    .fillColor = AppTheme::hoverFill},
                                   form);
  fields->addWidget(m_quantityField);
  m_brandField = kit::textField(QStringLiteral("conversion_brand"),
                                {.label = QStringLiteral("Brand Name"),
                                 .controller = m_brand,
                                 .validator = kit::requiredText(QStringLiteral("Required")),
                                 .fillColor = AppTheme::hoverFill},
                                form);
  fields->addWidget(m_brandField);
  // The bar code has no validator because it is optional; submit() leaves it out when it is empty.
  m_barCodeField = kit::textField(
      QStringLiteral("conversion_bar_code"),
      {.label = QStringLiteral("Bar Code"), .controller = m_barCode, .fillColor = AppTheme::hoverFill}, form);
  fields->addWidget(m_barCodeField);
  fields->addStretch(1);
  column->addWidget(kit::scrollArea(form, this), 1);
  column->addWidget(kit::divider(this));

  m_submit = kit::filledButton(editing ? QStringLiteral("Save Changes") : QStringLiteral("Add Conversion"), this);
  m_submit->setObjectName(QStringLiteral("conversion_submit"));
  connect(m_submit, &QPushButton::clicked, this, &StockConversionFormScreen::submit);
  auto* bottom = new QHBoxLayout();
  bottom->setContentsMargins(16, 12, 16, 16);
  bottom->addWidget(m_submit);
  column->addLayout(bottom);

  m_mutation = &context.providers.read<ConversionMutationBloc>();
  connect(m_mutation, &BlocBase::stateChanged, this, &StockConversionFormScreen::onMutation);
  // Until the lists arrive, the given stock is the only one offered and there are no units yet.
  m_stocks = {m_stock};
  refreshChoices();
  // Started last, because a load that finishes at once already writes to the fields created above.
  detach(loadData(), QStringLiteral("inventory.conversionForm"));
}

// Works on local lists and replaces the members only after the stocks have arrived, so a failed
// load leaves the form as it was. The ids are checked against the new lists before the fields are
// refreshed.
QCoro::Task<> StockConversionFormScreen::loadData() {
  const AwaitGuard guard = m_awaits.guard();
  try {
    QList<StockModel> stocks;
    // Without a selected branch the list stays empty, and the form's own stock is added to it
    // further down.
    if (const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId()) {
      stocks = co_await m_context.providers.read<InventoryLookup>().stocks(*branch);
    }
    // The form may have been closed during the wait; from here on its members are used.
    if (!guard) {
      co_return;
    }
    QList<MeasurementUnitModel> units;
    const MeasurementState state = m_context.providers.read<MeasurementBloc>().state();
    if (const auto* loaded = std::get_if<MeasurementUnitsLoaded>(&state)) {
      units = loaded->units;
    }
    // The choice fields tell their entries apart by id, so an id may appear only once. The first
    // entry wins: ids 3, 5, 3 become 3, 5.
    QSet<qint64> seen;
    QList<MeasurementUnitModel> distinctUnits;
    for (const MeasurementUnitModel& unit : units) {
      if (!seen.contains(unit.id)) {
        seen.insert(unit.id);
        distinctUnits << unit;
      }
    }
    // The set is used again for stocks. Without clearing it, a stock whose id equals that of a
    // unit would be taken for a duplicate and left out.
    seen.clear();
    QList<StockModel> distinctStocks;
    for (const StockModel& stock : stocks) {
      if (!seen.contains(stock.id)) {
        seen.insert(stock.id);
        distinctStocks << stock;
      }
    }
    // By now the set holds the ids of the loaded stocks. The stock the form was opened for stays
    // available even when the branch's list does not contain it.
    if (!seen.contains(m_stock.id)) {
      distinctStocks.prepend(m_stock);
    }
    m_stocks = distinctStocks;
    m_units = distinctUnits;
    auto has = [](const auto& list, std::optional<qint64> id) {
      return id && std::any_of(list.cbegin(), list.cend(), [&](const auto& entry) { return entry.id == *id; });
    };
    // An id without an entry would be sent although the user cannot see it in the field. Once it
    // is reset, submit() marks the field as required.
    if (!has(m_stocks, m_stockId)) {
      m_stockId.reset();
    }
    if (!has(m_units, m_packagingUnitId)) {
      m_packagingUnitId.reset();
    }
    if (!has(m_units, m_unitId)) {
      m_unitId.reset();
    }
    // Only a missing unit is proposed from the stock, so a packaging being edited keeps the unit
    // it was saved with.
    if (!m_unitId && m_stockId) {
      updateMeasurementType(*m_stockId);
    }
    // The type follows the chosen unit, because refreshChoices() offers only units of this type.
    if (m_unitId && m_stockId) {
      for (const MeasurementUnitModel& unit : m_units) {
        if (unit.id == *m_unitId) {
          m_typeId = unit.measurementTypeId;
        }
      }
    }
  } catch (const std::exception& error) {
    // The lists stay as they were; the chosen ids stay chosen.
    qCWarning(lcErrors) << "The stock items of the packaging form did not load:" << ErrorHandler::forLog(error);
  }
  // This point is also reached after an exception, when the guard has not been tested since the
  // wait.
  if (guard) {
    m_loaded = true;
    refreshChoices();
  }
}

// Finds the unit in which the stock's balance is written, takes over its measurement type and
// selects the first unit of that type, which need not be the one found. With gram and kilogram of
// type 1 and litre of type 2, a balance in "kilogram" gives type 1 and selects gram.
void StockConversionFormScreen::updateMeasurementType(qint64 stockId) {
  const auto stock =
      std::find_if(m_stocks.cbegin(), m_stocks.cend(), [&](const StockModel& s) { return s.id == stockId; });
  // Leaving here keeps the type and unit chosen so far. The test for an empty list also protects
  // first() below, which needs at least one element.
  if (stock == m_stocks.cend() || !stock->balanceUnit || m_units.isEmpty()) {
    return;
  }
  const QString wanted = *stock->balanceUnit;
  // The first unit stands in when the balance text matches none, so its type is used then.
  const MeasurementUnitModel* match = &m_units.first();
  for (const MeasurementUnitModel& unit : m_units) {
    // The comparison is exact, including upper and lower case: "KG" does not find a unit
    // abbreviated "kg".
    if (unit.name == wanted || unit.abbreviation == wanted || unit.plural == wanted) {
      match = &unit;
      break;
    }
  }
  m_typeId = match->measurementTypeId;
  // The search meets at least the matched unit itself, so it ends with a unit selected.
  for (const MeasurementUnitModel& unit : m_units) {
    if (unit.measurementTypeId == m_typeId) {
      m_unitId = unit.id;
      break;
    }
  }
}

// Fills the three choice fields from the loaded lists and the chosen ids. It changes none of those
// ids, so it can be called after any change to them.
void StockConversionFormScreen::refreshChoices() {
  QList<std::pair<QString, qint64>> stocks;
  for (const StockModel& stock : m_stocks) {
    stocks.append({stock.name.value_or(QStringLiteral("Stock #") + QString::number(stock.id)), stock.id});
  }
  // The entries go in before the current id, so that the id has an entry to select.
  m_stockField->setEntries(stocks);
  m_stockField->setCurrentId(m_stockId);

  // Stays empty when the types are not loaded or none is called "quantity" in any letter case; the
  // packaging field then offers every unit.
  std::optional<qint64> quantityType;
  if (const auto& types = m_context.providers.read<MeasurementBloc>().measurementTypes()) {
    for (const MeasurementTypeModel& type : *types) {
      if (type.name.value_or(QString()).toLower() == QStringLiteral("quantity")) {
        quantityType = type.id;
        break;
      }
    }
  }
  QList<std::pair<QString, qint64>> packagingUnits;
  QList<std::pair<QString, qint64>> units;
  for (const MeasurementUnitModel& unit : m_units) {
    // Packaging units are those of the quantity type, measurement units those of the stock's type.
    // With quantity as type 1 and m_typeId 2, a packet of type 1 goes to the first list and a
    // kilogram of type 2 to the second.
    if (!quantityType || unit.measurementTypeId == quantityType) {
      packagingUnits.append({unitLabel(unit), unit.id});
    }
    if (!m_typeId || unit.measurementTypeId == m_typeId) {
      units.append({unitLabel(unit), unit.id});
    }
  }
  m_packagingUnitField->setEntries(packagingUnits);
  m_packagingUnitField->setCurrentId(m_packagingUnitId);
  m_unitField->setEntries(units);
  m_unitField->setCurrentId(m_unitId);
  const QString label = m_unitId ? QStringLiteral("Qty in ") + unitName(m_unitId) : QStringLiteral("Qty per package");
  if (m_quantityField->labelWidget()) {
    m_quantityField->labelWidget()->setText(label);
  }
  // The accessible name follows the visible label, so a screen reader names the same unit.
  if (m_quantityField->lineEdit()) {
    m_quantityField->lineEdit()->setAccessibleName(label);
  }
}

// An unknown id, a unit without a name and no id at all give "units", so the label can still read
// "Qty in units".
QString StockConversionFormScreen::unitName(std::optional<qint64> unitId) const {
  for (const MeasurementUnitModel& unit : m_units) {
    if (unitId && unit.id == *unitId && unit.name) {
      return *unit.name;
    }
  }
  return QStringLiteral("units");
}

void StockConversionFormScreen::submit() {
  // A second click during a save would replace m_request, and the answer to the first save would
  // no longer be recognised.
  if (m_submitting) {
    return;
  }
  const QString required = QStringLiteral("Required");
  bool valid = true;
  m_stockField->setError(m_stockId ? std::nullopt : std::optional<QString>(required));
  m_packagingUnitField->setError(m_packagingUnitId ? std::nullopt : std::optional<QString>(required));
  m_unitField->setError(m_unitId ? std::nullopt : std::optional<QString>(required));
  valid = m_stockId && m_packagingUnitId && m_unitId;
  // validate() stands to the left of && so that it runs, and shows its message, even when an
  // earlier field has failed.
  valid = m_quantityField->validate() && valid;
  valid = m_brandField->validate() && valid;
  if (!valid || !m_stock.branchId || !m_mutation) {
    return;
  }
  // The button is locked only after all the checks, so a form that sends nothing stays usable.
  setSubmitting(true);
  QJsonObject input;
  input.insert(QStringLiteral("stockId"), *m_stockId);
  input.insert(QStringLiteral("unitId"), *m_unitId);
  // Read without a test, because the quantity field's validator has already refused a text that is
  // not a number.
  input.insert(QStringLiteral("value"), *kit::parseDecimal(m_quantity->text()));
  input.insert(QStringLiteral("brandName"), m_brand->text());
  input.insert(QStringLiteral("packagingUnitId"), *m_packagingUnitId);
  if (!m_barCode->text().isEmpty()) {
    input.insert(QStringLiteral("barCode"), m_barCode->text());
  }
  // Set before the event is added: a bloc that answers at once reaches onMutation(), which
  // compares the answer with this request.
  m_request = newInventoryRequest();
  if (m_packaging) {
    m_mutation->add(UpdateConversionMutation{
        .branchId = *m_stock.branchId, .id = m_packaging->id, .input = input, .request = m_request});
  } else {
    m_mutation->add(AddConversionMutation{.branchId = *m_stock.branchId, .input = input, .request = m_request});
  }
}

// Keeps the flag and the button in step. The flag blocks a second submit and also tells
// onMutation() that an answer is expected.
void StockConversionFormScreen::setSubmitting(bool submitting) {
  m_submitting = submitting;
  m_submit->setEnabled(!submitting);
  m_submit->setText(submitting ? QStringLiteral("Saving...")
                               : (m_packaging ? QStringLiteral("Save Changes") : QStringLiteral("Add Conversion")));
}

void StockConversionFormScreen::onMutation() {
  // The bloc also changes state for saves started elsewhere, which are ignored while this form
  // waits for nothing.
  if (!m_mutation || !m_submitting) {
    return;
  }
  // Only the answer to this form's own save (a deletion on the stock's page is not it).
  const SaveAnswer answer =
      saveAnswerOf<ConversionMutationSuccess, ConversionMutationFailure>(m_mutation->state(), m_request);
  if (answer.kind == SaveAnswer::Kind::Succeeded) {
    // The message is shown before the sheet is closed, while this widget is still in place. The
    // submitting flag stays set, so the button cannot send the same packaging again while the
    // sheet goes away.
    CustomSnackbar::show(this, answer.message, SnackbarType::success);
    if (ModalSheet* sheet = ModalSheet::of(this)) {
      // The value true sets a finished save apart from the close button, which pops the sheet
      // without a result.
      sheet->pop(true);
    }
  } else if (answer.kind == SaveAnswer::Kind::Failed) {
    // The fields keep what was typed, so the user can correct it and send again under a new
    // request.
    setSubmitting(false);
    CustomSnackbar::show(this, answer.message, SnackbarType::error);
  }
}

}  // namespace velto

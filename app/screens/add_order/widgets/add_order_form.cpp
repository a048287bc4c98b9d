/*
 * Builds the order form from values its owner holds and writes each choice back to them. A click
 * on an order type or a confirmed table sheet sets a notifier, and the notifier's change signal
 * brings the form up to date. A new order type or product setup state schedules a rebuild of the
 * whole content, because the type decides which fields exist. Table changes refresh just the table
 * part, and a field error goes straight to the field on show. The notifiers and controllers are
 * held by reference, so they must outlive the form.
 */
#include "screens/add_order/widgets/add_order_form.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "blocs/property_bloc/property_bloc.h"
#include "core/bloc/optional_provider.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "screens/add_order/widgets/table_selection_sheet.h"
#include "widgets/custom_text_field.h"
#include "widgets/focus_keys.h"
#include "widgets/kit_layout.h"
#include "widgets/order_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velto {

namespace {

// An absent type gives an empty name, so it counts as none of the three kinds. "Dine In" becomes
// "dine in", with the space kept.
QString lowerName(const std::optional<OrderTypeModel>& type) { return type ? type->name.toLower() : QString(); }

// Drops spaces as well as case, so "Dine In" and "DineIn" both give "dinein". The type selector
// filters the loaded types by this form of the name.
QString compactName(const OrderTypeModel& type) {
  QString name = type.name;
  name.remove(QLatin1Char(' '));
  return name.toLower();
}

QLabel* formLabel(const QString& text, QWidget* parent) {
  return kit::text(text, 13, QFont::DemiBold, AppTheme::onSurface, parent);
}

}  // namespace

bool isDineIn(const std::optional<OrderTypeModel>& type) { return lowerName(type) == QStringLiteral("dine in"); }
bool isDelivery(const std::optional<OrderTypeModel>& type) { return lowerName(type) == QStringLiteral("delivery"); }
bool isPickup(const std::optional<OrderTypeModel>& type) { return lowerName(type) == QStringLiteral("pickup"); }

AddOrderForm::AddOrderForm(AppContext& context, AddOrderInputs inputs, Options options, QWidget* parent)
    : QWidget(parent), m_context(context), m_inputs(inputs), m_options(std::move(options)) {
  setObjectName(QStringLiteral("AddOrderForm"));
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(0, 0, 0, 0);
  // Both blocs are optional. Their pointers can stay null, so each use further down checks them
  // first.
  m_properties = followIfProvided<PropertyBloc>(m_context.providers, this, &AddOrderForm::refreshTableChoice);
  m_setup = followIfProvided<ProductSetupBloc>(m_context.providers, this, &AddOrderForm::scheduleRebuild);
  // A click on a type card sets this value, and the rebuild that follows replaces that very card.
  connect(&m_inputs.orderType, &ValueNotifierBase::changed, this, &AddOrderForm::scheduleRebuild);
  connect(&m_inputs.selectedTables, &ValueNotifierBase::changed, this, &AddOrderForm::refreshTableChoice);
  connect(&m_inputs.tableError, &ValueNotifierBase::changed, this, &AddOrderForm::refreshTableChoice);
  // The field is passed as a pointer to member and looked up when the error changes. A rebuild
  // replaces the field widgets, so a widget pointer captured here would dangle. A field the
  // current type doesn't show is null and gets skipped; buildTextField gives it the error when it
  // is next built.
  const auto follow = [this](ErrorNotifier* error, CustomTextField* AddOrderForm::*field) {
    connect(error, &ValueNotifierBase::changed, this, [this, error, field] {
      if (CustomTextField* shown = this->*field) {
        shown->setErrorText(error->value());
      }
    });
  };
  follow(&m_inputs.nameError, &AddOrderForm::m_name);
  follow(&m_inputs.phoneError, &AddOrderForm::m_phone);
  follow(&m_inputs.addressError, &AddOrderForm::m_address);
  follow(&m_inputs.emailError, &AddOrderForm::m_email);
  // The first build runs directly, so the field accessors already match the order type when the
  // constructor returns.
  rebuild();
}

// Ties a new field to the owner's controller and starts it with the current error. The typed text
// lives in the controller, so replacing the field in a rebuild doesn't lose it, and an error set
// while the field was absent still shows.
CustomTextField* AddOrderForm::buildTextField(const QString& label, const QString& hint,
                                              TextEditingController& controller, ErrorNotifier& error, QWidget* parent,
                                              QVBoxLayout* column) {
  CustomTextFieldOptions options;
  options.label = label;
  options.hint = hint;
  options.controller = &controller;
  options.readOnly = m_options.readOnly;
  options.errorText = error.value();
  auto* field = new CustomTextField(options, parent);
  column->addWidget(field);
  return field;
}

// Replaces the whole content widget instead of adapting it. Delivery shows address, name, phone
// and email; pickup shows the same without the address; dine in and any other type show the name
// alone. The focused widget is remembered by its key, because the widget itself is thrown away.
void AddOrderForm::rebuild() {
  // Must be read before the old content is hidden, since hiding a widget takes the focus away from
  // it.
  const QString focus = order_ui::focusedKey(m_content);
  if (m_content) {
    // The old content stays in the layout until the event loop deletes it. Hiding it keeps it from
    // taking up space next to the new content in the meantime.
    m_content->hide();
    m_content->deleteLater();
  }
  // These point into the old content. Fields the new type leaves out must read as null, both for
  // the accessors and for the error handlers set up in the constructor.
  m_tableChoice = nullptr;
  m_typeChoices.clear();
  m_name = m_phone = m_email = m_address = nullptr;
  m_content = new QWidget(this);
  auto* column = kit::flushColumn(m_content, 6);
  const std::optional<OrderTypeModel> type = m_inputs.orderType.value();
  const bool dineIn = isDineIn(type);
  const bool delivery = isDelivery(type);
  const bool pickup = isPickup(type);

  if (!m_options.hideOrderType && !m_options.isMart) {
    column->addWidget(formLabel(QStringLiteral("Order Type"), m_content));
    // The selector is null while there are no types to offer; the label then stands alone.
    if (QWidget* selector = buildOrderTypeSelector(m_content)) {
      column->addWidget(selector);
    }
    column->addSpacing(10);
  }
  // A mart order shows no table choice, even when its type is dine in.
  const bool showTable = !m_options.isMart && dineIn;
  if (showTable || m_options.statusControl) {
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    if (showTable) {
      auto* cell = new QVBoxLayout();
      cell->setSpacing(6);
      cell->addWidget(formLabel(QStringLiteral("Table"), m_content));
      cell->addWidget(buildTableChoice(m_content));
      row->addLayout(cell, 1);
    }
    if (m_options.statusControl) {
      auto* cell = new QVBoxLayout();
      cell->setSpacing(6);
      cell->addWidget(formLabel(QStringLiteral("Status"), m_content));
      // The status control belongs to the options and is reused by each rebuild. Moving it under
      // the new content takes it out of the old one, whose pending deletion would otherwise
      // destroy it too.
      m_options.statusControl->setParent(m_content);
      cell->addWidget(m_options.statusControl);
      // Next to the table the control keeps its own width and the table cell stretches; alone, it
      // takes the whole row.
      row->addLayout(cell, showTable ? 0 : 1);
    }
    column->addLayout(row);
    column->addSpacing(10);
  }
  if (delivery) {
    m_address = buildTextField(QStringLiteral("Address"), QStringLiteral("Enter delivery address"), m_inputs.address,
                               m_inputs.addressError, m_content, column);
  }
  m_name = buildTextField(dineIn ? QStringLiteral("Customer name (Optional)") : QStringLiteral("Customer name"),
                          QStringLiteral("Enter customer name"), m_inputs.customerName, m_inputs.nameError, m_content,
                          column);
  if (delivery || pickup) {
    m_phone = buildTextField(QStringLiteral("Phone number"), QStringLiteral("Enter phone number"), m_inputs.phone,
                             m_inputs.phoneError, m_content, column);
    // The line edit holds at most 10 characters, so a longer pasted number is cut after the tenth.
    m_phone->lineEdit()->setMaxLength(10);
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email = buildTextField(QStringLiteral("Email (Optional)"), QStringLiteral("Enter email address"), m_inputs.email,
                             m_inputs.emailError, m_content, column);
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  }
  // Gives each field on show a fixed key, so the focus can return to the same field although its
  // widget is new. Fields left null for this type are skipped.
  for (auto [field, key] : {std::pair{m_address, "address"}, std::pair{m_name, "name"}, std::pair{m_phone, "phone"},
                            std::pair{m_email, "email"}}) {
    if (field && field->lineEdit()) {
      field->lineEdit()->setProperty(order_ui::kFocusKey, QString::fromLatin1(key));
    }
  }
  m_column->addWidget(m_content);
  m_content->show();
  // Runs once m_content is the new widget: the table part was built empty, and the read-only chips
  // are looked up inside m_content.
  refreshTableChoice();
  order_ui::restoreFocus(m_content, focus);
}

// Gives a plain box with the selected name when read-only, else one card per offered type. The
// result is null when the setup bloc is absent, not loaded yet or has none of the three kinds; the
// constructor follows that bloc, so its later states lead to another build.
QWidget* AddOrderForm::buildOrderTypeSelector(QWidget* parent) {
  const std::optional<OrderTypeModel> selected = m_inputs.orderType.value();
  if (m_options.readOnly) {
    auto* box = new OrderRoundedBox(parent);
    box->setLook(AppTheme::lightGreyFill, AppTheme::inputBorder, 1, AppTheme::inputRadius);
    box->setFixedHeight(44);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 0, 12, 0);
    row->addWidget(kit::text(selected ? selected->name : QString(), 14, QFont::Normal, AppTheme::onSurface, box));
    return box;
  }
  if (!m_setup) {
    return nullptr;
  }
  const auto* loaded = std::get_if<ProductSetupLoaded>(&m_setup->state());
  if (!loaded || loaded->orderTypes.isEmpty()) {
    return nullptr;
  }
  // Keeps the loaded order and leaves out types of any other name.
  QList<OrderTypeModel> candidates;
  for (const OrderTypeModel& type : loaded->orderTypes) {
    const QString name = compactName(type);
    if (name == QStringLiteral("dinein") || name == QStringLiteral("delivery") || name == QStringLiteral("pickup")) {
      candidates.append(type);
    }
  }
  if (candidates.isEmpty()) {
    return nullptr;
  }
  auto* holder = new QWidget(parent);
  auto* row = kit::flushRow(holder, 12);
  for (const OrderTypeModel& type : candidates) {
    // Compared by id. The look below is fixed at build time, so a new selection shows its border
    // and bold name only after the rebuild.
    const bool isSelected = selected && selected->id == type.id;
    auto* choice = new OrderTapCard(holder);
    choice->setObjectName(QStringLiteral("order_type_choice"));
    choice->setProperty(order_ui::kFocusKey, QStringLiteral("type:%1").arg(type.id));
    choice->setAccessibleName(type.name);
    choice->setCheckable(true);
    choice->setChecked(isSelected);
    a11y::describe(choice, QAccessible::RadioButton);
    choice->setFixedHeight(42);
    choice->setLook(Qt::white, isSelected ? AppTheme::primary : AppTheme::inputBorder, isSelected ? 2 : 1, 10);
    auto* line = new QHBoxLayout(choice);
    line->setContentsMargins(8, 0, 8, 0);
    auto* name = new OrderElidedLabel(type.name, choice);
    name->setAlignment(Qt::AlignCenter);
    name->setFont(AppTheme::font(14, isSelected ? QFont::Bold : QFont::Normal));
    AppTheme::setTextColor(name, isSelected ? AppTheme::primary : AppTheme::onSurface);
    line->addWidget(name);
    // The type is captured by value, because the candidates list is gone by the time of a click.
    connect(choice, &QAbstractButton::clicked, this, [this, type] { m_inputs.orderType.setValue(type); });
    row->addWidget(choice, 1);
    m_typeChoices.append(choice);
  }
  return holder;
}

// Builds only the frame of the table part: an empty chip holder when read-only, else a button with
// an empty label. m_tableChoice stays null in read-only mode. The object names set here are what
// refreshTableChoice searches for, so both places must change together.
QWidget* AddOrderForm::buildTableChoice(QWidget* parent) {
  if (m_options.readOnly) {
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("table_chips"));
    return holder;  // filled by refreshTableChoice
  }
  m_tableChoice = new OrderTapCard(parent);
  m_tableChoice->setObjectName(QStringLiteral("table_choice"));
  m_tableChoice->setProperty(order_ui::kFocusKey, QStringLiteral("table"));
  m_tableChoice->setFixedHeight(44);
  auto* row = new QHBoxLayout(m_tableChoice);
  row->setContentsMargins(12, 0, 10, 0);
  row->setSpacing(8);
  auto* text = new OrderElidedLabel(QString(), m_tableChoice);
  text->setObjectName(QStringLiteral("table_choice_text"));
  text->setFont(AppTheme::font(14));
  row->addWidget(text, 1);
  row->addWidget(AppIcons::label(AppIcon::ChevronDown, 18, AppTheme::mutedText, m_tableChoice));
  connect(m_tableChoice, &QAbstractButton::clicked, this, &AddOrderForm::showTableSelectionSheet);
  return m_tableChoice;
}

// Writes the selected tables into whichever table part exists. It also runs on notifier changes
// while no table part is shown, for example for a delivery order, and then returns without doing
// anything.
void AddOrderForm::refreshTableChoice() {
  const QList<PropertyModel> tables = m_inputs.selectedTables.value();
  if (m_options.readOnly) {
    auto* holder = m_content ? m_content->findChild<QWidget*>(QStringLiteral("table_chips")) : nullptr;
    if (!holder) {
      return;
    }
    // A widget can have just one layout, so the old one goes before a new row is made. Deleting a
    // layout leaves its widgets alive, which is why the old chips are removed separately.
    delete holder->layout();
    for (QWidget* child : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      child->deleteLater();
    }
    auto* row = kit::flushRow(holder, 8);
    if (tables.isEmpty()) {
      row->addWidget(kit::text(QStringLiteral("No table selected"), 14, QFont::Medium, AppTheme::error, holder));
    }
    for (const PropertyModel& table : tables) {
      auto* chip = new OrderRoundedBox(holder);
      chip->setLook(AppTheme::withOpacity(AppTheme::primary, 0.08), AppTheme::primary, 1, 14);
      auto* line = new QHBoxLayout(chip);
      line->setContentsMargins(8, 4, 10, 4);
      line->setSpacing(4);
      line->addWidget(AppIcons::label(AppIcon::Chair, 14, AppTheme::primary, chip));
      line->addWidget(kit::text(table.name, 13, QFont::Medium, AppTheme::primary, chip));
      row->addWidget(chip);
    }
    row->addStretch(1);
    return;
  }
  if (!m_tableChoice) {
    return;
  }
  QStringList names;
  for (const PropertyModel& table : tables) {
    names << table.name;
  }
  auto* text = m_tableChoice->findChild<OrderElidedLabel*>(QStringLiteral("table_choice_text"));
  const bool error = m_inputs.tableError.value();
  if (text) {
    // Two tables named T1 and T2 read "T1, T2"; the label shortens what doesn't fit, while the
    // accessible name carries the full text.
    text->setFullText(names.isEmpty() ? QStringLiteral("Select table") : names.join(QStringLiteral(", ")));
    AppTheme::setTextColor(text, names.isEmpty() ? AppTheme::hintText : AppTheme::onSurface);
  }
  m_tableChoice->setAccessibleName(QStringLiteral("Table: ") + (names.isEmpty() ? QStringLiteral("Select table")
                                                                                : names.join(QStringLiteral(", "))));
  m_tableChoice->setAccessibleDescription(error ? QStringLiteral("Choose a table") : QString());
  m_tableChoice->setLook(Qt::white, error ? AppTheme::error : AppTheme::inputBorder, error ? 2 : 1,
                         AppTheme::inputRadius);
}

// Opens the sheet with the loaded tables, the current selection and the occupied ids as they are
// at this moment. The choice comes back later through the callback, which sets the owner's
// notifier and so refreshes the button.
void AddOrderForm::showTableSelectionSheet() {
  if (!m_properties) {
    return;
  }
  const auto* loaded = std::get_if<PropertyLoaded>(&m_properties->state());
  if (!loaded) {
    return;
  }
  // A copy, so the callback matches the returned ids against the tables the user was offered, even
  // if the bloc has moved to another state by then.
  const QList<PropertyModel> offered = loaded->properties;
  QList<qint64> selectedIds;
  for (const PropertyModel& table : m_inputs.selectedTables.value()) {
    selectedIds.append(table.id);
  }
  const QSet<qint64> occupied = m_options.occupiedTables ? m_options.occupiedTables() : QSet<qint64>();
  const AwaitGuard guard = m_awaits.guard();
  TablesNotifier* tables = &m_inputs.selectedTables;
  TableSelectionSheet::open(this, offered, selectedIds, occupied, [guard, tables, offered](QList<qint64> ids) {
    // The form may be gone when the sheet answers; the guard is tested before the owner's notifier
    // is touched through the raw pointer.
    if (!guard) {
      return;
    }
    QList<PropertyModel> chosen;
    // Walks the offered tables, not the ids, so the result follows the sheet's order and unknown
    // ids drop out. With tables 4, 7, 9 offered and ids 9, 4 returned, the selection becomes 4, 9.
    for (const PropertyModel& table : offered) {
      if (ids.contains(table.id)) {
        chosen.append(table);
      }
    }
    tables->setValue(chosen);
  });
}

}  // namespace velto

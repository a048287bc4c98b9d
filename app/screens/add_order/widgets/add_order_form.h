#pragma once

#include "core/utils/await_guard.h"
#include "core/utils/value_notifier.h"
#include "models/order_type_model/order_type_model.h"
#include "models/property_model/property_model.h"
#include "widgets/deferred_call.h"
#include "widgets/text_editing_controller.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace velto {

struct AppContext;
class CustomTextField;
class OrderTapCard;
class PropertyBloc;
class ProductSetupBloc;

using OrderTypeNotifier = ValueNotifier<std::optional<OrderTypeModel>>;
using TablesNotifier = ValueNotifier<QList<PropertyModel>>;
using ErrorNotifier = ValueNotifier<std::optional<QString>>;
using FlagNotifier = ValueNotifier<bool>;

// The order input an owner screen keeps and the form shows and changes.
struct AddOrderInputs {
  OrderTypeNotifier& orderType;
  TextEditingController& customerName;
  TextEditingController& address;
  TextEditingController& phone;
  TextEditingController& email;
  TablesNotifier& selectedTables;
  ErrorNotifier& nameError;
  ErrorNotifier& phoneError;
  ErrorNotifier& addressError;
  ErrorNotifier& emailError;
  FlagNotifier& tableError;
};

// Which of the three order-type kinds a type is (its name lower-cased, exactly).
bool isDineIn(const std::optional<OrderTypeModel>& type);
bool isDelivery(const std::optional<OrderTypeModel>& type);
bool isPickup(const std::optional<OrderTypeModel>& type);

// The order information: order type, table, customer name, phone, e-mail and delivery address,
// each shown only for the order types that use it. It keeps no state of its own: every edit goes
// straight into the owner's values.
class AddOrderForm : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    bool isMart = false;
    bool readOnly = false;
    bool hideOrderType = false;
    QWidget* statusControl = nullptr;
    // The ids of the tables open orders hold (marked "Occupied" in the table sheet).
    std::function<QSet<qint64>()> occupiedTables;
  };

  AddOrderForm(AppContext& context, AddOrderInputs inputs, Options options, QWidget* parent = nullptr);

  OrderTapCard* tableChoice() const { return m_tableChoice; }
  QList<OrderTapCard*> orderTypeChoices() const { return m_typeChoices; }
  CustomTextField* nameField() const { return m_name; }
  CustomTextField* phoneField() const { return m_phone; }
  CustomTextField* emailField() const { return m_email; }
  CustomTextField* addressField() const { return m_address; }
  // Opens the table sheet for the tables the table state holder has loaded (nothing otherwise).
  void showTableSelectionSheet();

 private:
  void scheduleRebuild() { m_rebuildCall.schedule(); }
  void rebuild();
  QWidget* buildOrderTypeSelector(QWidget* parent);
  QWidget* buildTableChoice(QWidget* parent);
  CustomTextField* buildTextField(const QString& label, const QString& hint, TextEditingController& controller,
                                  ErrorNotifier& error, QWidget* parent, QVBoxLayout* column);
  void refreshTableChoice();

  AppContext& m_context;
  AddOrderInputs m_inputs;
  Options m_options;
  QPointer<PropertyBloc> m_properties;
  QPointer<ProductSetupBloc> m_setup;
  QVBoxLayout* m_column = nullptr;
  QWidget* m_content = nullptr;
  OrderTapCard* m_tableChoice = nullptr;
  QList<OrderTapCard*> m_typeChoices;
  CustomTextField* m_name = nullptr;
  CustomTextField* m_phone = nullptr;
  CustomTextField* m_email = nullptr;
  CustomTextField* m_address = nullptr;
  DeferredCall m_rebuildCall{this, [this] { rebuild(); }};
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto

#pragma once

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/order_bloc/order_bloc.h"
#include "core/utils/app_exception.h"
#include "core/utils/detach.h"
#include "repositories/order_repo/order_repo.h"
#include "screens/add_order/order_details/widgets/payment_input_section.h"
#include "screens/order_dashboard/order_dashboard_screen.h"
#include "shell/main_app.h"
#include "shell/router/app_router.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUuid>

namespace velto::test {

// The application over the stand-in, whose catalogue prices the orders the test takes.
class OrderWorld : public AppWorld {
 public:
  explicit OrderWorld(BackendLauncher& backend) : backend(backend) {}
  OrderWorld(BackendLauncher& backend, Options options) : AppWorld(std::move(options)), backend(backend) {}

  bool start() { return seedCatalogue() && AppWorld::start(); }

  // Velto Restaurant chosen, the dashboard shown with its first list.
  OrderDashboardScreen* dashboard(bool needOrders = true) {
    if (!waitUntil([&] { return at(QStringLiteral("/select-branch")) || at(QStringLiteral("/orders")); },
                   std::chrono::seconds(15))) {
      qWarning() << "dashboard: not reached, at" << app->router().location();
      return nullptr;
    }
    BranchBloc& branches = app->providers().read<BranchBloc>();
    const auto* loaded = std::get_if<BranchLoaded>(&branches.state());
    Q_UNUSED(loaded);
    waitUntil([&] {
      const auto* state = std::get_if<BranchLoaded>(&branches.state());
      return state && !state->branches.isEmpty() && !state->isRefreshing;
    });
    bool asked = false;
    if (!waitUntil(
            [&] {
              const auto* state = std::get_if<BranchLoaded>(&branches.state());
              if (state && state->selectedBranch && state->selectedBranch->id == 1) {
                return true;
              }
              if (!asked) {
                branches.add(SelectBranch{1});
                asked = true;
              }
              return false;
            },
            std::chrono::seconds(10))) {
      qWarning() << "dashboard: branch 1 not selected";
      return nullptr;
    }
    OrderDashboardScreen* screen = nullptr;
    if (!waitUntil(
            [&] {
              if (!at(QStringLiteral("/orders"))) {
                app->router().go(QStringLiteral("/orders"));
                QTest::qWait(300);
              }
              screen = shown<OrderDashboardScreen>();
              return screen &&
                     (!needOrders || std::holds_alternative<OrderLoaded>(app->providers().read<OrderBloc>().state()));
            },
            std::chrono::seconds(30))) {
      qWarning() << "dashboard: at" << app->router().location() << "screen" << (screen != nullptr) << "orders state"
                 << app->providers().read<OrderBloc>().state().index();
      if (const auto* error = std::get_if<OrderError>(&app->providers().read<OrderBloc>().state())) {
        qWarning() << error->message;
      }
      return nullptr;
    }
    return screen;
  }

  OrderRepo& repo() { return app->providers().read<OrderRepo>(); }

  // The catalogue that prices the stand-in's orders: product 9001 "Momo", variant 9010 "Chicken",
  // pricings 9100 "Full" (120.50) and 9101 "Half" (79.49) of Velto Restaurant.
  bool seedCatalogue() {
    const QJsonObject catalogue[] = {
        {{"collection", "products"},
         {"records", QJsonArray{QJsonObject{{"id", 9001}, {"name", "Momo"}, {"branchId", 1}}}}},
        {{"collection", "variants"},
         {"records", QJsonArray{QJsonObject{{"id", 9010}, {"productId", 9001}, {"name", "Chicken"}}}}},
        {{"collection", "pricings"},
         {"records",
          QJsonArray{
              QJsonObject{{"id", 9100}, {"variantId", 9010}, {"name", "Full"}, {"price", 120.5}, {"currency", "NPR"}},
              QJsonObject{
                  {"id", 9101}, {"variantId", 9010}, {"name", "Half"}, {"price", 79.49}, {"currency", "NPR"}}}}},
    };
    if (const QString refused = backend.addRecords(catalogue); !refused.isEmpty()) {
      qWarning() << "seeding the catalogue" << refused;
      return false;
    }
    return true;
  }

  // A confirmed dine-in order of Velto Restaurant with two lines of the seeded catalogue:
  // `quantity` × 120.50 and 1 × 79.49.
  // A fixture request that met a network error on a loaded machine is sent again: a creation keeps
  // its uuid and a status update is the same update, so a retry never makes a second change.
  template <typename MakeTask>
  decltype(auto) retried(MakeTask make) {
    for (int attempt = 1;; ++attempt) {
      try {
        // Longer than the client's own 30 s time-out: a request that hangs fails as a time-out and is
        // sent again, instead of ending the test.
        return await(make(), std::chrono::seconds(45));
      } catch (const AppException&) {
        if (attempt == 3) {
          throw;
        }
        QTest::qWait(500);
      }
    }
  }
  qint64 takeOrder(const QString& customer, qint64 quantity = 2, qint64 table = 0) {
    OrderCreation input;
    input.branchId = 1;
    input.orderTypeId = 1;
    input.customerName = customer;
    input.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    input.items = {{9100, quantity}, {9101, 1}};
    if (table > 0) {
      input.tableIds = {table};
    }
    return retried([&] { return repo().createOrder(input); }).toLongLong();
  }
  void setStatus(qint64 id, OrderStatus status) {
    OrderUpdate edit;
    edit.status = status;
    retried([&] { return repo().updateOrder(id, edit); });
  }
  QJsonObject serverOrder(qint64 id) { return backend.control("GET", QStringLiteral("/records/orders/%1").arg(id)); }
  QList<QJsonObject> serverPayments(qint64 id) {
    QList<QJsonObject> mine;
    for (const QJsonValue& value :
         backend.control("GET", QStringLiteral("/records/orderPayments")).value(QStringLiteral("records")).toArray()) {
      const QJsonObject payment = value.toObject();
      if (payment["orderId"].toInteger() == id && !payment["deleted"].toBool()) {
        mine << payment;
      }
    }
    return mine;
  }
  OrderModel listed(qint64 id) {
    for (const OrderModel& order : retried([&] { return repo().getOrdersByBranch(1); })) {
      if (order.id == id) {
        return order;
      }
    }
    return {};
  }
  template <typename Screen>
  Screen* openDetails(qint64 id, const QString& route = QStringLiteral("/order-details")) {
    app->router().push(route, std::any(listed(id)));
    Screen* screen = nullptr;
    const bool ready = waitUntil(
        [&] {
          screen = shown<Screen>();
          return screen && screen->controller()->orderId() == id && screen->controller()->detail().has_value() &&
                 screen->controller()->paymentsLoaded();
        },
        std::chrono::seconds(45));  // two reads from the stand-in, on a loaded two-core machine
    if (!ready) {
      qWarning() << "details of order" << id << "not loaded; at" << app->router().location() << "screen"
                 << (screen != nullptr) << "detail" << (screen && screen->controller()->detail().has_value());
      return nullptr;
    }
    return screen;
  }

  // The payment sheet that `opening` shows; none when it does not show.
  PaymentInputSection* paymentSheet(QCoro::Task<> opening) {
    detach(std::move(opening), QStringLiteral("test.payments"));
    PaymentInputSection* panel = nullptr;
    waitUntil([&] { return (panel = shown<PaymentInputSection>()) != nullptr; });
    return panel;
  }

  // The shown field that asks for the reason of a cancellation; none when it does not show.
  QPlainTextEdit* cancelReason() {
    QPlainTextEdit* reason = nullptr;
    waitUntil([&] {
      for (QPlainTextEdit* field : host->findChildren<QPlainTextEdit*>(QStringLiteral("cancel_reason"))) {
        if (field->isVisible()) {
          reason = field;
        }
      }
      return reason != nullptr;
    });
    return reason;
  }

  BackendLauncher& backend;
};

// The visible button that shows `text` ("&&" in a button's text shows as "&").
inline QPushButton* buttonNamed(QWidget* root, const QString& text) {
  for (QPushButton* button : root->findChildren<QPushButton*>()) {
    if (button->isVisible() && button->text() == QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"))) {
      return button;
    }
  }
  return nullptr;
}

// Presses the payment sheet's "Save Payment" by keyboard; false when it is not there or not enabled.
inline bool savePaymentByKeyboard(PaymentInputSection* panel) {
  QPushButton* save = buttonNamed(panel->window(), QStringLiteral("Save Payment"));
  if (!save || !save->isEnabled()) {
    return false;
  }
  pressEnter(save);
  return true;
}

}  // namespace velto::test

// In a test function: the stand-in started for the application, and `world`, an OrderWorld over it
// (the further arguments are its options), started.
#define VELTO_START_ORDER_WORLD(backend, world, ...)                   \
  VELTO_REQUIRE_BACKEND();                                             \
  ::velto::test::BackendLauncher backend;                              \
  QVERIFY2(backend.start(), qPrintable(backend.errorString()));        \
  backend.applyToEnvironment();                                        \
  ::velto::test::OrderWorld world(backend __VA_OPT__(, ) __VA_ARGS__); \
  QVERIFY(world.start())

/*
 * Drives an order editor through six kinds of change, each against a refusing server and against a
 * lost answer, and checks messages, signals and server records. The data function supplies change,
 * operation and fault; the test body starts a world for the row, takes an order and opens the
 * editor on it. One lambda, make, performs the change for both the failing attempt and the retry,
 * so it has to cope with whatever the first attempt left on screen. Signal counters tell when an
 * attempt has ended, and the server's records are compared last.
 */
#include "core/utils/detach.h"
#include "order_screens/order_world.h"
#include "screens/add_order/models/searchable_pricing_item.h"
#include "screens/add_order/order_details/order_details_controller.h"
#include "screens/add_order/order_details/order_details_screen.h"
#include "screens/add_order/order_details/widgets/payment_input_section.h"
#include "screens/add_order/widgets/desktop_product_panel.h"
#include "support/shown_messages.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_snackbar.h"
#include "widgets/primary_button.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using namespace velto;
using namespace velto::test;

namespace {

// The changes the order editor sends.
enum class Change { edit, lineAdded, lineRemoved, payment, completion, cancel };

// The remove buttons of the lines an order screen shows, in line order.
QList<QPushButton*> removeButtons(QWidget* screen) {
  QList<QPushButton*> buttons;
  for (QPushButton* button : screen->findChildren<QPushButton*>()) {
    // Hidden buttons are left out, so the size of the result can stand for the number of lines on
    // screen.
    if (button->isVisible() && button->accessibleName().startsWith(QStringLiteral("Remove "))) {
      buttons << button;
    }
  }
  return buttons;
}

}  // namespace

// What the order screens say when a change they send fails once and is then made again.
class OrderMessagesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    // Fixes the zone for the whole process, so local times do not depend on the machine running
    // the test.
    qputenv("TZ", "Asia/Kathmandu");
    AppTheme::apply(*qApp);
  }
  // Qt Test calls this after each data row, so one row's backend settings do not reach the next.
  void cleanup() { BackendLauncher::clearEnvironment(); }

  void everyScreenSaysWhatHappened_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("fault");
    const struct {
      Change change;
      const char* name;
      const char* operation;
    } changes[] = {
        {Change::edit, "edit", "EditOrder"},
        {Change::lineAdded, "line added", "CreateItem"},
        {Change::lineRemoved, "line removed", "DeleteItem"},
        {Change::payment, "payment", "AddPayment"},
        {Change::completion, "completion's payment", "AddPayment"},
        {Change::cancel, "cancel", "CancelOrder"},
    };
    // Six changes with two faults each give twelve rows, such as "line added, refused" and "line
    // added, answer lost".
    for (const auto& row : changes) {
      QTest::addRow("%s, refused", row.name)
          << int(row.change) << QString::fromLatin1(row.operation) << QStringLiteral("graphqlError");
      // Here the server has already applied the change when the answer goes missing, so a retry
      // that simply sends it again could record it twice.
      QTest::addRow("%s, answer lost", row.name)
          << int(row.change) << QString::fromLatin1(row.operation) << QStringLiteral("commitThenDrop");
    }
  }
  // Each change the order editor sends fails once at the stand-in, then the cashier does it again:
  // the failed attempt shows no success, the retry that goes through shows its success once, and
  // the server holds the change once.
  void everyScreenSaysWhatHappened() {
    QFETCH(int, change);
    QFETCH(QString, operation);
    QFETCH(QString, fault);
    const auto kind = Change(change);
    const QString name = QString::fromUtf8(QTest::currentDataTag());
    VELTO_START_ORDER_WORLD(backend, world);
    // Gives the server a third pricing, 9102, for the added line; the order itself starts with
    // 9100 and 9101. An absent "error" key reads as undefined, which is the sign that the records
    // were accepted.
    QVERIFY(backend
                .control("POST", QStringLiteral("/records/pricings"),
                         QJsonObject{{"records", QJsonArray{QJsonObject{{"id", 9102},
                                                                        {"variantId", 9010},
                                                                        {"name", "Plate"},
                                                                        {"price", 55.25},
                                                                        {"currency", "NPR"}}}}})
                .value(QStringLiteral("error"))
                .isUndefined());
    QVERIFY(world.dashboard(false));
    ShownMessages messages;
    const qint64 id = world.takeOrder(QStringLiteral("Message Guest"), 1);
    // Guarded pointers, because a change may close the screen: they turn null when the object is
    // destroyed, and the checks below rely on that.
    QPointer<OrderDetailsScreen> editor = world.openDetails<OrderDetailsScreen>(id);
    QVERIFY(editor);
    QPointer<OrderDetailsController> controller = editor->controller();
    int failed = 0;
    int saved = 0;
    // The controller is also the context object, so both connections end with it. The counters run
    // across both attempts and are not reset in between.
    connect(controller, &OrderDetailsController::saveFailed, controller, [&failed] { ++failed; });
    connect(controller, &OrderDetailsController::saved, controller, [&saved] { ++saved; });
    const auto payBySheet = [&](QCoro::Task<> opening) -> bool {
      PaymentInputSection* panel = world.paymentSheet(std::move(opening));
      if (!panel) {
        return false;
      }
      // Key clicks add to text already in the field. A retry may find the pending amount there,
      // and typing again would alter it instead of repeating the same payment.
      if (panel->amountField(0)->text().isEmpty()) {
        QTest::keyClicks(panel->amountField(0), QStringLiteral("100"));
      }
      return savePaymentByKeyboard(panel);
    };
    // The change as the cashier makes it; false when the screen offers no way to make it (again).
    const auto make = [&]() -> bool {
      if (!editor) {
        return false;
      }
      switch (kind) {
        case Change::edit:
          editor->customerField()->setText(QStringLiteral("Renamed Guest"));
          // The save runs on detached while the test keeps the event loop going; its outcome
          // arrives through the controller's signals, not through make's return value.
          detach(editor->saveChanges(), QStringLiteral("test.save"));
          return true;
        case Change::lineAdded: {
          auto* panel = editor->findChild<DesktopProductPanel*>();
          if (!panel) {
            return false;
          }
          // After a failed save the pricing can still be in the cart; it is added only when
          // missing, so the retry asks for the same single line.
          if (panel->quantityInCart(9102) == 0) {
            panel->addPricingToCart(SearchablePricingItem{9102, 9001, QStringLiteral("Momo"), std::nullopt,
                                                          QStringLiteral("Chicken"), QStringLiteral("Plate"), 55.25});
          }
          detach(editor->saveChanges(), QStringLiteral("test.save"));
          return true;
        }
        case Change::lineRemoved: {
          const QList<QPushButton*> remove = removeButtons(editor);
          // Both lines must be on screen for either attempt. If the failed deletion had already
          // taken its line away, this reports that no retry is offered.
          if (remove.size() != 2) {
            return false;
          }
          remove.last()->click();
          AppConfirmDialog* dialog = nullptr;
          if (!waitUntil([&] { return (dialog = world.shown<AppConfirmDialog>()) != nullptr; })) {
            return false;
          }
          pressEnter(dialog->confirmButton());
          return true;
        }
        case Change::payment:
          return payBySheet(editor->openPaymentSheet());
        case Change::completion: {
          // The dialog asks for the payment the first time; saved again, the editor sends what is
          // still pending.
          editor->setStatus(OrderStatus::completed);
          detach(editor->saveChanges(), QStringLiteral("test.complete"));
          PaymentInputSection* panel = nullptr;
          // Either outcome ends the wait: a payment dialog to fill in, or a save already under way
          // without one. In the second case there is nothing left to press.
          if (!waitUntil(
                  [&] { return (panel = world.shown<PaymentInputSection>()) != nullptr || controller->isSaving(); })) {
            return false;
          }
          if (!panel) {
            return true;
          }
          if (panel->amountField(0)->text().isEmpty()) {
            QTest::keyClicks(panel->amountField(0), QStringLiteral("100"));
          }
          QPushButton* pay = buttonNamed(panel->window(), QStringLiteral("Save & Pay"));
          if (!pay) {
            return false;
          }
          pay->click();
          return true;
        }
        case Change::cancel: {
          detach(editor->cancelOrder(), QStringLiteral("test.cancel"));
          QPlainTextEdit* reason = world.cancelReason();
          if (!reason) {
            return false;
          }
          reason->setPlainText(QStringLiteral("Guest left"));
          AppConfirmDialog* dialog = world.shown<AppConfirmDialog>();
          if (!dialog) {
            return false;
          }
          pressEnter(dialog->confirmButton());
          return true;
        }
      }
      return false;
    };

    messages.clear();
    // Set only after the order is taken and opened, so that the preparation cannot use up the
    // fault.
    backend.addFault(QJsonObject{{"operation", operation}, {"kind", fault}});
    QVERIFY2(make(), qPrintable(name));
    QVERIFY2(waitUntil([&] { return failed > 0; }, std::chrono::seconds(20)),
             qPrintable(name + QStringLiteral(": ") + messages.all()));
    // The failure signal may come before the save has wound down, and the retry should start from
    // an idle controller. A controller that is gone counts as idle.
    QVERIFY2(waitUntil([&] { return !controller || !controller->isSaving(); }), qPrintable(name));
    QTest::qWait(200);  // what the failure sets off has shown its message
    QVERIFY2(messages.of(SnackbarType::success).isEmpty(), qPrintable(name + QStringLiteral(": ") + messages.all()));
    QVERIFY2(!messages.of(SnackbarType::error).isEmpty(), qPrintable(name + QStringLiteral(": ") + messages.all()));
    // An error text must not speak of success either, in any letter case: "Payment Successful"
    // shown as an error would fail here.
    for (const QString& text : messages.of(SnackbarType::error)) {
      QVERIFY2(!text.contains(QLatin1String("success"), Qt::CaseInsensitive), qPrintable(name + ": " + text));
    }

    // From here the recorder holds the retry's messages only, so the count of one below is not
    // mixed with the first attempt.
    messages.clear();
    QVERIFY2(make(), qPrintable(name + QStringLiteral(": the screen offers no retry")));
    QVERIFY2(waitUntil([&] { return saved > 0; }, std::chrono::seconds(20)),
             qPrintable(name + QStringLiteral(": ") + messages.all()));
    // Still one from the first attempt: the retry raised no failure of its own.
    QCOMPARE(failed, 1);
    // Leaves time for a late second message, which would make the count below two.
    QTest::qWait(200);
    QCOMPARE(messages.of(SnackbarType::success).size(), 1);
    QVERIFY2(messages.of(SnackbarType::error).isEmpty(), qPrintable(name + QStringLiteral(": ") + messages.all()));

    const QJsonObject order = world.serverOrder(id);
    QList<qint64> pricings;
    for (const QJsonValue& value :
         backend.control("GET", QStringLiteral("/records/orderItems")).value(QStringLiteral("records")).toArray()) {
      // The records cover the items of every order, so those of other orders are skipped.
      if (value["orderId"].toInteger() == id) {
        pricings << value["productVariantPriceId"].toInteger();
      }
    }
    // Sorting makes the comparison independent of the server's record order, yet keeps duplicates:
    // a line created twice gives 9100, 9101, 9102, 9102 and fails.
    std::sort(pricings.begin(), pricings.end());
    // These values describe the untouched order. Each case below alters only what its change
    // should affect, so the comparisons also catch side effects on the rest.
    QList<qint64> lines{9100, 9101};
    QString customer = QStringLiteral("Message Guest");
    QString status = QStringLiteral("confirmed");
    qsizetype payments = 0;
    switch (kind) {
      case Change::edit:
        customer = QStringLiteral("Renamed Guest");
        break;
      case Change::lineAdded:
        // 9102 is the highest id, so appending it keeps the expected list sorted.
        lines << 9102;
        break;
      case Change::lineRemoved:
        lines = {9100};
        break;
      case Change::payment:
        payments = 1;
        break;
      case Change::completion:
        payments = 1;
        status = QStringLiteral("completed");
        break;
      case Change::cancel:
        status = QStringLiteral("cancelled");
        break;
    }
    QCOMPARE(pricings, lines);
    QCOMPARE(order["customerName"].toString(), customer);
    QCOMPARE(order["status"].toString(), status);
    // Catches a payment recorded twice: when the first answer was lost the server already held
    // one, so a second record would make two.
    QCOMPARE(world.serverPayments(id).size(), payments);
  }
};

// The .moc include below has to stay, since a Q_OBJECT class defined in a .cpp file needs its
// generated code compiled in the same place.
VELTO_TEST_CLASS(OrderMessagesTest);
#include "order_messages_test.moc"

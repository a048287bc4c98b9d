// "/checkout" on a router against the stand-in: the gate's outcomes, and the settlement driven by
// mouse and keyboard from an order's details to the bill handed back. Pictures go to test-output/.
#include "screens/checkout/checkout_screen.h"
#include "blocs/device_registration_bloc/device_registration_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/services/storage_service.h"
#include "screens/devices/device_gate_screen.h"
#include "shell/router/app_router.h"
#include "support/await.h"
#include "support/checkout_stack.h"
#include "support/picture.h"
#include "support/shown_messages.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/custom_snackbar.h"
#include "widgets/primary_button.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace velto;
using namespace velto::test;

namespace {

// The customer bill preview as far as checkout needs it: shows the bill's number, closes on "Close".
class PreviewStub : public QWidget {
 public:
  // In the body `bill` means the parameter, which hides the member of the same name. The button
  // keeps a reference to the context, so the context has to outlive this page.
  PreviewStub(AppContext& context, const BillPreviewViewModel& bill) : bill(bill) {
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(bill.invoiceNumber, this));
    auto* close = new PrimaryButton(QStringLiteral("Close"), this);
    close->setOnPressed([&context] { context.router.pop(); });
    column->addWidget(close);
  }
  BillPreviewViewModel bill;
};

// Members are destroyed in reverse order: the router goes before the window and the providers it
// was built with, and the stack, whose objects the providers hand out, goes last. Keep the
// declarations in this order.
struct CheckoutScreenScene {
  CheckoutStack stack;
  Providers providers;
  QWidget window;
  std::unique_ptr<AppRouter> router;
  QList<BillPreviewViewModel> previews;
  // The completions of the checkouts opened, kept so that the destructor can wait for them even
  // when a test has dropped its own pointer.
  QList<std::shared_ptr<velto::test::detail::Completion<std::any>>> results;

  // Pops what is still open, then waits for the results. The router is null when start() gave up
  // before making it, so it is tested first; with no results the wait is over at once.
  ~CheckoutScreenScene() {
    // Every checkout opened hands its result back before the router goes.
    while (router && router->canPop()) {
      router->pop();
    }
    waitUntil([&] {
      for (const auto& result : results) {
        if (!result->done) {
          return false;
        }
      }
      return true;
    });
  }

  // Starts the stack, registers its objects, builds the router with three routes and shows the
  // window. False means that the stack did not start or that the window was not exposed and
  // active; `why` is handed to the stack's start alone.
  bool start(QString* why, bool withDevice = true) {
    if (!stack.start(why, withDevice)) {
      return false;
    }
    // On from the start, so the gate goes on to its lookups; a test of the disabled mode has to
    // turn it off itself.
    stack.posMode.togglePosMode(true);
    // The screens get the stack's own objects, so when a test toggles the mode or clears the
    // profile cache, the gate sees it.
    providers.addValue<PosModeService>(stack.posMode);
    providers.addValue<BranchBillingProfileRepo>(*stack.profiles);
    providers.addValue<BillingDeviceRepo>(*stack.devices);
    providers.addValue<BillingRepo>(*stack.billing);
    providers.addValue<StorageService>(stack.store.storage());
    // Built from the four services registered above, so the gate and the test work on the same
    // repositories.
    providers.add<CheckoutService>([](Providers& p) {
      return std::make_unique<CheckoutService>(p.read<PosModeService>(), p.read<BranchBillingProfileRepo>(),
                                               p.read<BillingDeviceRepo>(), p.read<BillingRepo>());
    });
    // The size that notShown() asks of the picture; a test that resizes the window has to set it
    // back before calling that.
    window.resize(1280, 720);
    router = std::make_unique<AppRouter>(providers, window);
    auto* layout = new QVBoxLayout(&window);
    // Without margins the router's view fills the window from edge to edge.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(router->view());
    // A plain page stands in for the order's details: it is the place the checkout is opened from
    // and returns to.
    router->setScreen(QStringLiteral("/welcome"), [](AppContext&, const RouteState&) {
      auto page = std::make_unique<QWidget>();
      page->setObjectName(QStringLiteral("order_details_stub"));
      return page;
    });
    router->setScreen(QStringLiteral("/checkout"), [](AppContext& context, const RouteState& state) {
      return std::make_unique<CheckoutScreenWrapper>(context, state.argument<OrderDetailModel>());
    });
    // Each bill shown is recorded, so the tests can count the previews and read what the checkout
    // handed over. The page gets its own copy.
    router->setScreen(QStringLiteral("/customer-bill-preview"), [this](AppContext& context, const RouteState& state) {
      previews << state.argument<BillPreviewViewModel>();
      return std::make_unique<PreviewStub>(context, previews.last());
    });
    router->go(QStringLiteral("/welcome"));
    window.show();
    window.activateWindow();
    // Being visible is not enough: the keyboard tests depend on focus, which needs the window to
    // be active.
    return QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowActive(&window);
  }

  // Opens the checkout as the order's details do and waits for the gate's outcome.
  std::shared_ptr<velto::test::detail::Completion<std::any>> open(const OrderDetailModel& order) {
    // wrapper() returns the first checkout page it finds, so an old page still being removed could
    // be taken for the new one.
    waitUntil([&] { return !wrapper(); });  // the last checkout page is gone
    // The push is started without waiting for its result, which arrives when the checkout closes;
    // the caller gets the completion to look at then.
    auto result = velto::test::start(router->pushForResult(QStringLiteral("/checkout"), order));
    results << result;
    // Ends when the gate has come to an outcome, whether ready, blocked or failed. A timeout is
    // not reported, so tests check the page themselves.
    waitUntil([&] { return wrapper() && !wrapper()->isChecking(); });
    return result;
  }
  // Looked up on each call, so it follows the page that is open now; null when there is none.
  CheckoutScreenWrapper* wrapper() const { return window.findChild<CheckoutScreenWrapper*>(); }
  // Null without a checkout page, and also while the gate has not let the settlement through.
  CheckoutSettlementScreen* settlement() const { return wrapper() ? wrapper()->settlement() : nullptr; }

  // What the screen's picture fails to show of `mustShow` (none: it fills the window and shows each
  // text where its widget stands); the picture is kept when pictures are asked for.
  QString notShown(const QString& name, const QStringList& mustShow) {
    // Lets pending layout and paint events run, so that the picture shows the present state.
    QApplication::processEvents();
    const QImage image = window.grab().toImage();
    savePicture(window, QStringLiteral("checkout"), name, 300);
    // The image is measured in device pixels, so a display scale other than 1 fails here too.
    if (image.size() != QSize(1280, 720)) {
      return QStringLiteral("the window is not 1280x720");
    }
    return textsNotShown(window, image, mustShow).join(QStringLiteral(", "));
  }
};

// The middle of `widget`, in the coordinates of `within`.
QPoint middleIn(const QWidget* widget, const QWidget* within) { return widget->mapTo(within, widget->rect().center()); }

// An order made up in memory, not known to the server. It has no lines, which is enough for the
// gate, whose outcome is tested by branch.
OrderDetailModel branchOrder(qint64 branchId) {
  OrderDetailModel order;
  order.id = 500;
  order.uuid = QStringLiteral("gate-order");
  order.branchId = branchId;
  return order;
}

}  // namespace

// Each test builds its own scene and with it a new stack, so journal counts and the number of
// previews start from zero.
class CheckoutScreenTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Qt Test runs this once before the first test, so the theme is in place before the screens are
  // built and measured.
  void initTestCase() { AppTheme::apply(*qApp); }

  // The gate's outcomes, each the first failing check; lookups only once POS mode is on.
  void gate() {
    // One scene goes through the outcomes in turn, changing one condition at a time: the mode, the
    // branch, the device's status, and then a failing lookup with no device stored.
    VELTO_REQUIRE_BACKEND();
    CheckoutScreenScene scene;
    QString why;
    QVERIFY2(scene.start(&why), qPrintable(why));

    scene.stack.posMode.togglePosMode(false);
    scene.open(branchOrder(1));
    QCOMPARE(scene.wrapper()->mode(), std::optional<CheckoutMode>(CheckoutMode::posModeDisabled));
    QCOMPARE(scene.wrapper()->gate()->title(), QStringLiteral("POS Mode Disabled"));
    // Zero requests shows that the disabled mode ends the gate before the profile is looked up.
    QCOMPARE(scene.stack.journalCount(QStringLiteral("GetBranchBillingProfile")), 0);
    QCOMPARE(scene.notShown(QStringLiteral("checkout_gate_pos_mode_disabled.png"),
                            {QStringLiteral("POS Mode Disabled"), QStringLiteral("Go Back")}),
             QString());
    // "Go Back" by keyboard closes the checkout without a result.
    QVERIFY(scene.wrapper()->gate()->button()->hasFocus());
    QTest::keyClick(scene.wrapper()->gate()->button(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return scene.router->location() == QStringLiteral("/welcome"); }));

    scene.stack.posMode.togglePosMode(true);
    // Branch 2 has no billing profile in the fresh stack, so the check stops there and does not
    // reach the device.
    scene.open(branchOrder(2));
    QCOMPARE(scene.wrapper()->mode(), std::optional<CheckoutMode>(CheckoutMode::missingProfile));
    QCOMPARE(scene.wrapper()->gate()->title(), QStringLiteral("Billing Profile Required"));
    scene.router->pop();

    // The stored device still waits for its acknowledgement.
    BillingDeviceModel device = *await(scene.stack.devices->getLocalDevice(1));
    device.status = QStringLiteral("PENDINGACK");
    // The change is saved to the local store under branch 1, where the next gate check finds it.
    await(scene.stack.devices->saveLocalDevice(1, device));
    scene.open(branchOrder(1));
    QCOMPARE(scene.wrapper()->mode(), std::optional<CheckoutMode>(CheckoutMode::deviceNotReady));
    // The stored status goes into the sentence as it is written, so PENDINGACK appears in
    // capitals.
    QCOMPARE(scene.wrapper()->gate()->message(),
             QStringLiteral("This terminal is registered as \"PENDINGACK\". Notify your owner to exit POS mode and "
                            "manage devices."));
    QCOMPARE(scene.notShown(QStringLiteral("checkout_gate_device_not_ready.png"),
                            {QStringLiteral("This terminal is registered as \"PENDINGACK\"")}),
             QString());
    scene.router->pop();

    // Any case of "ready" or "active" passes.
    device.status = QStringLiteral("Ready");
    // "Ready" in mixed case stands for the rule: the status is compared without regard to case.
    await(scene.stack.devices->saveLocalDevice(1, device));
    scene.open(branchOrder(1));
    QCOMPARE(scene.wrapper()->mode(), std::optional<CheckoutMode>(CheckoutMode::ready));
    QVERIFY(scene.settlement());
    scene.router->pop();

    // A failed lookup: "Billing Check Failed" with Retry, which runs every check again.
    await(scene.stack.store.storage().clearAllBillingDevices());
    // Branch 1's profile is in the cache from the checks above. Without clearing it the gate would
    // ask nothing and the fault would not be met.
    scene.stack.profiles->clearCache();
    scene.stack.backend.addFault(QJsonObject{{"operation", "GetBranchBillingProfile"}, {"kind", "graphqlError"}});
    scene.open(branchOrder(1));
    QVERIFY(scene.wrapper()->checkFailed());
    QCOMPARE(scene.wrapper()->gate()->title(), QStringLiteral("Billing Check Failed"));
    QCOMPARE(scene.wrapper()->gate()->button()->text(), QStringLiteral("Retry"));
    QTest::mouseClick(scene.wrapper()->gate()->button(), Qt::LeftButton);
    // A failed check leaves the mode empty, so a mode being set is the sign that the second run
    // has come to an outcome.
    QVERIFY(waitUntil([&] { return scene.wrapper()->mode().has_value(); }));
    // The fault is used up, so the retry gets the profile, goes on to the device and finds none,
    // since the stored ones were cleared above.
    QCOMPARE(scene.wrapper()->mode(), std::optional<CheckoutMode>(CheckoutMode::missingDevice));
    QCOMPARE(scene.wrapper()->gate()->title(), QStringLiteral("POS Device Setup Required"));
    QCOMPARE(scene.notShown(QStringLiteral("checkout_gate_device_missing.png"),
                            {QStringLiteral("POS Device Setup Required"), scene.wrapper()->gate()->button()->text()}),
             QString());
  }

  // From the order's details to the bill, by mouse: an abbreviated VAT bill; two quick clicks on
  // finalize send one request; the bill comes back to the order's details.
  void settleByMouse() {
    VELTO_REQUIRE_BACKEND();
    CheckoutScreenScene scene;
    QString why;
    QVERIFY2(scene.start(&why), qPrintable(why));
    // Two at 120.50 and one at 79.49 make 320.49, and the order carries a discount of 20.
    const OrderDetailModel order = scene.stack.settledOrder({{9100, 2}, {9101, 1}}, 20);
    auto result = scene.open(order);
    // Belongs to the checkout page and must not be used after that page has closed.
    CheckoutSettlementScreen* screen = scene.settlement();
    QVERIFY(screen);
    QCOMPARE(screen->invoiceIndicator()->label(), QStringLiteral("Abbreviated VAT Invoice"));
    QCOMPARE(screen->paymentStatusIndicator()->label(), QStringLiteral("Paid"));
    QCOMPARE(screen->buyerHeader()->title(), QStringLiteral("Buyer Info (Optional)"));
    // 320.49 less 20 is 300.49; VAT 39.06.
    const QList<QPair<QString, QString>> rows{{"Subtotal", "NPR 320.49"},
                                              {"Discount", "NPR 20.00"},
                                              {"Taxable Amount", "NPR 300.49"},
                                              {"VAT (13.0%)", "NPR 39.06"}};
    QCOMPARE(screen->summaryCard()->rows(), rows);
    // 300.49 plus 39.06 of VAT is 339.55; 13 % of 300.49 is 39.0637, rounded to paisa.
    QCOMPARE(screen->grandTotalLabel()->text(), QStringLiteral("NPR 339.55"));
    // Eleven digits are typed and the last one is dropped.
    QTest::keyClicks(screen->buyerSection()->phoneInput()->lineEdit(), QStringLiteral("98010000001"));
    QCOMPARE(screen->buyerSection()->phoneInput()->text(), QStringLiteral("9801000000"));  // 10 at most
    // The buyer's PAN takes digits only: blanks and letters never make a PAN.
    QTest::keyClicks(screen->buyerSection()->panInput()->lineEdit(), QStringLiteral(" 1a 2 "));
    QCOMPARE(screen->buyerSection()->panInput()->text(), QStringLiteral("12"));
    // The two digits are removed again, so that the bill below has no buyer PAN and stays an
    // abbreviated one.
    screen->buyerSection()->panInput()->lineEdit()->clear();
    QCOMPARE(screen->invoiceIndicator()->label(), QStringLiteral("Abbreviated VAT Invoice"));
    QTest::mouseClick(screen->paymentSection()->tile(QStringLiteral("Card")), Qt::LeftButton);
    QVERIFY(screen->paymentSection()->tile(QStringLiteral("Card"))->isSelected());
    QCOMPARE(scene.notShown(
                 QStringLiteral("checkout_settlement_abbreviated_vat.png"),
                 {QStringLiteral("Abbreviated VAT Invoice"), QStringLiteral("Card"), screen->finalizeButton()->text()}),
             QString());

    QTest::mouseClick(screen->finalizeButton(), Qt::LeftButton);
    // Follows the first click with no wait for an answer. One CreateBill in the journal below
    // shows that the second click was ignored.
    QTest::mouseClick(screen->finalizeButton(), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return scene.router->location() == QStringLiteral("/customer-bill-preview"); },
                      std::chrono::seconds(20)));
    QCOMPARE(scene.stack.journalCount(QStringLiteral("CreateBill")), 1);
    QCOMPARE(scene.previews.size(), 1);
    const QJsonArray bills = scene.stack.serverBills(order.uuid);
    QCOMPARE(bills.size(), 1);
    QCOMPARE(scene.previews.first().invoiceNumber, bills.at(0)["invoiceNumber"].toString());
    QCOMPARE(scene.previews.first().paymentMethod, QStringLiteral("Card"));  // an abbreviated bill names none
    QCOMPARE(scene.previews.first().issuedBy, QStringLiteral("Demo Owner"));

    // Closing the preview closes the checkout and hands the bill to the order's details.
    scene.router->pop();
    // The result comes when the checkout page itself has closed, which closing the preview has to
    // bring about: one pop here, and the location is back at /welcome.
    QVERIFY(waitUntil([&] { return result->done; }));
    QCOMPARE(scene.router->location(), QStringLiteral("/welcome"));
    // The pointer form of any_cast gives null for another type instead of throwing, so the check
    // below can report a wrong result as a plain failure.
    const BillModel* handed = std::any_cast<BillModel>(&*result->value);
    QVERIFY(handed);
    QCOMPARE(handed->id, bills.at(0)["id"].toInteger());
  }

  // By keyboard alone, over the threshold: the name is required; the bill committed but its answer
  // lost; finalizing again ends on that bill.
  void settleByKeyboardAfterALostAnswer() {
    // The tab order is part of what is tested: name, PAN, phone, address, Cash, Card, Bank
    // Transfer, Finalize. A field added between them changes the number of Tab presses needed
    // below.
    VELTO_REQUIRE_BACKEND();
    CheckoutScreenScene scene;
    QString why;
    QVERIFY2(scene.start(&why), qPrintable(why));
    // 90 at 120.50 make 10,845, above the limit of 10,000, so the invoice is a standard one
    // although no buyer has been entered.
    const OrderDetailModel order = scene.stack.settledOrder({{9100, 90}});
    auto result = scene.open(order);
    CheckoutSettlementScreen* screen = scene.settlement();
    QVERIFY(screen);
    QCOMPARE(screen->invoiceIndicator()->label(), QStringLiteral("Standard VAT Invoice"));
    QCOMPARE(screen->invoiceIndicator()->color(), AppTheme::warning);
    QCOMPARE(screen->buyerHeader()->title(), QStringLiteral("Buyer Info (Required)"));
    QVERIFY(screen->buyerSection()->notice()->isVisible());
    QLineEdit* name = screen->buyerSection()->nameInput()->lineEdit();
    // Tried repeatedly, since the focus may reach the name field a little after the page is shown.
    QTRY_VERIFY(name->hasFocus());
    QCOMPARE(scene.notShown(QStringLiteral("checkout_settlement_standard_vat.png"),
                            {QStringLiteral("Standard VAT Invoice"), QStringLiteral("Buyer Info (Required)")}),
             QString());

    // Blanks are no name.
    QTest::keyClicks(name, QStringLiteral("   "));
    screen->finalizeButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->finalizeButton(), Qt::Key_Return);
    QVERIFY(CustomSnackbar::current(&scene.window));
    QCOMPARE(CustomSnackbar::current(&scene.window)->message(),
             QStringLiteral("Buyer Name is required for Standard Invoices."));
    // The refusal comes from the screen itself: no request was sent for a name of blanks.
    QCOMPARE(scene.stack.journalCount(QStringLiteral("CreateBill")), 0);
    // The focus jumps from the button back to the field that has to be filled in.
    QVERIFY(name->hasFocus());
    // The blanks are removed first, so the name typed next has none in front and can be compared
    // exactly.
    name->clear();
    QTest::keyClicks(name, QStringLiteral("Sita Sharma"));
    QTest::keyClick(name, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3012345678"));  // PAN: 9 at most
    QCOMPARE(screen->buyerSection()->panInput()->text(), QStringLiteral("301234567"));
    // PAN to phone, phone to address, address to Cash: three presses. The fourth, after the loop,
    // lands on Card.
    for (int i = 0; i < 3; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // phone, address, Cash
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // Card
    // Checked before Space is pressed, so a changed tab order fails here and not later with the
    // wrong payment method.
    QCOMPARE(QApplication::focusWidget(), screen->paymentSection()->tile(QStringLiteral("Card")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(screen->paymentSection()->tile(QStringLiteral("Card"))->isSelected());

    // Set just before the finalize that is meant to lose its answer; the retry further down is
    // answered normally.
    scene.stack.backend.addFault(
        QJsonObject{{"endpoint", "billing"}, {"operation", "CreateBill"}, {"kind", "commitThenDrop"}});
    // Passing over Bank Transfer with Tab must not select it; Card is checked again after the
    // error.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // Bank Transfer
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // Finalize
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen->finalizeButton()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The form has to be back as well as a message shown, because the snackbar about the name may
    // still be there from before.
    QVERIFY(waitUntil([&] { return CustomSnackbar::current(&scene.window) && screen->bodyShown() == "form"; },
                      std::chrono::seconds(20)));
    QCOMPARE(scene.stack.serverBills(order.uuid).size(), 1);  // committed, answer lost
    // Rules out that older message, so the one seen really belongs to the lost answer.
    QVERIFY(CustomSnackbar::current(&scene.window)->message() != CheckoutSettlementScreen::kBuyerNameRequired);
    QCOMPARE(CustomSnackbar::current(&scene.window)->type(), SnackbarType::error);
    QVERIFY(scene.previews.isEmpty());
    // The form is back as it was.
    QCOMPARE(screen->buyerSection()->nameInput()->text(), QStringLiteral("Sita Sharma"));
    QVERIFY(screen->paymentSection()->tile(QStringLiteral("Card"))->isSelected());

    // Sets the focus anew, so that Return reaches the button wherever the focus was after the
    // error.
    screen->finalizeButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->finalizeButton(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return scene.router->location() == QStringLiteral("/customer-bill-preview"); },
                      std::chrono::seconds(20)));
    const QJsonArray bills = scene.stack.serverBills(order.uuid);
    // Still one after two finalizes: the retry ended on the bill that the first request had
    // stored.
    QCOMPARE(bills.size(), 1);
    QCOMPARE(scene.previews.last().invoiceNumber, bills.at(0)["invoiceNumber"].toString());
    QCOMPARE(scene.previews.last().buyerName, std::optional<QString>("Sita Sharma"));
    QCOMPARE(bills.at(0)["category"].toString(), QStringLiteral("standard"));
    scene.router->pop();
    QVERIFY(waitUntil([&] { return result->done; }));
    // The value form of any_cast throws if the result is not a BillModel, which fails the test
    // too.
    QCOMPARE(std::any_cast<BillModel>(*result->value).id, bills.at(0)["id"].toInteger());
  }

  // A bill the server refuses: the screen says so, shows no bill, and finalizing again makes the
  // one bill and shows it.
  void aRefusedBillIsSaidSoAndMadeOnTheRetry() {
    // Differs from the lost answer in that the server stores nothing: after the error there are no
    // bills, and the one bill is made by the second finalize.
    VELTO_REQUIRE_BACKEND();
    CheckoutScreenScene scene;
    QString why;
    QVERIFY2(scene.start(&why), qPrintable(why));
    const OrderDetailModel order = scene.stack.settledOrder({{9100, 1}});
    scene.open(order);
    CheckoutSettlementScreen* screen = scene.settlement();
    QVERIFY(screen);
    // Has to exist before the first finalize, so that the messages of both attempts are recorded.
    ShownMessages messages;
    scene.stack.backend.addFault(QJsonObject{{"endpoint", "billing"},
                                             {"operation", "CreateBill"},
                                             {"kind", "graphqlError"},
                                             {"message", "Billing device is not active"}});
    screen->finalizeButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->finalizeButton(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return CustomSnackbar::current(&scene.window) && screen->bodyShown() == "form"; },
                      std::chrono::seconds(20)));
    QCOMPARE(messages.of(SnackbarType::error).size(), 1);
    // Looks for the word in the text of each message, while the next check goes by type. An error
    // worded like a success fails here.
    QVERIFY2(!messages.all().contains(QLatin1String("success"), Qt::CaseInsensitive), qPrintable(messages.all()));
    QVERIFY2(messages.of(SnackbarType::success).isEmpty(), qPrintable(messages.all()));
    QCOMPARE(scene.stack.serverBills(order.uuid).size(), 0);
    // The user is still at the checkout and can try again; a refusal must not close the page.
    QCOMPARE(scene.router->location(), QStringLiteral("/checkout"));
    QVERIFY(scene.previews.isEmpty());

    // Cleared so that the check after the retry counts the retry's messages and not the earlier
    // error.
    messages.clear();
    screen->finalizeButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->finalizeButton(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return scene.router->location() == QStringLiteral("/customer-bill-preview"); },
                      std::chrono::seconds(20)));
    QVERIFY2(messages.of(SnackbarType::error).isEmpty(), qPrintable(messages.all()));
    const QJsonArray bills = scene.stack.serverBills(order.uuid);
    QCOMPARE(bills.size(), 1);
    QCOMPARE(scene.previews.size(), 1);
    QCOMPARE(scene.previews.last().invoiceNumber, bills.at(0)["invoiceNumber"].toString());
  }

  // The pages that wait, each held at the stand-in while it is looked at, at both window sizes: the
  // gate's check (a 36 px spinner in the middle of the page, named for a screen reader) and the device
  // set-up's check (its spinner 80 px down the column, the words of the step under it).
  void waitingPages() {
    VELTO_REQUIRE_BACKEND();
    CheckoutScreenScene scene;
    QString why;
    QVERIFY2(scene.start(&why), qPrintable(why));
    CheckoutStack& stack = scene.stack;
    // The device gate needs this bloc, which start() does not register. It works on the stack's
    // repositories, so it meets the held request as well.
    scene.providers.add<DeviceRegistrationBloc>([&stack](Providers&) {
      return std::make_unique<DeviceRegistrationBloc>(*stack.devices, *stack.profiles, stack.store.storage());
    });
    scene.router->setScreen(QStringLiteral("/device-gate"), [](AppContext& context, const RouteState& state) {
      return std::make_unique<DeviceGateScreen>(context, state.argument<int>());
    });
    // Holds the profile request until releaseHeld() is called. The same description is used for
    // both pages.
    const QJsonObject holdProfile{{"operation", "GetBranchBillingProfile"}, {"hold", true}, {"failNext", 1}};
    const QList<QSize> sizes{QSize(1280, 720), QSize(1600, 900)};

    // With a cached profile the gate would send no request and there would be nothing to hold.
    stack.profiles->clearCache();
    stack.backend.addFault(holdProfile);
    // The journal runs on through the test, so the wait compares with the count before the page
    // was opened.
    int asked = stack.journalCount(QStringLiteral("GetBranchBillingProfile"));
    // Pushed directly, because open() waits until the check is over, which a held request does not
    // allow. The completion still goes into `results`, so the destructor waits for it.
    scene.results << velto::test::start(scene.router->pushForResult(QStringLiteral("/checkout"), branchOrder(1)));
    // Once the request is in the journal it is being held, and the page is sure to be waiting.
    QVERIFY(waitUntil([&] { return stack.journalCount(QStringLiteral("GetBranchBillingProfile")) > asked; }));
    CheckoutScreenWrapper* wrapper = scene.wrapper();
    QVERIFY(wrapper && wrapper->isChecking());
    for (const QSize& size : sizes) {
      scene.window.resize(size);
      // Lets the layout settle at the new size before positions are read.
      QApplication::processEvents();
      const QList<AppLoadingIndicator*> spinners = wrapper->findChildren<AppLoadingIndicator*>();
      QCOMPARE(spinners.size(), 1);
      AppLoadingIndicator* spinner = spinners.first();
      QVERIFY(spinner->isVisible());
      QCOMPARE(spinner->size(), QSize(36, 36));
      QCOMPARE(spinner->strokeWidth(), 3.5);
      QCOMPARE(spinner->accessibleName(), QStringLiteral("Checking billing readiness"));
      // One pixel is allowed for rounding, in x and y together, when the halves of the sizes do
      // not come out whole.
      QVERIFY((middleIn(spinner, wrapper) - wrapper->rect().center()).manhattanLength() <= 1);
      holdSpinners(scene.window);
      savePicture(scene.window, QStringLiteral("checkout"),
                  QStringLiteral("checkout_gate_checking_%1x%2.png").arg(size.width()).arg(size.height()), 300);
    }
    scene.window.resize(sizes.first());
    // One released request shows that the gate asked for the profile once, although the window was
    // resized meanwhile.
    QCOMPARE(stack.backend.releaseHeld(), 1);
    // The answer now arrives and the same page goes on to the settlement, so the hold delayed the
    // check and did not break it.
    QVERIFY(waitUntil([&] { return !wrapper->isChecking() && wrapper->settlement(); }, std::chrono::seconds(15)));
    scene.router->pop();

    // The released answer has filled the cache again, so it is cleared for the second page.
    stack.profiles->clearCache();
    stack.backend.addFault(holdProfile);
    // Read again, because the first page has added to the count since.
    asked = stack.journalCount(QStringLiteral("GetBranchBillingProfile"));
    // The route reads its argument as an int, which is the type of this literal.
    scene.router->push(QStringLiteral("/device-gate"), 1);
    QVERIFY(waitUntil([&] { return stack.journalCount(QStringLiteral("GetBranchBillingProfile")) > asked; }));
    DeviceGateScreen* gate = scene.window.findChild<DeviceGateScreen*>();
    QVERIFY(gate);
    QCOMPARE(gate->viewTitle(), QStringLiteral("Checking device status..."));
    for (const QSize& size : sizes) {
      scene.window.resize(size);
      QApplication::processEvents();
      QWidget* view = gate->view();
      QVERIFY(view && view->isVisible());
      const QList<AppLoadingIndicator*> spinners = view->findChildren<AppLoadingIndicator*>();
      QCOMPARE(spinners.size(), 1);
      AppLoadingIndicator* spinner = spinners.first();
      QCOMPARE(spinner->size(), QSize(32, 32));
      QCOMPARE(spinner->strokeWidth(), 3.0);
      // Measured from the top of the view: its layout's top margin plus 80. A margin of 24, say,
      // would put the spinner at 104.
      QCOMPARE(spinner->mapTo(view, QPoint(0, 0)).y(), view->layout()->contentsMargins().top() + 80);
      QLabel* caption = nullptr;
      for (QLabel* label : view->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Checking device status...")) {
          caption = label;
        }
      }
      QVERIFY(caption && caption->isVisible());
      // The gap between the spinner's lower edge, its top plus its height of 32, and the top of
      // the caption. Negative means that they overlap; up to 12 px is accepted.
      const int below = caption->mapTo(view, QPoint(0, 0)).y() - (spinner->mapTo(view, QPoint(0, 0)).y() + 32);
      QVERIFY2(below >= 0 && below <= 12, qPrintable(QString::number(below)));
      // Both have to stand on the same vertical line, again with one pixel for rounding.
      QVERIFY(qAbs(middleIn(caption, view).x() - middleIn(spinner, view).x()) <= 1);
      holdSpinners(scene.window);
      savePicture(scene.window, QStringLiteral("checkout"),
                  QStringLiteral("device_gate_checking_%1x%2.png").arg(size.width()).arg(size.height()), 300);
    }
    scene.window.resize(sizes.first());
    QCOMPARE(stack.backend.releaseHeld(), 1);
    QVERIFY(waitUntil([&] { return gate->viewTitle() == QStringLiteral("Device Successfully Activated"); },
                      std::chrono::seconds(15)));
  }

  // The device gate's Retry pressed by keyboard: the keyboard stays in the gate's view through the
  // check and lands on the button of the view that shows after it, never on a hidden one or outside.
  void deviceGateRetryKeepsTheKeyboard() {
    // Lets the first check fail to get a Retry button, presses it by keyboard and records focus
    // changes that leave the gate's current view until the next outcome shows.
    VELTO_REQUIRE_BACKEND();
    CheckoutScreenScene scene;
    QString why;
    QVERIFY2(scene.start(&why), qPrintable(why));
    CheckoutStack& stack = scene.stack;
    scene.providers.add<DeviceRegistrationBloc>([&stack](Providers&) {
      return std::make_unique<DeviceRegistrationBloc>(*stack.devices, *stack.profiles, stack.store.storage());
    });
    scene.router->setScreen(QStringLiteral("/device-gate"), [](AppContext& context, const RouteState& state) {
      return std::make_unique<DeviceGateScreen>(context, state.argument<int>());
    });
    // Without this a cached profile could answer the check, and the failure that brings up Retry
    // would not happen.
    stack.profiles->clearCache();
    stack.backend.addFault(QJsonObject{{"operation", "GetBranchBillingProfile"}, {"kind", "graphqlError"}});
    scene.router->push(QStringLiteral("/device-gate"), 1);
    DeviceGateScreen* gate = nullptr;
    QVERIFY(waitUntil([&] {
      // Looked up on each poll, since the page may not be there on the first one. The pointer that
      // is found is used for the rest of the test.
      gate = scene.window.findChild<DeviceGateScreen*>();
      return gate && gate->primaryButton() && gate->primaryButton()->text() == QStringLiteral("Retry");
    }));
    // Lets pending events run first, so that a focus change still queued by the page does not undo
    // the one set next.
    QApplication::processEvents();
    gate->primaryButton()->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), gate->primaryButton());
    QStringList strays;
    // With the gate as context the connection ends if the page is destroyed. Checking the focus
    // after the retry alone would not show a detour in between.
    const QMetaObject::Connection watch = connect(qApp, &QApplication::focusChanged, gate, [&](QWidget*, QWidget* now) {
      // view() is asked at each change, because the check can replace the view. The view itself is
      // compared separately, as isAncestorOf() is false for the widget itself; no focus at all is
      // not counted.
      if (now && !(gate->view() && (now == gate->view() || gate->view()->isAncestorOf(now)))) {
        strays << now->objectName() + QLatin1Char('/') + now->accessibleName();
      }
    });
    QTest::keyClick(gate->primaryButton(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return gate->viewTitle() == QStringLiteral("Device Successfully Activated"); },
                      std::chrono::seconds(15)));
    QApplication::processEvents();
    // The watch covers the time from the key press to the new view; later changes of focus are not
    // recorded.
    disconnect(watch);
    QWidget* now = QApplication::focusWidget();
    QVERIFY(now && now->isVisible());
    // primaryButton() is asked again after the check, so this means the button of the view now
    // showing, not the Retry that was pressed.
    QCOMPARE(now, static_cast<QWidget*>(gate->primaryButton()));
    QVERIFY2(strays.isEmpty(), qPrintable(strays.join(QStringLiteral(", "))));
  }

  // A PAN seller's settlement: neither "Taxable Amount" nor the VAT row.
  void panSettlementPicture() {
    VELTO_REQUIRE_BACKEND();
    CheckoutScreenScene scene;
    QString why;
    QVERIFY2(scene.start(&why), qPrintable(why));
    // Changed before the checkout is opened, so the gate hands the settlement a PAN profile.
    scene.stack.patchProfile(QJsonObject{{"billType", "pan"}});
    const OrderDetailModel order = scene.stack.settledOrder({{9110, 3}});
    scene.open(order);
    CheckoutSettlementScreen* screen = scene.settlement();
    QVERIFY(screen);
    QCOMPARE(screen->invoiceIndicator()->label(), QStringLiteral("Abbreviated PAN Invoice"));
    // Three at 45.00 make 135.00. The exact list also shows that an order without a discount gets
    // no discount row.
    QCOMPARE(screen->summaryCard()->rows(), (QList<QPair<QString, QString>>{{"Subtotal", "NPR 135.00"}}));
    QCOMPARE(scene.notShown(
                 QStringLiteral("checkout_settlement_abbreviated_pan.png"),
                 {QStringLiteral("Abbreviated PAN Invoice"), QStringLiteral("Subtotal"), QStringLiteral("NPR 135.00")}),
             QString());
  }
};

VELTO_TEST_CLASS(CheckoutScreenTest);
#include "checkout_screen_test.moc"

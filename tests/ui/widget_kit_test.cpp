/*
 * Drives the shared widgets through real mouse and key events and checks what a user would meet:
 * sizes, colours, focus, and the value a dialog hands back. Apart from the submission gate test,
 * which needs no window, each test opens a window of its own, lets Qt run its pending events so
 * that the layout settles, then acts and compares. Modal results come from coroutines: a helper
 * starts the task, the test finds the visible sheet and closes it, and only then awaits the task.
 * Snackbar tests run on a fake clock, so their time limits are checked to the millisecond without
 * waiting. Pictures are taken along the way, and a blank one fails the test.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // designated initializers name only what matters

#include "support/await.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"
#include "ui_fixture.h"
#include "widgets/app_badge.h"
#include "widgets/app_bottom_sheet.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/custom_snackbar.h"
#include "widgets/empty_items_placeholder.h"
#include "widgets/icon_button.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/silent_loading_bar.h"
#include "widgets/submission_gate.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::click;
using velto::test::openSheetIn;

namespace {

// A content of a fixed natural size.
class SizedContent : public QWidget {
 public:
  // Only the horizontal policy varies: Expanding lets a layout widen the content past its hint, so
  // a sheet's width limit can be seen at work, while the height stays with the hint.
  SizedContent(QSize size, bool expanding) : m_size(size) {
    setSizePolicy(expanding ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  QSize sizeHint() const override { return m_size; }

 private:
  QSize m_size;
};

// The options are taken by value, so the coroutine's frame holds its own copy while it is
// suspended and the test can pass the same options again for the next dialog.
QCoro::Task<std::optional<bool>> showConfirm(QWidget* context, AppConfirmDialog::Options options) {
  co_return co_await AppConfirmDialog::show(context, std::move(options));
}

// The context is only a raw pointer and is not used after the await, so a test may destroy the
// window while this task is still pending.
QCoro::Task<std::optional<int>> showSized(QWidget* context, QSize size, int maxWidth) {
  ResponsiveModalUtil::Options options;
  options.maxWidth = maxWidth;
  // Named before the await (docs/coroutines.md).
  std::function<QWidget*()> build = [size] { return new SizedContent(size, true); };
  // The result type int is what pop() has to supply: pop(7) gives 7, while pop() without a value
  // or with a string gives an empty optional.
  co_return co_await ResponsiveModalUtil::showResponsiveBottomSheet<int>(context, std::move(build), options);
}

// The sheet on show (closed ones wait for deletion until the next loop turn).

template <typename T>
T* visibleChild(QWidget* window) {
  // The search starts from the visible sheet and not from the window, because a dialog just closed
  // may still be among the window's children and would be found as well. The result is null when
  // no sheet is visible.
  ModalSheet* sheet = openSheetIn(window);
  return sheet ? sheet->findChild<T*>() : nullptr;
}

}  // namespace

class WidgetKitTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The theme applies to the whole application, so it has to be in place before the first widget
  // is measured or drawn.
  void initTestCase() { test::useAppTheme(); }

  void primaryButtonStates() {
    // The buttons that have a handler share this counter, so one number shows whether a press got
    // through: it goes to 1 with the plain button, stays there while the busy one is loading, and
    // reaches 2 once loading ends.
    int presses = 0;
    auto window = test::makeWindow(360, 420);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    PrimaryButton::Options enabled;
    enabled.onPressed = [&] { ++presses; };
    auto* plain = new PrimaryButton("Create Account", enabled);
    PrimaryButton::Options withIcon = enabled;
    withIcon.icon = AppIcon::ArrowForward;
    auto* iconButton = new PrimaryButton("Set up your business", withIcon);
    // Built without options and therefore without a handler, which is what disables it; nothing
    // here calls setEnabled().
    auto* noHandler = new PrimaryButton("Apply");
    PrimaryButton::Options loading = enabled;
    loading.isLoading = true;
    auto* busy = new PrimaryButton("Save", loading);
    PrimaryButton::Options outlined = enabled;
    outlined.backgroundColor = Qt::white;
    outlined.textColor = AppTheme::primary;
    outlined.borderSide = QPen(AppTheme::primary, 1.5);
    auto* bordered = new PrimaryButton("Log in", outlined);
    PrimaryButton::Options fixedWidth = enabled;
    fixedWidth.width = 160;
    fixedWidth.backgroundColor = AppTheme::error;
    auto* narrow = new PrimaryButton("Delete", fixedWidth);
    for (QWidget* w :
         {static_cast<QWidget*>(plain), static_cast<QWidget*>(iconButton), static_cast<QWidget*>(noHandler),
          static_cast<QWidget*>(busy), static_cast<QWidget*>(bordered), static_cast<QWidget*>(narrow)}) {
      layout->addWidget(w);
    }
    layout->addStretch();
    // Widgets added to a layout whose window is already on screen are shown and placed by later
    // events, so without this turn the sizes read below would not be the final ones.
    QCoreApplication::processEvents();
    test::savePicture(window.get(), "primary_button");

    QCOMPARE(plain->height(), 48);
    // The layout's margins take 24 px on each side, which leaves 312 of the 360.
    QCOMPARE(plain->width(), 360 - 48);  // fills the width
    QCOMPARE(narrow->width(), 160);
    QCOMPARE(plain->cursor().shape(), Qt::PointingHandCursor);

    click(plain);
    QCOMPARE(presses, 1);

    // No handler: disabled look, taps ignored.
    QVERIFY(!noHandler->isEnabled());
    QCOMPARE(noHandler->effectiveBackground(), AppTheme::disabledFill);
    QCOMPARE(noHandler->effectiveForeground(), AppTheme::disabledText);
    click(noHandler);

    // Handler and loading: only the spinner, in the disabled text colour; taps and keys ignored,
    // but the keyboard stays on it.
    QCOMPARE(busy->effectiveBackground(), AppTheme::disabledFill);
    // A widget has the keyboard focus only in an active window; without this wait hasFocus() could
    // fail although setFocus() was called.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    busy->setFocus();
    QVERIFY(busy->hasFocus());
    QTest::keyClick(busy, Qt::Key_Return);
    QVERIFY(busy->loadingIndicator()->isVisible());
    QCOMPARE(busy->loadingIndicator()->color(), AppTheme::disabledText);
    QCOMPARE(busy->loadingIndicator()->size(), QSize(24, 24));
    click(busy);
    // Still 1 from the click on the plain button: neither Return nor the mouse reached the busy
    // button's handler.
    QCOMPARE(presses, 1);
    busy->setLoading(false);
    QVERIFY(!busy->loadingIndicator()->isVisible());
    click(busy);
    QCOMPARE(presses, 2);
  }

  // A button the program gives the keyboard to (Enter on "Try Again" leads it on to the next control)
  // shows its focus ring when the last input was a key, and not after a click.
  void primaryButtonRingFollowsTheLastInput() {
    auto window = test::makeWindow(360, 200);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(24, 24, 24, 24);
    auto* next = new PrimaryButton("Save", PrimaryButton::Options{.onPressed = [] {}});
    // The handler passes a focus reason that is neither Tab nor mouse, so the reason cannot tell
    // the button whether to draw its ring; only the last input can. The pointer is captured by
    // reference and read at the press, so it must still be in scope then.
    auto* again = new PrimaryButton(
        "Try Again", PrimaryButton::Options{.onPressed = [&next] { next->setFocus(Qt::OtherFocusReason); }});
    layout->addWidget(again);
    layout->addWidget(next);
    QCoreApplication::processEvents();  // the buttons show
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The picture without a ring that the later ones are compared with, so it has to be taken
    // before the first key press.
    const QImage bare = next->grab().toImage();

    again->setFocus(Qt::TabFocusReason);
    QTest::keyClick(again, Qt::Key_Return);
    QVERIFY(next->hasFocus());
    QVERIFY2(test::differIn(next->grab().toImage(), bare, next->rect()), "no ring after Enter");

    // The same handler runs with the same focus reason as after Enter, so the kind of input is the
    // only thing that differs between the two pictures.
    click(again);
    QVERIFY(next->hasFocus());
    QVERIFY2(!test::differIn(next->grab().toImage(), bare, next->rect()), "a ring after a click");

    // A key again (Tab back and forth) and the ring is back.
    QTest::keyClick(next, Qt::Key_Backtab);
    QVERIFY(again->hasFocus());
    QTest::keyClick(again, Qt::Key_Space);
    QVERIFY(next->hasFocus());
    QVERIFY(test::differIn(next->grab().toImage(), bare, next->rect()));
  }

  // One submission at a time: a second begin is refused while one is under way; an attempt that
  // returns early frees the form, one that was kept leaves it to the outcome; the driven button
  // shows it and ignores presses meanwhile.
  void submissionGateAdmitsOneAtATime() {
    SubmissionGate gate;
    int pressed = 0;
    PrimaryButton::Options options;
    // Counts presses that reach the handler; it must stay at 0, since the only key press comes
    // while the gate holds the button in its loading state.
    options.onPressed = [&pressed] { ++pressed; };
    PrimaryButton button(QStringLiteral("Send"), options);
    gate.drive(&button);
    {
      SubmissionGate::Attempt first = gate.attempt();
      QVERIFY(first);
      QVERIFY(button.isLoading());
      // The refused attempt is a temporary that ends on this very line. The key press after it is
      // still ignored, which shows that its end did not release the first attempt.
      QVERIFY(!gate.attempt());  // a second press in the same turn
      QTest::keyClick(&button, Qt::Key_Return);
      QCOMPARE(pressed, 0);
    }  // a check failed: the attempt ends with its scope
    QVERIFY(!gate.busy());
    QVERIFY(!button.isLoading());
    {
      SubmissionGate::Attempt sent = gate.attempt();
      QVERIFY(sent);
      // From here the end of the scope no longer frees the gate, so every path that keeps an
      // attempt must lead to an end() later, or the form stays locked.
      sent.keep();  // the request went out
    }
    QVERIFY(gate.busy());
    QVERIFY(!gate.begin());
    gate.end();  // its outcome came back
    // Succeeds only because end() came first; the same call was refused two lines earlier.
    QVERIFY(gate.begin());
    {
      // Created on the heap so that it can be deleted while the attempt is still in scope, the
      // reverse of the order in which locals are destroyed.
      auto* gone = new SubmissionGate;
      SubmissionGate::Attempt outlived = gone->attempt();
      QVERIFY(outlived);
      delete gone;  // the form closed meanwhile: ending the attempt touches nothing
    }
  }

  // The three ways out give three different results: true for confirm, false for cancel, and an
  // empty optional for a dismissal, so a caller can tell a refusal from a dialog that was merely
  // closed.
  void confirmDialogResults() {
    auto window = test::makeWindow(900, 600);
    AppConfirmDialog::Options options;
    options.title = "Delete product?";
    options.message = "This product and its variants will be removed. This cannot be undone.";
    options.confirmText = "Delete";
    options.confirmColor = AppTheme::error;
    options.icon = AppIcon::Delete;

    // The task is kept and awaited only after the click: awaiting it here would wait for an answer
    // that nobody has given yet.
    auto confirmed = showConfirm(window.get(), options);
    QCoreApplication::processEvents();
    auto* dialog = visibleChild<AppConfirmDialog>(window.get());
    QVERIFY(dialog);
    QVERIFY(dialog->width() <= AppConfirmDialog::kMaxWidth);
    test::savePicture(window.get(), "confirm_dialog");
    click(dialog->confirmButton());
    QCOMPARE(test::await(std::move(confirmed)), std::optional<bool>(true));

    auto cancelled = showConfirm(window.get(), options);
    QCoreApplication::processEvents();
    // Each call opens a new dialog, so the pointer from the round before must not be used again.
    dialog = visibleChild<AppConfirmDialog>(window.get());
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    click(dialog->cancelButton());
    QCOMPARE(test::await(std::move(cancelled)), std::optional<bool>(false));

    // A tap on the barrier dismisses with no value.
    auto dismissed = showConfirm(window.get(), options);
    QCoreApplication::processEvents();
    // A point in the sheet's corner, outside the panel. It must not be (0, 0): click() takes a
    // null point as a request for the centre.
    click(openSheetIn(window.get()), QPoint(5, 5));
    QCOMPARE(test::await(std::move(dismissed)), std::optional<bool>());
  }

  void confirmDialogLoadingAndHandlers() {
    auto window = test::makeWindow(900, 600);
    int confirms = 0;
    int cancels = 0;
    AppConfirmDialog::Options options;
    options.title = "Log Out";
    options.message = "Are you sure you want to log out?";
    options.confirmText = "Log Out";
    options.isLoading = true;
    // With handlers given, the buttons call these and leave closing to the caller, so both can be
    // pressed in turn on the same dialog.
    options.onConfirm = [&] { ++confirms; };
    options.onCancel = [&] { ++cancels; };
    AppConfirmDialog* dialog = AppConfirmDialog::open(window.get(), options);
    QCoreApplication::processEvents();
    test::savePicture(window.get(), "confirm_dialog_loading");
    // While loading, cancel is blocked as well as confirm, so both counters stay at 0 until
    // setLoading(false).
    click(dialog->confirmButton());
    click(dialog->cancelButton());
    QCOMPARE(confirms, 0);
    QCOMPARE(cancels, 0);
    dialog->setLoading(false);
    click(dialog->confirmButton());
    click(dialog->cancelButton());
    QCOMPARE(confirms, 1);
    QCOMPARE(cancels, 1);
    QVERIFY(ModalSheet::of(dialog)->isVisible());  // handlers given: the dialog stays
    // This dialog has to be closed before the next one opens: visibleChild() looks in the first
    // visible sheet it finds, which could otherwise be this one.
    ModalSheet::of(dialog)->pop();

    AppConfirmDialog::Options bare;
    bare.title = "Nothing to choose";
    bare.showCancel = false;
    bare.showConfirm = false;
    AppConfirmDialog::open(window.get(), bare);
    QCoreApplication::processEvents();
    AppConfirmDialog* last = visibleChild<AppConfirmDialog>(window.get());
    // Buttons that were switched off are not created at all, so the getters return null and
    // callers have to check them.
    QVERIFY(!last->buttonRow());
    QVERIFY(!last->confirmButton());
    QVERIFY(!last->cancelButton());
  }

  void snackbarOneAtATime() {
    test::FakeClock clock;
    // The fake clock is put in place before the first message, so that the message's time limit is
    // counted on it. The scope is declared after the clock and therefore ends before it.
    test::FakeClock::Scope scope(clock);
    auto window = test::makeWindow(1000, 640);
    // The message is requested from a child, yet it is looked up on the window and centred there:
    // (1000 - 400) / 2 = 300 from the left.
    auto* child = new QLabel("screen", window.get());
    CustomSnackbar::show(child, "Order created successfully", SnackbarType::success);
    CustomSnackbar* first = CustomSnackbar::current(window.get());
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->geometry().width(), 400);
    QCOMPARE(first->geometry().left(), 300);
    test::savePicture(window.get(), "snackbar_success");

    clock.advance(2000ms);
    CustomSnackbar::show(child, "Could not reach the server. Check your connection and try again.",
                         SnackbarType::error);
    QCoreApplication::processEvents();
    CustomSnackbar* second = CustomSnackbar::current(window.get());
    QVERIFY(second && second != first);
    int visible = 0;
    // A message that was replaced may still be a child of the window, so the count goes by
    // visibility and not by the number of children.
    for (auto* bar : window->findChildren<CustomSnackbar*>()) {
      visible += bar->isVisible() ? 1 : 0;
    }
    QCOMPARE(visible, 1);
    QCOMPARE(second->type(), SnackbarType::error);
    test::savePicture(window.get(), "snackbar_error");

    // The first one's timer would have ended here; the second stays its own 3 seconds.
    clock.advance(1500ms);
    QVERIFY(CustomSnackbar::current(window.get()) == second && second->isVisible());
    // The second message appeared at 2000 ms and the clock now reads 3500. This step brings it to
    // 4999, the last millisecond on show, and the next one to 5000, exactly 3 seconds after it
    // appeared.
    clock.advance(1499ms);
    QVERIFY(CustomSnackbar::current(window.get()) == second && second->isVisible());
    clock.advance(1ms);
    QCOMPARE(CustomSnackbar::current(window.get()), nullptr);
    // Deferred deletions are delivered here explicitly instead of being left to an event loop, so
    // that the check below sees the closed messages gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window->findChildren<CustomSnackbar*>().isEmpty());
  }

  void snackbarNarrowWindow() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    auto window = test::makeWindow(380, 300);
    CustomSnackbar::show(window.get(), "Saved");
    CustomSnackbar* bar = CustomSnackbar::current(window.get());
    QCOMPARE(bar->type(), SnackbarType::info);
    QCOMPARE(bar->geometry().left(), 24);
    // right() is the last pixel inside the rectangle, hence the extra 1: the bar runs from 24 to
    // 355, and 380 - 355 - 1 = 24.
    QCOMPARE(window->width() - bar->geometry().right() - 1, 24);
    test::savePicture(window.get(), "snackbar_info_narrow");
    // The bar follows a resize while it is on show: at 800 px there is room for the full 400,
    // placed at (800 - 400) / 2 = 200.
    window->resize(800, 300);
    QCoreApplication::processEvents();
    QCOMPARE(bar->geometry().width(), 400);
    QCOMPARE(bar->geometry().left(), 200);
  }

  // The message keeps clear of the screen's actions: a button at the bottom centre ("Checkout") or
  // along the whole bottom stays uncovered; the message stays an alert for assistive technology.
  void snackbarKeepsActionsUncovered_data() {
    QTest::addColumn<QList<QRect>>("buttons");
    // The button spans x 390 to 609, inside the 300 to 699 that a centred bar of 400 px would
    // take, so at that height the two would overlap.
    QTest::newRow("bottom centre") << QList<QRect>{QRect(390, 560, 220, 48)};
    // The row fills the whole width, so moving sideways at the bottom does not help, and the
    // second button blocks the middle of the top edge.
    QTest::newRow("bottom row and top centre") << QList<QRect>{QRect(0, 560, 1000, 60), QRect(450, 10, 100, 40)};
  }
  void snackbarKeepsActionsUncovered() {
    QFETCH(QList<QRect>, buttons);
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    auto window = test::makeWindow(1000, 640);
    QList<QPushButton*> actions;
    for (const QRect& place : buttons) {
      auto* button = new QPushButton(QStringLiteral("Checkout"), window.get());
      button->setGeometry(place);
      button->show();
      actions << button;
    }
    CustomSnackbar::show(window.get(), QStringLiteral("You do not have permission to reprint bills"),
                         SnackbarType::error);
    CustomSnackbar* bar = CustomSnackbar::current(window.get());
    QVERIFY(bar && bar->isVisible());
    for (QPushButton* button : actions) {
      QVERIFY2(!bar->geometry().intersects(button->geometry()),
               qPrintable(QStringLiteral("covers the button at %1,%2").arg(button->x()).arg(button->y())));
    }
    // The bar keeps its full width, so it made room by moving and not by shrinking.
    QCOMPARE(bar->geometry().width(), 400);
    // Qt keeps this interface in its own cache and owns it, so the test must not delete it.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::AlertMessage);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("You do not have permission to reprint bills"));
  }

  void responsiveModalLimits() {
    auto window = test::makeWindow(1400, 1000);
    // The content asks for 500 by 1200 in a window 1000 high. The panel stops at 800 in height,
    // and the expanding content widens it from 500 to the limit of 600.
    auto tall = showSized(window.get(), QSize(500, 1200), 600);
    QCoreApplication::processEvents();
    ModalSheet* sheet = openSheetIn(window.get());
    QCOMPARE(sheet->panel()->height(), 800);
    QCOMPARE(sheet->panel()->width(), 600);
    // The sheet itself covers the whole window, with the panel as a smaller part of it; the rest
    // is the barrier.
    QCOMPARE(sheet->geometry(), window->rect());
    sheet->pop(7);
    QCOMPARE(test::await(std::move(tall)), std::optional<int>(7));

    // The opposite case: the content's 1000 px are wider than the limit, so the panel is cut to
    // 900.
    auto wide = showSized(window.get(), QSize(1000, 300), 900);
    QCoreApplication::processEvents();
    sheet = openSheetIn(window.get());
    QCOMPARE(sheet->panel()->width(), 900);
    QCOMPARE(sheet->panel()->geometry().center().x(), window->rect().center().x());
    // A value of another type counts as none.
    sheet->pop(QStringLiteral("seven"));
    QCOMPARE(test::await(std::move(wide)), std::optional<int>());
  }

  void modalOnNearestNavigator() {
    auto window = test::makeWindow(1000, 600);
    auto* shellContent = new QWidget(window.get());
    shellContent->setGeometry(240, 0, 760, 600);
    shellContent->show();
    // Marks the content area as the place for sheets opened from anything inside it, so the 240 px
    // to its left stay uncovered.
    ResponsiveModalUtil::setNavigatorHost(shellContent);
    auto* screen = new QWidget(shellContent);
    auto pending = showSized(screen, QSize(300, 200), 600);
    QCoreApplication::processEvents();
    ModalSheet* sheet = openSheetIn(shellContent);
    QVERIFY(sheet);
    // The two rectangles are equal only because the sheet is a child of the content area: rect()
    // starts at (0, 0), while the area itself lies at x 240 in the window.
    QCOMPARE(sheet->geometry(), shellContent->rect());
    sheet->pop();
    QCOMPARE(test::await(std::move(pending)), std::optional<int>());
  }

  void hostGoneResumesEmpty() {
    auto window = test::makeWindow(600, 600);
    auto pending = showSized(window.get(), QSize(300, 200), 600);
    QCoreApplication::processEvents();
    // Destroys the sheet along with its window, without any pop(). The waiting task must still
    // finish, with no value, or its caller would hang for good.
    window.reset();
    QCOMPARE(test::await(std::move(pending)), std::optional<int>());
  }

  void bottomSheetBody() {
    auto window = test::makeWindow(1280, 720);
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    // Forty rows are taller than the sheet may become, so it is the limit and not the content that
    // sets the height checked below.
    for (int i = 0; i < 40; ++i) {
      listLayout->addWidget(new QLabel(QStringLiteral("Row %1").arg(i + 1)));
    }
    AppBottomSheet::Options options;
    options.actions = {new PrimaryButton("Save", PrimaryButton::Options{.onPressed = [] {}, .width = 120})};
    ModalSheet* sheet = AppBottomSheet::open(list, window.get(), "A very long sheet title that does not fit", options);
    QCoreApplication::processEvents();
    auto* body = qobject_cast<AppBottomSheet*>(sheet->content());
    QCOMPARE(body->maximumHeight(), 504);  // 70 % of 720
    QCOMPARE(sheet->panel()->height(), 504);
    QVERIFY(body->closeButton());
    // Closed before the second sheet opens, because openSheetIn() returns the first visible sheet
    // it meets.
    sheet->pop();
    QCoreApplication::processEvents();

    auto* form = new QWidget;
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(24, 16, 24, 16);
    formLayout->addWidget(new QLabel("Printers found on this network appear here."));
    AppBottomSheet::Options small;
    // An explicit limit takes the place of the share of the window's height, which would again
    // allow 504 here.
    small.maxHeight = 300;
    small.actions = {new PrimaryButton("Add Printer", PrimaryButton::Options{.onPressed = [] {}, .width = 160})};
    auto result = AppBottomSheet::show<int>(form, window.get(), "Printers", small);
    QCoreApplication::processEvents();
    sheet = openSheetIn(window.get());
    body = qobject_cast<AppBottomSheet*>(sheet->content());
    QCOMPARE(body->maximumHeight(), 300);
    test::savePicture(window.get(), "bottom_sheet");
    // The close button counts as a dismissal, so the typed result is empty.
    click(body->closeButton());
    QCOMPARE(test::await(std::move(result)), std::optional<int>());
  }

  void smallPieces() {
    auto window = test::makeWindow(420, 420);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    auto* badges = new QHBoxLayout;
    badges->setSpacing(8);
    badges->addWidget(
        new AppBadge("PENDING", {.backgroundColor = AppTheme::warning, .upperCase = true, .fontSize = 9}));
    badges->addWidget(new AppBadge(
        "completed", {.backgroundColor = AppTheme::success, .upperCase = true, .shadow = true, .fontSize = 9}));
    badges->addWidget(new AppBadge("Paid", {.borderRadius = 20, .fontSize = 9}));
    badges->addWidget(new AppBadge("VOID", {.backgroundColor = AppTheme::withOpacity(AppTheme::error, 0.12),
                                            .textColor = AppTheme::error,
                                            .fontSize = 8}));
    badges->addStretch();
    layout->addLayout(badges);
    auto* spinners = new QHBoxLayout;
    spinners->addWidget(new AppLoadingIndicator());
    spinners->addWidget(new AppLoadingIndicator(AppTheme::error));
    spinners->addStretch();
    layout->addLayout(spinners);
    auto* barOn = new SilentLoadingBar(true);
    auto* barOff = new SilentLoadingBar(false);
    layout->addWidget(barOn);
    layout->addWidget(barOff);
    layout->addWidget(new EmptyItemsPlaceholder);
    layout->addStretch();
    QCoreApplication::processEvents();
    test::savePicture(window.get(), "badges_spinners_bars_empty");

    QCOMPARE(barOff->height(), SilentLoadingBar::kHeight);
    // The bar takes the same height whether it is loading or not, so the widgets below it do not
    // jump when loading starts or ends.
    QCOMPARE(barOn->height(), SilentLoadingBar::kHeight);
    barOn->setLoading(false);
    QCOMPARE(barOn->height(), SilentLoadingBar::kHeight);
    QVERIFY(!barOn->isLoading());
    // isLoading() turns false at once, but the bar fades out, so its opacity needs a wait of up to
    // 2 seconds before it is exactly 0.
    QVERIFY(test::waitUntil([&] { return barOn->opacity() == 0.0; }, 2s));

    AppBadge upper("pending", {.upperCase = true});
    QCOMPARE(upper.displayText(), QStringLiteral("PENDING"));
    AppBadge plain("Paid");
    QCOMPARE(plain.displayText(), QStringLiteral("Paid"));
    // Without options a badge takes the theme's primary colour and leaves its text as given.
    QCOMPARE(plain.options().backgroundColor, AppTheme::primary);
  }
};

VELTO_TEST_CLASS(WidgetKitTest);
#include "widget_kit_test.moc"

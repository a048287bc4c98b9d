// The branch pages in the running application against the stand-in: a mart is created with a
// logo, chosen, renamed and deleted, each step driven through the pages as a user would.
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/branch_detail_bloc/branch_detail_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/network/graphql_service.h"
#include "core/services/pos_mode_service.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/branch_repo/branch_repo.h"
#include "repositories/cart_repo/cart_repo.h"
#include "screens/add_order/desktop_add_order_screen.h"
#include "screens/add_order/widgets/discard_order_dialog.h"
#include "screens/branch/branch_creation_screen.h"
#include "screens/branch/branch_details_screen.h"
#include "screens/branch/branch_selection_screen.h"
#include "screens/branch/branch_type_bottom_sheet.h"
#include "screens/order_dashboard/order_dashboard_screen.h"
#include "shell/app_drawer.h"
#include "shell/main_app.h"
#include "shell/main_helper.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/core_fixtures.h"
#include "support/fake_channel.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_buttons.h"
#include "widgets/primary_button.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace velto;
using namespace velto::test;

namespace {

void savePicture(QWidget& widget, const QString& name) {
  // The logo's fade and the sheets' layout settle first.
  velto::test::savePicture(widget, "branch", name, 350);
}

// The application signed in as the demo owner; the file picker hands over a small logo.
class World : public AppWorld {
 public:
  World() {
    // The logo the user picks: a small picture in a temporary folder.
    logoPath = dir.filePath(QStringLiteral("lakeside-logo.png"));
    QImage logo(96, 96, QImage::Format_ARGB32);
    logo.fill(QColor(0x0B, 0x8F, 0x6A));
    QPainter painter(&logo);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(24, 24, 48, 48));
    painter.end();
    logo.save(logoPath);
    files.on(QStringLiteral("openFile"), [this](const QVariant&) { return QVariant(logoPath); });
  }

  QList<BranchModel> serverBranches() const {
    BranchRepo repo(services->instanceProvider().graphQLService, store.storage());
    return await(repo.getBranches());
  }

  QString logoPath;
};

void type(BranchCreationScreen* form, const QString& control, const QString& text) {
  QLineEdit* edit = form->field(control)->lineEdit();
  edit->setFocus(Qt::TabFocusReason);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

std::optional<BranchModel> byName(const QList<BranchModel>& list, const QString& name) {
  for (const BranchModel& branch : list) {
    if (branch.name == name) {
      return branch;
    }
  }
  return std::nullopt;
}

}  // namespace

class BranchFlowTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }
  void cleanup() { BackendLauncher::clearEnvironment(); }

  void createSelectRenameDelete() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    World world;
    QVERIFY(world.start());

    // Two branches and none chosen yet: the dashboard leads to the selection page.
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/select-branch")); }, std::chrono::seconds(15)));
    BranchSelectionScreen* selection = nullptr;
    QVERIFY(waitUntil([&] {
      selection = world.shown<BranchSelectionScreen>();
      return selection && selection->view() == BranchSelectionScreen::View::List;
    }));
    QCOMPARE(selection->cards().size(), 2);
    savePicture(*world.host, QStringLiteral("selection_screen.png"));

    // "New Branch" from the keyboard opens the type sheet; Enter on the Mart tile opens the form.
    pressEnter(selection->newBranchButton());
    BranchTypeBottomSheet* sheet = nullptr;
    QVERIFY(waitUntil([&] {
      sheet = world.shown<BranchTypeBottomSheet>();
      return sheet && sheet->tiles().size() == 2;
    }));
    QCOMPARE(sheet->tiles()[1]->accessibleName(), QStringLiteral("Mart"));
    savePicture(*world.host, QStringLiteral("type_sheet.png"));
    pressEnter(sheet->tiles()[1]);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/create-branch")); }));
    BranchCreationScreen* form = nullptr;
    QVERIFY(waitUntil([&] { return (form = world.shown<BranchCreationScreen>()) != nullptr; }));
    QVERIFY(!world.shown<BranchTypeBottomSheet>());
    QCOMPARE(form->title(), BranchCreationScreen::kCreateTitle);
    QCOMPARE(form->badgeText(), QStringLiteral("MART"));
    QCOMPARE(form->currencyText(), BranchCreationScreen::kNoCountry);
    QVERIFY(waitUntil([&] { return form->countryField()->comboBox()->count() == 2; }));

    type(form, QStringLiteral("name"), QStringLiteral("Lakeside Mart"));
    // The country from the keyboard: the drop-down takes the arrow keys.
    QComboBox* countries = form->countryField()->comboBox();
    countries->setFocus(Qt::TabFocusReason);
    QTest::keyClick(countries, Qt::Key_Down);
    QTest::keyClick(countries, Qt::Key_Down);
    QCOMPARE(countries->currentText(), QStringLiteral("India"));
    QCOMPARE(form->currencyText(), QStringLiteral("INR"));
    QCOMPARE(form->phoneField()->prefix(), std::optional<QString>(QStringLiteral("+91")));
    type(form, QStringLiteral("address"), QStringLiteral("Lakeside, Pokhara"));
    type(form, QStringLiteral("phone"), QStringLiteral("980000000123"));
    QCOMPARE(form->phoneField()->text(), QStringLiteral("9800000001"));  // at most ten can be typed
    pressEnter(form->logoPicker());
    QVERIFY(waitUntil([&] { return form->logoPicker()->hasImage(); }));
    QCOMPARE(form->localLogoPath(), std::optional<QString>(world.logoPath));
    savePicture(*world.host, QStringLiteral("form_create.png"));

    QVERIFY(waitUntil([&] { return form->submitButton()->isInteractive(); }, std::chrono::seconds(20)));
    pressSpace(form->submitButton());
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/select-branch")); }),
             qPrintable(world.app->router().location() + QStringLiteral(" ") + world.snackbar()));
    QCOMPARE(world.snackbar(), QStringLiteral("Branch created successfully"));
    const std::optional<BranchModel> created = byName(world.serverBranches(), QStringLiteral("Lakeside Mart"));
    QVERIFY(created);
    QCOMPARE(created->countryId, std::optional<qint64>(2));
    QCOMPARE(created->branchTypeId, std::optional<qint64>(2));
    QCOMPARE(created->phone, std::optional<QString>(QStringLiteral("9800000001")));
    QVERIFY(created->logo && created->logo->contains(QStringLiteral("/files/")));
    QCOMPARE(backend.journal(QStringLiteral("UploadFile")).size(), 1);

    // The new mart is listed; choosing it opens the dashboard with it as the current branch.
    QVERIFY(waitUntil([&] {
      selection = world.shown<BranchSelectionScreen>();
      return selection && selection->cards().size() == 3;
    }));
    pressEnter(selection->cards()[2]);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/orders")); }));
    QCOMPARE(world.branches().selectedBranchId(), std::optional<qint64>(created->id));
    QVERIFY(world.branches().isMart());

    // The drawer's card of the current branch opens its details (once the role allows editing).
    auto openDetails = [&]() -> BranchDetailsScreen* {
      AppDrawer* drawer = nullptr;
      if (!waitUntil([&] { return (drawer = world.shown<AppDrawer>()) && drawer->branchCard(); })) {
        return nullptr;
      }
      QTest::mouseClick(drawer->branchCard(), Qt::LeftButton);
      BranchDetailsScreen* details = nullptr;
      waitUntil([&] { return (details = world.shown<BranchDetailsScreen>()) && details->canManage(); });
      return details;
    };
    BranchDetailsScreen* details = openDetails();
    QVERIFY(details);
    QCOMPARE(details->shownBranch().id, created->id);
    QVERIFY(waitUntil([&] { return details->typeName() == QStringLiteral("Mart"); }));
    savePicture(*world.host, QStringLiteral("details_screen.png"));
    // The logo sits whole inside its ring, and the contact cards' captions are muted under their values.
    int captions = 0;
    for (QLabel* label : details->findChildren<QLabel*>()) {
      if (label->text() == QStringLiteral("Phone number") || label->text() == QStringLiteral("Address")) {
        QCOMPARE(label->palette().color(QPalette::WindowText).rgb(), AppTheme::mutedText.rgb());
        ++captions;
      }
    }
    QCOMPARE(captions, 2);
    // (The page may have been drawn again just now, its new logo not laid out yet: it is read once the
    // layout has run.)
    const auto logoInsideRing = [&] {
      auto* logo = details->findChild<QWidget*>(QStringLiteral("branch_details_logo"));
      return logo && logo->parentWidget()->contentsRect().contains(logo->geometry());
    };
    QVERIFY(details->findChild<QWidget*>(QStringLiteral("branch_details_logo")));
    QVERIFY2(waitUntil(logoInsideRing, std::chrono::seconds(2)), "the logo spills out of its ring");

    // Edit from the menu: the form starts from the branch's own country, prefix and currency.
    pressEnter(details->menuButton());
    BranchMenuPopup* menu = nullptr;
    QVERIFY(waitUntil([&] { return (menu = world.shown<BranchMenuPopup>()) != nullptr; }));
    QCOMPARE(menu->entries().size(), 2);
    pressEnter(menu->entries()[0]);
    QVERIFY(waitUntil([&] { return (form = world.shown<BranchCreationScreen>()) != nullptr; }));
    QVERIFY(form->isEditMode());
    QCOMPARE(form->title(), BranchCreationScreen::kEditTitle);
    QCOMPARE(form->form()->control(QStringLiteral("countryId"))->value(), QStringLiteral("2"));
    QVERIFY(waitUntil([&] { return form->currencyText() == QStringLiteral("INR"); }));
    QCOMPARE(form->countryField()->comboBox()->currentText(), QStringLiteral("India"));
    QCOMPARE(form->phoneField()->prefix(), std::optional<QString>(QStringLiteral("+91")));
    QVERIFY(waitUntil([&] { return form->logoPicker()->hasImage(); }));  // the logo from the server
    type(form, QStringLiteral("name"), QStringLiteral("Lakeside Mart II"));
    savePicture(*world.host, QStringLiteral("form_edit.png"));
    // "Update" takes no press while the form's holder is still loading (a slow machine).
    QVERIFY(waitUntil([&] { return form->submitButton()->isInteractive(); }, std::chrono::seconds(20)));
    pressSpace(form->submitButton());
    // The form and the details page below it both close.
    // The edit uploads the logo again and then reloads the branches: allow a loaded machine.
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/orders")) && !world.shown<BranchDetailsScreen>(); },
                       std::chrono::seconds(30)),
             qPrintable(world.app->router().location() + QStringLiteral(" / ") + world.snackbar()));
    QCOMPARE(world.snackbar(), QStringLiteral("Branch updated successfully"));
    const std::optional<BranchModel> renamed = byName(world.serverBranches(), QStringLiteral("Lakeside Mart II"));
    QVERIFY(renamed);
    QCOMPARE(renamed->id, created->id);
    QCOMPARE(renamed->countryId, created->countryId);
    QCOMPARE(renamed->phone, created->phone);
    QCOMPARE(renamed->logo, created->logo);
    QCOMPARE(backend.journal(QStringLiteral("UploadFile")).size(), 1);  // nothing picked: no new upload
    // The prefix and currency the stand-in gives for the kept country are those of the creation.
    BranchRepo repo(world.services->instanceProvider().graphQLService, world.store.storage());
    const QList<BranchSettingsModel> settings = await(repo.getSettings());
    const auto india = std::find_if(settings.begin(), settings.end(), [&](const auto& c) { return c.id == 2; });
    QVERIFY(india != settings.end());
    QCOMPARE(india->currencies.first().isoCode, std::optional<QString>(QStringLiteral("INR")));
    QCOMPARE(india->countryCallingCodes.first().callingCode, std::optional<QString>(QStringLiteral("+91")));

    // Delete: a cancelled confirmation sends nothing; a confirmed one removes the branch and,
    // with no current branch left, the dashboard leads back to the selection page.
    details = openDetails();
    QVERIFY(details);
    QCOMPARE(details->shownBranch().name, std::optional<QString>(QStringLiteral("Lakeside Mart II")));
    pressEnter(details->menuButton());
    QVERIFY(waitUntil([&] { return (menu = world.shown<BranchMenuPopup>()) != nullptr; }));
    pressEnter(menu->entries()[1]);
    AppConfirmDialog* confirm = nullptr;
    QVERIFY(waitUntil([&] { return (confirm = world.shown<AppConfirmDialog>()) != nullptr; }));
    QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !world.shown<AppConfirmDialog>(); }));
    QTest::qWait(50);
    QCOMPARE(backend.journal(QStringLiteral("DeleteBranch")).size(), 0);

    pressEnter(details->menuButton());
    QVERIFY(waitUntil([&] { return (menu = world.shown<BranchMenuPopup>()) != nullptr; }));
    // Enter twice in one turn on Delete, and twice on the question's Delete: one question, one request.
    const QPointer<QWidget> deleteEntry(menu->entries()[1]);
    QCOMPARE(pressTwiceAndConfirm([&] {
               if (deleteEntry) {
                 pressEnter(deleteEntry);
               }
             }),
             1);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/select-branch")); }, std::chrono::seconds(15)));
    QVERIFY(waitUntil([&] {
      selection = world.shown<BranchSelectionScreen>();
      return selection && selection->view() == BranchSelectionScreen::View::List;
    }));
    QStringList names;
    for (CardButton* card : selection->cards()) {
      names << card->accessibleName();
    }
    QCOMPARE(names, (QStringList{"Velto Restaurant", "Velto Mart"}));
    QVERIFY(!byName(world.serverBranches(), QStringLiteral("Lakeside Mart II")));
    QCOMPARE(backend.journal(QStringLiteral("DeleteBranch")).size(), 1);
  }
  // Another branch chosen while an order is being taken: the question about the cart comes before
  // the switch. Cancel keeps the branch and the cart (the order screen is still there to go back
  // to); Discard switches and opens the new branch's board with no cart.
  void choosingAnotherBranchAsksAboutTheCartFirst() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    World world;
    QVERIFY(world.start());
    QVERIFY(world.choose(1));
    world.app->router().push(QStringLiteral("/add-order"),
                             OrderTypeModel{1, QStringLiteral("Dine In"), 1, std::nullopt, std::nullopt});
    QPointer<DesktopAddOrderScreen> screen;
    QVERIFY(waitUntil([&] { return (screen = world.shown<DesktopAddOrderScreen>()) != nullptr; }));
    OrderItemModel item;
    item.id = QStringLiteral("line-1");
    item.productId = 1;
    item.quantity = 2;
    screen->cart().setValue({item});
    CartRepository& cart = world.app->providers().read<CartRepository>();
    QVERIFY(cart.currentSnapshot && cart.currentSnapshot->items.size() == 1);

    const auto chooseMart = [&]() -> AppConfirmDialog* {
      world.app->router().push(QStringLiteral("/select-branch"));
      BranchSelectionScreen* selection = nullptr;
      if (!waitUntil([&] {
            selection = world.shown<BranchSelectionScreen>();
            return selection && selection->view() == BranchSelectionScreen::View::List &&
                   selection->cards().size() == 2;
          })) {
        return nullptr;
      }
      pressEnter(selection->cards()[1]);
      AppConfirmDialog* dialog = nullptr;
      waitUntil([&] { return (dialog = world.shownAnywhere<AppConfirmDialog>()) != nullptr; });
      return dialog;
    };

    AppConfirmDialog* dialog = chooseMart();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("title"))->text(), DiscardOrderDialog::kTitle);
    QCOMPARE(world.branches().selectedBranchId(), 1);  // asked before anything changed
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !world.shownAnywhere<AppConfirmDialog>(); }));
    QTest::qWait(300);
    QCOMPARE(world.branches().selectedBranchId(), 1);
    QVERIFY(cart.currentSnapshot && cart.currentSnapshot->items.size() == 1);
    QVERIFY(screen);
    QCOMPARE(screen->cart().value().size(), 1);
    // Back from the branch page: the order being taken, as it was.
    world.app->router().pop();
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/add-order")) && screen && screen->isVisible(); }));
    QCOMPARE(screen->cart().value().size(), 1);

    dialog = chooseMart();
    QVERIFY(dialog);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return world.branches().selectedBranchId() == 2 && world.at(QStringLiteral("/orders")); },
                      std::chrono::seconds(15)));
    QVERIFY(!screen);
    QVERIFY(!cart.currentSnapshot);
  }
};

VELTO_TEST_CLASS(BranchFlowTest);
#include "branch_flow_test.moc"

// Times the steps of the main road against the stand-in backend on loopback, each from the user's
// action to the first frame that shows what the step is for, and a bill's print from the "Print
// Bill" choice to the printer's last byte. Every step runs `rounds` times; the median, the lowest
// and the highest are printed, with the requests the stand-in journaled during the step (serial
// requests show as a count close to the step's time divided by one request's time). Then every
// drawer entry, opened from the board: to its first frame and until it has settled.
// Usage: bench_quick_steps [rounds]   (default 5; needs node and backend/'s packages)
#include "blocs/bill_preview_bloc/bill_preview_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/order_bloc/order_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/services/ird_bill_printer_service.h"
#include "models/bill_model/bill_model.h"
#include "models/bill_model/checkout_models.h"
#include "repositories/billing_repo/billing_repo.h"
#include "repositories/order_repo/order_repo.h"
#include "screens/add_order/desktop_add_order_screen.h"
#include "screens/add_order/order_details/order_details_controller.h"
#include "screens/add_order/order_details/order_details_screen.h"
#include "screens/add_order/widgets/desktop_product_panel.h"
#include "screens/branch/branch_selection_screen.h"
#include "screens/order_dashboard/order_dashboard_screen.h"
#include "screens/printing/printing_context.h"
#include "shell/router/app_router.h"
#include "themes/app_theme.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/kit_buttons.h"
#include "widgets/silent_loading_bar.h"

#ifdef VELTO_BENCH_HAS_TEST_SUPPORT
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/printer_status.h"
#endif

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace velto;

#ifdef VELTO_BENCH_HAS_TEST_SUPPORT
namespace {

using velto::test::AppWorld;
using velto::test::await;
using velto::test::BackendLauncher;
using velto::test::waitUntil;

// Paints one frame of the window as the screen would show it now.
void paintFrame(QWidget& window) {
  QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&frame);
  window.render(&painter);
}

struct StepFigures {
  QString name;
  QList<double> ms;
  QList<int> requests;
};

void printFigures(const StepFigures& step) {
  if (step.ms.isEmpty()) {
    std::printf("%-44s  no run finished\n", qPrintable(step.name));
    return;
  }
  QList<double> sorted = step.ms;
  std::sort(sorted.begin(), sorted.end());
  QList<int> requests = step.requests;
  std::sort(requests.begin(), requests.end());
  std::printf("%-44s  median %7.1f ms  (min %7.1f, max %7.1f, %lld runs, %d requests)\n", qPrintable(step.name),
              sorted.at(sorted.size() / 2), sorted.first(), sorted.last(), static_cast<long long>(sorted.size()),
              requests.at(requests.size() / 2));
}

// Runs `act`, then processes events until `ready` holds and paints that frame; gives the time.
bool timeStep(BackendLauncher& backend, StepFigures& figures, const std::function<void()>& act,
              const std::function<bool()>& ready, QWidget& window) {
  backend.clearJournal();
  QElapsedTimer timer;
  timer.start();
  act();
  if (!waitUntil(ready, std::chrono::seconds(30))) {
    std::fprintf(stderr, "%s: not ready within 30 s\n", qPrintable(figures.name));
    return false;
  }
  paintFrame(window);
  figures.ms << static_cast<double>(timer.nsecsElapsed()) / 1e6;
  figures.requests << static_cast<int>(backend.journal().size());
  return true;
}

// Whether the window shows anything still loading: a spinner or a busy loading bar.
bool showsLoading(QWidget& window) {
  for (AppLoadingIndicator* spinner : window.findChildren<AppLoadingIndicator*>()) {
    if (spinner->isVisible()) {
      return true;
    }
  }
  for (SilentLoadingBar* bar : window.findChildren<SilentLoadingBar*>()) {
    if (bar->isVisible() && bar->isLoading()) {
      return true;
    }
  }
  return false;
}

// A drawer entry: from the navigation to the first frame of its screen, and on until nothing in the
// window loads any more and the stand-in has had no request for 50 ms (that quiet time itself is
// not counted).
struct DrawerStep {
  StepFigures first;
  StepFigures settled;
  QString route;
};

bool timeDrawerStep(BackendLauncher& backend, AppWorld& world, DrawerStep& step) {
  QWidget& window = *world.host;
  backend.clearJournal();
  QElapsedTimer timer;
  timer.start();
  world.app->router().go(step.route);
  if (!waitUntil([&] { return world.at(step.route); }, std::chrono::seconds(5))) {
    std::fprintf(stderr, "%s: not shown within 5 s (now at %s)\n", qPrintable(step.route),
                 qPrintable(world.app->router().location()));
    return false;
  }
  paintFrame(window);
  step.first.ms << static_cast<double>(timer.nsecsElapsed()) / 1e6;
  step.first.requests << static_cast<int>(backend.journal().size());
  qint64 settledAt = -1;
  qsizetype seen = -1;
  QElapsedTimer quiet;
  const bool settled = waitUntil(
      [&] {
        const qsizetype requests = backend.journal().size();
        if (showsLoading(window) || requests != seen) {
          seen = requests;
          settledAt = -1;
          return false;
        }
        if (settledAt < 0) {
          paintFrame(window);
          settledAt = timer.nsecsElapsed();
          quiet.start();
        }
        return quiet.elapsed() >= 50;
      },
      std::chrono::seconds(30));
  if (!settled) {
    std::fprintf(stderr, "%s: still loading after 30 s\n", qPrintable(step.route));
    return false;
  }
  step.settled.ms << static_cast<double>(settledAt) / 1e6;
  step.settled.requests << static_cast<int>(backend.journal().size());
  return true;
}

// A loopback printer that answers the status request a job opens with and notes when the last
// byte of the job has arrived (its connection closed).
class LoopbackPrinter {
 public:
  LoopbackPrinter() {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto status = std::make_shared<test::StatusAnswer>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket, status] { bytes += status->take(socket, socket->readAll()).size(); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, status] {
          bytes += status->take(socket, socket->readAll()).size();
          ++jobs;
          lastByte.start();
          socket->deleteLater();
        });
      }
    });
  }
  PrinterModel printer() const {
    PrinterModel model;
    model.name = QStringLiteral("Counter");
    model.address = QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
    return model;
  }
  int jobs = 0;
  qint64 bytes = 0;
  QElapsedTimer lastByte;

 private:
  QTcpServer m_server;
};

QJsonObject benchBill(int n) {
  const QString number = QStringLiteral("BENCH-%1-%2").arg(n).arg(QUuid::createUuid().toString(QUuid::Id128).left(6));
  return QJsonObject{
      {"invoiceNumber", number},
      {"orderId", 7001 + n},
      {"branchId", 1},
      {"billType", "vat"},
      {"category", "standard"},
      {"subtotal", 560},
      {"discountAmount", 0},
      {"taxableAmount", 560},
      {"vatRate", 13},
      {"vatAmount", 72.8},
      {"grandTotal", 632.8},
      {"fiscalYear", "2082/83"},
      {"invoiceDateBs", "2082-08-28"},
      {"invoiceDateAd", "2026-12-14"},
      {"transactionDateAd", "2026-12-14T11:45:00"},
      {"sellerPan", "609876543"},
      {"sellerName", "Velto Restaurant Pvt. Ltd."},
      {"sellerAddress", "Thamel, Kathmandu"},
      {"sellerPhone", "01-4410000"},
      {"issuedByName", "Sita"},
      {"qrPayload", QJsonObject{{"offlineText", "609876543|" + number}, {"verifyUrl", QJsonValue()}}},
      {"lines", QJsonArray{QJsonObject{{"productName", "Chicken Momo"},
                                       {"variantName", "Steamed"},
                                       {"quantity", 2},
                                       {"unitPrice", 280},
                                       {"lineTotal", 560}}}},
  };
}

// A few orders of the restaurant on the stand-in, so that the board lists some and a details page
// has one to open: a product with one variant and one price line, ordered three times.
bool placeOrders(BackendLauncher& backend, OrderRepo& repo) {
  const QJsonObject catalogue[] = {
      {{"collection", "products"},
       {"records", QJsonArray{QJsonObject{{"id", 9001}, {"name", "Momo"}, {"branchId", 1}}}}},
      {{"collection", "variants"},
       {"records", QJsonArray{QJsonObject{{"id", 9010}, {"productId", 9001}, {"name", "Chicken"}}}}},
      {{"collection", "pricings"},
       {"records", QJsonArray{QJsonObject{
                       {"id", 9100}, {"variantId", 9010}, {"name", "Full"}, {"price", 120.5}, {"currency", "NPR"}}}}},
  };
  for (const QJsonObject& entry : catalogue) {
    if (backend
            .control("POST", QStringLiteral("/records/") + entry["collection"].toString(),
                     QJsonObject{{"records", entry["records"]}})
            .contains(QStringLiteral("error"))) {
      return false;
    }
  }
  for (int n = 0; n < 3; ++n) {
    OrderCreation input;
    input.branchId = 1;
    input.orderTypeId = 1;
    input.customerName = QStringLiteral("Guest %1").arg(n);
    input.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    input.items = {{9100, n + 1}};
    try {
      await(repo.createOrder(input), std::chrono::seconds(30));
    } catch (const std::exception& error) {
      std::fprintf(stderr, "placing an order: %s\n", error.what());
      return false;
    }
  }
  return true;
}

int run(int rounds) {
  BackendLauncher backend;
  if (!backend.start()) {
    std::fprintf(stderr, "the stand-in did not start: %s\n", qPrintable(backend.errorString()));
    return 1;
  }
  backend.applyToEnvironment();
  AppWorld::Options options;
  options.standInSettings = true;
  options.promotionShown = true;
  AppWorld world(options);
  if (!world.startAtBranchSelection()) {
    std::fprintf(stderr, "the branch selection did not show\n");
    return 1;
  }
  QWidget& window = *world.host;
  AppRouter& router = world.app->router();
  BranchBloc& branches = world.branches();
  OrderBloc& orders = world.providers().read<OrderBloc>();
  ProductBloc& products = world.providers().read<ProductBloc>();
  ProductSetupBloc& setup = world.providers().read<ProductSetupBloc>();

  StepFigures branchList{QStringLiteral("branch list (\"Select Branch\")"), {}, {}};
  StepFigures board{QStringLiteral("branch chosen until the board"), {}, {}};
  StepFigures addOrder{QStringLiteral("\"Add order\" until the product grid"), {}, {}};
  StepFigures coldAddOrder{QStringLiteral("\"Add order\" first after sign-in, all read"), {}, {}};
  StepFigures details{QStringLiteral("order details opened"), {}, {}};
  StepFigures print{QStringLiteral("\"Print Bill\" choice to the printer's last byte"), {}, {}};
  StepFigures recordPart{QStringLiteral("  until the print is recorded (billing)"), {}, {}};
  AppContext printingHost{world.app->providers(), world.app->router(), window};
  const IrdBillPrinterService::CachedBranchReader readCachedBranch =
      PrintingContext::from(printingHost).readCachedBranch;
  if (!placeOrders(backend, world.providers().read<OrderRepo>())) {
    std::fprintf(stderr, "the orders could not be placed\n");
    return 1;
  }

  const OrderTypeModel dineIn{1, QStringLiteral("Dine In"), 1, std::nullopt, std::nullopt};
  // Every entry of the drawer, in its order (the restaurant's; the stock entry when the branch has
  // inventory on).
  QList<DrawerStep> drawer;
  for (const QString& route :
       {QStringLiteral("/orders"), QStringLiteral("/categories"), QStringLiteral("/products"),
        QStringLiteral("/collections"), QStringLiteral("/menus"), QStringLiteral("/inventory/dashboard"),
        QStringLiteral("/bill-history"), QStringLiteral("/reports"), QStringLiteral("/finance"),
        QStringLiteral("/materialized-view"), QStringLiteral("/activity-log"), QStringLiteral("/members"),
        QStringLiteral("/domains"), QStringLiteral("/branch-settings"), QStringLiteral("/printers"),
        QStringLiteral("/setup-branch-billing-profile")}) {
    drawer.append(
        DrawerStep{{route + QStringLiteral(" first frame"), {}, {}}, {QStringLiteral("  settled"), {}, {}}, route});
  }
  for (int round = 0; round < rounds; ++round) {
    // The branch list, opened from the board.
    const bool listed = timeStep(
        backend, branchList, [&] { router.go(QStringLiteral("/select-branch")); },
        [&] {
          auto* selection = world.shown<BranchSelectionScreen>();
          return selection && selection->view() == BranchSelectionScreen::View::List && selection->cards().size() >= 2;
        },
        window);
    if (!listed) {
      return 1;
    }
    // The restaurant chosen: the board with its orders.
    timeStep(
        backend, board,
        [&] {
          for (CardButton* card : world.shown<BranchSelectionScreen>()->cards()) {
            if (card->accessibleName() == QStringLiteral("Velto Restaurant")) {
              card->click();
              break;
            }
          }
        },
        [&] {
          const auto* loaded = std::get_if<OrderLoaded>(&orders.state());
          return branches.selectedBranchId() == 1 && world.at(QStringLiteral("/orders")) &&
                 world.shown<OrderDashboardScreen>() && loaded && !loaded->isRefreshing;
        },
        window);
    // "Add order": the product grid with the branch's products.
    timeStep(
        backend, addOrder, [&] { router.push(QStringLiteral("/add-order"), dineIn); },
        [&] {
          auto* screen = world.shown<DesktopAddOrderScreen>();
          return screen && !screen->productPanel()->loadedProducts().isEmpty();
        },
        window);
    router.go(QStringLiteral("/orders"));
    waitUntil([&] { return world.shown<OrderDashboardScreen>() != nullptr; });
    // "Add order" as the first one after signing in: the product list and the set-up data (menus,
    // order types, categories) are read anew, as they are after a sign-out forgot their branch.
    products.clearLastBranchId();
    setup.clearLastBranchId();
    timeStep(
        backend, coldAddOrder, [&] { router.push(QStringLiteral("/add-order"), dineIn); },
        [&] {
          const auto* listed = std::get_if<ProductLoaded>(&products.state());
          const auto* prepared = std::get_if<ProductSetupLoaded>(&setup.state());
          return world.shown<DesktopAddOrderScreen>() && listed && !listed->isRefreshing &&
                 !listed->products.isEmpty() && prepared && !prepared->isRefreshing;
        },
        window);
    router.go(QStringLiteral("/orders"));
    waitUntil([&] { return world.shown<OrderDashboardScreen>() != nullptr; });
    // An order's details, from the board's list.
    const auto* loaded = std::get_if<OrderLoaded>(&orders.state());
    if (loaded && !loaded->orders.isEmpty()) {
      const OrderModel order = loaded->orders.first();
      timeStep(
          backend, details, [&] { router.push(QStringLiteral("/order-details"), std::any(order)); },
          [&] {
            auto* screen = world.shown<OrderDetailsScreen>();
            return screen && screen->controller()->detail().has_value() && screen->controller()->paymentsLoaded();
          },
          window);
      router.go(QStringLiteral("/orders"));
      waitUntil([&] { return world.shown<OrderDashboardScreen>() != nullptr; });
    }
    // Every drawer entry, each from the board.
    for (DrawerStep& step : drawer) {
      timeDrawerStep(backend, world, step);
      // Back on the board, and quiet again (its own reads done) before the next entry.
      router.go(QStringLiteral("/orders"));
      qsizetype heard = -1;
      QElapsedTimer quiet;
      waitUntil([&] {
        const qsizetype requests = backend.journal().size();
        if (!world.shown<OrderDashboardScreen>() || showsLoading(window) || requests != heard) {
          heard = requests;
          quiet.start();
          return false;
        }
        return quiet.elapsed() >= 100;
      });
    }
    // A bill printed as the preview's "Print Bill" runs it: laid out, sent to a loopback printer,
    // and recorded on the billing endpoint once the printer has taken the whole job.
    const QJsonObject placed = backend.control("POST", QStringLiteral("/bills"), benchBill(round));
    const BillPreviewViewModel bill =
        BillPreviewViewModel::fromStoredBill(BillModel::fromJson(placed.value(QStringLiteral("bill")).toObject()));
    LoopbackPrinter printer;
    BillPreviewBloc preview(world.providers().read<BillingRepo>(), readCachedBranch, world.store.messenger());
    backend.clearJournal();
    QElapsedTimer timer;
    timer.start();
    preview.add(PrintBillRequested{bill, printer.printer()});
    const bool recorded =
        waitUntil([&] { return printer.jobs == 1 && std::holds_alternative<BillPreviewInitial>(preview.state()); },
                  std::chrono::seconds(10));
    const qint64 doneAt = timer.nsecsElapsed();
    if (!recorded || printer.jobs != 1) {
      std::fprintf(stderr, "print: no job reached the printer\n");
      continue;
    }
    print.ms << static_cast<double>(doneAt - printer.lastByte.nsecsElapsed()) / 1e6;
    print.requests << static_cast<int>(backend.journal().size());
    recordPart.ms << static_cast<double>(doneAt) / 1e6;
    recordPart.requests << static_cast<int>(backend.journal().size());
  }

  std::printf("quick steps against the stand-in on loopback, %d rounds, window %dx%d\n", rounds, window.width(),
              window.height());
  for (const StepFigures* step : {&branchList, &board, &addOrder, &coldAddOrder, &details, &print, &recordPart}) {
    printFigures(*step);
  }
  for (const DrawerStep& step : drawer) {
    printFigures(step.first);
    printFigures(step.settled);
  }
  return 0;
}

}  // namespace
#endif

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  AppTheme::apply(application);
#ifdef VELTO_BENCH_HAS_TEST_SUPPORT
  const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
  return run(rounds);
#else
  std::fprintf(stderr, "bench_quick_steps needs the test helpers (VELTO_BUILD_TESTS=ON)\n");
  return 1;
#endif
}

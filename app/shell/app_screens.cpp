/*
 * Fills the router's table: it ties path strings to factories that build the screen for a path,
 * and adds state holders and exit guards for the few paths that need them. The single public entry
 * point hands one router to a series of small functions grouped by topic, and these only store
 * callbacks. A screen is built later, when the router runs a factory with the app context and the
 * route's state. Screens that need data take it from that state as a typed argument, a map with
 * named entries, or parameters in the path. The path string is the only link between a screen, its
 * providers and its guard, so the spelling has to match in all the calls for one route.
 */
#include "shell/app_screens.h"

#include "blocs/branch_billing_profile_bloc/branch_billing_profile_bloc.h"
#include "blocs/devices_bloc/devices_bloc.h"
#include "core/bloc/providers.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"
#include "screens/activity_log_screen/activity_log_screen.h"
#include "screens/add_order/add_item_to_order_screen.h"
#include "screens/add_order/desktop_add_order_screen.h"
#include "screens/add_order/order_details/order_details_screen.h"
#include "screens/bill_history/bill_history_screen.h"
#include "screens/branch/branch_creation_screen.h"
#include "screens/branch/branch_details_screen.h"
#include "screens/branch/branch_selection_screen.h"
#include "screens/branch/welcome_screen.h"
#include "screens/branch_settings/cbms_credentials_screens.h"
#include "screens/branch_settings/setup_branch_billing_profile_screen.h"
#include "screens/categories/category_details_screen.h"
#include "screens/categories/category_screen.h"
#include "screens/categories/create_category_screen.h"
#include "screens/checkout/checkout_screen.h"
#include "screens/collections/collection_details_screen.h"
#include "screens/collections/collection_editor_screen.h"
#include "screens/collections/collections_screen.h"
#include "screens/collections/product_selection_screen.h"
#include "screens/devices/device_gate_screen.h"
#include "screens/devices/devices_screen.h"
#include "screens/edit_product/edit_product_screen.h"
#include "screens/finance_screen/create_sales_return_screen.h"
#include "screens/finance_screen/finance_screen.h"
#include "screens/finance_screen/materialized_view_screen.h"
#include "screens/inventory/barcode_add_to_menu_screen.h"
#include "screens/inventory/barcode_manual_entry_screen.h"
#include "screens/inventory/dashboard/inventory_activities_screen.h"
#include "screens/inventory/dashboard/inventory_dashboard_screen.h"
#include "screens/inventory/stock_activity_detail/stock_activity_detail_screen.h"
#include "screens/inventory/stock_closing_form/stock_closing_form_screen.h"
#include "screens/inventory/stock_detail/stock_detail_screen.h"
#include "screens/inventory/stock_form/stock_form_screen.h"
#include "screens/inventory/stock_in_form/stock_in_form_screen.h"
#include "screens/inventory/stock_ledger/stock_ledger_screen.h"
#include "screens/inventory/stock_list/stock_list_screen.h"
#include "screens/landing/landing_screen.h"
#include "screens/members/invite_member_screen.h"
#include "screens/members/members_screen.h"
#include "screens/menus/menus_screen.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/order_dashboard/order_dashboard_screen.h"
#include "screens/order_history/order_history_screen.h"
#include "screens/pos/pos_staff_login_screen.h"
#include "screens/printing/customer_bill_preview_screen.h"
#include "screens/printing/saved_printers.h"
#include "screens/product_details/product_details_screen.h"
#include "screens/product_screen/drafts_screen.h"
#include "screens/product_screen/menu_products_screen.h"
#include "screens/product_screen/product_screen.h"
#include "screens/profile/profile_screen.h"
#include "screens/report_screen/report_screen.h"
#include "screens/signup/reset_password_screens.h"
#include "screens/tables/create_property_screen.h"
#include "screens/tables/properties_screen.h"
#include "shell/domain_screens.h"
#include "shell/login_route.h"
#include "shell/provider_entries.h"
#include "shell/responsive_layout.h"
#include "shell/router/app_router.h"
#include "shell/screen_routes.h"
#include "shell/signup_routes.h"
#include "widgets/responsive_modal_util.h"

#include <QPointer>

namespace velto {

namespace {

// Installs the factory for the frame around the content, which is a layout that holds the drawer.
// The factory decides between two cases by looking at a path property on the content widget: a set
// path marks a full-window route, while an empty one means the shell's own content.
void registerShell(AppRouter& router) {
  // The builder is stored in the router and the layouts it makes keep a location callback, so both
  // hold a guarded pointer that turns null once the router is destroyed. A plain reference would
  // dangle in a layout that outlives the router.
  QPointer<AppRouter> guarded(&router);
  router.setShellBuilder([guarded](AppContext& context, QWidget* content) {
    // The shell page highlights where the shell was last navigated to; a full-window route with a
    // drawer of its own highlights its own path.
    const QString ownPath = content ? content->property(kRoutePathProperty).toString() : QString();
    // A null content also gives an empty path, so the pointer has to be tested as well.
    // Full-window routes skip this block and leave the modal host as it was.
    if (content && ownPath.isEmpty()) {
      // The shell's own navigator: sheets opened from its screens cover the content beside the
      // drawer, centred on it, not the whole window.
      ResponsiveModalUtil::setNavigatorHost(content);
    }
    // The two branches age differently. The widget's own path is copied into the callback when the
    // layout is built and stays fixed, while the shell location is asked for again on each call
    // and so follows later navigation. With content marked "/orders" the answer stays "/orders"
    // wherever the shell goes afterwards.
    std::function<QString()> matched = [guarded, ownPath] {
      if (!ownPath.isEmpty()) {
        return ownPath;
      }
      // Once the router is gone this gives an empty location instead of touching a dead object.
      return guarded ? guarded->shellLocation() : QString();
    };
    return std::make_unique<ResponsiveLayout>(context, content, std::move(matched));
  });
}

void registerEntranceScreens(AppRouter& router) {
  setContextScreen<LandingScreen>(router, QStringLiteral("/"));
  setContextScreen<WelcomeScreen>(router, QStringLiteral("/welcome"));
}

void registerBranchScreens(AppRouter& router) {
  setContextScreen<BranchSelectionScreen>(router, QStringLiteral("/select-branch"));
  // Both entries of the map are optional, and so is the map itself. A map holding only "branch"
  // gives a screen with a branch and no type; without a map the screen gets two empty optionals.
  router.setScreen(QStringLiteral("/create-branch"), [](AppContext& context, const RouteState& state) {
    std::optional<BranchTypeModel> type;
    std::optional<BranchModel> branch;
    // The map lives only inside this if, so the entries are taken out into the two variables
    // declared above it, which are still there when the screen is built.
    if (const std::optional<ArgumentMap> map = state.optionalArgument<ArgumentMap>()) {
      type = optionalEntry<BranchTypeModel>(*map, QStringLiteral("selectedType"));
      branch = optionalEntry<BranchModel>(*map, QStringLiteral("branch"));
    }
    return std::make_unique<BranchCreationScreen>(context, type, branch);
  });
  // The second template parameter names the type the screen takes from the route. Whoever
  // navigates here has to pass a BranchModel, unlike the context-only routes, which take nothing.
  setArgumentScreen<BranchDetailsScreen, BranchModel>(router, QStringLiteral("/branch-details"));
  setContextScreen<OrderDashboardScreen>(router, QStringLiteral("/orders"));
}

// The bill preview and the saved printers.
void registerPrintingScreens(AppRouter& router) {
  router.setScreen(QStringLiteral("/customer-bill-preview"), [](AppContext& context, const RouteState& state) {
    return CustomerBillPreviewScreen::create(context, state);
  });
  setContextScreen<PrintersScreen>(router, QStringLiteral("/printers"));
}

void registerAccountScreens(AppRouter& router) {
  setContextScreen<PosStaffLoginScreen>(router, QStringLiteral("/pos-staff-login"));
  router.setScreen(QStringLiteral("/profile"), [](AppContext& context, const RouteState&) {
    // The close callback captures this pointer by value, not the lambda's context parameter. The
    // screen keeps the callback, so the navigator must live at least as long as the screen.
    Navigator* nav = &context.router;
    return std::make_unique<ProfileScreen>(context, [nav] { nav->pop(); });
  });
  setArgumentScreen<DeviceGateScreen, int>(router, QStringLiteral("/device-gate"));
  // The provider entry and the screen entry below are joined only by the path. Changing the path
  // in one call alone would leave the screen without the DevicesBloc registered for it.
  router.setRouteProviders(QStringLiteral("/devices"),
                           [](Providers& scope) { addMadeOver<DevicesBloc, BillingDeviceRepo>(scope); });
  setArgumentScreen<DevicesScreen, int>(router, QStringLiteral("/devices"));
}

// The billing profile's three routes, each with a profile state holder of its own.
void registerBillingProfileScreens(AppRouter& router) {
  // The provider callback captures nothing, least of all the loop's path, which is gone after the
  // loop. A path added to this list also needs a screen entry below, and a path renamed there must
  // be renamed here.
  for (const QString& path : {QStringLiteral("/setup-branch-billing-profile"),
                              QStringLiteral("/update-cbms-credentials"), QStringLiteral("/link-branch-to-entity")}) {
    router.setRouteProviders(
        path, [](Providers& scope) { addMadeOver<BranchBillingProfileBloc, BranchBillingProfileRepo>(scope); });
  }
  // The three screens take a plain int as their argument, so callers have to pass exactly that
  // type and not a wider integer or a model.
  setArgumentScreen<SetupBranchBillingProfileScreen, int>(router, QStringLiteral("/setup-branch-billing-profile"));
  setArgumentScreen<UpdateCbmsCredentialsScreen, int>(router, QStringLiteral("/update-cbms-credentials"));
  setArgumentScreen<LinkBranchToEntityScreen, int>(router, QStringLiteral("/link-branch-to-entity"));
}

void registerOrderTakingScreens(AppRouter& router) {
  setArgumentScreen<DesktopAddOrderScreen, OrderTypeModel>(router, QStringLiteral("/add-order"));
  // The guard is handed over as a function and not called here; it belongs to this path only. The
  // add-item route below has a different guard.
  router.setExitGuard(QStringLiteral("/add-order"), addOrderExitGuard);
  // "/add-item-to-order": the order's details push it and merge the lines it hands back; a list of
  // lines given as the argument is its starting cart.
  router.setRouteProviders(QStringLiteral("/add-item-to-order"), [](Providers& scope) {
    // The gate is registered with the route and not created by the screen factory, so it is
    // reached through the route's providers. Its factory ignores the scope it is given because the
    // gate needs nothing from it.
    scope.add<AddItemLeaveGate>([](Providers&) { return std::make_unique<AddItemLeaveGate>(); });
  });
  router.setScreen(QStringLiteral("/add-item-to-order"), [](AppContext& context, const RouteState& state) {
    QList<OrderItemModel> lines;
    // The type is tested before the argument is read, so opening the route without a list of lines
    // is valid and starts with an empty cart.
    if (state.hasArgument<QList<OrderItemModel>>()) {
      lines = state.argument<QList<OrderItemModel>>();
    }
    return std::make_unique<AddItemToOrderScreen>(context, lines);
  });
  router.setExitGuard(QStringLiteral("/add-item-to-order"), addItemToOrderExitGuard);
}

// "/checkout": the order's details open it with the order and wait for the bill it hands back.
void registerCheckoutScreens(AppRouter& router) {
  setArgumentScreen<CheckoutScreenWrapper, OrderDetailModel>(router, QStringLiteral("/checkout"));
}

// Dining tables: the list, and the form that creates or changes one.
void registerTableScreens(AppRouter& router) {
  // The branch's team.
  setContextScreen<MembersScreen>(router, QStringLiteral("/members"));
  setContextScreen<InviteMemberScreen>(router, QStringLiteral("/invite-member"));
  setContextScreen<NotificationsScreen>(router, QStringLiteral("/notifications"));
  setContextScreen<PropertiesScreen>(router, QStringLiteral("/properties"));
  // Creating and editing share one screen class. An empty optional here means a new record, while
  // the edit route below requires the existing PropertyModel as its argument.
  router.setScreen(QStringLiteral("/create-property"), [](AppContext& context, const RouteState&) {
    return std::make_unique<CreatePropertyScreen>(context, std::nullopt);
  });
  setArgumentScreen<CreatePropertyScreen, PropertyModel>(router, QStringLiteral("/edit-property"));
}

// Collections: the list, one collection, the editors and their product picker.
void registerCollectionScreens(AppRouter& router) {
  setContextScreen<CollectionsScreen>(router, QStringLiteral("/collections"));
  setArgumentScreen<CollectionDetailsScreen, CollectionModel>(router, QStringLiteral("/collection-details"));
  setContextScreen<CreateCollectionScreen>(router, QStringLiteral("/create-collection"));
  setArgumentScreen<EditCollectionScreen, CollectionModel>(router, QStringLiteral("/edit-collection"));
  setArgumentScreen<ProductSelectionScreen, QList<ProductModel>>(router, QStringLiteral("/select-collection-products"));
}

// Categories: the browser, one category, and the editor.
void registerCategoryScreens(AppRouter& router) {
  setContextScreen<CategoryScreen>(router, QStringLiteral("/categories"));
  setArgumentScreen<CategoryDetailsScreen, CategoryModel>(router, QStringLiteral("/category-details"));
  // Same pattern as the dining tables: an empty optional opens the form for a new category, and
  // the edit route passes the CategoryModel to change.
  router.setScreen(QStringLiteral("/create-category"), [](AppContext& context, const RouteState&) {
    return std::make_unique<CreateCategoryScreen>(context, std::nullopt);
  });
  setArgumentScreen<CreateCategoryScreen, CategoryModel>(router, QStringLiteral("/edit-category"));
}

// The product catalogue: list, details, editor, drafts, menus and the barcode add-to-menu pages.
void registerProductScreens(AppRouter& router) {
  setContextScreen<ProductScreen>(router, QStringLiteral("/products"));
  setArgumentScreen<ProductDetailsScreen, ProductModel>(router, QStringLiteral("/product-details"));
  // The editor takes the record itself, or a map of "product" and an optional "deleteOnDiscard".
  router.setScreen(QStringLiteral("/edit-product"), [](AppContext& context, const RouteState& state) {
    // The pointer form of any_cast gives null when another type is stored, where the reference
    // form would throw. It matches the exact stored type only, so a caller has to store an
    // ArgumentMap itself, not some other map type.
    if (const auto* map = std::any_cast<ArgumentMap>(&state.extra)) {
      // "product" is required in the map, and a missing "deleteOnDiscard" counts as false. A map
      // with only a product therefore opens the editor with the flag off.
      return std::make_unique<EditProductScreen>(
          context, requiredEntry<ProductModel>(*map, QStringLiteral("product")),
          optionalEntry<bool>(*map, QStringLiteral("deleteOnDiscard")).value_or(false));
    }
    // Anything that is not a map is read as a bare ProductModel, so a third form of argument would
    // need its own test before this line.
    return std::make_unique<EditProductScreen>(context, state.argument<ProductModel>());
  });
  setContextScreen<DraftsScreen>(router, QStringLiteral("/drafts"));
  setContextScreen<MenusScreen>(router, QStringLiteral("/menus"));
  setArgumentScreen<MenuProductsScreen, ProductTypeModel>(router, QStringLiteral("/menu-products"));
  router.setScreen(QStringLiteral("/inventory/barcode-add-to-menu"), [](AppContext& context, const RouteState& state) {
    // This route has only the map form, and "barcode" is a required entry. The manual-entry route
    // below takes its QString directly instead of in a map.
    const auto& map = state.argument<ArgumentMap>();
    return std::make_unique<BarcodeAddToMenuScreen>(context, requiredEntry<QString>(map, QStringLiteral("barcode")));
  });
  setArgumentScreen<BarcodeManualEntryScreen, QString>(router, QStringLiteral("/inventory/barcode-manual-entry"));
}

}  // namespace

namespace {

// The order dashboard's pages: the history, and the details of one order (the wide editor for an
// open order, the narrow details for a finished one).
void registerOrderScreens(AppRouter& router) {
  setContextScreen<OrderHistoryScreen>(router, QStringLiteral("/order-history"));
  router.setScreen(
      QStringLiteral("/order-details"), [](AppContext& context, const RouteState& state) -> std::unique_ptr<QWidget> {
        // The order is optional here, unlike in the preview route below, so this page can also be
        // opened without one.
        const std::optional<OrderModel> order = state.optionalArgument<OrderModel>();
        // The order is tested before its status is read. A completed or cancelled order gives true
        // and the narrow layout; any other status, and also no order at all, gives false and the
        // wide one.
        const bool finished =
            order && (order->status == OrderStatus::completed || order->status == OrderStatus::cancelled);
        return std::make_unique<OrderDetailsScreen>(
            context, order, finished ? OrderDetailsScreen::Layout::narrow : OrderDetailsScreen::Layout::wide);
      });
  // The preview always uses the narrow layout, whatever the order's status, and it needs an order
  // as its argument.
  router.setScreen(QStringLiteral("/preview-order-details"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<OrderDetailsScreen>(context, state.argument<OrderModel>(),
                                                OrderDetailsScreen::Layout::narrow);
  });
}

// Reports and the activity log ("Finance & Reports" in the drawer).
void registerReportScreens(AppRouter& router) {
  setContextScreen<ReportScreen>(router, QStringLiteral("/reports"));
  setContextScreen<ActivityLogScreen>(router, QStringLiteral("/activity-log"));
  setContextScreen<BillHistoryScreen>(router, QStringLiteral("/bill-history"));
  setContextScreen<MaterializedViewScreen>(router, QStringLiteral("/materialized-view"));
  // The finance registers and the credit note form.
  setContextScreen<FinanceScreen>(router, QStringLiteral("/finance"));
  setContextScreen<CreateSalesReturnScreen>(router, QStringLiteral("/create-sales-return"));
}

// The inventory: the dashboard, the stock list, one stock item's detail and ledger, the purchase and closing
// forms, and the activities with one activity's detail.
void registerInventoryScreens(AppRouter& router) {
  setContextScreen<InventoryDashboardScreen>(router, QStringLiteral("/inventory/dashboard"));
  setContextScreen<StockListScreen>(router, QStringLiteral("/inventory/stocks"));
  // The detail and ledger pages take the whole StockModel, not an id, so the caller must already
  // hold the record.
  setArgumentScreen<StockDetailScreen, StockModel>(router, QStringLiteral("/inventory/stock-detail"));
  setContextScreen<StockInFormScreen>(router, QStringLiteral("/inventory/create-stock-in"));
  setContextScreen<StockClosingFormScreen>(router, QStringLiteral("/inventory/create-stock-closing"));
  setContextScreen<StockFormScreen>(router, QStringLiteral("/inventory/add-stock"));
  setArgumentScreen<StockLedgerScreen, StockModel>(router, QStringLiteral("/inventory/stock-ledger"));
  setContextScreen<InventoryActivitiesScreen>(router, QStringLiteral("/inventory/activities"));
  // This page takes its input from the path and not from an argument object. For example,
  // "/inventory/activity/abc/12" gives the type "abc" as text and the id 12 as an integer. The
  // names passed to the two readers must match the ones after the colons in the pattern.
  router.setScreen(QStringLiteral("/inventory/activity/:type/:id"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<StockActivityDetailScreen>(context, state.pathParameter(QStringLiteral("type")),
                                                       state.intPathParameter(QStringLiteral("id")));
  });
}

}  // namespace

// Runs the groups one after another on the same router. The groups defined above use separate
// paths, so none of them replaces another's screen. A new group has to be called here too, since
// defining the function alone registers nothing.
void registerAppScreens(AppRouter& router) {
  registerShell(router);
  registerEntranceScreens(router);
  registerLoginRoute(router);
  registerBranchScreens(router);
  registerPrintingScreens(router);
  registerOrderScreens(router);
  registerAccountScreens(router);
  registerOrderTakingScreens(router);
  registerCheckoutScreens(router);
  registerTableScreens(router);
  registerCollectionScreens(router);
  registerCategoryScreens(router);
  registerProductScreens(router);
  registerInventoryScreens(router);
  registerSignupRoutes(router);
  registerResetPasswordRoutes(router);
  registerBillingProfileScreens(router);
  registerReportScreens(router);
  registerDomainScreens(router);
}

}  // namespace velto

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
#include "shell/responsive_layout.h"
#include "shell/router/app_router.h"
#include "shell/signup_routes.h"
#include "widgets/responsive_modal_util.h"

#include <QPointer>

namespace velto {

namespace {

void registerShell(AppRouter& router) {
  QPointer<AppRouter> guarded(&router);
  router.setShellBuilder([guarded](AppContext& context, QWidget* content) {
    // The shell page highlights where the shell was last navigated to; a full-window route with a
    // drawer of its own highlights its own path.
    const QString ownPath = content ? content->property(kRoutePathProperty).toString() : QString();
    if (content && ownPath.isEmpty()) {
      // The shell's own navigator: sheets opened from its screens cover the content beside the
      // drawer, centred on it, not the whole window.
      ResponsiveModalUtil::setNavigatorHost(content);
    }
    std::function<QString()> matched = [guarded, ownPath] {
      if (!ownPath.isEmpty()) {
        return ownPath;
      }
      return guarded ? guarded->shellLocation() : QString();
    };
    return std::make_unique<ResponsiveLayout>(context, content, std::move(matched));
  });
}

void registerEntranceScreens(AppRouter& router) {
  router.setScreen(QStringLiteral("/"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<LandingScreen>(context); });
  router.setScreen(QStringLiteral("/welcome"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<WelcomeScreen>(context); });
}

void registerBranchScreens(AppRouter& router) {
  router.setScreen(QStringLiteral("/select-branch"), [](AppContext& context, const RouteState&) {
    return std::make_unique<BranchSelectionScreen>(context);
  });
  router.setScreen(QStringLiteral("/create-branch"), [](AppContext& context, const RouteState& state) {
    std::optional<BranchTypeModel> type;
    std::optional<BranchModel> branch;
    if (const std::optional<ArgumentMap> map = state.optionalArgument<ArgumentMap>()) {
      type = optionalEntry<BranchTypeModel>(*map, QStringLiteral("selectedType"));
      branch = optionalEntry<BranchModel>(*map, QStringLiteral("branch"));
    }
    return std::make_unique<BranchCreationScreen>(context, type, branch);
  });
  router.setScreen(QStringLiteral("/branch-details"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<BranchDetailsScreen>(context, state.argument<BranchModel>());
  });
  router.setScreen(QStringLiteral("/orders"), [](AppContext& context, const RouteState&) {
    return std::make_unique<OrderDashboardScreen>(context);
  });
}

// The bill preview and the saved printers.
void registerPrintingScreens(AppRouter& router) {
  router.setScreen(QStringLiteral("/customer-bill-preview"), [](AppContext& context, const RouteState& state) {
    return CustomerBillPreviewScreen::create(context, state);
  });
  router.setScreen(QStringLiteral("/printers"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<PrintersScreen>(context); });
}

void registerAccountScreens(AppRouter& router) {
  router.setScreen(QStringLiteral("/pos-staff-login"), [](AppContext& context, const RouteState&) {
    return std::make_unique<PosStaffLoginScreen>(context);
  });
  router.setScreen(QStringLiteral("/profile"), [](AppContext& context, const RouteState&) {
    Navigator* nav = &context.router;
    return std::make_unique<ProfileScreen>(context, [nav] { nav->pop(); });
  });
  router.setScreen(QStringLiteral("/device-gate"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<DeviceGateScreen>(context, state.argument<int>());
  });
  router.setRouteProviders(QStringLiteral("/devices"), [](Providers& scope) {
    scope.add<DevicesBloc>([](Providers& p) { return std::make_unique<DevicesBloc>(p.read<BillingDeviceRepo>()); });
  });
  router.setScreen(QStringLiteral("/devices"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<DevicesScreen>(context, state.argument<int>());
  });
}

// The billing profile's three routes, each with a profile state holder of its own.
void registerBillingProfileScreens(AppRouter& router) {
  for (const QString& path : {QStringLiteral("/setup-branch-billing-profile"),
                              QStringLiteral("/update-cbms-credentials"), QStringLiteral("/link-branch-to-entity")}) {
    router.setRouteProviders(path, [](Providers& scope) {
      scope.add<BranchBillingProfileBloc>(
          [](Providers& p) { return std::make_unique<BranchBillingProfileBloc>(p.read<BranchBillingProfileRepo>()); });
    });
  }
  router.setScreen(QStringLiteral("/setup-branch-billing-profile"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<SetupBranchBillingProfileScreen>(context, state.argument<int>());
  });
  router.setScreen(QStringLiteral("/update-cbms-credentials"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<UpdateCbmsCredentialsScreen>(context, state.argument<int>());
  });
  router.setScreen(QStringLiteral("/link-branch-to-entity"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<LinkBranchToEntityScreen>(context, state.argument<int>());
  });
}

void registerOrderTakingScreens(AppRouter& router) {
  router.setScreen(QStringLiteral("/add-order"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<DesktopAddOrderScreen>(context, state.argument<OrderTypeModel>());
  });
  router.setExitGuard(QStringLiteral("/add-order"), addOrderExitGuard);
  // "/add-item-to-order": the order's details push it and merge the lines it hands back; a list of
  // lines given as the argument is its starting cart.
  router.setRouteProviders(QStringLiteral("/add-item-to-order"), [](Providers& scope) {
    scope.add<AddItemLeaveGate>([](Providers&) { return std::make_unique<AddItemLeaveGate>(); });
  });
  router.setScreen(QStringLiteral("/add-item-to-order"), [](AppContext& context, const RouteState& state) {
    QList<OrderItemModel> lines;
    if (state.hasArgument<QList<OrderItemModel>>()) {
      lines = state.argument<QList<OrderItemModel>>();
    }
    return std::make_unique<AddItemToOrderScreen>(context, lines);
  });
  router.setExitGuard(QStringLiteral("/add-item-to-order"), addItemToOrderExitGuard);
}

// "/checkout": the order's details open it with the order and wait for the bill it hands back.
void registerCheckoutScreens(AppRouter& router) {
  router.setScreen(QStringLiteral("/checkout"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<CheckoutScreenWrapper>(context, state.argument<OrderDetailModel>());
  });
}

// Dining tables: the list, and the form that creates or changes one.
void registerTableScreens(AppRouter& router) {
  // The branch's team.
  router.setScreen(QStringLiteral("/members"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<MembersScreen>(context); });
  router.setScreen(QStringLiteral("/invite-member"), [](AppContext& context, const RouteState&) {
    return std::make_unique<InviteMemberScreen>(context);
  });
  router.setScreen(QStringLiteral("/notifications"), [](AppContext& context, const RouteState&) {
    return std::make_unique<NotificationsScreen>(context);
  });
  router.setScreen(QStringLiteral("/properties"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<PropertiesScreen>(context); });
  router.setScreen(QStringLiteral("/create-property"), [](AppContext& context, const RouteState&) {
    return std::make_unique<CreatePropertyScreen>(context, std::nullopt);
  });
  router.setScreen(QStringLiteral("/edit-property"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<CreatePropertyScreen>(context, state.argument<PropertyModel>());
  });
}

// Collections: the list, one collection, the editors and their product picker.
void registerCollectionScreens(AppRouter& router) {
  router.setScreen(QStringLiteral("/collections"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<CollectionsScreen>(context); });
  router.setScreen(QStringLiteral("/collection-details"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<CollectionDetailsScreen>(context, state.argument<CollectionModel>());
  });
  router.setScreen(QStringLiteral("/create-collection"), [](AppContext& context, const RouteState&) {
    return std::make_unique<CreateCollectionScreen>(context);
  });
  router.setScreen(QStringLiteral("/edit-collection"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<EditCollectionScreen>(context, state.argument<CollectionModel>());
  });
  router.setScreen(QStringLiteral("/select-collection-products"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<ProductSelectionScreen>(context, state.argument<QList<ProductModel>>());
  });
}

// Categories: the browser, one category, and the editor.
void registerCategoryScreens(AppRouter& router) {
  router.setScreen(QStringLiteral("/categories"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<CategoryScreen>(context); });
  router.setScreen(QStringLiteral("/category-details"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<CategoryDetailsScreen>(context, state.argument<CategoryModel>());
  });
  router.setScreen(QStringLiteral("/create-category"), [](AppContext& context, const RouteState&) {
    return std::make_unique<CreateCategoryScreen>(context, std::nullopt);
  });
  router.setScreen(QStringLiteral("/edit-category"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<CreateCategoryScreen>(context, state.argument<CategoryModel>());
  });
}

// The product catalogue: list, details, editor, drafts, menus and the barcode add-to-menu pages.
void registerProductScreens(AppRouter& router) {
  router.setScreen(QStringLiteral("/products"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<ProductScreen>(context); });
  router.setScreen(QStringLiteral("/product-details"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<ProductDetailsScreen>(context, state.argument<ProductModel>());
  });
  // The editor takes the record itself, or a map of "product" and an optional "deleteOnDiscard".
  router.setScreen(QStringLiteral("/edit-product"), [](AppContext& context, const RouteState& state) {
    if (const auto* map = std::any_cast<ArgumentMap>(&state.extra)) {
      return std::make_unique<EditProductScreen>(
          context, requiredEntry<ProductModel>(*map, QStringLiteral("product")),
          optionalEntry<bool>(*map, QStringLiteral("deleteOnDiscard")).value_or(false));
    }
    return std::make_unique<EditProductScreen>(context, state.argument<ProductModel>());
  });
  router.setScreen(QStringLiteral("/drafts"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<DraftsScreen>(context); });
  router.setScreen(QStringLiteral("/menus"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<MenusScreen>(context); });
  router.setScreen(QStringLiteral("/menu-products"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<MenuProductsScreen>(context, state.argument<ProductTypeModel>());
  });
  router.setScreen(QStringLiteral("/inventory/barcode-add-to-menu"), [](AppContext& context, const RouteState& state) {
    const auto& map = state.argument<ArgumentMap>();
    return std::make_unique<BarcodeAddToMenuScreen>(context, requiredEntry<QString>(map, QStringLiteral("barcode")));
  });
  router.setScreen(QStringLiteral("/inventory/barcode-manual-entry"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<BarcodeManualEntryScreen>(context, state.argument<QString>());
  });
}

}  // namespace

namespace {

// The order dashboard's pages: the history, and the details of one order (the wide editor for an
// open order, the narrow details for a finished one).
void registerOrderScreens(AppRouter& router) {
  router.setScreen(QStringLiteral("/order-history"), [](AppContext& context, const RouteState&) {
    return std::make_unique<OrderHistoryScreen>(context);
  });
  router.setScreen(
      QStringLiteral("/order-details"), [](AppContext& context, const RouteState& state) -> std::unique_ptr<QWidget> {
        const std::optional<OrderModel> order = state.optionalArgument<OrderModel>();
        const bool finished =
            order && (order->status == OrderStatus::completed || order->status == OrderStatus::cancelled);
        return std::make_unique<OrderDetailsScreen>(
            context, order, finished ? OrderDetailsScreen::Layout::narrow : OrderDetailsScreen::Layout::wide);
      });
  router.setScreen(QStringLiteral("/preview-order-details"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<OrderDetailsScreen>(context, state.argument<OrderModel>(),
                                                OrderDetailsScreen::Layout::narrow);
  });
}

// Reports and the activity log ("Finance & Reports" in the drawer).
void registerReportScreens(AppRouter& router) {
  router.setScreen(QStringLiteral("/reports"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<ReportScreen>(context); });
  router.setScreen(QStringLiteral("/activity-log"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<ActivityLogScreen>(context); });
  router.setScreen(QStringLiteral("/bill-history"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<BillHistoryScreen>(context); });
  router.setScreen(QStringLiteral("/materialized-view"), [](AppContext& context, const RouteState&) {
    return std::make_unique<MaterializedViewScreen>(context);
  });
  // The finance registers and the credit note form.
  router.setScreen(QStringLiteral("/finance"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<FinanceScreen>(context); });
  router.setScreen(QStringLiteral("/create-sales-return"), [](AppContext& context, const RouteState&) {
    return std::make_unique<CreateSalesReturnScreen>(context);
  });
}

// The inventory: the dashboard, the stock list, one stock item's detail and ledger, the purchase and closing
// forms, and the activities with one activity's detail.
void registerInventoryScreens(AppRouter& router) {
  router.setScreen(QStringLiteral("/inventory/dashboard"), [](AppContext& context, const RouteState&) {
    return std::make_unique<InventoryDashboardScreen>(context);
  });
  router.setScreen(QStringLiteral("/inventory/stocks"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<StockListScreen>(context); });
  router.setScreen(QStringLiteral("/inventory/stock-detail"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<StockDetailScreen>(context, state.argument<StockModel>());
  });
  router.setScreen(QStringLiteral("/inventory/create-stock-in"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<StockInFormScreen>(context); });
  router.setScreen(QStringLiteral("/inventory/create-stock-closing"), [](AppContext& context, const RouteState&) {
    return std::make_unique<StockClosingFormScreen>(context);
  });
  router.setScreen(QStringLiteral("/inventory/add-stock"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<StockFormScreen>(context); });
  router.setScreen(QStringLiteral("/inventory/stock-ledger"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<StockLedgerScreen>(context, state.argument<StockModel>());
  });
  router.setScreen(QStringLiteral("/inventory/activities"), [](AppContext& context, const RouteState&) {
    return std::make_unique<InventoryActivitiesScreen>(context);
  });
  router.setScreen(QStringLiteral("/inventory/activity/:type/:id"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<StockActivityDetailScreen>(context, state.pathParameter(QStringLiteral("type")),
                                                       state.intPathParameter(QStringLiteral("id")));
  });
}

}  // namespace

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

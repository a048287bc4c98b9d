#include "shell/app_screens.h"

#include "blocs/branch_billing_profile_bloc/branch_billing_profile_bloc.h"
#include "blocs/devices_bloc/devices_bloc.h"
#include "core/bloc/providers.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"
#include "screens/add_order/desktop_add_order_screen.h"
#include "screens/branch/branch_creation_screen.h"
#include "screens/branch/branch_details_screen.h"
#include "screens/branch/branch_selection_screen.h"
#include "screens/branch_settings/cbms_credentials_screens.h"
#include "screens/branch_settings/setup_branch_billing_profile_screen.h"
#include "screens/checkout/checkout_screen.h"
#include "screens/devices/device_gate_screen.h"
#include "screens/devices/devices_screen.h"
#include "screens/landing/landing_screen.h"
#include "screens/login/login_route.h"
#include "screens/order_dashboard/order_dashboard_screen.h"
#include "screens/pos/pos_staff_login_screen.h"
#include "screens/printing/customer_bill_preview_screen.h"
#include "screens/printing/saved_printers.h"
#include "screens/profile/profile_screen.h"
#include "screens/welcome/welcome_screen.h"
#include "shell/responsive_layout.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/router/app_router.h"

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
    AppRouter* nav = &context.router;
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
}

// "/checkout": the order's details open it with the order and wait for the bill it hands back.
void registerCheckoutScreens(AppRouter& router) {
  router.setScreen(QStringLiteral("/checkout"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<CheckoutScreenWrapper>(context, state.argument<OrderDetailModel>());
  });
}

}  // namespace

void registerAppScreens(AppRouter& router) {
  registerShell(router);
  registerEntranceScreens(router);
  registerLoginRoute(router);
  registerBranchScreens(router);
  registerPrintingScreens(router);
  registerAccountScreens(router);
  registerOrderTakingScreens(router);
  registerCheckoutScreens(router);
  registerBillingProfileScreens(router);
}

}  // namespace velto

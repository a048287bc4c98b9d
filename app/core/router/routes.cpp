/*
 * Holds the application's fixed route table and finds the route for a location. Small factories
 * produce the argument checks, and full, inShell, withDrawer and scoped assemble the definitions
 * that buildTable lists. appRoutes builds the table once, and matchRoute walks it from the start
 * and returns the first route whose pattern fits, filling in the path segments. A check reports an
 * unfit argument by throwing NavigationArgumentError and gives nothing back when the argument is
 * fit.
 */
#include "core/router/routes.h"

namespace velto {

namespace {

using Check = std::function<void(const RouteState&)>;

// No argument: whatever comes along is ignored.
Check none() { return {}; }

// An argument that must be given; its record kind is checked by the screen when it reads it.
Check requiredRecord() {
  return [](const RouteState& state) {
    if (!state.extra.has_value()) {
      throw NavigationArgumentError("the page " + state.location.toStdString() + " needs a navigation argument");
    }
  };
}

// An argument that may be absent; its record kind is checked by the screen when it reads it.
Check optionalRecord() { return {}; }

// The value read is dropped; the call matters for its throw. std::any matches the exact type, so
// required<int>() refuses a qint64 as well as a text.
template <typename T>
Check required() {
  return [](const RouteState& state) { state.argument<T>(); };
}

// The map of a verification step: "id" and "email" required, the two times optional texts.
Check verificationMap() {
  // The first failing line decides the error. An absent or empty "expiresAt" passes, but one held
  // as anything other than a QString throws, and an "id" must be exactly an int.
  return [](const RouteState& state) {
    const auto& map = state.argument<ArgumentMap>();
    requiredEntry<int>(map, QStringLiteral("id"));
    requiredEntry<QString>(map, QStringLiteral("email"));
    optionalEntry<QString>(map, QStringLiteral("expiresAt"));
    optionalEntry<QString>(map, QStringLiteral("resendAvailableAt"));
  };
}

// Either the record itself or a map holding it under `key` and an optional flag under `flag`.
Check recordOrMap(QString key, QString flag) {
  // key and flag are captured by copy because the check runs long after this function has
  // returned. With "bill" and "showViewOrderDetails", a map without "bill" throws, a map with
  // "bill" alone passes, and a map whose flag is an int throws.
  return [key, flag](const RouteState& state) {
    if (!state.extra.has_value()) {
      throw NavigationArgumentError("the page " + state.location.toStdString() + " needs a navigation argument");
    }
    // An argument that is not an ArgumentMap is taken for the record itself and passes here
    // whatever its kind.
    if (const auto* map = std::any_cast<ArgumentMap>(&state.extra)) {
      const auto it = map->find(key);
      if (it == map->end() || !it->second.has_value()) {
        throw NavigationArgumentError("the navigation argument lacks \"" + key.toStdString() + "\"");
      }
      optionalEntry<bool>(*map, flag);
    }
  };
}

// Branch creation: an optional map; its values are records the screen reads.
Check optionalMap() {
  // No argument passes; one that is present but is not an ArgumentMap throws.
  return [](const RouteState& state) { state.optionalArgument<ArgumentMap>(); };
}

Check barcodeMap() {
  return [](const RouteState& state) {
    const auto& map = state.argument<ArgumentMap>();
    requiredEntry<QString>(map, QStringLiteral("barcode"));
  };
}

// Checks the path instead of the argument: "/inventory/activity/in/42" passes, while
// "/inventory/activity/in/x" throws because the id is not a decimal number. The names must equal
// those in the route's pattern, without the colon.
Check stockActivity() {
  return [](const RouteState& state) {
    state.pathParameter(QStringLiteral("type"));
    state.intPathParameter(QStringLiteral("id"));
  };
}

// The base of every definition; the placement keeps its FullWindow default. With no check given,
// checkArgument is an empty std::function, which throws std::bad_function_call when called, so a
// caller has to test it first.
RouteDefinition full(QString path, QString screen, Check check = {}) {
  RouteDefinition route;
  route.path = std::move(path);
  route.screen = std::move(screen);
  route.checkArgument = std::move(check);
  return route;
}

RouteDefinition inShell(QString path, QString screen, Check check = {}) {
  RouteDefinition route = full(std::move(path), std::move(screen), std::move(check));
  route.placement = RoutePlacement::Shell;
  return route;
}

// Takes and returns the definition by value, as scoped does, so the two can be nested around full
// or inShell in either order.
RouteDefinition withDrawer(RouteDefinition route) {
  route.withDrawer = true;
  return route;
}

RouteDefinition scoped(RouteDefinition route) {
  route.hasScopedState = true;
  return route;
}

// The order within the lists counts, because matchRoute stops at the first fit: a literal path
// that a ":name" pattern would also match has to stand before that pattern.
AppRouteTable buildTable() {
  // Reads the literals as Latin-1, so the paths and screen names here must stay within that
  // character set.
  const auto s = [](const char* text) { return QString::fromLatin1(text); };
  AppRouteTable table;
  table.fullWindow = {
      full(s("/"), s("LandingScreen"), none()),
      full(s("/login"), s("LoginScreen"), none()),
      full(s("/signup"), s("SignupScreen"), none()),
      withDrawer(full(s("/device-gate"), s("DeviceGateScreen"), required<int>())),
      scoped(withDrawer(full(s("/devices"), s("DevicesScreen"), required<int>()))),
      full(s("/select-branch"), s("BranchSelectionScreen"), none()),
      full(s("/create-branch"), s("BranchCreationScreen"), optionalMap()),
      full(s("/branch-details"), s("BranchDetailsScreen"), requiredRecord()),
      full(s("/profile"), s("ProfileScreen"), none()),
      full(s("/checkout"), s("CheckoutScreenWrapper"), requiredRecord()),
      full(s("/customer-bill-preview"), s("CustomerBillPreviewScreen"),
           recordOrMap(s("bill"), s("showViewOrderDetails"))),
      full(s("/preview-order-details"), s("OrderDetailsScreen"), optionalRecord()),
      full(s("/email-verification"), s("EmailVerificationScreen"), verificationMap()),
      full(s("/welcome"), s("WelcomeScreen"), none()),
      full(s("/reset-password"), s("ResetPasswordScreen"), none()),
      full(s("/reset-password-verify"), s("ResetPasswordVerifyScreen"), verificationMap()),
      full(s("/enter-new-password"), s("EnterNewPasswordScreen"), none()),
      scoped(
          withDrawer(full(s("/setup-branch-billing-profile"), s("SetupBranchBillingProfileScreen"), required<int>()))),
      scoped(full(s("/update-cbms-credentials"), s("UpdateCbmsCredentialsScreen"), required<int>())),
      scoped(full(s("/link-branch-to-entity"), s("LinkBranchToEntityScreen"), required<int>())),
      full(s("/pos-staff-login"), s("PosStaffLoginScreen"), none()),
  };
  // Built apart from the list because the exit guard flag is set on the finished definition; it
  // must be set before the list below copies the definition.
  RouteDefinition addOrder = inShell(s("/add-order"), s("DesktopAddOrderScreen"), requiredRecord());
  addOrder.hasExitGuard = true;
  // An entry without a third argument gets an empty check, the same as none() gives.
  table.shell = {
      inShell(s("/orders"), s("OrderDashboardScreen")),
      // OrderDetailsScreen, narrow for a completed or cancelled order, wide otherwise.
      inShell(s("/order-details"), s("OrderDetailsScreen"), optionalRecord()),
      inShell(s("/categories"), s("CategoryScreen")),
      inShell(s("/products"), s("ProductScreen")),
      inShell(s("/properties"), s("PropertiesScreen")),
      inShell(s("/create-property"), s("CreatePropertyScreen")),
      inShell(s("/edit-property"), s("CreatePropertyScreen"), requiredRecord()),
      inShell(s("/notifications"), s("NotificationsScreen")),
      inShell(s("/order-history"), s("OrderHistoryScreen")),
      inShell(s("/bill-history"), s("BillHistoryScreen")),
      inShell(s("/reports"), s("ReportScreen")),
      inShell(s("/finance"), s("FinanceScreen")),
      inShell(s("/create-sales-return"), s("CreateSalesReturnScreen")),
      inShell(s("/activity-log"), s("ActivityLogScreen")),
      inShell(s("/materialized-view"), s("MaterializedViewScreen")),
      inShell(s("/product-details"), s("ProductDetailsScreen"), requiredRecord()),
      inShell(s("/edit-product"), s("EditProductScreen"), recordOrMap(s("product"), s("deleteOnDiscard"))),
      inShell(s("/drafts"), s("DraftsScreen")),
      inShell(s("/menus"), s("MenusScreen")),
      inShell(s("/menu-products"), s("MenuProductsScreen"), requiredRecord()),
      inShell(s("/collections"), s("CollectionsScreen")),
      inShell(s("/collection-details"), s("CollectionDetailsScreen"), requiredRecord()),
      addOrder,
      // A list of order lines, optional; its elements are checked when the screen reads them.
      inShell(s("/add-item-to-order"), s("AddItemToOrderScreen"), optionalRecord()),
      inShell(s("/create-collection"), s("CreateCollectionScreen")),
      inShell(s("/edit-collection"), s("EditCollectionScreen"), requiredRecord()),
      inShell(s("/select-collection-products"), s("ProductSelectionScreen"), requiredRecord()),
      inShell(s("/create-category"), s("CreateCategoryScreen")),
      inShell(s("/edit-category"), s("CreateCategoryScreen"), requiredRecord()),
      inShell(s("/category-details"), s("CategoryDetailsScreen"), requiredRecord()),
      inShell(s("/members"), s("MembersScreen")),
      inShell(s("/invite-member"), s("InviteMemberScreen")),
      inShell(s("/domains"), s("DomainScreen")),
      inShell(s("/edit-domain"), s("EditDomainScreen"), optionalRecord()),
      inShell(s("/branch-settings"), s("BranchSettingsScreen")),
      inShell(s("/printers"), s("PrintersScreen")),
      inShell(s("/inventory/stocks"), s("StockListScreen")),
      inShell(s("/inventory/stock-detail"), s("StockDetailScreen"), requiredRecord()),
      inShell(s("/inventory/add-stock"), s("StockFormScreen")),
      inShell(s("/inventory/activity/:type/:id"), s("StockActivityDetailScreen"), stockActivity()),
      inShell(s("/inventory/create-stock-in"), s("StockInFormScreen")),
      inShell(s("/inventory/create-stock-closing"), s("StockClosingFormScreen")),
      inShell(s("/inventory/stock-ledger"), s("StockLedgerScreen"), requiredRecord()),
      inShell(s("/inventory/dashboard"), s("InventoryDashboardScreen")),
      inShell(s("/inventory/activities"), s("InventoryActivitiesScreen")),
      inShell(s("/inventory/barcode-add-to-menu"), s("BarcodeAddToMenuScreen"), barcodeMap()),
      inShell(s("/inventory/barcode-manual-entry"), s("BarcodeManualEntryScreen"), required<QString>()),
  };
  return table;
}

// Compares a location with one pattern. A pattern without a colon must equal the whole location,
// so "/orders/" does not match "/orders". In that case the caller's hash is left untouched.
bool matches(const QString& pattern, const QString& location, QHash<QString, QString>* parameters) {
  if (!pattern.contains(QLatin1Char(':'))) {
    return pattern == location;
  }
  const QStringList want = pattern.split(QLatin1Char('/'));
  const QStringList have = location.split(QLatin1Char('/'));
  // The split keeps empty parts: "/inventory/activity/:type/:id" and "/inventory/activity/in/42"
  // both give five, the first one empty. A trailing slash adds a sixth and fails here.
  if (want.size() != have.size()) {
    return false;
  }
  // Values are gathered apart and handed over only after the last segment has matched, so a failed
  // attempt leaves nothing behind in the caller's hash.
  QHash<QString, QString> found;
  for (qsizetype i = 0; i < want.size(); ++i) {
    if (want[i].startsWith(QLatin1Char(':'))) {
      // A named segment needs a value: "/inventory/activity//42" has the right number of parts but
      // is refused.
      if (have[i].isEmpty()) {
        return false;
      }
      // mid(1) drops the colon, so ":type" against "in" is stored as "type" with the value "in".
      found.insert(want[i].mid(1), have[i]);
    } else if (want[i] != have[i]) {
      return false;
    }
  }
  if (parameters) {
    *parameters = std::move(found);
  }
  return true;
}

}  // namespace

// The static is initialised on the first call, even when several threads arrive together, and is
// const from then on. References and pointers into the table therefore stay valid until the
// program's static objects are destroyed.
const AppRouteTable& appRoutes() {
  static const AppRouteTable table = buildTable();
  return table;
}

const RouteDefinition* matchRoute(const QString& location, QHash<QString, QString>* pathParameters) {
  const AppRouteTable& table = appRoutes();
  // The full-window routes are tried first, so one of them wins over a shell route with the same
  // path.
  for (const auto* list : {&table.fullWindow, &table.shell}) {
    for (const RouteDefinition& route : *list) {
      if (matches(route.path, location, pathParameters)) {
        // The pointer leads into the shared table: the caller does not own it and must not delete
        // it.
        return &route;
      }
    }
  }
  return nullptr;
}

}  // namespace velto

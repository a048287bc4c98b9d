#include "shell/bloc_provider.h"

#include "blocs/activity_log_bloc/activity_log_bloc.h"
#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/bill_history_bloc/bill_history_bloc.h"
#include "blocs/branch_billing_profile_bloc/branch_billing_profile_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/branch_detail_bloc/branch_detail_bloc.h"
#include "blocs/category_bloc/category_bloc.h"
#include "blocs/category_image_bloc/category_image_bloc.h"
#include "blocs/checkout_bloc/checkout_access.h"
#include "blocs/collection_bloc/collection_bloc.h"
#include "blocs/collection_detail_bloc/collection_detail_bloc.h"
#include "blocs/conversion_mutation_bloc/conversion_mutation_bloc.h"
#include "blocs/device_registration_bloc/device_registration_bloc.h"
#include "blocs/domain_bloc/domain_bloc.h"
#include "blocs/draft_bloc/draft_bloc.h"
#include "blocs/export_bloc/export_bloc.h"
#include "blocs/inventory_lookup/inventory_lookup.h"
#include "blocs/ledger_bloc/ledger_bloc.h"
#include "blocs/measurement_bloc/measurement_bloc.h"
#include "blocs/member_bloc/member_bloc.h"
#include "blocs/notification_bloc/notification_bloc.h"
#include "blocs/order_bill_bloc/order_bill_bloc.h"
#include "blocs/order_bloc/order_bloc.h"
#include "blocs/order_cart/order_cart.h"
#include "blocs/order_detail_bloc/order_detail_bloc.h"
#include "blocs/order_history_bloc/order_history_bloc.h"
#include "blocs/order_payment_bloc/order_payment_bloc.h"
#include "blocs/pos_session_bloc/pos_cart_store.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_detail_bloc/product_detail_bloc.h"
#include "blocs/product_detail_bloc/product_editing.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "blocs/profile_bloc/profile_bloc.h"
#include "blocs/property_bloc/property_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "blocs/report_bloc/report_bloc.h"
#include "blocs/reset_password_bloc/reset_password_bloc.h"
#include "blocs/sales_invoice_bloc/sales_invoice_bloc.h"
#include "blocs/sales_return_bloc/sales_return_bloc.h"
#include "blocs/sales_return_create_bloc/returnable_bill_lookup.h"
#include "blocs/sales_return_create_bloc/sales_return_create_bloc.h"
#include "blocs/schedule_bloc/schedule_bloc.h"
#include "blocs/signup_bloc/signup_bloc.h"
#include "blocs/socket_bloc/socket_bloc.h"
#include "blocs/stock_activity_bloc/stock_activity_bloc.h"
#include "blocs/stock_bloc/stock_bloc.h"
#include "blocs/stock_closing_bloc/stock_closing_bloc.h"
#include "blocs/stock_detail_bloc/stock_detail_bloc.h"
#include "blocs/stock_in_bloc/stock_in_bloc.h"
#include "blocs/stock_mutation_bloc/stock_mutation_bloc.h"
#include "blocs/stock_timeline_bloc/stock_timeline_bloc.h"
#include "core/bloc/optional_provider.h"
#include "core/network/graphql_service.h"
#include "core/services/bill_print_recorder.h"
#include "core/services/pos_mode_service.h"
#include "core/services/socket_service.h"
#include "core/services/storage_service.h"
#include "core/utils/error_handler.h"
#include "repositories/activity_log_repo/activity_log_repo.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/billing_repo/billing_repo.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"
#include "repositories/branch_repo/branch_repo.h"
#include "repositories/cart_repo/cart_repo.h"
#include "repositories/category_repo/category_repo.h"
#include "repositories/collection_repo/collection_repo.h"
#include "repositories/domain_repo/domain_repo.h"
#include "repositories/inventory_repo/inventory_repo.h"
#include "repositories/member_repo/member_repo.h"
#include "repositories/notification_repo/notification_repo.h"
#include "repositories/order_repo/order_repo.h"
#include "repositories/product_repo/product_repo.h"
#include "repositories/profile_repo/user_repo.h"
#include "repositories/property_repo/property_repo.h"
#include "repositories/report_repo/report_repo.h"
#include "repositories/sales_return_repo/sales_return_repo.h"
#include "repositories/schedule_repo/schedule_repo.h"
#include "screens/branch_settings/billing_promotion.h"
#include "screens/notifications/notification_count_watch.h"
#include "screens/printing/print_ticket_sheets.h"
#include "screens/profile/profile_photo_watch.h"
#include "shell/pos_flows.h"
#include "shell/provider_entries.h"

namespace velto {

// The list follows the fixed order of the application-wide state holders; a creation function may
// look up only the state holders listed before it. State holders of features that are not part of
// the application yet join it in their places as they arrive.
void appBlocProvider(Providers& providers, const InstanceProvider& record) {
  addMadeOver<BranchBloc, BranchRepo>(providers);
  addMadeOver<BranchDetailBloc, BranchRepo>(providers);
  addMadeOver<ProfileBloc, UserRepo>(providers);
  providers.add<ProfilePhotoWatch>(
      [](Providers& p) { return std::make_unique<ProfileBlocPhotoWatch>(p.read<ProfileBloc>()); });
  providers.add<AuthBloc>(
      [](Providers& p) {
        AuthRepo& authRepo = p.read<AuthRepo>();
        NotificationRepo& notificationRepo = p.read<NotificationRepo>();
        BranchBloc& branchBloc = p.read<BranchBloc>();
        ProfileBloc& profileBloc = p.read<ProfileBloc>();
        BillingDeviceRepo& deviceRepo = p.read<BillingDeviceRepo>();
        return std::make_unique<AuthBloc>(authRepo, notificationRepo, branchBloc, profileBloc, deviceRepo);
      },
      [](AuthBloc& bloc) { bloc.add(AppStarted{}); });
  // The role follows the person signed in and the current branch through the root view's listeners.
  providers.add<RbacBloc>([](Providers& p) { return std::make_unique<RbacBloc>(p.read<MemberRepo>(), RbacService()); });
  // The branch's team (MainApp makes it forget its lists on sign-out and when the branch changes).
  addMadeOver<MemberBloc, MemberRepo>(providers);
  providers.add<SocketBloc>([](Providers& p) {
    return std::make_unique<SocketBloc>(
        &p.read<SocketService>(),
        [](std::exception_ptr error, const QString& fallback) { return ErrorHandler::formatError(error, fallback); });
  });
  providers.add<PosSessionBloc>(
      [&graphql = record.graphQLService](Providers& p) {
        AuthRepo& authRepo = p.read<AuthRepo>();
        StorageService& storage = p.read<StorageService>();
        PosModeService& posMode = p.read<PosModeService>();
        PosCartStore* cart = readIfProvided<PosCartStore>(p);
        return std::make_unique<PosSessionBloc>(authRepo, graphql, posMode, storage, cart);
      },
      [](PosSessionBloc& bloc) { bloc.add(CheckSession{}); });
  // The catalogue's state holders (MainApp makes the product, setup and category holders forget
  // their last branch on sign-out).
  addMadeOver<ProductBloc, ProductRepo>(providers);
  addMadeOver<ProductSetupBloc, CategoryRepo, ProductRepo>(providers);
  addMadeOver<CategoryBloc, CategoryRepo>(providers);
  addMadeOver<CategoryImageBloc, CategoryRepo>(providers);
  addMadeOver<IconBloc, CategoryRepo>(providers);
  addMadeOver<CollectionBloc, CollectionRepo>(providers);
  addMadeOver<CollectionDetailBloc, CollectionRepo>(providers);
  addMadeOver<PropertyBloc, PropertyRepo>(providers);
  // The web domains of the current branch's online store.
  addMadeOver<DomainBloc, DomainRepo>(providers);
  // The product editing holders: the one product viewed or edited, and the branch's drafts.
  addMadeOver<ProductDetailBloc, ProductRepo>(providers);
  addMadeOver<DraftBloc, ProductRepo>(providers);
  // The order state holders, one each for the whole application (MainApp makes the order and
  // order-history holders forget their last branch on sign-out).
  addMadeOver<OrderBloc, OrderRepo, SocketService>(providers);
  addMadeOver<OrderHistoryBloc, OrderRepo>(providers);
  addMadeOver<OrderDetailBloc, OrderRepo>(providers);
  addMadeOver<OrderPaymentBloc, OrderRepo>(providers);
  // The device gate's state holder, and the account flows the drawer and the app bar open.
  addMadeOver<DeviceRegistrationBloc, BillingDeviceRepo, BranchBillingProfileRepo, StorageService>(providers);
  providers.add<ShellFlows>([](Providers&) { return std::make_unique<PosFlows>(); });
  // What the order-taking, checkout and product screens ask instead of the repositories.
  addMadeOver<OrderCart, CartRepository>(providers);
  addMadeOver<CheckoutService, PosModeService, BranchBillingProfileRepo, BillingDeviceRepo, BillingRepo>(providers);
  addMadeOver<ProductEditing, ProductRepo>(providers);
  providers.addAlias<BillPrintRecorder, BillingRepo>();
  // The ticket sheet the order-details screens open.
  providers.add<TicketPrinting>([](Providers&) { return std::make_unique<PrintTicketSheets>(); });
  // The application-wide billing profile, and what the drawer's apply-for-billing button sees of it.
  addMadeOver<BranchBillingProfileBloc, BranchBillingProfileRepo>(providers);
  providers.add<BillingProfileWatch>(
      [](Providers& p) { return std::make_unique<BranchBillingProfileWatch>(p.read<BranchBillingProfileBloc>()); });
  // The current branch's notifications, and the unread count the app-bar bell shows.
  addMadeOver<NotificationBloc, NotificationRepo>(providers);
  providers.add<NotificationCountWatch>(
      [](Providers& p) { return std::make_unique<NotificationBlocCountWatch>(p.read<NotificationBloc>()); });
  // The bill of the order on screen (the order details ask it).
  addMadeOver<OrderBillBloc, BillingRepo>(providers);
  // The sign-up and password-reset pages' state holders.
  addMadeOver<SignupBloc, AuthRepo>(providers);
  addMadeOver<ResetPasswordBloc, AuthRepo>(providers);
  // The inventory's state holders, one each for the whole application over the one inventory
  // repository (MainApp resets the branch's stock data on sign-out and when the branch changes).
  // The measurement units load as soon as anything first asks for them.
  addMadeOver<StockBloc, InventoryRepo>(providers);
  providers.add<MeasurementBloc>(
      [](Providers& p) { return std::make_unique<MeasurementBloc>(p.read<InventoryRepo>()); },
      [](MeasurementBloc& bloc) { bloc.add(FetchMeasurementUnits{}); });
  addMadeOver<StockDetailBloc, InventoryRepo>(providers);
  addMadeOver<StockMutationBloc, InventoryRepo>(providers);
  addMadeOver<ConversionMutationBloc, InventoryRepo>(providers);
  addMadeOver<StockInBloc, InventoryRepo>(providers);
  addMadeOver<StockClosingBloc, InventoryRepo>(providers);
  addMadeOver<StockTimelineBloc, InventoryRepo>(providers);
  addMadeOver<StockActivityBloc, InventoryRepo>(providers);
  addMadeOver<LedgerBloc, InventoryRepo>(providers);
  // Reports, bulk exports (announced by the shell wherever the user is) and the activity log.
  addMadeOver<ReportBloc, ReportRepo>(providers);
  addMadeOver<ExportBloc, GraphQLService>(providers);
  addMadeOver<ActivityLogBloc, BranchBillingProfileRepo, ActivityLogRepo>(providers);
  // Bill history and the Annex 5 schedule.
  addMadeOver<BillHistoryBloc, BillingRepo>(providers);
  addMadeOver<ScheduleBloc, ScheduleRepo>(providers);
  // The finance registers' lists and the creation of credit notes (MainApp clears the lists when the
  // current branch changes).
  addMadeOver<SalesInvoiceBloc, BillingRepo>(providers);
  addMadeOver<SalesReturnBloc, SalesReturnRepo>(providers);
  addMadeOver<SalesReturnCreateBloc, SalesReturnRepo>(providers);
  // The credit note form's read of what a bill still has to return.
  addMadeOver<ReturnableBillLookup, BillingRepo, SalesReturnRepo>(providers);
  // The forms' own reads of the stock items and their packagings.
  addMadeOver<InventoryLookup, InventoryRepo>(providers);
}

}  // namespace velto

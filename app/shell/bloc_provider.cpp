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

namespace velto {

// The list follows the fixed order of the application-wide state holders; a creation function may
// look up only the state holders listed before it. State holders of features that are not part of
// the application yet join it in their places as they arrive.
void appBlocProvider(Providers& providers, const InstanceProvider& record) {
  providers.add<BranchBloc>([](Providers& p) { return std::make_unique<BranchBloc>(p.read<BranchRepo>()); });
  providers.add<BranchDetailBloc>(
      [](Providers& p) { return std::make_unique<BranchDetailBloc>(p.read<BranchRepo>()); });
  providers.add<ProfileBloc>([](Providers& p) { return std::make_unique<ProfileBloc>(p.read<UserRepo>()); });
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
  providers.add<MemberBloc>([](Providers& p) { return std::make_unique<MemberBloc>(p.read<MemberRepo>()); });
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
        PosCartStore* cart = p.contains<PosCartStore>() ? &p.read<PosCartStore>() : nullptr;
        return std::make_unique<PosSessionBloc>(authRepo, graphql, posMode, storage, cart);
      },
      [](PosSessionBloc& bloc) { bloc.add(CheckSession{}); });
  // The catalogue's state holders (MainApp makes the product, setup and category holders forget
  // their last branch on sign-out).
  providers.add<ProductBloc>([](Providers& p) { return std::make_unique<ProductBloc>(p.read<ProductRepo>()); });
  providers.add<ProductSetupBloc>(
      [](Providers& p) { return std::make_unique<ProductSetupBloc>(p.read<CategoryRepo>(), p.read<ProductRepo>()); });
  providers.add<CategoryBloc>([](Providers& p) { return std::make_unique<CategoryBloc>(p.read<CategoryRepo>()); });
  providers.add<CategoryImageBloc>(
      [](Providers& p) { return std::make_unique<CategoryImageBloc>(p.read<CategoryRepo>()); });
  providers.add<IconBloc>([](Providers& p) { return std::make_unique<IconBloc>(p.read<CategoryRepo>()); });
  providers.add<CollectionBloc>(
      [](Providers& p) { return std::make_unique<CollectionBloc>(p.read<CollectionRepo>()); });
  providers.add<CollectionDetailBloc>(
      [](Providers& p) { return std::make_unique<CollectionDetailBloc>(p.read<CollectionRepo>()); });
  providers.add<PropertyBloc>([](Providers& p) { return std::make_unique<PropertyBloc>(p.read<PropertyRepo>()); });
  // The web domains of the current branch's online store.
  providers.add<DomainBloc>([](Providers& p) { return std::make_unique<DomainBloc>(p.read<DomainRepo>()); });
  // The product editing holders: the one product viewed or edited, and the branch's drafts.
  providers.add<ProductDetailBloc>(
      [](Providers& p) { return std::make_unique<ProductDetailBloc>(p.read<ProductRepo>()); });
  providers.add<DraftBloc>([](Providers& p) { return std::make_unique<DraftBloc>(p.read<ProductRepo>()); });
  // The order state holders, one each for the whole application (MainApp makes the order and
  // order-history holders forget their last branch on sign-out).
  providers.add<OrderBloc>(
      [](Providers& p) { return std::make_unique<OrderBloc>(p.read<OrderRepo>(), p.read<SocketService>()); });
  providers.add<OrderHistoryBloc>([](Providers& p) { return std::make_unique<OrderHistoryBloc>(p.read<OrderRepo>()); });
  providers.add<OrderDetailBloc>([](Providers& p) { return std::make_unique<OrderDetailBloc>(p.read<OrderRepo>()); });
  providers.add<OrderPaymentBloc>([](Providers& p) { return std::make_unique<OrderPaymentBloc>(p.read<OrderRepo>()); });
  // The device gate's state holder, and the account flows the drawer and the app bar open.
  providers.add<DeviceRegistrationBloc>([](Providers& p) {
    return std::make_unique<DeviceRegistrationBloc>(p.read<BillingDeviceRepo>(), p.read<BranchBillingProfileRepo>(),
                                                    p.read<StorageService>());
  });
  providers.add<ShellFlows>([](Providers&) { return std::make_unique<PosFlows>(); });
  // What the order-taking, checkout and product screens ask instead of the repositories.
  providers.add<OrderCart>([](Providers& p) { return std::make_unique<OrderCart>(p.read<CartRepository>()); });
  providers.add<CheckoutService>([](Providers& p) {
    return std::make_unique<CheckoutService>(p.read<PosModeService>(), p.read<BranchBillingProfileRepo>(),
                                             p.read<BillingDeviceRepo>(), p.read<BillingRepo>());
  });
  providers.add<ProductEditing>([](Providers& p) { return std::make_unique<ProductEditing>(p.read<ProductRepo>()); });
  providers.addAlias<BillPrintRecorder, BillingRepo>();
  // The ticket sheet the order-details screens open.
  providers.add<TicketPrinting>([](Providers&) { return std::make_unique<PrintTicketSheets>(); });
  // The application-wide billing profile, and what the drawer's apply-for-billing button sees of it.
  providers.add<BranchBillingProfileBloc>(
      [](Providers& p) { return std::make_unique<BranchBillingProfileBloc>(p.read<BranchBillingProfileRepo>()); });
  providers.add<BillingProfileWatch>(
      [](Providers& p) { return std::make_unique<BranchBillingProfileWatch>(p.read<BranchBillingProfileBloc>()); });
  // The current branch's notifications, and the unread count the app-bar bell shows.
  providers.add<NotificationBloc>(
      [](Providers& p) { return std::make_unique<NotificationBloc>(p.read<NotificationRepo>()); });
  providers.add<NotificationCountWatch>(
      [](Providers& p) { return std::make_unique<NotificationBlocCountWatch>(p.read<NotificationBloc>()); });
  // The bill of the order on screen (the order details ask it).
  providers.add<OrderBillBloc>([](Providers& p) { return std::make_unique<OrderBillBloc>(p.read<BillingRepo>()); });
  // The sign-up and password-reset pages' state holders.
  providers.add<SignupBloc>([](Providers& p) { return std::make_unique<SignupBloc>(p.read<AuthRepo>()); });
  providers.add<ResetPasswordBloc>(
      [](Providers& p) { return std::make_unique<ResetPasswordBloc>(p.read<AuthRepo>()); });
  // The inventory's state holders, one each for the whole application over the one inventory
  // repository (MainApp resets the branch's stock data on sign-out and when the branch changes).
  // The measurement units load as soon as anything first asks for them.
  providers.add<StockBloc>([](Providers& p) { return std::make_unique<StockBloc>(p.read<InventoryRepo>()); });
  providers.add<MeasurementBloc>(
      [](Providers& p) { return std::make_unique<MeasurementBloc>(p.read<InventoryRepo>()); },
      [](MeasurementBloc& bloc) { bloc.add(FetchMeasurementUnits{}); });
  providers.add<StockDetailBloc>(
      [](Providers& p) { return std::make_unique<StockDetailBloc>(p.read<InventoryRepo>()); });
  providers.add<StockMutationBloc>(
      [](Providers& p) { return std::make_unique<StockMutationBloc>(p.read<InventoryRepo>()); });
  providers.add<ConversionMutationBloc>(
      [](Providers& p) { return std::make_unique<ConversionMutationBloc>(p.read<InventoryRepo>()); });
  providers.add<StockInBloc>([](Providers& p) { return std::make_unique<StockInBloc>(p.read<InventoryRepo>()); });
  providers.add<StockClosingBloc>(
      [](Providers& p) { return std::make_unique<StockClosingBloc>(p.read<InventoryRepo>()); });
  providers.add<StockTimelineBloc>(
      [](Providers& p) { return std::make_unique<StockTimelineBloc>(p.read<InventoryRepo>()); });
  providers.add<StockActivityBloc>(
      [](Providers& p) { return std::make_unique<StockActivityBloc>(p.read<InventoryRepo>()); });
  providers.add<LedgerBloc>([](Providers& p) { return std::make_unique<LedgerBloc>(p.read<InventoryRepo>()); });
  // Reports, bulk exports (announced by the shell wherever the user is) and the activity log.
  providers.add<ReportBloc>([](Providers& p) { return std::make_unique<ReportBloc>(p.read<ReportRepo>()); });
  providers.add<ExportBloc>([](Providers& p) { return std::make_unique<ExportBloc>(p.read<GraphQLService>()); });
  providers.add<ActivityLogBloc>([](Providers& p) {
    return std::make_unique<ActivityLogBloc>(p.read<BranchBillingProfileRepo>(), p.read<ActivityLogRepo>());
  });
  // Bill history and the Annex 5 schedule.
  providers.add<BillHistoryBloc>([](Providers& p) { return std::make_unique<BillHistoryBloc>(p.read<BillingRepo>()); });
  providers.add<ScheduleBloc>([](Providers& p) { return std::make_unique<ScheduleBloc>(p.read<ScheduleRepo>()); });
  // The finance registers' lists and the creation of credit notes (MainApp clears the lists when the
  // current branch changes).
  providers.add<SalesInvoiceBloc>(
      [](Providers& p) { return std::make_unique<SalesInvoiceBloc>(p.read<BillingRepo>()); });
  providers.add<SalesReturnBloc>(
      [](Providers& p) { return std::make_unique<SalesReturnBloc>(p.read<SalesReturnRepo>()); });
  providers.add<SalesReturnCreateBloc>(
      [](Providers& p) { return std::make_unique<SalesReturnCreateBloc>(p.read<SalesReturnRepo>()); });
  // The credit note form's read of what a bill still has to return.
  providers.add<ReturnableBillLookup>([](Providers& p) {
    return std::make_unique<ReturnableBillLookup>(p.read<BillingRepo>(), p.read<SalesReturnRepo>());
  });
  // The forms' own reads of the stock items and their packagings.
  providers.add<InventoryLookup>(
      [](Providers& p) { return std::make_unique<InventoryLookup>(p.read<InventoryRepo>()); });
}

}  // namespace velto

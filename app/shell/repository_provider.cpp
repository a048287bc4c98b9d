#include "shell/repository_provider.h"

#include "blocs/pos_session_bloc/pos_cart_store.h"
#include "core/database/app_database.h"
#include "core/network/graphql_service.h"
#include "core/services/connectivity_service.h"
#include "core/services/notification_service.h"
#include "core/services/pos_mode_service.h"
#include "core/services/printer_storage_service.h"
#include "core/services/socket_service.h"
#include "core/services/storage_service.h"
#include "core/services/sync_service.h"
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

namespace velto {

// The list follows the fixed order of the application's repositories and services. Repositories
// of features that are not part of the application yet (orders, catalogue, billing records,
// schedules, inventory, reports, domains, billing profiles, the cart store) join it in their places
// as they arrive.
void appRepoProvider(Providers& providers, const InstanceProvider& record) {
  GraphQLService& graphql = record.graphQLService;
  StorageService& storage = record.storageService;

  providers.addValue<GraphQLService>(graphql);
  providers.add<AuthRepo>([&graphql, &storage](Providers&) { return std::make_unique<AuthRepo>(graphql, storage); });
  providers.add<BranchRepo>(
      [&graphql, &storage](Providers&) { return std::make_unique<BranchRepo>(graphql, storage); });
  providers.add<NotificationRepo>([&graphql](Providers&) { return std::make_unique<NotificationRepo>(graphql); });
  providers.add<UserRepo>([&graphql, &storage](Providers&) { return std::make_unique<UserRepo>(graphql, storage); });
  providers.add<MemberRepo>([&graphql](Providers&) { return std::make_unique<MemberRepo>(graphql); });
  providers.add<BillingDeviceRepo>(
      [&graphql, &storage](Providers&) { return std::make_unique<BillingDeviceRepo>(graphql, storage); });
  providers.add<OrderRepo>([&graphql, &storage, &database = record.database, &connectivity = record.connectivityService,
                            &sync = record.syncService](Providers&) {
    return std::make_unique<OrderRepo>(graphql, database, storage, connectivity, sync);
  });
  providers.addValue<SocketService>(record.socketService);
  // The live notifications of the signed-in user, over the websocket.
  providers.add<NotificationService>([&storage, &socket = record.socketService](Providers&) {
    NotificationService::UserIdSource userId = [&storage] { return storage.getUserId(); };
    return std::make_unique<NotificationService>(&socket, std::move(userId));
  });
  providers.addValue<ConnectivityService>(record.connectivityService);
  providers.addValue<StorageService>(storage);
  providers.addValue<SyncService>(record.syncService);
  providers.addValue<AppDatabase>(record.database);
  providers.addValue<PosModeService>(record.posModeService);
  // The cart store: one instance for the whole process, over the process-wide storage; the POS
  // session sees it as the cart carried across a change of staff member.
  providers.add<CartRepository>([&storage](Providers&) { return std::make_unique<CartRepository>(storage); });
  providers.add<PosCartStore>(
      [](Providers& p) { return std::make_unique<StoredPosCartStore>(p.read<CartRepository>()); });

  // The catalogue: products, categories, collections and dining tables, each mirrored into the store.
  const CatalogueServices catalogue{graphql, record.database, record.syncService, storage, record.connectivityService};
  providers.add<ProductRepo>([catalogue](Providers&) { return std::make_unique<ProductRepo>(catalogue); });
  providers.add<CategoryRepo>([catalogue](Providers&) { return std::make_unique<CategoryRepo>(catalogue); });
  providers.add<CollectionRepo>([catalogue](Providers&) { return std::make_unique<CollectionRepo>(catalogue); });
  providers.add<PropertyRepo>([catalogue](Providers&) { return std::make_unique<PropertyRepo>(catalogue); });
  // The web domains of a branch's online store.
  providers.add<DomainRepo>([&graphql](Providers&) { return std::make_unique<DomainRepo>(graphql); });

  // Printing: the terminal's saved printers.
  providers.add<PrinterStorageService>(
      [&storage](Providers&) { return std::make_unique<PrinterStorageService>(storage); });
  // Bills on the billing endpoint.
  providers.add<BillingRepo>([&graphql](Providers&) { return std::make_unique<BillingRepo>(graphql); });
  providers.add<BranchBillingProfileRepo>(
      [&graphql](Providers&) { return std::make_unique<BranchBillingProfileRepo>(graphql); });
  // Inventory: stock items, packagings and movements, online only.
  providers.add<InventoryRepo>([&graphql](Providers&) { return std::make_unique<InventoryRepo>(graphql); });
  // Reports and the activity log, online only.
  providers.add<ReportRepo>([&graphql, &connectivity = record.connectivityService](Providers&) {
    return std::make_unique<ReportRepo>(graphql, connectivity);
  });
  providers.add<ActivityLogRepo>([&graphql, &connectivity = record.connectivityService](Providers&) {
    return std::make_unique<ActivityLogRepo>(graphql, connectivity);
  });
  // The Annex 5 schedule.
  providers.add<ScheduleRepo>([&graphql](Providers&) { return std::make_unique<ScheduleRepo>(graphql); });
  // Sales returns (credit notes) on the billing endpoint.
  providers.add<SalesReturnRepo>([&graphql](Providers&) { return std::make_unique<SalesReturnRepo>(graphql); });
}

}  // namespace velto

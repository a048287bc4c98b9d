#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <array>

namespace velto {

// Permissions on the business data of a branch.
enum class AppPermission {
  viewProduct,
  listProducts,
  createProduct,
  updateProduct,
  deleteProduct,
  inviteMember,
  viewMembers,
  updateMember,
  removeMember,
  viewInvitations,
  cancelInvitation,
  updateInvitation,
  deleteInvitation,
  listOrders,
  viewOrder,
  createOrder,
  updateOrder,
  deleteOrder,
  cancelOrder,
  viewReports,
  manageOrderTypes,
};

// Permissions on tax billing in a branch.
enum class AppBillingPermission {
  createBill,
  viewBills,
  cancelBill,
  reverseBill,
  createSalesReturn,
  printBill,
  reprintBill,
  manageDevice,
  manageBillingConfig,
  manageCbms,
};

inline size_t qHash(AppPermission value, size_t seed = 0) noexcept { return ::qHash(static_cast<int>(value), seed); }
inline size_t qHash(AppBillingPermission value, size_t seed = 0) noexcept {
  return ::qHash(static_cast<int>(value), seed);
}

// Every value, in declaration order.
const std::array<AppPermission, 21>& allAppPermissions();
const std::array<AppBillingPermission, 10>& allAppBillingPermissions();

// The value's name as written in code ("viewProduct").
QString permissionName(AppPermission permission);
QString permissionName(AppBillingPermission permission);

}  // namespace velto

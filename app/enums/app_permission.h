/*
 * Defines two separate permission sets, one for business data and one for billing, and ties each
 * value to its text. The entries lists are the source for the rest: EnumCodec searches them to
 * write a name or parse one, and the functions that return all values copy them. Listing an
 * enumeration here also gives it the JSON codec and enumText from the shared templates. The hash
 * functions let both kinds be kept in Qt's hashed containers.
 */
#pragma once

#include "enums/enum_codec.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <array>

namespace velto {

// Permissions on the business data of a branch.
enum class AppPermission {
  // A new value also needs a line in the entries below; without one its name comes out as an empty
  // string and its text cannot be parsed.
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
  // Kept apart from AppPermission as its own type, so a billing permission cannot be passed where
  // a business one is expected.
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

// Each value with its name as written in code, which is also the server's name for it.
template <>
struct EnumTraits<AppPermission> {
  static constexpr const char* enumName = "AppPermission";
  // The count is written by hand and must match the lines, here and in allAppPermissions. Too
  // small a count does not compile, but too large a one does: the spare entries then hold
  // viewProduct with null texts. The order of these lines is the order in which the values are
  // listed, so keep it the same as in the enumeration.
  static constexpr std::array<EnumEntry<AppPermission>, 21> entries{{
      {AppPermission::viewProduct, "viewProduct", "viewProduct"},
      {AppPermission::listProducts, "listProducts", "listProducts"},
      {AppPermission::createProduct, "createProduct", "createProduct"},
      {AppPermission::updateProduct, "updateProduct", "updateProduct"},
      {AppPermission::deleteProduct, "deleteProduct", "deleteProduct"},
      {AppPermission::inviteMember, "inviteMember", "inviteMember"},
      {AppPermission::viewMembers, "viewMembers", "viewMembers"},
      {AppPermission::updateMember, "updateMember", "updateMember"},
      {AppPermission::removeMember, "removeMember", "removeMember"},
      {AppPermission::viewInvitations, "viewInvitations", "viewInvitations"},
      {AppPermission::cancelInvitation, "cancelInvitation", "cancelInvitation"},
      {AppPermission::updateInvitation, "updateInvitation", "updateInvitation"},
      {AppPermission::deleteInvitation, "deleteInvitation", "deleteInvitation"},
      {AppPermission::listOrders, "listOrders", "listOrders"},
      {AppPermission::viewOrder, "viewOrder", "viewOrder"},
      {AppPermission::createOrder, "createOrder", "createOrder"},
      {AppPermission::updateOrder, "updateOrder", "updateOrder"},
      {AppPermission::deleteOrder, "deleteOrder", "deleteOrder"},
      {AppPermission::cancelOrder, "cancelOrder", "cancelOrder"},
      {AppPermission::viewReports, "viewReports", "viewReports"},
      {AppPermission::manageOrderTypes, "manageOrderTypes", "manageOrderTypes"},
  }};
};

template <>
struct EnumTraits<AppBillingPermission> {
  static constexpr const char* enumName = "AppBillingPermission";
  // The count 10 recurs in allAppBillingPermissions; change both together with the lines.
  static constexpr std::array<EnumEntry<AppBillingPermission>, 10> entries{{
      {AppBillingPermission::createBill, "createBill", "createBill"},
      {AppBillingPermission::viewBills, "viewBills", "viewBills"},
      {AppBillingPermission::cancelBill, "cancelBill", "cancelBill"},
      {AppBillingPermission::reverseBill, "reverseBill", "reverseBill"},
      {AppBillingPermission::createSalesReturn, "createSalesReturn", "createSalesReturn"},
      {AppBillingPermission::printBill, "printBill", "printBill"},
      {AppBillingPermission::reprintBill, "reprintBill", "reprintBill"},
      {AppBillingPermission::manageDevice, "manageDevice", "manageDevice"},
      {AppBillingPermission::manageBillingConfig, "manageBillingConfig", "manageBillingConfig"},
      {AppBillingPermission::manageCbms, "manageCbms", "manageCbms"},
  }};
};

// Must stay in this namespace, where Qt's containers find it through the argument's type. The
// leading :: is needed because this name hides Qt's own qHash for int, and an int does not convert
// to the enumeration.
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

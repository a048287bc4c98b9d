#include "enums/app_permission.h"

namespace velto {

const std::array<AppPermission, 21>& allAppPermissions() {
  static const std::array<AppPermission, 21> values = {
      AppPermission::viewProduct,      AppPermission::listProducts,     AppPermission::createProduct,
      AppPermission::updateProduct,    AppPermission::deleteProduct,    AppPermission::inviteMember,
      AppPermission::viewMembers,      AppPermission::updateMember,     AppPermission::removeMember,
      AppPermission::viewInvitations,  AppPermission::cancelInvitation, AppPermission::updateInvitation,
      AppPermission::deleteInvitation, AppPermission::listOrders,       AppPermission::viewOrder,
      AppPermission::createOrder,      AppPermission::updateOrder,      AppPermission::deleteOrder,
      AppPermission::cancelOrder,      AppPermission::viewReports,      AppPermission::manageOrderTypes,
  };
  return values;
}

const std::array<AppBillingPermission, 10>& allAppBillingPermissions() {
  static const std::array<AppBillingPermission, 10> values = {
      AppBillingPermission::createBill,          AppBillingPermission::viewBills,
      AppBillingPermission::cancelBill,          AppBillingPermission::reverseBill,
      AppBillingPermission::createSalesReturn,   AppBillingPermission::printBill,
      AppBillingPermission::reprintBill,         AppBillingPermission::manageDevice,
      AppBillingPermission::manageBillingConfig, AppBillingPermission::manageCbms,
  };
  return values;
}

QString permissionName(AppPermission permission) {
  switch (permission) {
    case AppPermission::viewProduct:
      return QStringLiteral("viewProduct");
    case AppPermission::listProducts:
      return QStringLiteral("listProducts");
    case AppPermission::createProduct:
      return QStringLiteral("createProduct");
    case AppPermission::updateProduct:
      return QStringLiteral("updateProduct");
    case AppPermission::deleteProduct:
      return QStringLiteral("deleteProduct");
    case AppPermission::inviteMember:
      return QStringLiteral("inviteMember");
    case AppPermission::viewMembers:
      return QStringLiteral("viewMembers");
    case AppPermission::updateMember:
      return QStringLiteral("updateMember");
    case AppPermission::removeMember:
      return QStringLiteral("removeMember");
    case AppPermission::viewInvitations:
      return QStringLiteral("viewInvitations");
    case AppPermission::cancelInvitation:
      return QStringLiteral("cancelInvitation");
    case AppPermission::updateInvitation:
      return QStringLiteral("updateInvitation");
    case AppPermission::deleteInvitation:
      return QStringLiteral("deleteInvitation");
    case AppPermission::listOrders:
      return QStringLiteral("listOrders");
    case AppPermission::viewOrder:
      return QStringLiteral("viewOrder");
    case AppPermission::createOrder:
      return QStringLiteral("createOrder");
    case AppPermission::updateOrder:
      return QStringLiteral("updateOrder");
    case AppPermission::deleteOrder:
      return QStringLiteral("deleteOrder");
    case AppPermission::cancelOrder:
      return QStringLiteral("cancelOrder");
    case AppPermission::viewReports:
      return QStringLiteral("viewReports");
    case AppPermission::manageOrderTypes:
      return QStringLiteral("manageOrderTypes");
  }
  return {};
}

QString permissionName(AppBillingPermission permission) {
  switch (permission) {
    case AppBillingPermission::createBill:
      return QStringLiteral("createBill");
    case AppBillingPermission::viewBills:
      return QStringLiteral("viewBills");
    case AppBillingPermission::cancelBill:
      return QStringLiteral("cancelBill");
    case AppBillingPermission::reverseBill:
      return QStringLiteral("reverseBill");
    case AppBillingPermission::createSalesReturn:
      return QStringLiteral("createSalesReturn");
    case AppBillingPermission::printBill:
      return QStringLiteral("printBill");
    case AppBillingPermission::reprintBill:
      return QStringLiteral("reprintBill");
    case AppBillingPermission::manageDevice:
      return QStringLiteral("manageDevice");
    case AppBillingPermission::manageBillingConfig:
      return QStringLiteral("manageBillingConfig");
    case AppBillingPermission::manageCbms:
      return QStringLiteral("manageCbms");
  }
  return {};
}

}  // namespace velto

// Roles and the permissions each role carries in a branch.
import { requireUser, requireMember } from '../../graphql/errors.js';

const ALL_PERMISSIONS = [
  'view_product', 'list_products', 'create_product', 'update_product', 'delete_product',
  'invite_member', 'view_members', 'update_member', 'remove_member', 'view_invitations',
  'cancel_invitation', 'update_invitation', 'delete_invitation',
  'list_orders', 'view_order', 'create_order', 'update_order', 'delete_order', 'cancel_order',
  'view_reports', 'manage_order_types',
];
const ALL_BILLING = [
  'create_bill', 'view_bills', 'cancel_bill', 'reverse_bill', 'create_sales_return',
  'print_bill', 'reprint_bill', 'manage_device', 'manage_billing_config', 'manage_cbms',
];

export const ROLE_PERMISSIONS = {
  owner: { permissions: ALL_PERMISSIONS, billing: ALL_BILLING },
  manager: {
    permissions: ALL_PERMISSIONS.filter((p) => p !== 'delete_invitation'),
    billing: ['create_bill', 'view_bills', 'cancel_bill', 'create_sales_return', 'print_bill', 'reprint_bill', 'manage_device'],
  },
  staff: {
    permissions: ['view_product', 'list_products', 'view_members', 'list_orders', 'view_order', 'create_order', 'update_order'],
    billing: ['create_bill', 'view_bills', 'print_bill'],
  },
};

const roleKey = (role) => (ROLE_PERMISSIONS[String(role).toLowerCase()] ? String(role).toLowerCase() : 'staff');

export function hasPermission(member, permission) {
  const set = ROLE_PERMISSIONS[roleKey(member.role)];
  return set.permissions.includes(permission) || set.billing.includes(permission);
}

export const resolvers = {
  Query: {
    myPermissions(_, { branchId }, ctx) {
      const user = requireUser(ctx);
      const { member } = requireMember(ctx, user, branchId);
      const set = ROLE_PERMISSIONS[roleKey(member.role)];
      // Permission names travel in upper snake case.
      return {
        role: member.role,
        permissions: set.permissions.map((p) => p.toUpperCase()),
        billingPermissions: set.billing.map((p) => p.toUpperCase()),
        platformMessage: ctx.app.settings.platformMessage ?? null,
      };
    },
  },
};

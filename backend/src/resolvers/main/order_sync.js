// Orders created, edited and deleted through the main API (the offline queue's replay uses these).
// A creation carries a uuid; a repeated uuid is the same order, so a resent creation whose answer
// was lost never makes a second one.
import { requireUser, requireMember, userError, notFound } from '../../graphql/errors.js';

export const collections = ['orders', 'orderItems'];

const STATUSES = ['cancelled', 'pending', 'pending_payment', 'confirmed', 'in_progress', 'completed'];

function checkStatus(status) {
  if (status != null && !STATUSES.includes(status)) throw userError(`Unknown order status ${status}`);
}

function orderFor(ctx, user, id) {
  const order = ctx.app.store.collection('orders').get(id);
  if (!order || order.deleted) throw notFound('Order not found');
  requireMember(ctx, user, order.branchId);
  return order;
}

export const resolvers = {
  Mutation: {
    internalCreateOrder(_, { input }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, input.branchId);
      const uuid = String(input.uuid ?? '').trim();
      if (!uuid) throw userError('uuid is required');
      const orders = ctx.app.store.collection('orders');
      const existing = orders.find((o) => o.uuid === uuid);
      if (existing) {
        if (existing.branchId !== input.branchId) throw userError('uuid belongs to another order');
        return { id: existing.id, uuid: existing.uuid };
      }
      checkStatus(input.status);
      if (!Array.isArray(input.items) || input.items.length === 0) throw userError('An order needs at least one item');
      const now = new Date().toISOString();
      const order = orders.insert({
        uuid,
        branchId: input.branchId,
        orderTypeId: input.orderTypeId,
        customerName: input.customerName ?? 'Customer',
        status: input.status ?? 'pending',
        totalPrice: input.totalPrice ?? 0,
        phoneNumber: input.phoneNumber ?? null,
        tableIds: input.tableIds ?? [],
        description: input.description ?? null,
        duration: input.duration ?? null,
        address: input.address ?? null,
        createdBy: user.id,
        paymentStatus: 'unpaid',
        deleted: false,
        createdAt: now,
        updatedAt: now,
      });
      const items = ctx.app.store.collection('orderItems');
      for (const item of input.items) {
        items.insert({ orderId: order.id, productVariantPriceId: item.productVariantPriceId, quantity: item.quantity });
      }
      return { id: order.id, uuid: order.uuid };
    },

    editOrder(_, { id, input }, ctx) {
      const user = requireUser(ctx);
      const order = orderFor(ctx, user, id);
      checkStatus(input.status);
      const patch = { updatedAt: new Date().toISOString() };
      for (const key of ['customerName', 'phoneNumber', 'description', 'status', 'duration', 'tableIds']) {
        if (key in input) patch[key] = input[key];
      }
      const orders = ctx.app.store.collection('orders');
      orders.update(order.id, patch);
      if (Array.isArray(input.items)) {
        const items = ctx.app.store.collection('orderItems');
        const kept = new Set();
        for (const line of input.items) {
          if (line.id != null) {
            const existing = items.get(line.id);
            if (!existing || existing.orderId !== order.id) throw userError(`Order item ${line.id} not found`);
            items.update(existing.id, { quantity: line.quantity });
            kept.add(existing.id);
          } else if (line.productVariantPriceId != null) {
            kept.add(items.insert({ orderId: order.id, productVariantPriceId: line.productVariantPriceId, quantity: line.quantity }).id);
          } else {
            throw userError('An order item needs an id or a productVariantPriceId');
          }
        }
        for (const old of items.filter((i) => i.orderId === order.id && !kept.has(i.id))) items.remove(old.id);
      }
      return { id: order.id, message: 'Order updated successfully' };
    },

    deleteOrder(_, { id }, ctx) {
      const user = requireUser(ctx);
      const order = orderFor(ctx, user, id);
      ctx.app.store.collection('orders').update(order.id, { deleted: true, updatedAt: new Date().toISOString() });
      return { id: order.id, message: 'Order deleted successfully' };
    },
  },
};

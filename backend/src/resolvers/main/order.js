// The order domain of a branch: lists, one order in full, creation (also the offline queue's
// replay), line edits, cancellation, payments and the live branch updates (the overviews: report.js).
//
// A creation carries a uuid; a repeated uuid is the same order, so a resent creation whose answer was
// lost never makes a second one. Every change of an order is pushed to the branch's "BranchUpdate"
// subscribers as the order in list form.
//
// Product names, prices and tables come from the catalogue's own collections, the one source of the
// price lines: a line's productVariantPriceId is a catalogue pricing (pricings → variants → products),
// a table a property. Set-ups that need a catalogue of their own add it to those same collections
// through the control interface ("POST /records/<collection>").
//
// An order's total is the sum of its lines (price × quantity, rounded to the paisa) whenever the
// catalogue prices every line; the client's figure is kept only for a line the catalogue does not know.
import { requireUser, requireMember, userError, notFound } from '../../graphql/errors.js';
import { notifyOrderCreated } from './notification.js';

export const collections = [
  'orders',
  'orderItems',
  'orderPayments',
  // Read here, owned by the catalogue: defined so that an order can be priced in any seed.
  'products',
  'variants',
  'pricings',
  'properties',
  'orderTypes',
  'departmentTypes',
];

export const STATUSES = ['cancelled', 'pending', 'pending_payment', 'confirmed', 'in_progress', 'completed'];
const METHODS = ['cash', 'card', 'online_transfer'];
const PAYMENT_STATUSES = ['pending', 'completed', 'failed'];
const FALLBACK_TYPE_NAMES = { 1: 'Dine In', 2: 'Takeaway', 3: 'Delivery' };

const iso = (date = new Date()) => new Date(date).toISOString();
const money = (value) => Math.round(Number(value ?? 0) * 100) / 100;

function checkStatus(status) {
  if (status != null && !STATUSES.includes(status)) throw userError(`Unknown order status ${status}`);
}

function collectionOrNull(store, name) {
  return store.collections.has(name) ? store.collection(name) : null;
}

function orderFor(ctx, user, id) {
  const order = ctx.app.store.collection('orders').get(id);
  if (!order || order.deleted) throw notFound('Order not found');
  requireMember(ctx, user, order.branchId);
  return order;
}

// ---- catalogue look-ups -------------------------------------------------------------------------

function pricingInfo(store, pricingId) {
  const pricing = collectionOrNull(store, 'pricings')?.get(pricingId) ?? null;
  const variant = pricing ? collectionOrNull(store, 'variants')?.get(pricing.variantId) ?? null : null;
  const product = variant ? collectionOrNull(store, 'products')?.get(variant.productId) ?? null : null;
  return {
    pricing: {
      id: pricingId,
      name: pricing?.name ?? `Pricing ${pricingId}`,
      currency: pricing?.currency ?? 'NPR',
      price: Number(pricing?.price ?? 0),
      variantId: pricing?.variantId ?? 0,
    },
    variant: { id: variant?.id ?? 0, name: variant?.name ?? 'Variant' },
    product: {
      id: product?.id ?? 0,
      name: product?.name ?? 'Items',
      description: product?.description ?? null,
      departmentTypeId: product?.departmentTypeId ?? null,
    },
    known: Boolean(pricing),
  };
}

export function orderTypeOf(store, id) {
  const row = collectionOrNull(store, 'orderTypes')?.get(id);
  return { id, name: row?.name ?? FALLBACK_TYPE_NAMES[id] ?? `Order type ${id}` };
}

function bookedProperties(store, tableIds) {
  const tables = collectionOrNull(store, 'properties');
  return (tableIds ?? []).map((id) => {
    const row = tables?.get(id);
    return { id, name: row?.name ?? `Table ${id}`, capacity: row?.capacity ?? null };
  });
}

function linesOf(store, orderId) {
  return store.collection('orderItems').filter((i) => i.orderId === orderId).sort((a, b) => a.id - b.id);
}

function linesTotal(store, lines) {
  let total = 0;
  for (const line of lines) {
    const info = pricingInfo(store, line.productVariantPriceId);
    if (!info.known) return null;
    total += info.pricing.price * line.quantity;
  }
  return money(total);
}

// ---- payments -------------------------------------------------------------------------------------

function paymentsOf(store, orderId) {
  return store.collection('orderPayments').filter((p) => p.orderId === orderId && !p.deleted).sort((a, b) => a.id - b.id);
}

export function paymentState(store, order) {
  const payments = paymentsOf(store, order.id).filter((p) => p.status === 'completed');
  const paid = payments.reduce((sum, p) => sum + p.amount, 0);
  const refunded = payments.reduce((sum, p) => sum + (p.refundedAmount ?? 0), 0);
  const totalPaid = money(paid - refunded);
  const due = money(Number(order.totalPrice ?? 0) - Number(order.discount ?? 0));
  const remainingBalance = Math.max(0, money(due - totalPaid));
  let paymentStatus;
  if (refunded > 0) paymentStatus = totalPaid > 0 ? 'partially_refunded' : 'refunded';
  else if (totalPaid <= 0) paymentStatus = 'unpaid';
  else if (remainingBalance <= 0) paymentStatus = 'paid';
  else paymentStatus = 'partially_paid';
  return { paymentStatus, totalPaid, remainingBalance };
}

function paymentForm(p) {
  return {
    id: p.id,
    orderId: p.orderId,
    amount: p.amount,
    method: p.method,
    sourceProvider: p.sourceProvider ?? null,
    transactionId: p.transactionId ?? null,
    status: p.status,
    dueDate: p.dueDate ?? null,
    note: p.note ?? null,
    createdAt: p.createdAt,
    updatedAt: p.updatedAt,
    createdBy: p.createdBy ?? null,
    refundedAmount: p.refundedAmount ?? 0,
    refundedAt: p.refundedAt ?? null,
    refundReason: p.refundReason ?? null,
  };
}

function paymentAnswer(store, order, payment) {
  return {
    payment: payment ? paymentForm(payment) : null,
    orderId: order.id,
    ...paymentState(store, order),
    payments: paymentsOf(store, order.id).map(paymentForm),
  };
}

// ---- the two order forms --------------------------------------------------------------------------

function remainingTime(order, now = Date.now()) {
  const parts = String(order.duration ?? '').split(':');
  if (parts.length !== 3) return null;
  const seconds = parts.reduce((sum, part, i) => sum + (Number.parseInt(part, 10) || 0) * [3600, 60, 1][i], 0);
  let left = Math.trunc((Date.parse(order.createdAt) + seconds * 1000 - now) / 1000);
  const sign = left < 0 ? '-' : '';
  left = Math.abs(left);
  const pad = (n) => String(n).padStart(2, '0');
  return `${sign}${Math.floor(left / 3600)}:${pad(Math.floor((left % 3600) / 60))}:${pad(left % 60)}`;
}

export function listForm(store, order) {
  const branch = store.collection('branches').get(order.branchId);
  return {
    id: order.id,
    uuid: order.uuid,
    trackId: order.trackId ?? null,
    description: order.description ?? null,
    address: order.address ?? null,
    phoneNumber: order.phoneNumber ?? null,
    status: order.status,
    totalPrice: order.totalPrice,
    duration: order.duration ?? null,
    isArchived: Boolean(order.isArchived),
    customerName: order.customerName ?? null,
    bookingId: order.bookingId ?? null,
    completedAt: order.completedAt ?? null,
    createdAt: order.createdAt,
    updatedAt: order.updatedAt ?? null,
    branchId: order.branchId,
    orderTypeId: order.orderTypeId,
    integrationKeyId: null,
    remaningTime: remainingTime(order),
    paymentStatus: paymentState(store, order).paymentStatus,
    discount: order.discount ?? null,
    orderType: orderTypeOf(store, order.orderTypeId),
    branch: branch ? { name: branch.name } : null,
    bookingDetails: { bookedProperties: bookedProperties(store, order.tableIds) },
    items: linesOf(store, order.id).map((line) => {
      const info = pricingInfo(store, line.productVariantPriceId);
      return {
        id: line.id,
        quantity: line.quantity,
        productVariantPriceId: line.productVariantPriceId,
        productDetails: { pricing: info.pricing, variant: info.variant },
      };
    }),
  };
}

function detailForm(store, order) {
  // Lines grouped by product, then by variant, each in the order of its first line.
  const products = new Map();
  for (const line of linesOf(store, order.id)) {
    const info = pricingInfo(store, line.productVariantPriceId);
    const productKey = `${info.product.id}:${info.product.name}`;
    if (!products.has(productKey)) {
      const dept = info.product.departmentTypeId != null ? collectionOrNull(store, 'departmentTypes')?.get(info.product.departmentTypeId) : null;
      products.set(productKey, {
        id: info.product.id,
        name: info.product.name,
        description: info.product.description,
        departmentType: dept
          ? { id: dept.id, name: dept.name, shortName: dept.shortName ?? dept.name, branchTypeId: dept.branchTypeId ?? null, updatedAt: iso(dept.updatedAt ?? 0) }
          : null,
        variants: new Map(),
      });
    }
    const product = products.get(productKey);
    const variantKey = `${info.variant.id}:${info.variant.name}`;
    if (!product.variants.has(variantKey)) product.variants.set(variantKey, { id: info.variant.id, name: info.variant.name, orderedItems: [] });
    product.variants.get(variantKey).orderedItems.push({
      id: line.id,
      quantity: line.quantity,
      productVariantPriceId: line.productVariantPriceId,
      orderedProductPricing: { id: info.pricing.id, name: info.pricing.name, price: info.pricing.price, currency: info.pricing.currency },
    });
  }
  return {
    id: order.id,
    uuid: order.uuid,
    bookingId: order.bookingId ?? null,
    branchId: order.branchId,
    createdAt: order.createdAt,
    orderTypeId: order.orderTypeId,
    customerName: order.customerName ?? null,
    address: order.address ?? null,
    phoneNumber: order.phoneNumber ?? null,
    trackId: order.trackId ?? null,
    description: order.description ?? null,
    duration: order.duration ?? null,
    paymentStatus: paymentState(store, order).paymentStatus,
    settlementNote: order.settlementNote ?? null,
    remarks: order.remarks ?? null,
    discount: order.discount ?? null,
    orderedProducts: [...products.values()].map(({ variants, ...p }) => ({ ...p, orderedVariants: [...variants.values()] })),
    status: order.status,
    bookingDetails: { bookedProperties: bookedProperties(store, order.tableIds) },
    totalPrice: order.totalPrice,
    orderType: orderTypeOf(store, order.orderTypeId),
  };
}

// Every change of an order reaches the branch's live subscribers.
function changed(app, order) {
  const store = app.store;
  const fresh = store.collection('orders').get(order.id);
  if (!fresh) return;
  app.pubsub.publish('BranchUpdate', { branchId: fresh.branchId, payload: listForm(store, fresh) });
}

function touch(store, order, patch = {}) {
  return store.collection('orders').update(order.id, { ...patch, updatedAt: iso() });
}

// The order's total follows its lines while every line is priced by the catalogue.
function retotal(store, order) {
  const total = linesTotal(store, linesOf(store, order.id));
  if (total !== null) store.collection('orders').update(order.id, { totalPrice: total });
}

function paymentFor(ctx, user, id) {
  const payment = ctx.app.store.collection('orderPayments').get(id);
  if (!payment || payment.deleted) throw notFound('Payment not found');
  const order = orderFor(ctx, user, payment.orderId);
  return { payment, order };
}

export const resolvers = {
  Query: {
    getOrdersByBranch(_, { branchId, input }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, branchId);
      const store = ctx.app.store;
      const from = input.fromDate ? Date.parse(input.fromDate) : -Infinity;
      const to = input.toDate ? Date.parse(input.toDate) : Infinity;
      if (Number.isNaN(from) || Number.isNaN(to)) throw userError('fromDate and toDate must be ISO-8601 date-times');
      const perPage = Math.min(Math.max(Number(input.perPage ?? 100), 1), 100);
      const page = Math.max(Number(input.page ?? 1), 1);
      return store
        .collection('orders')
        .filter((o) => !o.deleted && o.branchId === branchId && Date.parse(o.createdAt) >= from && Date.parse(o.createdAt) <= to)
        .sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt) || b.id - a.id)
        .slice((page - 1) * perPage, page * perPage)
        .map((o) => listForm(store, o));
    },

    getOrderById(_, { id }, ctx) {
      const user = requireUser(ctx);
      const order = ctx.app.store.collection('orders').get(id);
      if (!order || order.deleted) return null;
      requireMember(ctx, user, order.branchId);
      return detailForm(ctx.app.store, order);
    },

    getOrderPayments(_, { orderId }, ctx) {
      const user = requireUser(ctx);
      const order = orderFor(ctx, user, orderId);
      return paymentsOf(ctx.app.store, order.id).map(paymentForm);
    },
  },

  Mutation: {
    internalCreateOrder(_, { input }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, input.branchId);
      const uuid = String(input.uuid ?? '').trim();
      if (!uuid) throw userError('uuid is required');
      const store = ctx.app.store;
      const orders = store.collection('orders');
      const existing = orders.find((o) => o.uuid === uuid);
      if (existing) {
        if (existing.branchId !== input.branchId) throw userError('uuid belongs to another order');
        return { id: existing.id, uuid: existing.uuid };
      }
      checkStatus(input.status);
      if (!Array.isArray(input.items) || input.items.length === 0) throw userError('An order needs at least one item');
      if (input.items.some((i) => i.quantity < 1)) throw userError('Quantity must be at least 1');
      const now = iso();
      const order = orders.insert({
        uuid,
        branchId: input.branchId,
        orderTypeId: input.orderTypeId,
        customerName: input.customerName ?? 'Customer',
        status: input.status ?? 'pending',
        totalPrice: money(input.totalPrice ?? 0),
        phoneNumber: input.phoneNumber ?? null,
        tableIds: input.tableIds ?? [],
        description: input.description ?? null,
        duration: input.duration ?? null,
        address: input.address ?? null,
        userEmail: input.userEmail ?? null,
        discount: null,
        settlementNote: null,
        remarks: null,
        createdBy: user.id,
        deleted: false,
        createdAt: now,
        updatedAt: now,
      });
      orders.update(order.id, { trackId: `ORD-${String(order.id).padStart(6, '0')}` });
      const items = store.collection('orderItems');
      for (const item of input.items) {
        items.insert({ orderId: order.id, productVariantPriceId: item.productVariantPriceId, quantity: item.quantity });
      }
      retotal(store, order);
      changed(ctx.app, order);
      notifyOrderCreated(ctx.app, store.collection('orders').get(order.id));
      return { id: order.id, uuid: order.uuid };
    },

    editOrder(_, { id, input }, ctx) {
      const user = requireUser(ctx);
      const store = ctx.app.store;
      const order = orderFor(ctx, user, id);
      checkStatus(input.status);
      const patch = {};
      for (const key of ['customerName', 'phoneNumber', 'description', 'address', 'status', 'duration', 'tableIds', 'settlementNote']) {
        if (key in input) patch[key] = input[key];
      }
      if ('discount' in input) patch.discount = input.discount == null ? null : money(input.discount);
      if (patch.status === 'completed' && order.status !== 'completed') patch.completedAt = iso();
      if (Array.isArray(input.items)) {
        const items = store.collection('orderItems');
        // Check every line first, so a bad line changes nothing.
        for (const line of input.items) {
          if (line.quantity < 1) throw userError('Quantity must be at least 1');
          if (line.id != null) {
            const existing = items.get(line.id);
            if (!existing || existing.orderId !== order.id) throw userError(`Order item ${line.id} not found`);
          } else if (line.productVariantPriceId == null) {
            throw userError('An order item needs an id or a productVariantPriceId');
          }
        }
        for (const line of input.items) {
          if (line.id != null) items.update(line.id, { quantity: line.quantity });
          else items.insert({ orderId: order.id, productVariantPriceId: line.productVariantPriceId, quantity: line.quantity });
        }
      }
      touch(store, order, patch);
      if (Array.isArray(input.items)) retotal(store, order);
      changed(ctx.app, order);
      return { id: order.id, message: 'Order updated successfully' };
    },

    cancelOrder(_, { id, remarks }, ctx) {
      const user = requireUser(ctx);
      const store = ctx.app.store;
      const order = orderFor(ctx, user, id);
      touch(store, order, { status: 'cancelled', remarks: remarks ?? order.remarks ?? null });
      changed(ctx.app, order);
      const fresh = store.collection('orders').get(order.id);
      return { id: order.id, message: 'Order cancelled successfully', remarks: fresh.remarks, trackId: fresh.trackId ?? null };
    },

    deleteOrder(_, { id }, ctx) {
      const user = requireUser(ctx);
      const order = orderFor(ctx, user, id);
      touch(ctx.app.store, order, { deleted: true });
      return { id: order.id, message: 'Order deleted successfully' };
    },

    createItem(_, { input }, ctx) {
      const user = requireUser(ctx);
      const store = ctx.app.store;
      const order = orderFor(ctx, user, input.orderId);
      if (input.quantity < 1) throw userError('Quantity must be at least 1');
      const item = store.collection('orderItems').insert({ orderId: order.id, productVariantPriceId: input.productVariantPriceId, quantity: input.quantity });
      touch(store, order);
      retotal(store, order);
      changed(ctx.app, order);
      return { id: item.id, message: 'Item added successfully' };
    },

    deleteItem(_, { id }, ctx) {
      const user = requireUser(ctx);
      const store = ctx.app.store;
      const item = store.collection('orderItems').get(id);
      if (!item) throw notFound('Order item not found');
      const order = orderFor(ctx, user, item.orderId);
      store.collection('orderItems').remove(item.id);
      touch(store, order);
      retotal(store, order);
      changed(ctx.app, order);
      return { id: item.id, message: 'Item deleted successfully', trackId: order.trackId ?? null };
    },

    addPayment(_, { orderId, input }, ctx) {
      const user = requireUser(ctx);
      const store = ctx.app.store;
      const order = orderFor(ctx, user, orderId);
      if (!METHODS.includes(input.method)) throw userError(`Unknown payment method ${input.method}`);
      const status = input.status ?? 'completed';
      if (!PAYMENT_STATUSES.includes(status)) throw userError(`Unknown payment status ${status}`);
      const amount = money(input.amount);
      if (!(amount > 0)) throw userError('Payment amount must be greater than zero');
      if (input.dueDate != null && Number.isNaN(Date.parse(input.dueDate))) throw userError('dueDate must be an ISO-8601 date-time');
      const now = iso();
      const payment = store.collection('orderPayments').insert({
        orderId: order.id,
        amount,
        method: input.method,
        sourceProvider: input.sourceProvider ?? null,
        transactionId: input.transactionId ?? null,
        status,
        dueDate: input.dueDate != null ? iso(input.dueDate) : null,
        note: input.note ?? null,
        createdAt: now,
        updatedAt: now,
        createdBy: user.id,
        refundedAmount: 0,
        refundedAt: null,
        refundReason: null,
        deleted: false,
      });
      touch(store, order);
      changed(ctx.app, order);
      return paymentAnswer(store, order, payment);
    },

    deletePayment(_, { id }, ctx) {
      const user = requireUser(ctx);
      const store = ctx.app.store;
      const { payment, order } = paymentFor(ctx, user, id);
      store.collection('orderPayments').update(payment.id, { deleted: true, updatedAt: iso() });
      touch(store, order);
      changed(ctx.app, order);
      return paymentAnswer(store, order, payment);
    },

    refundPayment(_, { id, input }, ctx) {
      const user = requireUser(ctx);
      const store = ctx.app.store;
      const { payment, order } = paymentFor(ctx, user, id);
      const amount = money(input.amount);
      if (!(amount > 0)) throw userError('Refund amount must be greater than zero');
      if (payment.status !== 'completed') throw userError('Only a completed payment can be refunded');
      const refundable = money(payment.amount - (payment.refundedAmount ?? 0));
      if (amount > refundable) throw userError('Refund amount exceeds the refundable amount');
      const now = iso();
      const updated = store.collection('orderPayments').update(payment.id, {
        refundedAmount: money((payment.refundedAmount ?? 0) + amount),
        refundedAt: now,
        refundReason: input.reason ?? payment.refundReason ?? null,
        updatedAt: now,
      });
      touch(store, order);
      changed(ctx.app, order);
      return paymentAnswer(store, order, updated);
    },
  },

  Subscription: {
    BranchUpdate: {
      subscribe(_, { branchId }, ctx) {
        const user = requireUser(ctx);
        requireMember(ctx, user, branchId);
        return ctx.app.pubsub.subscribe('BranchUpdate', (event) => event.branchId === branchId);
      },
      resolve: (event) => event.payload,
    },
  },
};

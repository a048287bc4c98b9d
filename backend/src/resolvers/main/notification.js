// Notifications: a user's notifications per branch (list, unread count, marking read), the live
// "UserUpdate" subscription and the push-token heartbeat. Every order created in a branch makes a
// notification for each active member of the branch and pushes it to them at once.
import { requireUser, requireMember, userError, notFound } from '../../graphql/errors.js';

export const collections = ['pushTokens', 'notifications'];

const MAX_PER_PAGE = 100;
const iso = (date = new Date()) => new Date(date).toISOString();

function answer(n) {
  const { id, title, message, notificationType, notificationStatus, notificationCategory, notificationSentType, alert, userId, branchId, referenceId, createdAt, updatedAt } = n;
  return { id, title, message, notificationType, notificationStatus, notificationCategory, notificationSentType, alert, userId, branchId: branchId ?? null, referenceId: referenceId ?? null, createdAt, updatedAt };
}

function mine(store, user, branchId) {
  return store.collection('notifications').filter((n) => n.userId === user.id && n.branchId === branchId);
}

function positive(value, fallback, name) {
  if (value == null) return fallback;
  if (!Number.isInteger(value) || value < 1) throw userError(`${name} must be a positive whole number`);
  return value;
}

// Stores a notification for a user and pushes it over the websocket; answers it.
export function notifyUser(app, fields) {
  const now = iso();
  const stored = app.store.collection('notifications').insert({
    notificationStatus: 'unread',
    notificationCategory: 'general',
    notificationSentType: 'push_notification',
    alert: false,
    branchId: null,
    referenceId: null,
    createdAt: now,
    updatedAt: now,
    ...fields,
  });
  app.pubsub.publish('UserUpdate', { userId: stored.userId, payload: { notification: answer(stored) } });
  return stored;
}

// A new order of a branch: every active member hears of it.
export function notifyOrderCreated(app, order) {
  const members = app.store.collection('members').filter((m) => m.branchId === order.branchId && m.status === 'active');
  const label = order.trackId ?? `#${order.id}`;
  for (const member of members) {
    notifyUser(app, {
      userId: member.userId,
      branchId: order.branchId,
      title: 'New order created',
      message: `Order ${label} was placed and is waiting to be prepared.`,
      notificationType: 'new_order',
      notificationCategory: 'order',
      alert: true,
      referenceId: order.id,
    });
  }
}

export const resolvers = {
  Query: {
    getNotificationsByBranch(_, { input }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, input.branchId);
      const page = positive(input.page, 1, 'page');
      const perPage = Math.min(positive(input.perPage, 20, 'perPage'), MAX_PER_PAGE);
      const order = String(input.sortOrder ?? 'desc').toLowerCase();
      if (order !== 'asc' && order !== 'desc') throw userError('sortOrder must be asc or desc');
      const list = mine(ctx.app.store, user, input.branchId).sort((a, b) => a.createdAt.localeCompare(b.createdAt) || a.id - b.id);
      if (order === 'desc') list.reverse();
      return {
        notifications: list.slice((page - 1) * perPage, page * perPage).map(answer),
        unreadCount: list.filter((n) => n.notificationStatus !== 'read').length,
        total: list.length,
        page,
        perPage,
      };
    },
    unreadNotificationCount(_, { branchId }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, branchId);
      return mine(ctx.app.store, user, branchId).filter((n) => n.notificationStatus !== 'read').length;
    },
  },
  Mutation: {
    heartBeat(_, { fcmToken }, ctx) {
      const user = requireUser(ctx);
      const tokens = ctx.app.store.collection('pushTokens');
      const existing = tokens.find((t) => t.userId === user.id && t.token === fcmToken);
      const now = new Date().toISOString();
      if (existing) tokens.update(existing.id, { lastSeenAt: now });
      else tokens.insert({ userId: user.id, token: fcmToken, lastSeenAt: now });
      return true;
    },
    markAsRead(_, { input }, ctx) {
      const user = requireUser(ctx);
      const notifications = ctx.app.store.collection('notifications');
      const n = notifications.get(input.id);
      if (!n || n.userId !== user.id) throw notFound('Notification not found');
      const updated = n.notificationStatus === 'read' ? n : notifications.update(n.id, { notificationStatus: 'read', updatedAt: iso() });
      return { ...answer(updated), branchId: updated.branchId ?? null };
    },
    markAllAsRead(_, { input }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, input.branchId);
      const notifications = ctx.app.store.collection('notifications');
      const now = iso();
      for (const n of mine(ctx.app.store, user, input.branchId)) {
        if (n.notificationStatus !== 'read') notifications.update(n.id, { notificationStatus: 'read', updatedAt: now });
      }
      return true;
    },
  },
  Subscription: {
    UserUpdate: {
      subscribe(_, __, ctx) {
        const user = requireUser(ctx);
        return ctx.app.pubsub.subscribe('UserUpdate', (event) => event.userId === user.id);
      },
      resolve: (event) => event.payload,
    },
  },
};

// A few notifications of the demo owner in the demo restaurant, of today and of earlier days, each
// about a record of the demo that is there: the stock item that ran out, and, when the demo's book of
// orders is seeded (src/demo/bills.js), the order in the kitchen and the payment taken today. Seeded
// after the other seeds, whose records they name.
export function seedAfter(store, { kind }) {
  if (kind !== 'demo') return;
  const notifications = store.collection('notifications');
  const ago = (minutes) => iso(Date.now() - minutes * 60000);
  const rows = [];
  const wrappers = store.collections.has('stocks') ? store.collection('stocks').find((s) => s.branchId === 1 && s.name === 'Momo Wrappers') : null;
  if (wrappers) {
    rows.push({ title: 'Low stock alert', message: 'Momo Wrappers have run out: none are left in stock.', notificationType: 'low_stock_alert', notificationCategory: 'inventory', referenceId: wrappers.id, minutes: 60 * 26 });
  }
  rows.push({ title: 'Weekly summary', message: 'Your weekly sales summary is ready to view in Reports.', notificationType: 'info', notificationCategory: 'general', referenceId: null, minutes: 60 * 24 * 4, status: 'read' });
  const orders = store.collection('orders');
  const kitchen = orders.find((o) => o.uuid === 'demo-order-today-kitchen');
  if (kitchen) {
    const table = kitchen.tableIds?.length ? store.collection('properties').get(kitchen.tableIds[0])?.name : null;
    const minutes = Math.max(1, Math.round((Date.now() - Date.parse(kitchen.createdAt)) / 60000) - 5);
    rows.push({ title: 'Order in progress', message: `The kitchen started on order ${kitchen.trackId}${table ? ` of ${table}` : ''}.`, notificationType: 'order_prepared', notificationCategory: 'order', referenceId: kitchen.id, minutes });
  }
  const paidOrder = orders.find((o) => o.uuid === 'demo-order-today-paid');
  const payment = paidOrder ? store.collection('orderPayments').find((p) => p.orderId === paidOrder.id && p.status === 'completed') : null;
  if (payment) {
    const minutes = Math.max(0, Math.round((Date.now() - Date.parse(payment.createdAt)) / 60000));
    rows.push({ title: 'Payment confirmed', message: `A ${payment.method} payment of Rs. ${payment.amount.toFixed(2)} was recorded for order ${paidOrder.trackId}.`, notificationType: 'payment_confirmed', notificationCategory: 'order', referenceId: paidOrder.id, minutes });
  }
  for (const r of rows) {
    const at = ago(r.minutes);
    notifications.insert({
      userId: 1,
      branchId: 1,
      title: r.title,
      message: r.message,
      notificationType: r.notificationType,
      notificationStatus: r.status ?? 'unread',
      notificationCategory: r.notificationCategory,
      notificationSentType: 'push_notification',
      alert: false,
      referenceId: r.referenceId,
      createdAt: at,
      updatedAt: at,
    });
  }
}

// Completes a notification pushed through the test-control interface.
export function completeNotification(n, userId, nextId) {
  const now = new Date().toISOString();
  return {
    id: nextId,
    title: 'Notification',
    message: '',
    notificationType: 'system',
    notificationStatus: 'unread',
    notificationCategory: 'general',
    notificationSentType: 'push_notification',
    alert: false,
    userId,
    branchId: null,
    referenceId: null,
    createdAt: now,
    updatedAt: now,
    ...n,
  };
}

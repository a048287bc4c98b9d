// The main endpoint's reports: the order and sales overviews of a branch over a range, grouped by
// the report's preset (see report_series.js for the ranges and the interval labels), and the activity
// log of a branch without a billing profile, made from its orders and the entries placed beside them.
import { requireUser, requireMember, userError } from '../../graphql/errors.js';
import { STATUSES, orderTypeOf } from './order.js';
import { rangeTime, isPlainDay, PRESET_GROUPING, groupRecords, fiscalYearOfTime } from '../../report_series.js';

// Entries of the activity log placed by the control interface: { branchId, fiscalYear, action, ... }.
// Exports asked for by "ExportReport" are kept as { branchId, reportType, fiscalYear, email, ... }.
export const collections = ['activityLogs', 'reportExports'];

const money = (value) => Math.round(Number(value ?? 0) * 100) / 100;

// The orders of the range and how to cut them: a range of plain days is one interval labelled by its
// first day (the order board's figures of the day); a report range is cut by its preset.
function reportOrders(ctx, branchId, input) {
  const user = requireUser(ctx);
  requireMember(ctx, user, branchId);
  const from = rangeTime(input.fromDate, false);
  const to = rangeTime(input.toDate, true);
  if (from === null || to === null) throw userError(`Invalid date ${from === null ? input.fromDate : input.toDate}`);
  const orders = ctx.app.store
    .collection('orders')
    .filter((o) => !o.deleted && o.branchId === branchId && Date.parse(o.createdAt) >= from && Date.parse(o.createdAt) <= to);
  if (isPlainDay(input.fromDate)) return [{ label: input.fromDate, records: orders }];
  const grouping = PRESET_GROUPING[input.groupBy];
  if (!grouping) throw userError(`Unknown groupBy ${input.groupBy}`);
  return groupRecords(orders, (o) => Date.parse(o.createdAt), grouping);
}

function salesInterval(store, label, orders) {
  const sold = orders.filter((o) => o.status !== 'cancelled');
  const byType = new Map();
  for (const o of sold) {
    const entry = byType.get(o.orderTypeId) ?? { orderTypeId: o.orderTypeId, orderTypeName: orderTypeOf(store, o.orderTypeId).name, revenue: 0, orderCount: 0 };
    entry.revenue = money(entry.revenue + Number(o.totalPrice ?? 0));
    entry.orderCount += 1;
    byType.set(o.orderTypeId, entry);
  }
  return { date: label, totalRevenue: money(sold.reduce((sum, o) => sum + Number(o.totalPrice ?? 0), 0)), salesByType: [...byType.values()] };
}

function ordersInterval(store, label, orders) {
  const typeName = (o) => orderTypeOf(store, o.orderTypeId).name.toLowerCase();
  const completed = orders.filter((o) => o.status === 'completed' && o.completedAt);
  const avgDuration = completed.length
    ? completed.reduce((sum, o) => sum + (Date.parse(o.completedAt) - Date.parse(o.createdAt)) / 1000, 0) / completed.length
    : 0;
  return {
    date: label,
    totalOrders: orders.length,
    avgDuration,
    deliveryCount: orders.filter((o) => typeName(o) === 'delivery').length,
    dineInCount: orders.filter((o) => typeName(o) === 'dine in').length,
    statusBreakdown: STATUSES.map((status) => ({ status, count: orders.filter((o) => o.status === status).length })).filter((s) => s.count > 0),
  };
}

// The log entries placed for a branch and fiscal year, in the answer's form.
export function placedLogEntries(store, branchId, fiscalYear) {
  return store
    .collection('activityLogs')
    .filter((e) => e.branchId === branchId && e.fiscalYear === fiscalYear)
    .map(({ fiscalYear: _fy, ...entry }) => logEntry({ ...entry, id: entry.entryId ?? entry.id }));
}

const LOG_KEYS = ['id', 'action', 'billId', 'branchId', 'userId', 'userDisplayName', 'description', 'entityId', 'entityType', 'reason', 'deviceId', 'invoiceNumber', 'invoiceFormat', 'grandTotal', 'createdAt'];

export function logEntry(fields) {
  return Object.fromEntries(LOG_KEYS.map((k) => [k, fields[k] ?? null]));
}

// Newest first, ties by id.
export function sortLog(entries) {
  return entries.sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt) || String(b.id).localeCompare(String(a.id)));
}

function userName(store, id) {
  const user = id == null ? null : store.collection('users').get(Number(id));
  return user ? [user.firstName, user.lastName].filter(Boolean).join(' ').trim() || null : null;
}

export const resolvers = {
  Query: {
    getSalesOverview(_, { branchId, input }, ctx) {
      return reportOrders(ctx, branchId, input).map(({ label, records }) => salesInterval(ctx.app.store, label, records));
    },

    getOrdersOverview(_, { input, branchId }, ctx) {
      return reportOrders(ctx, branchId, input).map(({ label, records }) => ordersInterval(ctx.app.store, label, records));
    },

    getBranchActivityLog(_, { branchId, fiscalYear }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, branchId);
      const { store } = ctx.app;
      const entries = [];
      for (const o of store.collection('orders').filter((o) => !o.deleted && o.branchId === branchId)) {
        if (fiscalYearOfTime(Date.parse(o.createdAt)) !== fiscalYear) continue;
        const base = { branchId, userId: o.createdBy ?? null, userDisplayName: userName(store, o.createdBy), entityId: o.id, entityType: 'order', grandTotal: o.totalPrice ?? null };
        entries.push(logEntry({ ...base, id: `order-${o.id}-created`, action: 'ORDER_CREATED', createdAt: o.createdAt }));
        if (o.status === 'completed' && o.completedAt) entries.push(logEntry({ ...base, id: `order-${o.id}-completed`, action: 'ORDER_COMPLETED', createdAt: o.completedAt }));
        if (o.status === 'cancelled') entries.push(logEntry({ ...base, id: `order-${o.id}-cancelled`, action: 'CANCELLED_ORDER', reason: o.remarks ?? null, createdAt: o.updatedAt ?? o.createdAt }));
      }
      return sortLog([...entries, ...placedLogEntries(store, branchId, fiscalYear)]);
    },
  },
};

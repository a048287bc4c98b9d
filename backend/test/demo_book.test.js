// The demo, as `scripts/run` starts it, is one consistent book: every bill comes from an order of its
// branch with the same lines, every seeded notification is about a record that is there, and the
// reports count and sum what the registers list.
import test from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './helpers.js';

const ORDERS_OVERVIEW = `query GetOrdersOverview($input: ReportInput!, $branchId: Int!) {
  getOrdersOverview(input: $input, branchId: $branchId) { date totalOrders statusBreakdown { status count } } }`;
const BILLING_OVERVIEW = `query GetBillingOverview($branchId: Int!, $fromDate: String!, $toDate: String!, $groupBy: GroupBy!) {
  getBillingOverview(branchId: $branchId, fromDate: $fromDate, toDate: $toDate, groupBy: $groupBy) { date totalRevenue salesByType { billCount revenue } } }`;
const BILLS = `query GetBills($branchId: Int!, $input: GetBillsInput) { getBills(branchId: $branchId, input: $input) { id status grandTotal createdAt } }`;
const ORDER = `query GetOrderById($id: Int!) { getOrderById(id: $id) { id uuid status totalPrice paymentStatus branchId
  orderedProducts { name orderedVariants { name orderedItems { quantity productVariantPriceId orderedProductPricing { price } } } } } }`;
const NOTIFICATIONS = `query GetNotificationsByBranch($input: GetNotificationsByBranchInput!) {
  getNotificationsByBranch(input: $input) { notifications { id title message notificationType notificationCategory referenceId } } }`;

const round2 = (x) => Math.round(x * 100) / 100;
const sum = (list, f) => round2(list.reduce((s, x) => s + f(x), 0));
const pad = (n) => String(n).padStart(2, '0');
// A range end as the report screen writes it: the local wall-clock time with a "Z" appended.
const wallClock = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(d.getHours())}:${pad(d.getMinutes())}:00.000Z`;

async function demo(t) {
  const api = await startServer(t, { demoBills: true });
  const { accessToken: token } = await api.login();
  const main = async (query, variables) => {
    const { json } = await api.gql(query, variables, { token });
    assert.equal(json.errors, undefined, JSON.stringify(json.errors));
    return json.data;
  };
  const billing = async (query, variables) => {
    const { json } = await api.gql(query, variables, { token, endpoint: 'billing' });
    assert.equal(json.errors, undefined, JSON.stringify(json.errors));
    return json.data;
  };
  const records = async (name) => (await api.control('GET', `/records/${name}`)).json.records;
  return { main, billing, records };
}

test('every demo bill comes from an order of its branch with the same lines, paid as billed', async (t) => {
  const { main, records } = await demo(t);
  const bills = (await records('bills')).filter((b) => !b.isCreditNote);
  const lines = await records('billLines');
  const payments = await records('orderPayments');
  assert.ok(bills.length >= 10);
  for (const bill of bills) {
    const order = (await main(ORDER, { id: bill.orderId })).getOrderById;
    assert.ok(order, `bill ${bill.invoiceNumber}: no order ${bill.orderId}`);
    assert.equal(order.uuid, bill.orderUuid, bill.invoiceNumber);
    assert.equal(order.branchId, bill.branchId, bill.invoiceNumber);
    // The bill's lines are the order's: product, variant, quantity and price.
    const ordered = order.orderedProducts.flatMap((p) =>
      p.orderedVariants.flatMap((v) => v.orderedItems.map((i) => `${p.name}|${v.name}|${i.quantity}|${i.orderedProductPricing.price}`)));
    const billed = lines.filter((l) => l.billId === bill.id).map((l) => `${l.productName}|${l.variantName}|${l.quantity}|${l.unitPrice}`);
    assert.deepEqual(billed.sort(), ordered.sort(), bill.invoiceNumber);
    assert.equal(order.totalPrice, bill.subtotal, bill.invoiceNumber);
    const paid = sum(payments.filter((p) => p.orderId === order.id && p.status === 'completed'), (p) => p.amount);
    if (bill.status === 'cancelled') {
      assert.equal(order.status, 'cancelled', bill.invoiceNumber);
      assert.equal(paid, 0, bill.invoiceNumber);
    } else {
      assert.equal(order.status, 'completed', bill.invoiceNumber);
      assert.equal(paid, bill.grandTotal, bill.invoiceNumber);
      assert.equal(order.paymentStatus, 'paid', bill.invoiceNumber);
    }
  }
});

test('every demo notification is about a record that is there', async (t) => {
  const { main, records } = await demo(t);
  const { notifications } = (await main(NOTIFICATIONS, { input: { branchId: 1, page: 1, perPage: 100 } })).getNotificationsByBranch;
  assert.ok(notifications.length >= 4);
  const orders = await records('orders');
  const payments = await records('orderPayments');
  const stocks = await records('stocks');
  for (const n of notifications) {
    if (n.notificationCategory === 'order') {
      const order = orders.find((o) => o.id === n.referenceId && o.branchId === 1);
      assert.ok(order, `${n.title}: no order ${n.referenceId}`);
      assert.ok(n.message.includes(order.trackId), `${n.title}: "${n.message}" does not name ${order.trackId}`);
      if (n.notificationType === 'payment_confirmed') {
        const amounts = payments.filter((p) => p.orderId === order.id).map((p) => `Rs. ${p.amount.toFixed(2)}`);
        assert.ok(amounts.some((a) => n.message.includes(a)), `${n.title}: "${n.message}" names no payment of ${amounts}`);
      }
      if (n.notificationType === 'order_prepared') assert.equal(order.status, 'in_progress', n.title);
    } else if (n.notificationCategory === 'inventory') {
      const stock = stocks.find((s) => s.id === n.referenceId && s.branchId === 1);
      assert.ok(stock, `${n.title}: no stock item ${n.referenceId}`);
      assert.ok(n.message.includes(stock.name), `${n.title}: "${n.message}" does not name ${stock.name}`);
    } else {
      assert.equal(n.referenceId, null, n.title);
    }
  }
});

test('the reports count and sum what the registers list, for every range the report screen asks', async (t) => {
  const { main, billing } = await demo(t);
  const now = new Date();
  const daysBack = (n) => new Date(now.getFullYear(), now.getMonth(), now.getDate() - n);
  const ranges = [
    ['today', 'DAY', 0],
    ['lastWeek', 'DAY', 7],
    ['lastMonth', 'DAY', 30],
    ['lastQuarter', 'WEEK', 91],
    ['lastYear', 'MONTH', 365],
    ['lastYear', 'MONTH', 500],
  ];
  let billedInAll = 0;
  for (const [preset, groupBy, days] of ranges) {
    const fromDate = wallClock(daysBack(days));
    const toDate = wallClock(now);
    const label = `${preset} over ${days} days`;
    const orders = (await main(ORDERS_OVERVIEW, { branchId: 1, input: { fromDate, toDate, groupBy: preset } })).getOrdersOverview;
    const completed = sum(orders, (i) => i.statusBreakdown.find((s) => s.status === 'completed')?.count ?? 0);
    const billed = (await billing(BILLING_OVERVIEW, { branchId: 1, fromDate, toDate, groupBy })).getBillingOverview;
    const billCount = sum(billed, (i) => sum(i.salesByType, (s) => s.billCount));
    const revenue = sum(billed, (i) => i.totalRevenue);
    // The register: the issued bills of the same range.
    const listed = (await billing(BILLS, { branchId: 1, input: {} })).getBills.filter(
      (b) => b.status !== 'cancelled' && Date.parse(b.createdAt) >= daysBack(days).getTime() && Date.parse(b.createdAt) <= now.getTime());
    assert.equal(completed, billCount, `${label}: ${completed} completed orders, ${billCount} bills`);
    assert.equal(billCount, listed.length, label);
    assert.equal(revenue, sum(listed, (b) => b.grandTotal), label);
    billedInAll = Math.max(billedInAll, billCount);
  }
  // The widest range holds the whole book, so the comparison above was not of two empty reports.
  assert.ok(billedInAll >= 9, `${billedInAll} bills in the widest range`);
});

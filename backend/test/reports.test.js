import test from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './helpers.js';
import { intervalOf, rangeTime } from '../src/report_series.js';

// The documents as the application sends them.
const R = {
  orders: 'query GetOrdersOverview($input: ReportInput!, $branchId: Int!) { getOrdersOverview(input: $input, branchId: $branchId) { date totalOrders avgDuration deliveryCount dineInCount statusBreakdown { count status } } }',
  sales: 'query GetSalesOverview($branchId: Int!, $input: ReportInput!) { getSalesOverview(branchId: $branchId, input: $input) { date totalRevenue salesByType { orderTypeId orderTypeName revenue orderCount } } }',
  billing: 'query GetBillingOverview($branchId: Int!, $fromDate: String!, $toDate: String!, $groupBy: GroupBy!) { getBillingOverview(branchId: $branchId, fromDate: $fromDate, toDate: $toDate, groupBy: $groupBy) { date totalRevenue salesByType { billType category revenue billCount } } }',
  turnover: 'query GetTurnoverInsight($branchId: Int!, $fiscalYear: String, $fromDate: String, $toDate: String) { getTurnoverInsight(branchId: $branchId, fiscalYear: $fiscalYear, fromDate: $fromDate, toDate: $toDate) { fiscalYear totalRevenue grossRevenue adjustments billCount adjustmentCount vatThreshold ebillingThreshold cbmsThreshold vatThresholdPercent ebillingThresholdPercent cbmsThresholdPercent warningLevel recommendedActions } }',
  exportReport: 'mutation ExportReport($input: ExportReportInput!) { exportReport(input: $input) }',
  log: `query GetBranchActivityLog($branchId: Int!, $fiscalYear: String!) { getBranchActivityLog(branchId: $branchId, fiscalYear: $fiscalYear) { id action billId branchId userId userDisplayName
# description
# entityId
# entityType
reason deviceId invoiceNumber invoiceFormat grandTotal createdAt } }`,
};

const pad = (n) => String(n).padStart(2, '0');
// A local wall-clock time written the way the report screen writes it (local time, "Z" appended).
const wall = (y, mo, d, h = 0, mi = 0) => `${y}-${pad(mo)}-${pad(d)}T${pad(h)}:${pad(mi)}:00.000Z`;
// The UTC instant of a local time, as the stand-in stores createdAt.
const at = (y, mo, d, h = 0, mi = 0) => new Date(y, mo - 1, d, h, mi).toISOString();

let orderId = 50000;
function order(branchId, orderTypeId, status, totalPrice, created, minutes = null) {
  orderId += 1;
  const completedAt = minutes == null ? null : new Date(Date.parse(created) + minutes * 60000).toISOString();
  return { id: orderId, uuid: `r-${orderId}`, branchId, orderTypeId, status, totalPrice, createdAt: created, updatedAt: completedAt ?? created, completedAt };
}

let billNo = 0;
function bill(fields) {
  billNo += 1;
  return {
    invoiceNumber: `R-2080-81-${pad(billNo)}`, orderId: 90000 + billNo, branchId: 1, billType: 'vat', category: 'abbreviated',
    subtotal: 100, taxableAmount: 100, vatRate: 13, vatAmount: 13, grandTotal: 113, fiscalYear: '2080-81',
    invoiceDateBs: '2081-01-31', invoiceDateAd: '2024-05-13', sellerPan: '600000001', sellerName: 'Velto Restaurant',
    sellerAddress: 'Kathmandu', ...fields,
  };
}

async function setUp(t) {
  const api = await startServer(t);
  const { accessToken: token } = await api.login();
  const main = async (doc, variables) => (await api.gql(doc, variables, { token })).json;
  const billing = async (doc, variables) => (await api.gql(doc, variables, { token, endpoint: 'billing' })).json;
  return { api, main, billing };
}

test('a report range is read as local wall-clock time and cut into labelled intervals', () => {
  assert.equal(rangeTime('2024-05-13T10:30:00.000Z', false), new Date(2024, 4, 13, 10, 30).getTime());
  assert.equal(rangeTime('2024-05-13', true), new Date(2024, 4, 13, 23, 59, 59, 999).getTime());
  assert.equal(rangeTime('May 13', false), null);
  const t = new Date(2024, 4, 15, 14, 25).getTime(); // a Wednesday
  const cases = [
    ['hour', '2024-05-15T14:00:00'],
    ['day', '2024-05-15'],
    ['week', '2024-05 13-19'],
    ['month', '2024-05'],
    ['quarter', '2024-Q2'],
    ['year', '2024'],
  ];
  for (const [grouping, label] of cases) assert.equal(intervalOf(t, grouping).label, label, grouping);
  // Weeks are cut at the month's end on both sides.
  assert.equal(intervalOf(new Date(2024, 4, 1).getTime(), 'week').label, '2024-05 1-5');
  assert.equal(intervalOf(new Date(2024, 3, 30).getTime(), 'week').label, '2024-04 29-30');
});

test('the order and sales overviews group the range by preset and skip empty intervals', async (t) => {
  const { api, main } = await setUp(t);
  const records = [
    order(1, 1, 'completed', 100.25, at(2024, 5, 13, 9, 10), 10),
    order(1, 3, 'completed', 200, at(2024, 5, 13, 9, 50), 30),
    order(1, 2, 'cancelled', 999, at(2024, 5, 13, 11, 0)),
    order(1, 1, 'pending', 50, at(2024, 5, 1, 12, 0)),
    order(1, 1, 'completed', 70, at(2024, 2, 20, 12, 0), 20),
    order(2, 1, 'completed', 5, at(2024, 5, 13, 9, 0), 5), // another branch
  ];
  await api.control('POST', '/records/orders', { records });

  const today = { fromDate: wall(2024, 5, 13), toDate: wall(2024, 5, 13, 23, 59), groupBy: 'today' };
  const hours = (await main(R.orders, { branchId: 1, input: today })).data.getOrdersOverview;
  assert.deepEqual(hours.map((h) => h.date), ['2024-05-13T09:00:00', '2024-05-13T11:00:00']);
  assert.equal(hours[0].totalOrders, 2);
  assert.equal(hours[0].avgDuration, 20 * 60);
  assert.equal(hours[0].dineInCount, 1);
  assert.equal(hours[0].deliveryCount, 1);
  assert.deepEqual(hours[1].statusBreakdown, [{ count: 1, status: 'cancelled' }]);

  const sales = (await main(R.sales, { branchId: 1, input: today })).data.getSalesOverview;
  assert.deepEqual(sales.map((s) => [s.date, s.totalRevenue]), [['2024-05-13T09:00:00', 300.25], ['2024-05-13T11:00:00', 0]]);
  assert.deepEqual(sales[0].salesByType.map((s) => [s.orderTypeName, s.revenue, s.orderCount]), [['Dine In', 100.25, 1], ['Delivery', 200, 1]]);

  const labels = async (groupBy, from) =>
    (await main(R.sales, { branchId: 1, input: { fromDate: from, toDate: wall(2024, 5, 13, 23, 59), groupBy } })).data.getSalesOverview.map((s) => s.date);
  assert.deepEqual(await labels('lastWeek', wall(2024, 5, 6)), ['2024-05-13']);
  assert.deepEqual(await labels('lastMonth', wall(2024, 4, 13)), ['2024-05-01', '2024-05-13']);
  assert.deepEqual(await labels('lastQuarter', wall(2024, 2, 13)), ['2024-02 19-25', '2024-05 1-5', '2024-05 13-19']);
  assert.deepEqual(await labels('lastYear', wall(2023, 5, 14)), ['2024-02', '2024-05']);

  // The range's start is inclusive at local midnight, its end at the time given.
  const cut = (await main(R.sales, { branchId: 1, input: { fromDate: wall(2024, 5, 13, 9, 30), toDate: wall(2024, 5, 13, 10, 0), groupBy: 'today' } })).data.getSalesOverview;
  assert.deepEqual(cut.map((s) => s.totalRevenue), [200]);

  // Plain days keep the order board's single interval of the day.
  const day = (await main(R.orders, { branchId: 1, input: { fromDate: '2024-05-13', toDate: '2024-05-13', groupBy: 'today' } })).data.getOrdersOverview;
  assert.deepEqual(day.map((d) => [d.date, d.totalOrders]), [['2024-05-13', 3]]);

  const bad = await main(R.sales, { branchId: 1, input: { fromDate: wall(2024, 5, 13), toDate: wall(2024, 5, 13), groupBy: 'fortnight' } });
  assert.match(bad.errors[0].message, /Unknown groupBy/);
});

test('the billing overview groups billed sales by GroupBy and by bill type', async (t) => {
  const { api, billing } = await setUp(t);
  for (const fields of [
    { grandTotal: 113, createdAt: at(2024, 5, 13, 10) },
    { grandTotal: 226, category: 'standard', createdAt: at(2024, 5, 14, 10) },
    { grandTotal: 50, billType: '', category: 'abbreviated', createdAt: at(2024, 4, 2, 10) },
    { grandTotal: 1000, status: 'cancelled', createdAt: at(2024, 5, 13, 11) },
    { grandTotal: 113, isCreditNote: true, createdAt: at(2024, 5, 13, 12) },
  ]) {
    assert.equal((await api.control('POST', '/bills', bill(fields))).status, 200);
  }
  const overview = async (groupBy, from) =>
    (await billing(R.billing, { branchId: 1, fromDate: from, toDate: wall(2024, 5, 14, 23, 59), groupBy })).data.getBillingOverview;
  assert.deepEqual((await overview('DAY', wall(2024, 5, 14))).map((i) => [i.date, i.totalRevenue]), [['2024-05-14', 226]]);
  assert.deepEqual((await overview('WEEK', wall(2024, 5, 7))).map((i) => i.date), ['2024-05 13-19']);
  const months = await overview('MONTH', wall(2024, 3, 1));
  assert.deepEqual(months.map((i) => [i.date, i.totalRevenue]), [['2024-04', 50], ['2024-05', 339]]);
  assert.deepEqual(months[0].salesByType, [{ billType: '', category: 'abbreviated', revenue: 50, billCount: 1 }]);
  assert.deepEqual(months[1].salesByType.map((s) => [s.billType, s.category, s.billCount]), [['VAT', 'abbreviated', 1], ['VAT', 'standard', 1]]);
  assert.deepEqual((await overview('QUARTER', wall(2024, 1, 1))).map((i) => i.date), ['2024-Q2']);
  assert.deepEqual((await overview('YEAR', wall(2023, 5, 14))).map((i) => i.date), ['2024']);
});

test('the turnover insight measures the fiscal year against the thresholds', async (t) => {
  const { api, billing } = await setUp(t);
  for (const fields of [
    { grandTotal: 4000000 },
    { grandTotal: 600000 },
    { grandTotal: 100000, isCreditNote: true },
    { grandTotal: 999999, status: 'cancelled' },
    { grandTotal: 5, fiscalYear: '2079-80' },
  ]) {
    await api.control('POST', '/bills', bill(fields));
  }
  const insight = (await billing(R.turnover, { branchId: 1, fiscalYear: '2080-81' })).data.getTurnoverInsight;
  assert.equal(insight.grossRevenue, 4600000);
  assert.equal(insight.adjustments, 100000);
  assert.equal(insight.totalRevenue, 4500000);
  assert.equal(insight.billCount, 2);
  assert.equal(insight.adjustmentCount, 1);
  assert.equal(insight.vatThresholdPercent, 90);
  assert.equal(insight.warningLevel, 'high');
  assert.ok(insight.recommendedActions.length > 0);
  const empty = (await billing(R.turnover, { branchId: 1, fiscalYear: '2070-71' })).data.getTurnoverInsight;
  assert.deepEqual([empty.billCount, empty.warningLevel, empty.recommendedActions], [0, 'low', []]);
  // A branch without a billing profile has no insight.
  assert.equal((await billing(R.turnover, { branchId: 2, fiscalYear: '2080-81' })).data.getTurnoverInsight, null);
});

test('an export is queued, refused for a bad address and answered false when the report cannot be made', async (t) => {
  const { api, billing } = await setUp(t);
  const input = { branchId: 1, email: ' owner@velto.test ', fiscalYear: '2081-82', reportType: 'BILL_LIST', adjustmentType: 'sales_return', dateFrom: '2024-05-01', dateTo: '2024-05-31' };
  assert.equal((await billing(R.exportReport, { input })).data.exportReport, true);
  const queued = (await api.control('GET', '/records/reportExports')).json.records;
  assert.equal(queued.length, 1);
  assert.deepEqual([queued[0].email, queued[0].reportType, queued[0].adjustmentType], ['owner@velto.test', 'BILL_LIST', 'sales_return']);
  assert.match((await billing(R.exportReport, { input: { ...input, email: 'owner@velto' } })).errors[0].message, /valid email/);
  // Branch 2 has no billing profile: no register to send, but its activity log can go.
  assert.equal((await billing(R.exportReport, { input: { ...input, branchId: 2 } })).data.exportReport, false);
  assert.equal((await billing(R.exportReport, { input: { ...input, branchId: 2, reportType: 'ACTIVITY_LOG' } })).data.exportReport, true);
  assert.ok((await billing(R.exportReport, { input: { ...input, reportType: 'PROFIT' } })).errors);
  // Journaled like every operation, and the fault controls apply.
  const journal = (await api.control('GET', '/journal')).json;
  assert.ok(JSON.stringify(journal).includes('ExportReport'));
  await api.control('POST', '/faults', { endpoint: 'billing', operation: 'ExportReport', kind: 'commitThenDrop', failNext: 1 });
  await api.gql(R.exportReport, { input }, { token: (await api.login()).accessToken, endpoint: 'billing' }).catch(() => null);
  assert.equal((await api.control('GET', '/records/reportExports')).json.records.length, 3);
});

test('an export sent again under its key after a lost answer is queued once', async (t) => {
  const { api, billing } = await setUp(t);
  const input = { branchId: 1, email: 'owner@velto.test', fiscalYear: '2081-82', reportType: 'BILL_LIST', idempotencyKey: 'export-1' };
  await api.control('POST', '/faults', { endpoint: 'billing', operation: 'ExportReport', kind: 'commitThenDrop', failNext: 1 });
  await api.gql(R.exportReport, { input }, { token: (await api.login()).accessToken, endpoint: 'billing' }).catch(() => null);
  assert.equal((await billing(R.exportReport, { input })).data.exportReport, true);
  let queued = (await api.control('GET', '/records/reportExports')).json.records;
  assert.deepEqual(queued.map((e) => e.idempotencyKey), ['export-1']);
  // Another key, or the same key at another branch, is another export.
  assert.equal((await billing(R.exportReport, { input: { ...input, idempotencyKey: 'export-2' } })).data.exportReport, true);
  assert.equal((await billing(R.exportReport, { input: { ...input, branchId: 2, reportType: 'ACTIVITY_LOG' } })).data.exportReport, true);
  queued = (await api.control('GET', '/records/reportExports')).json.records;
  assert.equal(queued.length, 3);
});

test('the activity log comes from the bills on billing and from the orders on main, newest first', async (t) => {
  const { api, main, billing } = await setUp(t);
  await api.control('POST', '/bills', bill({ createdAt: at(2024, 5, 13, 9), updatedAt: at(2024, 5, 13, 10), isOriginalPrinted: true, issuedByName: 'Asha Owner', createdBy: '1' }));
  await api.control('POST', '/bills', bill({ createdAt: at(2024, 5, 14, 9), updatedAt: at(2024, 5, 14, 9, 30), status: 'cancelled', cancellationReason: 'wrong table' }));
  await api.control('POST', '/records/activityLogs', { records: [{ entryId: 42, branchId: 1, fiscalYear: '2080-81', action: 'DEVICE_REGISTERED', createdAt: at(2024, 5, 15, 8) }] });
  const log = (await billing(R.log, { branchId: 1, fiscalYear: '2080-81' })).data.getBranchActivityLog;
  assert.deepEqual(log.map((e) => e.action), ['DEVICE_REGISTERED', 'CANCELLED_BILL', 'BILL_CREATED', 'BILL_PRINT_REQUESTED', 'BILL_CREATED']);
  assert.equal(log[0].id, '42');
  assert.equal(log[1].reason, 'wrong table');
  assert.deepEqual([log[4].userId, log[4].userDisplayName, log[4].grandTotal], [1, 'Asha Owner', 113]);
  assert.equal(log[3].grandTotal, null);
  assert.deepEqual((await billing(R.log, { branchId: 1, fiscalYear: '2070-71' })).data.getBranchActivityLog, []);

  await api.control('POST', '/records/orders', { records: [order(2, 1, 'completed', 80, at(2024, 5, 13, 9), 15), { ...order(2, 2, 'cancelled', 30, at(2024, 5, 13, 10)), updatedAt: at(2024, 5, 13, 10, 5) }] });
  const mart = (await main(R.log, { branchId: 2, fiscalYear: '2080-81' })).data.getBranchActivityLog;
  assert.deepEqual(mart.map((e) => e.action), ['CANCELLED_ORDER', 'ORDER_CREATED', 'ORDER_COMPLETED', 'ORDER_CREATED']);
  assert.ok(mart.every((e) => e.branchId === 2 && e.billId === null));
});

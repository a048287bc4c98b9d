import test from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './helpers.js';
import { fiscalYearOf } from '../src/resolvers/billing/bill.js';

const ROW = 'serialNo fiscalYear billNo invoiceNumber billDate billDateBs customerName customerPan amount discount taxableAmount taxAmount totalAmount grandTotal vatAmount vatRebateAmount syncWithIrd isBillPrinted isBillActive printedTime enteredBy enteredById printedBy printedById paymentMethod vatRefundAmount isRealtime transactionId reprintCount saleDate billCount totalRevenue totalVat referenceBillNo reason cancelledAt';
const SCHEDULE = `query GetScheduleMV($type: ScheduleType!, $branchId: Int!, $fiscalYear: String!) { getScheduleMV(type: $type, branchId: $branchId, fiscalYear: $fiscalYear) { ${ROW} } }`;
const LIST = 'query GetBills($branchId: Int!, $input: GetBillsInput) { getBills(branchId: $branchId, input: $input) { id status grandTotal fiscalYear invoiceDateAd isCreditNote } }';

async function setUp(t, extra) {
  const api = await startServer(t, extra);
  const { accessToken: token } = await api.login();
  const billing = async (doc, variables) => (await api.gql(doc, variables, { token, endpoint: 'billing' })).json;
  const schedule = (fiscalYear, branchId = 1) => billing(SCHEDULE, { type: 'SCHEDULE_5', branchId, fiscalYear });
  return { api, billing, schedule };
}

let placed = 0;
function bill(fields) {
  placed += 1;
  return {
    invoiceNumber: `S-2080-81-${placed}`, orderId: 95000 + placed, branchId: 1, billType: 'vat', category: 'abbreviated',
    subtotal: 200, discountAmount: 20, taxableAmount: 180, vatRate: 13, vatAmount: 23.4, grandTotal: 203.4,
    fiscalYear: '2080-81', invoiceDateBs: '2081-01-31', invoiceDateAd: '2024-05-13', sellerPan: '609876543',
    sellerName: 'Velto Restaurant', sellerAddress: 'Kathmandu', issuedByName: 'Demo Owner', createdBy: '1', ...fields,
  };
}

test('tests start from an empty bill book; the demo seed brings bills of two fiscal years', async (t) => {
  const plain = await setUp(t);
  assert.deepEqual((await plain.billing(LIST, { branchId: 1, input: { perPage: 100 } })).data.getBills, []);

  const demo = await setUp(t, { demoBills: true });
  const bills = (await demo.billing(LIST, { branchId: 1, input: { perPage: 100 } })).data.getBills;
  assert.equal(bills.length, 10);
  const years = [...new Set(bills.map((b) => b.fiscalYear))];
  assert.ok(years.length >= 2, `fiscal years ${years}`);
  // Each year's schedule has that year's bills, numbered from 1, with the same totals.
  for (const year of years) {
    const rows = (await demo.schedule(year)).data.getScheduleMV;
    const notes = (await demo.billing(LIST, { branchId: 1, input: { adjustmentType: 'sales_return' } })).data.getBills.filter((b) => b.fiscalYear === year);
    const ofYear = [...bills.filter((b) => b.fiscalYear === year), ...notes];
    assert.equal(rows.length, ofYear.length);
    assert.deepEqual(rows.map((r) => r.serialNo), ofYear.map((_, i) => i + 1));
    const sum = (list, key) => Math.round(list.reduce((s, x) => s + x[key], 0) * 100) / 100;
    assert.equal(sum(rows, 'totalAmount'), sum(ofYear, 'grandTotal'));
    assert.deepEqual([...rows.map((r) => r.billDate)], [...rows.map((r) => r.billDate)].sort());
  }
  // Ranges are inclusive on the invoice date; the status filter takes any letter case.
  const days = bills.map((b) => b.invoiceDateAd).sort();
  const [from, to] = [days[2], days[6]];
  const ranged = (await demo.billing(LIST, { branchId: 1, input: { fromDate: from, toDate: to, perPage: 100 } })).data.getBills;
  assert.deepEqual(ranged.map((b) => b.invoiceDateAd).sort(), days.slice(2, 7));
  const cancelled = (await demo.billing(LIST, { branchId: 1, input: { status: 'Cancelled' } })).data.getBills;
  assert.equal(cancelled.length, 1);
  assert.equal(cancelled[0].status, 'cancelled');
  const issued = (await demo.billing(LIST, { branchId: 1, input: { status: 'issued', perPage: 100 } })).data.getBills;
  assert.equal(issued.length, 9);
});

test('a schedule row is read from its bill; other years and other branches stay out', async (t) => {
  const { api, schedule } = await setUp(t);
  await api.control('POST', '/bills', bill({ customerName: 'Hari Traders', customerPan: '301234567', paymentMethod: 'Card',
    isOriginalPrinted: true, reprintCount: 2, createdAt: '2024-05-13T06:00:00.000Z', updatedAt: '2024-05-13T06:05:00.000Z' }));
  await api.control('POST', '/bills', bill({ invoiceDateAd: '2024-05-12', status: 'cancelled', cancellationReason: 'wrong table', updatedAt: '2024-05-12T09:00:00.000Z' }));
  await api.control('POST', '/bills', bill({ fiscalYear: '2081-82', invoiceDateAd: '2024-08-01' }));
  const rows = (await schedule('2080-81')).data.getScheduleMV;
  assert.equal(rows.length, 2);
  const [cancelled, sold] = rows;
  assert.equal(cancelled.serialNo, 1);
  assert.equal(cancelled.isBillActive, false);
  assert.equal(cancelled.reason, 'wrong table');
  assert.equal(cancelled.cancelledAt, '2024-05-12T09:00:00.000Z');
  assert.equal(cancelled.printedTime, null);
  assert.equal(cancelled.isBillPrinted, false);
  assert.deepEqual(
    { serialNo: sold.serialNo, billDate: sold.billDate, customerName: sold.customerName, customerPan: sold.customerPan, amount: sold.amount,
      discount: sold.discount, taxableAmount: sold.taxableAmount, taxAmount: sold.taxAmount, totalAmount: sold.totalAmount,
      isBillPrinted: sold.isBillPrinted, isBillActive: sold.isBillActive, printedTime: sold.printedTime, enteredBy: sold.enteredBy,
      enteredById: sold.enteredById, printedById: sold.printedById, paymentMethod: sold.paymentMethod, reprintCount: sold.reprintCount },
    { serialNo: 2, billDate: '2024-05-13', customerName: 'Hari Traders', customerPan: '301234567', amount: 200, discount: 20,
      taxableAmount: 180, taxAmount: 23.4, totalAmount: 203.4, isBillPrinted: true, isBillActive: true,
      printedTime: '2024-05-13T06:05:00.000Z', enteredBy: 'Demo Owner', enteredById: 1, printedById: 1, paymentMethod: 'Card', reprintCount: 2 },
  );
  assert.equal((await schedule('2081-82')).data.getScheduleMV.length, 1);
  assert.deepEqual((await schedule('2079-80')).data.getScheduleMV, []);
  // The mart has no billing profile: the server names the missing billing branch.
  const mart = await schedule('2080-81', 2);
  assert.equal(mart.data.getScheduleMV, null);
  assert.match(mart.errors[0].message, /branch not found/i);
});

test('the schedule is journaled and takes the fault controls', async (t) => {
  const { api, schedule } = await setUp(t);
  await api.control('POST', '/bills', bill({}));
  await api.control('POST', '/faults', { endpoint: 'billing', operation: 'GetScheduleMV', kind: 'graphqlError', failNext: 1, message: 'boom' });
  const failed = await schedule('2080-81');
  assert.equal(failed.errors[0].message, 'boom');
  assert.equal((await schedule('2080-81')).data.getScheduleMV.length, 1);
  await api.control('POST', '/faults', { endpoint: 'billing', operation: 'GetScheduleMV', delayMs: 150, failNext: 1 });
  const started = Date.now();
  assert.equal((await schedule('2080-81')).data.getScheduleMV.length, 1);
  assert.ok(Date.now() - started >= 140);
  const { entries } = (await api.control('GET', '/journal?endpoint=billing&operation=GetScheduleMV')).json;
  assert.equal(entries.length, 3);
  assert.deepEqual(entries[0].variables, { type: 'SCHEDULE_5', branchId: 1, fiscalYear: '2080-81' });
});

test('a bill placed by a test lists like an issued one', async (t) => {
  const { api, billing } = await setUp(t);
  await api.control('POST', '/bills', bill({ category: 'standard' }));
  const listed = await billing('query GetBills($branchId: Int!, $input: GetBillsInput) { getBills(branchId: $branchId, input: $input) { id invoiceFormat wasOffline isCreditNote } }', { branchId: 1, input: {} });
  assert.equal(listed.errors, undefined);
  assert.deepEqual(listed.data.getBills.map(({ invoiceFormat, wasOffline }) => ({ invoiceFormat, wasOffline })), [{ invoiceFormat: 'standard', wasOffline: false }]);
});

test('the schedule lists credit notes with their bill, and its sums net the returns to the paisa', async (t) => {
  const { api, billing, schedule } = await setUp(t);
  const CREATE = 'mutation CreateSalesReturn($input: CreateSalesReturnInput!) { createSalesReturn(input: $input) { id fiscalYear invoiceNumber grandTotal } }';
  const made = [];
  // Credit notes are dated the server's day: the bills are of that day's fiscal year.
  const today = new Date();
  const year = fiscalYearOf({ y: today.getFullYear(), mo: today.getMonth() + 1, d: today.getDate() });
  for (const [n, price] of [[1, 120.5], [2, 99.99]]) {
    const placedBill = (await api.control('POST', '/bills', bill({ invoiceNumber: `R-${n}`, fiscalYear: year, invoiceDateAd: '2000-01-01', subtotal: price * 3, discountAmount: 0, taxableAmount: price * 3,
      vatAmount: Math.round(price * 3 * 13) / 100, grandTotal: Math.round(price * 3 * 113) / 100, lines: [{ productName: 'Momo', quantity: 3, unitPrice: price, lineTotal: price * 3 }] }))).json.bill;
    const note = await billing(CREATE, { input: { billId: placedBill.id, reason: 'Cold', lines: [{ returnQty: 1, productName: 'Momo', unitPrice: price }], idempotencyKey: `s-${n}` } });
    assert.equal(note.errors, undefined, JSON.stringify(note.errors));
    made.push({ bill: placedBill, note: note.data.createSalesReturn });
  }
  assert.equal(made[0].note.fiscalYear, year);
  const rows = (await schedule(year)).data.getScheduleMV;
  const noteRows = rows.filter((r) => r.referenceBillNo);
  assert.deepEqual(noteRows.map((r) => [r.billNo, r.referenceBillNo, r.reason]), made.map((m) => [m.note.invoiceNumber, m.bill.invoiceNumber, 'Cold']));
  // The year's sums are its bills less its credit notes.
  const bills = (await billing(LIST, { branchId: 1, input: {} })).data.getBills.filter((b) => b.fiscalYear === year && b.status !== 'cancelled');
  const notes = (await billing(LIST, { branchId: 1, input: { adjustmentType: 'sales_return' } })).data.getBills.filter((b) => b.fiscalYear === year);
  const paisa = (list, key) => list.reduce((s, x) => s + Math.round(x[key] * 100), 0);
  assert.ok(notes.length >= 1);
  assert.equal(paisa(rows, 'totalAmount'), paisa(bills, 'grandTotal') + paisa(notes, 'grandTotal'));
  assert.ok(noteRows.every((r) => r.totalAmount < 0 && r.taxAmount < 0 && r.taxableAmount < 0));
});

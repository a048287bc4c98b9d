import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './helpers.js';

const FIELDS = 'id invoiceNumber status reprintCount isOriginalPrinted cbmsSynced updatedAt lines { id billId productName quantity }';
const RECORD = `mutation RecordBillPrint($billId: Int!) { recordBillPrint(billId: $billId) { ${FIELDS} } }`;
const REPRINT = `mutation ReprintBill($billId: Int!) { reprintBill(billId: $billId) { ${FIELDS} } }`;

const BILL = {
  invoiceNumber: 'VR-2082-83-0007', orderId: 7001, branchId: 1, billType: 'vat', category: 'abbreviated', subtotal: 500, taxableAmount: 442.48,
  vatRate: 13, vatAmount: 57.52, grandTotal: 500, fiscalYear: '2082/83', invoiceDateBs: '2082-08-28', invoiceDateAd: '2026-12-14',
  sellerPan: '609876543', sellerName: 'Velto Restaurant Pvt. Ltd.', sellerAddress: 'Thamel, Kathmandu',
  lines: [{ productName: 'Momo', variantName: 'Steam', quantity: 2, unitPrice: 250, lineTotal: 500 }],
};

test('bill prints: the original once, then every copy counted; errors keep the bill unchanged', async (t) => {
  const s = await startServer(t);
  const owner = await s.login();
  const staff = await s.login('staff@velto.test', 'Velto@123');
  const placed = await s.control('POST', '/bills', BILL);
  assert.equal(placed.status, 200);
  const id = placed.json.bill.id;
  const as = (token) => ({ token, endpoint: 'billing' });

  assert.equal((await s.gql(REPRINT, { billId: id }, as(owner.accessToken))).json.errors[0].message, 'The original of this bill has not been printed yet');
  const first = (await s.gql(RECORD, { billId: id }, as(staff.accessToken))).json.data.recordBillPrint;
  assert.deepEqual([first.isOriginalPrinted, first.reprintCount, first.lines.length, first.lines[0].billId], [true, 0, 1, id]);
  assert.equal((await s.gql(RECORD, { billId: id }, as(owner.accessToken))).json.errors[0].message, 'The original of this bill has already been printed');

  // Staff may print but not reprint.
  const denied = (await s.gql(REPRINT, { billId: id }, as(staff.accessToken))).json.errors[0];
  assert.deepEqual([denied.message, denied.extensions.code], ['You do not have permission to reprint bills', 'FORBIDDEN']);
  const copy1 = (await s.gql(REPRINT, { billId: id }, as(owner.accessToken))).json.data.reprintBill;
  const copy2 = (await s.gql(REPRINT, { billId: id }, as(owner.accessToken))).json.data.reprintBill;
  assert.deepEqual([copy1.reprintCount, copy2.reprintCount, copy2.isOriginalPrinted], [1, 2, true]);

  assert.equal((await s.gql(RECORD, { billId: 999999 }, as(owner.accessToken))).json.errors[0].message, 'Bill not found');
  const cancelled = (await s.control('POST', '/bills', { ...BILL, invoiceNumber: 'VR-2082-83-0008', status: 'cancelled' })).json.bill;
  assert.equal((await s.gql(RECORD, { billId: cancelled.id }, as(owner.accessToken))).json.errors[0].message, 'A cancelled bill cannot be printed');

  // A bill of a branch the user does not belong to is refused like any other branch.
  const other = (await s.control('POST', '/bills', { ...BILL, invoiceNumber: 'VM-1', branchId: 2 })).json.bill;
  assert.equal((await s.gql(RECORD, { billId: other.id }, as(staff.accessToken))).json.errors[0].message, 'You are not a member of this branch');
  assert.equal((await s.control('POST', '/bills', { branchId: 1 })).status, 400);
});

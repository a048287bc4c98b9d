import test from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './helpers.js';

const LINE = 'id billId productName quantity unitPrice lineTotal';
const BILL = `id invoiceNumber orderId orderUuid branchId subtotal discountAmount taxableAmount vatRate vatAmount grandTotal status fiscalYear invoiceDateAd isCreditNote referenceInvoiceNumber lines { ${LINE} }`;
const SUMMARY = 'id orderId branchId subtotal discountAmount taxableAmount vatAmount grandTotal status isCreditNote invoiceDateAd';
const CREATE = `mutation CreateSalesReturn($input: CreateSalesReturnInput!) { createSalesReturn(input: $input) { ...BillFields } } fragment BillFields on Bill { ${BILL} }`;
const LIST = `query GetBills($branchId: Int!, $input: GetBillsInput) { getBills(branchId: $branchId, input: $input) { ...BillSummaryFields } } fragment BillSummaryFields on BillSummary { ${SUMMARY} }`;

function placedBill(n, patch = {}) {
  return {
    invoiceNumber: `VR-001-2083-84-${String(n).padStart(5, '0')}`, orderId: 7000 + n, branchId: 1, billType: 'vat', category: 'abbreviated',
    subtotal: 1000, taxableAmount: 1000, vatRate: 13, vatAmount: 130, grandTotal: 1130, fiscalYear: '2083-84', invoiceDateBs: '2083-08-29',
    invoiceDateAd: '2026-12-14', sellerPan: '609876543', sellerName: 'Velto Restaurant Pvt. Ltd.', sellerAddress: 'Thamel, Kathmandu',
    lines: [
      { productName: 'Momo', quantity: 4, unitPrice: 120.5, lineTotal: 482 },
      { productName: 'Tea', quantity: 12, unitPrice: 43, lineTotal: 516 },
      { productName: 'Water', quantity: 1, unitPrice: 2, lineTotal: 2 },
    ],
    ...patch,
  };
}

function returnInput(billId, patch = {}) {
  return { billId, reason: 'Cold food', discountAmount: null, discountRate: null, remarks: null, lines: [{ lineId: null, returnQty: 2, productName: 'Momo', unitPrice: 120.5 }], idempotencyKey: `ret-${billId}-1`, ...patch };
}

async function setUp(t) {
  const api = await startServer(t);
  const { accessToken: token } = await api.login();
  const billing = async (doc, variables) => (await api.gql(doc, variables, { token, endpoint: 'billing' })).json;
  const place = async (n, patch) => (await api.control('POST', '/bills', placedBill(n, patch))).json.bill;
  const credits = async () => (await api.control('GET', '/records/bills')).json.records.filter((b) => b.isCreditNote);
  return { api, token, billing, place, credits };
}

test('a credit note against a bill: negative amounts at the bill VAT rate, listed only under sales_return', async (t) => {
  const { billing, place } = await setUp(t);
  const bill = await place(1);
  const made = await billing(CREATE, { input: returnInput(bill.id, { discountAmount: 41, remarks: 'table 4' }) });
  assert.equal(made.errors, undefined, JSON.stringify(made.errors));
  const note = made.data.createSalesReturn;
  assert.equal(note.isCreditNote, true);
  assert.equal(note.referenceInvoiceNumber, bill.invoiceNumber);
  assert.equal(note.orderId, bill.orderId);
  assert.equal(note.orderUuid, null);
  assert.match(note.invoiceNumber, /^CN-VR-001-\d{4}-\d{2}-00001$/);
  // 2 × 120.50 = 241, less 41 = 200 taxable, 26 VAT, 226 back.
  assert.deepEqual([note.subtotal, note.discountAmount, note.taxableAmount, note.vatAmount, note.grandTotal], [-241, -41, -200, -26, -226]);
  assert.deepEqual(note.lines.map((l) => [l.productName, l.quantity, l.unitPrice, l.lineTotal]), [['Momo', 2, 120.5, 241]]);

  const returns = (await billing(LIST, { branchId: 1, input: { adjustmentType: 'sales_return' } })).data.getBills;
  assert.deepEqual(returns.map((r) => [r.id, r.grandTotal, r.isCreditNote]), [[note.id, -226, true]]);
  const sales = (await billing(LIST, { branchId: 1, input: {} })).data.getBills;
  assert.deepEqual(sales.map((r) => r.id), [bill.id]);
});

test('a retried creation with the same key makes one credit note; the key belongs to one bill', async (t) => {
  const { api, billing, place, credits, token } = await setUp(t);
  const bill = await place(1);
  const other = await place(2);
  await api.control('POST', '/faults', { endpoint: 'billing', operation: 'CreateSalesReturn', kind: 'commitThenDrop' });
  const dropped = await api.gql(CREATE, { input: returnInput(bill.id) }, { token, endpoint: 'billing' }).catch((e) => e);
  assert.ok(dropped instanceof Error, 'the answer was dropped');
  assert.equal((await credits()).length, 1, 'the credit note was committed');

  const again = await billing(CREATE, { input: returnInput(bill.id) });
  assert.equal(again.data.createSalesReturn.id, (await credits())[0].id);
  assert.equal((await credits()).length, 1);

  const reused = await billing(CREATE, { input: returnInput(other.id, { idempotencyKey: `ret-${bill.id}-1` }) });
  assert.equal(reused.data.createSalesReturn, null);
  assert.equal(reused.errors[0].message, 'Idempotency key was already used for another bill');
  // Journaled like every operation.
  const journal = (await api.control('GET', '/journal?endpoint=billing&operation=CreateSalesReturn')).json.entries;
  assert.equal(journal.length, 3);
  assert.equal(journal[0].variables.input.idempotencyKey, journal[1].variables.input.idempotencyKey);
});

test('a creation that breaks a rule is refused and stores nothing', async (t) => {
  const { billing, place, credits } = await setUp(t);
  const bill = await place(1);
  const cancelled = await place(2, { status: 'cancelled' });
  const line = (patch) => [{ lineId: null, returnQty: 1, productName: 'Tea', unitPrice: 45, ...patch }];
  const cases = [
    [{ billId: 99999 }, 'Bill not found'],
    [{ billId: cancelled.id }, 'A cancelled bill cannot be returned'],
    [{ reason: '   ' }, 'A reason for the return is required'],
    [{ lines: [] }, 'A sales return needs at least one line'],
    [{ lines: line({ returnQty: 0 }) }, 'Return quantity must be a whole number of 1 or more'],
    [{ lines: line({ returnQty: -2 }) }, 'Return quantity must be a whole number of 1 or more'],
    [{ lines: line({ unitPrice: -1 }) }, 'Unit price must be 0 or more with at most two decimals'],
    [{ lines: line({ unitPrice: 12.345 }) }, 'Unit price must be 0 or more with at most two decimals'],
    [{ lines: line({ productName: ' ' }) }, 'Product name is required'],
    [{ discountAmount: -5 }, 'Discount must be 0 or more with at most two decimals'],
    [{ discountAmount: 500 }, 'Discount cannot exceed the returned amount'],
    [{ lines: line({ returnQty: 1, unitPrice: 1200 }) }, "The returns exceed the bill's amount"],
  ];
  for (const [patch, message] of cases) {
    const answer = await billing(CREATE, { input: returnInput(patch.billId ?? bill.id, { ...patch, idempotencyKey: null }) });
    assert.equal(answer.data.createSalesReturn, null, JSON.stringify(patch));
    assert.equal(answer.errors[0].message, message, JSON.stringify(patch));
  }
  assert.equal((await credits()).length, 0);

  // Returns add up against the bill: 1130 in all, then nothing more; a credit note is no bill to return.
  const first = await billing(CREATE, { input: returnInput(bill.id, { lines: line({ returnQty: 10, unitPrice: 50 }), idempotencyKey: 'a' }) });
  assert.equal(first.data.createSalesReturn.grandTotal, -565);
  const second = await billing(CREATE, { input: returnInput(bill.id, { lines: line({ returnQty: 2, unitPrice: 250.01 }), idempotencyKey: 'b' }) });
  assert.equal(second.errors[0].message, "The returns exceed the bill's amount");
  const ofNote = await billing(CREATE, { input: returnInput(first.data.createSalesReturn.id, { idempotencyKey: 'c' }) });
  assert.equal(ofNote.errors[0].message, 'A credit note cannot be returned');
});

test('a bill list without perPage answers every matching bill; with it, one page', async (t) => {
  const { billing, place } = await setUp(t);
  for (let n = 1; n <= 25; n += 1) await place(n, { invoiceDateAd: n <= 5 ? '2026-12-01' : '2026-12-14' });
  const all = (await billing(LIST, { branchId: 1, input: {} })).data.getBills;
  assert.equal(all.length, 25);
  const ranged = (await billing(LIST, { branchId: 1, input: { fromDate: '2026-12-01', toDate: '2026-12-01' } })).data.getBills;
  assert.equal(ranged.length, 5);
  const paged = (await billing(LIST, { branchId: 1, input: { page: 2, perPage: 20 } })).data.getBills;
  assert.equal(paged.length, 5);
});

test('the demo bill history carries credit notes in each fiscal year, listed as sales returns', async (t) => {
  const api = await startServer(t, { demoBills: true });
  const { accessToken: token } = await api.login();
  const records = (await api.control('GET', '/records/bills')).json.records;
  const notes = records.filter((b) => b.isCreditNote);
  const years = new Set(records.filter((b) => !b.isCreditNote).map((b) => b.fiscalYear));
  assert.ok(years.size >= 2);
  assert.equal(notes.length, 2 * years.size);
  for (const note of notes) {
    const bill = records.find((b) => b.invoiceNumber === note.referenceInvoiceNumber);
    assert.ok(bill && !bill.isCreditNote && bill.status !== 'cancelled');
    assert.ok(note.grandTotal < 0 && Math.abs(note.grandTotal) <= bill.grandTotal);
    assert.equal(note.fiscalYear, bill.fiscalYear);
  }
  const listed = (await api.gql(LIST, { branchId: 1, input: { adjustmentType: 'sales_return' } }, { token, endpoint: 'billing' })).json.data.getBills;
  assert.equal(listed.length, notes.length);
});

test('a return takes only what the bill sold, of its own branch, and never more than remains', async (t) => {
  const { api, billing, place, credits } = await setUp(t);
  const bill = await place(1, { lines: [{ productName: 'Momo', quantity: 3, unitPrice: 100, lineTotal: 300 }, { productName: 'Tea', quantity: 2, unitPrice: 50, lineTotal: 100 }],
    subtotal: 400, taxableAmount: 400, vatAmount: 52, grandTotal: 452 });
  const line = (productName, returnQty, patch = {}) => ({ lineId: null, returnQty, productName, unitPrice: 100, ...patch });
  const cases = [
    [{ lines: [line('Momo', 4)] }, 'The return quantity exceeds what remains unreturned on the bill'],
    [{ lines: [line('Momo', 2), line(' momo ', 2)] }, 'The return quantity exceeds what remains unreturned on the bill'],
    [{ lines: [line('Pizza', 1)] }, 'A returned item is not on the bill'],
    [{ lines: [line('Momo', 1, { lineId: 99999 })] }, 'A returned item is not on the bill'],
    [{ branchId: 2 }, 'This bill belongs to another branch'],
  ];
  for (const [patch, message] of cases) {
    const answer = await billing(CREATE, { input: returnInput(bill.id, { ...patch, idempotencyKey: null }) });
    assert.equal(answer.data.createSalesReturn, null, JSON.stringify(patch));
    assert.equal(answer.errors[0].message, message, JSON.stringify(patch));
  }
  assert.equal((await credits()).length, 0);

  // Two of three pieces come back, by name in any case, then the third by its line id; a fourth is refused.
  const two = await billing(CREATE, { input: returnInput(bill.id, { branchId: 1, lines: [line('MOMO', 2)], idempotencyKey: 'r1' }) });
  assert.equal(two.errors, undefined, JSON.stringify(two.errors));
  const momoLine = bill.lines.find((l) => l.productName === 'Momo');
  const third = await billing(CREATE, { input: returnInput(bill.id, { lines: [line('Momo', 1, { lineId: momoLine.id })], idempotencyKey: 'r2' }) });
  assert.equal(third.errors, undefined, JSON.stringify(third.errors));
  const fourth = await billing(CREATE, { input: returnInput(bill.id, { lines: [line('Momo', 1)], idempotencyKey: 'r3' }) });
  assert.equal(fourth.errors[0].message, 'The return quantity exceeds what remains unreturned on the bill');
  assert.equal((await credits()).length, 2);

  // A bill of a branch without a billing profile is refused with the server's sentence.
  const mart = await place(2, { branchId: 2, invoiceNumber: 'VM-001-2083-84-00001' });
  const ofMart = await billing(CREATE, { input: returnInput(mart.id, { idempotencyKey: null }) });
  assert.equal(ofMart.errors[0].message, 'No BranchBillingProfile found for this branch');
  assert.equal((await api.control('GET', '/records/bills')).json.records.filter((b) => b.isCreditNote).length, 2);
});

test('the last return of a bill takes exactly what remains, to the paisa', async (t) => {
  const { billing, place } = await setUp(t);
  // 120.50 + 165.50 taxable at 13 %: 37.18 VAT, while the two returns round to 15.67 and 21.52.
  const bill = await place(1, { lines: [{ productName: 'Momo', quantity: 1, unitPrice: 120.5, lineTotal: 120.5 }, { productName: 'Chowmein', quantity: 1, unitPrice: 165.5, lineTotal: 165.5 }],
    subtotal: 286, taxableAmount: 286, vatAmount: 37.18, grandTotal: 323.18 });
  const first = await billing(CREATE, { input: returnInput(bill.id, { lines: [{ lineId: null, returnQty: 1, productName: 'Momo', unitPrice: 120.5 }], idempotencyKey: 'p1' }) });
  assert.deepEqual([first.data.createSalesReturn.taxableAmount, first.data.createSalesReturn.vatAmount, first.data.createSalesReturn.grandTotal], [-120.5, -15.67, -136.17]);
  const rest = await billing(CREATE, { input: returnInput(bill.id, { lines: [{ lineId: null, returnQty: 1, productName: 'Chowmein', unitPrice: 165.5 }], idempotencyKey: 'p2' }) });
  assert.equal(rest.errors, undefined, JSON.stringify(rest.errors));
  const note = rest.data.createSalesReturn;
  assert.deepEqual([note.taxableAmount, note.vatAmount, note.grandTotal], [-165.5, -21.51, -187.01]);
  assert.equal(Math.round((136.17 + 187.01) * 100), Math.round(bill.grandTotal * 100));
});

test('a bill with a live credit note cannot be cancelled', async (t) => {
  const { billing, place } = await setUp(t);
  const CANCEL = `mutation CancelBill($billId: Int!, $reason: String!) { cancelBill(billId: $billId, reason: $reason) { id status } }`;
  const returned = await place(1);
  const plain = await place(2);
  const made = await billing(CREATE, { input: returnInput(returned.id) });
  assert.equal(made.errors, undefined, JSON.stringify(made.errors));
  const refused = await billing(CANCEL, { billId: returned.id, reason: 'Wrong table' });
  assert.equal(refused.data.cancelBill, null);
  assert.equal(refused.errors[0].message, 'A bill with a credit note cannot be cancelled');
  const records = (await setUpRecords(billing, returned.id));
  assert.equal(records, 'issued');
  assert.equal((await billing(CANCEL, { billId: plain.id, reason: 'Wrong table' })).data.cancelBill.status, 'cancelled');
});

async function setUpRecords(billing, id) {
  const answer = await billing(`query GetBill($id: Int!) { getBill(id: $id) { status } }`, { id });
  return answer.data.getBill.status;
}

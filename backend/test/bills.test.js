import test from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './helpers.js';
import { fiscalYearOf } from '../src/resolvers/billing/bill.js';

const LINE = 'id billId productName variantName hsCode quantity unitPrice lineTotal productVariantPriceId createdAt';
const BILL = `id invoiceNumber orderId orderUuid branchId billType category subtotal discountAmount taxableAmount vatRate vatAmount grandTotal vatRebateAmount customerName customerPan customerPhone customerAddress paymentMethod isDigitalPayment fiscalYear invoiceDateBs invoiceDateAd transactionDateAd sellerPan sellerName sellerAddress sellerPhone sellerFax sellerEmail sellerWebsite status cancellationReason reprintCount isOriginalPrinted serialInFy issuedByName qrImageBase64 isCreditNote referenceInvoiceNumber cbmsSynced cbmsSyncedAt cbmsRef cbmsErrorMessage createdBy createdAt updatedAt qrPayload { offlineText verifyUrl } lines { ${LINE} }`;
const SUMMARY = 'id orderId orderUuid branchId billType category subtotal discountAmount taxableAmount vatRate vatAmount grandTotal vatRebateAmount status fiscalYear invoiceDateBs invoiceDateAd customerName customerPan isCreditNote wasOffline syncStatus deviceId invoiceFormat createdBy createdAt updatedAt';
const PROFILE = 'id branchId branch { id externalBranchId businessId name branchCode irdBranchRegRef attestedVatCopyDisplayed } panNumber vatNumber businessNameEn businessNameNp businessAddress createdBy setupStatus billType isVatInclusive cbmsEnabled offlineSyncEnabled';

export const B = {
  create: `mutation CreateBill($input: CreateBillInput!) { createBill(input: $input) { ...BillFields } } fragment BillFields on Bill { ${BILL} }`,
  byOrder: `query GetBillByOrderUuid($orderUuid: String!, $branchId: Int!) { getBillByOrderUuid(orderUuid: $orderUuid, branchId: $branchId) { ...BillFields } } fragment BillFields on Bill { ${BILL} }`,
  get: `query GetBill($id: Int!) { getBill(id: $id) { ...BillFields } } fragment BillFields on Bill { ${BILL} }`,
  list: `query GetBills($branchId: Int!, $input: GetBillsInput) { getBills(branchId: $branchId, input: $input) { ...BillSummaryFields } } fragment BillSummaryFields on BillSummary { ${SUMMARY} }`,
  cancel: `mutation CancelBill($billId: Int!, $reason: String!) { cancelBill(billId: $billId, reason: $reason) { ...BillFields } } fragment BillFields on Bill { ${BILL} }`,
  print: `mutation RecordBillPrint($billId: Int!) { recordBillPrint(billId: $billId) { ...BillFields } } fragment BillFields on Bill { ${BILL} }`,
  reprint: `mutation ReprintBill($billId: Int!) { reprintBill(billId: $billId) { ...BillFields } } fragment BillFields on Bill { ${BILL} }`,
  register: 'mutation RegisterDevice($input: RegisterDeviceInput!) { registerDevice(input: $input) { id deviceId secret } }',
  ready: 'mutation MarkDeviceReady($input: MarkDeviceReadyInput!) { markDeviceReady(input: $input) { status } }',
  order: 'mutation InternalCreateOrder($input: InternalCreateOrderInput!) { internalCreateOrder(input: $input) { id uuid } }',
  getProfile: `query GetBranchBillingProfile($branchId: Int!) { getBranchBillingProfile(branchId: $branchId) { ${PROFILE} } }`,
  setup: 'mutation SetupBusinessTaxProfile($input: SetupBusinessTaxProfileInput!) { setupBusinessTaxProfile(input: $input) { profileId branchId externalBranchId branchCode panNumber legalNameEn irdBranchRegRef } }',
  upsert: `mutation UpsertBranchBillingProfile($input: BranchBillingProfileInput!) { upsertBranchBillingProfile(input: $input) { ${PROFILE} } }`,
  cbms: `mutation UpdateCbmsCredentials($branchId: Int!, $cbmsUsername: String!, $cbmsPassword: String!) { updateCbmsCredentials(branchId: $branchId, cbmsUsername: $cbmsUsername, cbmsPassword: $cbmsPassword) { ${PROFILE} } }`,
  link: `mutation AddBranchToEntity($input: AddBranchToEntityInput!) { addBranchToEntity(input: $input) { ${PROFILE} } }`,
};

async function setUp(t) {
  const api = await startServer(t);
  await api.control('POST', '/records/products', { records: [{ id: 1, name: 'Momo', branchId: 1 }] });
  await api.control('POST', '/records/productVariants', { records: [{ id: 10, productId: 1, name: 'Chicken' }] });
  await api.control('POST', '/records/variantPricings', { records: [{ id: 100, variantId: 10, name: 'Full', price: 120.5, currency: 'NPR' }] });
  const { accessToken: token } = await api.login();
  const billing = async (doc, variables) => (await api.gql(doc, variables, { token, endpoint: 'billing' })).json;
  const main = async (doc, variables) => (await api.gql(doc, variables, { token })).json;
  const reg = (await billing(B.register, { input: { branchId: 1, deviceName: 'Counter 1' } })).data.registerDevice;
  await billing(B.ready, { input: { branchId: 1, deviceId: reg.deviceId, secret: reg.secret } });
  let n = 0;
  const order = async (branchId = 1) => {
    n += 1;
    return (await main(B.order, { input: { branchId, orderTypeId: 1, status: 'completed', totalPrice: 241, uuid: `bill-order-${n}`, items: [{ productVariantPriceId: 100, quantity: 2 }] } })).data.internalCreateOrder;
  };
  return { api, token, billing, main, device: reg, order };
}

function input(device, order, patch = {}) {
  return {
    branchId: 1,
    invoiceFormat: 'abbreviated',
    issueDate: '2026-12-14',
    sellerPan: '609876543',
    sellerName: 'Velto Restaurant Pvt. Ltd.',
    sellerAddress: 'Thamel, Kathmandu',
    lineItems: [{ hsCode: null, description: 'Momo', variantName: 'Chicken', quantity: 2, unitPrice: 120.5, finalConsumerUnitPrice: null, lineTotal: null }],
    idempotencyKey: `req-${order.id}-1`,
    deviceId: device.deviceId,
    deviceSecret: device.secret,
    orderId: order.id,
    orderUuid: order.uuid,
    discountRate: 0,
    discountAmount: 0,
    taxRate: 13,
    subtotal: 241,
    taxableAmount: 241,
    vatAmount: 31.33,
    grandTotal: 272.33,
    source: 'Dine In',
    ...patch,
  };
}

test('fiscal years turn over on 16 July', () => {
  assert.equal(fiscalYearOf({ y: 2026, mo: 7, d: 15 }), '2082-83');
  assert.equal(fiscalYearOf({ y: 2026, mo: 7, d: 16 }), '2083-84');
  assert.equal(fiscalYearOf({ y: 2027, mo: 1, d: 1 }), '2083-84');
});

test('a bill is numbered per branch and fiscal year, stored with its lines and found by its order', async (t) => {
  const { billing, device, order, api } = await setUp(t);
  const o1 = await order();
  const first = (await billing(B.create, { input: input(device, o1) })).data.createBill;
  assert.equal(first.invoiceNumber, 'VR-001-2083-84-00001');
  assert.equal(first.serialInFy, 1);
  assert.equal(first.fiscalYear, '2083-84');
  assert.equal(first.invoiceDateAd, '2026-12-14');
  assert.match(first.invoiceDateBs, /^2083-08-\d\d$/);
  assert.deepEqual([first.billType, first.category, first.subtotal, first.vatAmount, first.grandTotal], ['vat', 'abbreviated', 241, 31.33, 272.33]);
  assert.deepEqual(first.lines.map((l) => [l.productName, l.variantName, l.quantity, l.unitPrice, l.lineTotal]), [['Momo', 'Chicken', 2, 120.5, 241]]);
  assert.equal(first.status, 'issued');
  assert.equal(first.issuedByName, 'Demo Owner');

  // The next order of the same year counts on; a bill of the next fiscal year starts again at 1.
  const o2 = await order();
  const second = (await billing(B.create, { input: input(device, o2) })).data.createBill;
  assert.equal(second.invoiceNumber, 'VR-001-2083-84-00002');
  const o3 = await order();
  const nextYear = (await billing(B.create, { input: input(device, o3, { issueDate: '2027-07-16' }) })).data.createBill;
  assert.deepEqual([nextYear.fiscalYear, nextYear.serialInFy], ['2084-85', 1]);

  const found = (await billing(B.byOrder, { orderUuid: o1.uuid, branchId: 1 })).data.getBillByOrderUuid;
  assert.deepEqual(found, first);
  assert.equal((await billing(B.byOrder, { orderUuid: 'no-such-order', branchId: 1 })).data.getBillByOrderUuid, null);
  assert.equal((await billing(B.get, { id: 999 })).data.getBill, null);
  const list = (await billing(B.list, { branchId: 1, input: {} })).data.getBills;
  assert.deepEqual(list.map((b) => b.id), [nextYear.id, second.id, first.id]);
  assert.equal(list[0].deviceId, device.deviceId);
  assert.equal(list[0].invoiceFormat, 'abbreviated');

  // The device secret is masked in the journal.
  const journal = (await api.control('GET', '/journal?operation=CreateBill&endpoint=billing')).json.entries;
  assert.ok(journal.length >= 3);
  for (const entry of journal) {
    assert.equal(entry.variables.input.deviceSecret, '***');
    assert.ok(!JSON.stringify(entry).includes(device.secret));
  }
});

test('one bill per order: the same key answers the bill made, another key answers ErrBillAlreadyExists', async (t) => {
  const { billing, device, order, api } = await setUp(t);
  const o = await order();
  await api.control('POST', '/faults', { endpoint: 'billing', operation: 'CreateBill', kind: 'commitThenDrop' });
  const dropped = await api.gql(B.create, { input: input(device, o) }, { token: (await api.login()).accessToken, endpoint: 'billing' }).catch((e) => e);
  assert.ok(dropped instanceof Error, 'the answer was dropped');
  const records = (await api.control('GET', '/records/bills')).json.records;
  assert.equal(records.length, 1, 'the bill was committed');

  const again = await billing(B.create, { input: input(device, o) });
  assert.equal(again.data.createBill.id, records[0].id);
  const other = await billing(B.create, { input: input(device, o, { idempotencyKey: `req-${o.id}-2` }) });
  assert.equal(other.data.createBill, null);
  assert.equal(other.errors[0].message, 'ErrBillAlreadyExists: this order already has a bill');
  assert.equal((await api.control('GET', '/records/bills')).json.records.length, 1);

  // A key belongs to one order.
  const o2 = await order();
  const reused = await billing(B.create, { input: input(device, o2, { idempotencyKey: `req-${o.id}-1` }) });
  assert.equal(reused.errors[0].message, 'Idempotency key was already used for another order');
});

test('bills are refused for a bad device, bad amounts and the wrong invoice rules', async (t) => {
  const { billing, device, order, api } = await setUp(t);
  const o = await order();
  const cases = [
    [{ deviceId: 'DEV-NONE' }, 'Device not found'],
    [{ deviceSecret: 'wrong' }, 'Invalid device secret'],
    [{ deviceSecret: null }, 'Invalid device secret'],
    [{ lineItems: [] }, 'A bill needs at least one line'],
    [{ invoiceFormat: 'fancy' }, 'Invoice format must be abbreviated, retail or standard'],
    [{ issueDate: '14/12/2026' }, 'Issue date must be a date in the form yyyy-MM-dd'],
    [{ sellerPan: '111111111' }, 'Seller PAN does not match the branch billing profile'],
    [{ taxRate: 0, vatAmount: 0, grandTotal: 241 }, 'A VAT seller bills at a tax rate of 13'],
    [{ grandTotal: 300 }, 'Bill amounts do not add up'],
    [{ subtotal: 12000, taxableAmount: 12000, vatAmount: 1560, grandTotal: 13560 }, 'An abbreviated tax invoice cannot exceed a taxable amount of Rs. 10,000'],
    [{ invoiceFormat: 'standard', subtotal: 12000, taxableAmount: 12000, vatAmount: 1560, grandTotal: 13560 }, 'Buyer name is required for a standard invoice above Rs. 10,000'],
    [{ orderUuid: 'other' }, 'Order not found'],
  ];
  for (const [patch, message] of cases) {
    const r = await billing(B.create, { input: input(device, o, patch) });
    assert.equal(r.errors?.[0]?.message, message, JSON.stringify(patch));
  }
  await api.control('PATCH', `/records/billingDevices/1`, { status: 'PENDINGACK' });
  assert.equal((await billing(B.create, { input: input(device, o) })).errors[0].message, 'Device is not active');
  await api.control('PATCH', `/records/billingDevices/1`, { status: 'SUSPENDED' });
  assert.equal((await billing(B.create, { input: input(device, o) })).errors[0].message, 'Device is suspended');
  assert.equal((await api.control('GET', '/records/bills')).json.records.length, 0);
});

test('a PAN seller bills without VAT; a buyer PAN or a large amount makes its bill standard', async (t) => {
  const { billing, device, order } = await setUp(t);
  const profile = (await billing(B.upsert, { input: { branchId: 1, billType: 'PAN' } })).data.upsertBranchBillingProfile;
  assert.equal(profile.billType, 'pan');
  const pan = { taxRate: 0, vatAmount: 0, taxableAmount: 241, grandTotal: 241, isIncomeTaxForm: true };
  const small = (await billing(B.create, { input: input(device, await order(), pan) })).data.createBill;
  assert.deepEqual([small.billType, small.category, small.vatRate, small.vatAmount], ['pan', 'abbreviated', 0, 0]);
  const withPan = (await billing(B.create, { input: input(device, await order(), { ...pan, buyerPan: '123456789', buyerName: 'Hari' }) })).data.createBill;
  assert.deepEqual([withPan.category, withPan.customerPan, withPan.customerName], ['standard', '123456789', 'Hari']);
  // A PAN is read without the blanks around it; one of blanks only is none.
  const padded = (await billing(B.create, { input: input(device, await order(), { ...pan, buyerPan: ' 123456789 ', buyerName: 'Hari' }) })).data.createBill;
  assert.deepEqual([padded.category, padded.customerPan], ['standard', '123456789']);
  const blanks = (await billing(B.create, { input: input(device, await order(), { ...pan, buyerPan: '   ' }) })).data.createBill;
  assert.deepEqual([blanks.category, blanks.customerPan], ['abbreviated', null]);
  const vatAttempt = await billing(B.create, { input: input(device, await order()) });
  assert.equal(vatAttempt.errors[0].message, 'A PAN seller cannot charge VAT');
});

test('cancelling, first print and reprints follow the bill', async (t) => {
  const { billing, device, order } = await setUp(t);
  const bill = (await billing(B.create, { input: input(device, await order()) })).data.createBill;
  assert.equal((await billing(B.reprint, { billId: bill.id })).errors[0].message, 'The original of this bill has not been printed yet');
  assert.equal((await billing(B.print, { billId: bill.id })).data.recordBillPrint.isOriginalPrinted, true);
  assert.equal((await billing(B.print, { billId: bill.id })).errors[0].message, 'The original of this bill has already been printed');
  assert.equal((await billing(B.reprint, { billId: bill.id })).data.reprintBill.reprintCount, 1);
  const cancelled = (await billing(B.cancel, { billId: bill.id, reason: ' Wrong table ' })).data.cancelBill;
  assert.deepEqual([cancelled.status, cancelled.cancellationReason], ['cancelled', 'Wrong table']);
  assert.equal((await billing(B.cancel, { billId: bill.id, reason: '' })).errors[0].message, 'Bill is already cancelled');
  assert.equal((await billing(B.reprint, { billId: bill.id })).errors[0].message, 'A cancelled bill cannot be printed');
  assert.equal((await billing(B.cancel, { billId: 999, reason: '' })).errors[0].message, 'Bill not found');
});

test('profiles: set-up, upsert, CBMS credentials and the link to an entity', async (t) => {
  const { billing, main, api } = await setUp(t);
  const none = await billing(B.getProfile, { branchId: 2 });
  assert.equal(none.errors[0].message, 'No BranchBillingProfile found for this branch');
  assert.equal((await billing(B.setup, { input: { externalBranchId: 2, legalNameEn: 'Mart', panNumber: '12345', isVatRegistered: true } })).errors[0].message, 'PAN number must be 9 digits');
  const setup = (await billing(B.setup, { input: { externalBranchId: 2, legalNameEn: 'Velto Mart Pvt. Ltd.', panNumber: '601234567', isVatRegistered: false, address: 'Lakeside, Pokhara', branchCode: 'VM-001', cbmsUsername: 'mart', cbmsPassword: 'pw-secret' } })).data.setupBusinessTaxProfile;
  assert.deepEqual([setup.externalBranchId, setup.branchCode, setup.panNumber], [2, 'VM-001', '601234567']);
  assert.equal((await billing(B.setup, { input: { externalBranchId: 2, legalNameEn: 'x', panNumber: '601234567', isVatRegistered: false } })).errors[0].message, 'A billing profile already exists for this branch');
  const got = (await billing(B.getProfile, { branchId: 2 })).data.getBranchBillingProfile;
  assert.deepEqual([got.billType, got.businessAddress, got.isVatInclusive], ['pan', 'Lakeside, Pokhara', false]);
  const up = (await billing(B.upsert, { input: { branchId: 2, isVatInclusive: true, billType: 'vat' } })).data.upsertBranchBillingProfile;
  assert.deepEqual([up.billType, up.isVatInclusive, up.businessNameEn], ['vat', true, 'Velto Mart Pvt. Ltd.']);
  assert.equal((await billing(B.upsert, { input: { branchId: 2, billType: 'gst' } })).errors[0].message, 'Bill type must be vat or pan');
  const cbms = (await billing(B.cbms, { branchId: 2, cbmsUsername: 'mart2', cbmsPassword: 'pw2' })).data.updateCbmsCredentials;
  assert.equal(cbms.cbmsEnabled, true);
  assert.equal((await billing(B.cbms, { branchId: 2, cbmsUsername: '', cbmsPassword: 'pw2' })).errors[0].message, 'CBMS username and password are required');
  const stored = (await api.control('GET', '/records/billingProfiles')).json.records;
  assert.ok(!JSON.stringify(stored).includes('pw2') && !JSON.stringify(stored).includes('pw-secret'));

  // Linking needs the entity's profile and a branch without one.
  assert.equal((await main(B.link, { input: { existingBranchId: 1, externalBranchId: 2 } })).errors[0].message, 'A billing profile already exists for this branch');
  await api.control('POST', '/reset');
  const { accessToken } = await api.login();
  const linked = (await api.gql(B.link, { input: { existingBranchId: 1, externalBranchId: 2, branchCode: 'VM-002' } }, { token: accessToken })).json.data.addBranchToEntity;
  assert.deepEqual([linked.branchId, linked.panNumber, linked.branch.businessId, linked.branch.branchCode], [2, '609876543', 1, 'VM-002']);
});

test('profiles: an edit keeps what it does not name; staff cannot change a profile', async (t) => {
  const { billing, api } = await setUp(t);
  await billing(B.setup, { input: { externalBranchId: 2, legalNameEn: 'Velto Mart Pvt. Ltd.', panNumber: '601234567', isVatRegistered: true, address: 'Lakeside, Pokhara', branchCode: 'VM-001' } });
  const chosen = (await billing(B.upsert, { input: { branchId: 2, isVatInclusive: false, offlineSyncEnabled: true } })).data.upsertBranchBillingProfile;
  assert.deepEqual([chosen.isVatInclusive, chosen.offlineSyncEnabled], [false, true]);
  const edited = (await billing(B.upsert, { input: { branchId: 2, panNumber: '601234568', businessNameEn: 'Velto Mart' } })).data.upsertBranchBillingProfile;
  assert.deepEqual([edited.panNumber, edited.businessNameEn, edited.offlineSyncEnabled, edited.isVatInclusive], ['601234568', 'Velto Mart', true, false]);
  assert.equal((await billing(B.upsert, { input: { branchId: 2, businessNameEn: '  ' } })).errors[0].message, 'Business name is required');
  const { accessToken: staff } = await api.login('cashier@velto.test');
  const refused = (await api.gql(B.upsert, { input: { branchId: 1, offlineSyncEnabled: true } }, { token: staff, endpoint: 'billing' })).json;
  assert.equal(refused.errors[0].message, 'You do not have permission to manage the billing profile');
});

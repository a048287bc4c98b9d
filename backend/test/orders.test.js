import test from 'node:test';
import assert from 'node:assert/strict';
import WebSocket from 'ws';
import { createClient } from 'graphql-ws';
import { startServer } from './helpers.js';

const LIST_FIELDS = `id uuid trackId description address phoneNumber status totalPrice duration isArchived customerName bookingId completedAt createdAt updatedAt branchId orderTypeId integrationKeyId remaningTime paymentStatus orderType { id name } branch { name } bookingDetails { bookedProperties { id name } } items { id quantity productVariantPriceId productDetails { pricing { name currency price id variantId } variant { id name } } }`;
const PAYMENT_FIELDS = 'id orderId amount method sourceProvider transactionId status dueDate note createdAt updatedAt createdBy refundedAmount refundedAt refundReason';
const PAYMENT_ANSWER = `payment { ${PAYMENT_FIELDS} } orderId paymentStatus totalPaid remainingBalance payments { ${PAYMENT_FIELDS} }`;

const Q = {
  list: `query GetOrdersByBranch($branchId: Int!, $input: GetOrdersInput!) { getOrdersByBranch(branchId: $branchId, input: $input) { ${LIST_FIELDS} } }`,
  detail: `query GetOrderById($getOrderByIdId: Int!) { getOrderById(id: $getOrderByIdId) { id uuid bookingId branchId createdAt orderTypeId customerName address phoneNumber trackId description duration paymentStatus settlementNote remarks discount orderedProducts { id name description orderedVariants { id name orderedItems { id quantity productVariantPriceId orderedProductPricing { id name price currency } } } departmentType { branchTypeId id name shortName updatedAt } } status bookingDetails { bookedProperties { capacity id name } } totalPrice orderType { id name } } }`,
  create: 'mutation InternalCreateOrder($input: InternalCreateOrderInput!) { internalCreateOrder(input: $input) { id uuid } }',
  edit: 'mutation EditOrder($editOrderId: Int!, $input: UpdateOrderInput!) { editOrder(id: $editOrderId, input: $input) { message id } }',
  cancel: 'mutation CancelOrder($id: Int!, $remarks: String) { cancelOrder(id: $id, remarks: $remarks) { id message remarks trackId } }',
  createItem: 'mutation CreateItem($input: CreateItemInput!) { createItem(input: $input) { id message } }',
  deleteItem: 'mutation DeleteItem($deleteItemId: Int!) { deleteItem(id: $deleteItemId) { message id trackId } }',
  payments: `query GetOrderPayments($orderId: Int!) { getOrderPayments(orderId: $orderId) { ${PAYMENT_FIELDS} } }`,
  addPayment: `mutation AddPayment($orderId: Int!, $input: AddPaymentInput!) { addPayment(orderId: $orderId, input: $input) { ${PAYMENT_ANSWER} } }`,
  deletePayment: `mutation DeletePayment($deletePaymentId: Int!) { deletePayment(id: $deletePaymentId) { ${PAYMENT_ANSWER} } }`,
  refundPayment: `mutation RefundPayment($id: Int!, $input: RefundPaymentInput!) { refundPayment(id: $id, input: $input) { ${PAYMENT_ANSWER} } }`,
  sales: 'query GetSalesOverview($branchId: Int!, $input: ReportInput!) { getSalesOverview(branchId: $branchId, input: $input) { date totalRevenue salesByType { orderTypeId orderTypeName revenue orderCount } } }',
  overview: 'query GetOrdersOverview($input: ReportInput!, $branchId: Int!) { getOrdersOverview(input: $input, branchId: $branchId) { date totalOrders avgDuration deliveryCount dineInCount statusBreakdown { count status } } }',
};

// A priced catalogue of the branch, added to the catalogue's own collections beside the demo seed:
// product 9001 "Momo" with variant 9010 "Chicken" and pricings 9100 (Full, 120.50) and 9101 (Half,
// 79.49); a table 5 "T5".
async function seedCatalogue(api) {
  await api.control('POST', '/records/products', { records: [{ id: 9001, name: 'Momo', branchId: 1 }] });
  await api.control('POST', '/records/variants', { records: [{ id: 9010, productId: 9001, name: 'Chicken' }] });
  await api.control('POST', '/records/pricings', {
    records: [
      { id: 9100, variantId: 9010, name: 'Full', price: 120.5, currency: 'NPR' },
      { id: 9101, variantId: 9010, name: 'Half', price: 79.49, currency: 'NPR' },
    ],
  });
  await api.control('POST', '/records/properties', { records: [{ id: 5, name: 'T5', capacity: 4, branchId: 1 }] });
}

async function setUp(t) {
  const api = await startServer(t);
  await seedCatalogue(api);
  const { accessToken: token } = await api.login();
  const gql = async (doc, variables) => {
    const r = await api.gql(doc, variables, { token });
    return r.json;
  };
  return { api, token, gql };
}

const today = () => {
  const now = new Date();
  const day = now.toISOString().slice(0, 10);
  return { fromDate: `${day}T00:00:00.000Z`, toDate: `${day}T23:59:59.999Z` };
};
const localToday = () => {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};

test('an order lists with every strictly read field, times in UTC with Z, and groups its lines in full', async (t) => {
  const { gql } = await setUp(t);
  const created = await gql(Q.create, {
    input: { branchId: 1, orderTypeId: 1, status: 'confirmed', totalPrice: 199.99, uuid: 'u-1', customerName: 'Sita', tableIds: [5], duration: '00:30:00', items: [{ productVariantPriceId: 9100, quantity: 1 }, { productVariantPriceId: 9101, quantity: 1 }] },
  });
  const id = created.data.internalCreateOrder.id;
  const list = (await gql(Q.list, { branchId: 1, input: { page: 1, perPage: 100, ...today() } })).data.getOrdersByBranch;
  assert.equal(list.length, 1);
  const order = list[0];
  assert.equal(order.id, id);
  assert.equal(order.uuid, 'u-1');
  assert.equal(order.totalPrice, 199.99);
  assert.equal(order.paymentStatus, 'unpaid');
  assert.match(order.createdAt, /Z$/);
  assert.match(order.updatedAt, /Z$/);
  assert.match(order.remaningTime, /^0:(29|30):\d\d$/);
  assert.deepEqual(order.orderType, { id: 1, name: 'Dine In' });
  assert.deepEqual(order.bookingDetails.bookedProperties.map((p) => p.id), [5]);
  assert.ok(order.bookingDetails.bookedProperties[0].name);
  assert.deepEqual(order.items.map((i) => [i.productVariantPriceId, i.productDetails.pricing.price, i.productDetails.variant.name]), [[9100, 120.5, 'Chicken'], [9101, 79.49, 'Chicken']]);
  assert.equal(order.branch.name, 'Velto Restaurant');

  // Another day's window does not list it.
  const empty = (await gql(Q.list, { branchId: 1, input: { page: 1, perPage: 100, fromDate: '2020-01-01T00:00:00.000Z', toDate: '2020-01-01T23:59:59.999Z' } })).data.getOrdersByBranch;
  assert.deepEqual(empty, []);

  const detail = (await gql(Q.detail, { getOrderByIdId: id })).data.getOrderById;
  assert.equal(detail.orderedProducts.length, 1);
  assert.ok(detail.orderedProducts[0].name);
  assert.equal(detail.orderedProducts[0].orderedVariants[0].orderedItems.length, 2);
  assert.ok(detail.orderedProducts[0].orderedVariants[0].orderedItems.every((i) => i.orderedProductPricing.name));
  assert.deepEqual(detail.bookingDetails.bookedProperties.map((p) => p.id), [5]);
  assert.equal((await gql(Q.detail, { getOrderByIdId: 9999 })).data.getOrderById, null);
});

test('edits keep unlisted lines, items add and delete, cancellation keeps its remarks', async (t) => {
  const { gql } = await setUp(t);
  const id = (await gql(Q.create, { input: { branchId: 1, orderTypeId: 2, status: 'confirmed', totalPrice: 241, uuid: 'u-2', items: [{ productVariantPriceId: 9100, quantity: 2 }] } })).data.internalCreateOrder.id;
  const added = await gql(Q.createItem, { input: { orderId: id, productVariantPriceId: 9101, quantity: 1 } });
  const newLine = added.data.createItem.id;
  let detail = (await gql(Q.detail, { getOrderByIdId: id })).data.getOrderById;
  assert.equal(detail.totalPrice, 320.49);

  // Only the new line is listed: the first line stays as it was.
  const edited = await gql(Q.edit, { editOrderId: id, input: { status: 'in_progress', discount: 20.5, items: [{ id: newLine, quantity: 3 }] } });
  assert.equal(edited.data.editOrder.message, 'Order updated successfully');
  detail = (await gql(Q.detail, { getOrderByIdId: id })).data.getOrderById;
  const lines = detail.orderedProducts.flatMap((p) => p.orderedVariants.flatMap((v) => v.orderedItems.map((i) => [i.productVariantPriceId, i.quantity])));
  assert.deepEqual(lines, [[9100, 2], [9101, 3]]);
  assert.equal(detail.status, 'in_progress');
  assert.equal(detail.discount, 20.5);
  assert.equal(detail.totalPrice, 479.47);

  const bad = await gql(Q.edit, { editOrderId: id, input: { status: 'DONE' } });
  assert.match(bad.errors[0].message, /Unknown order status DONE/);

  const removed = await gql(Q.deleteItem, { deleteItemId: newLine });
  assert.equal(removed.data.deleteItem.message, 'Item deleted successfully');
  detail = (await gql(Q.detail, { getOrderByIdId: id })).data.getOrderById;
  assert.equal(detail.totalPrice, 241);

  const cancelled = await gql(Q.cancel, { id, remarks: 'customer left' });
  assert.deepEqual(cancelled.data.cancelOrder, { id, message: 'Order cancelled successfully', remarks: 'customer left', trackId: detail.trackId });
  detail = (await gql(Q.detail, { getOrderByIdId: id })).data.getOrderById;
  assert.equal(detail.status, 'cancelled');
  assert.equal(detail.remarks, 'customer left');
});

test('payments keep their paisa and derive the order payment state', async (t) => {
  const { gql } = await setUp(t);
  const id = (await gql(Q.create, { input: { branchId: 1, orderTypeId: 1, status: 'confirmed', totalPrice: 199.99, uuid: 'u-3', items: [{ productVariantPriceId: 9100, quantity: 1 }, { productVariantPriceId: 9101, quantity: 1 }] } })).data.internalCreateOrder.id;
  const zero = await gql(Q.addPayment, { orderId: id, input: { amount: 0.004, method: 'cash' } });
  assert.match(zero.errors[0].message, /greater than zero/);
  const badMethod = await gql(Q.addPayment, { orderId: id, input: { amount: 5, method: 'Cash' } });
  assert.match(badMethod.errors[0].message, /Unknown payment method/);

  const first = (await gql(Q.addPayment, { orderId: id, input: { amount: 100.25, method: 'cash', status: 'completed', note: 'part' } })).data.addPayment;
  assert.equal(first.paymentStatus, 'partially_paid');
  assert.equal(first.totalPaid, 100.25);
  assert.equal(first.remainingBalance, 99.74);
  assert.match(first.payment.createdAt, /Z$/);
  const second = (await gql(Q.addPayment, { orderId: id, input: { amount: 99.74, method: 'online_transfer' } })).data.addPayment;
  assert.equal(second.paymentStatus, 'paid');
  assert.equal(second.remainingBalance, 0);
  assert.equal(second.payments.length, 2);

  const refund = (await gql(Q.refundPayment, { id: second.payment.id, input: { amount: 50, reason: 'cold' } })).data.refundPayment;
  assert.equal(refund.paymentStatus, 'partially_refunded');
  assert.equal(refund.payment.refundedAmount, 50);
  assert.equal(refund.payment.refundReason, 'cold');
  const tooMuch = await gql(Q.refundPayment, { id: second.payment.id, input: { amount: 50 } });
  assert.match(tooMuch.errors[0].message, /exceeds/);

  const deleted = (await gql(Q.deletePayment, { deletePaymentId: first.payment.id })).data.deletePayment;
  assert.equal(deleted.payments.length, 1);
  assert.equal(deleted.totalPaid, 49.74);
  const listed = (await gql(Q.payments, { orderId: id })).data.getOrderPayments;
  assert.deepEqual(listed.map((p) => p.id), [second.payment.id]);
  const list = (await gql(Q.list, { branchId: 1, input: { page: 1, perPage: 100, ...today() } })).data.getOrdersByBranch;
  assert.equal(list[0].paymentStatus, 'partially_refunded');
});

test('a creation whose answer is dropped is one order when retried with its uuid', async (t) => {
  const { api, gql } = await setUp(t);
  await api.control('POST', '/faults', { operation: 'InternalCreateOrder', kind: 'commitThenDrop' });
  const input = { branchId: 1, orderTypeId: 1, status: 'confirmed', totalPrice: 120.5, uuid: 'u-drop', items: [{ productVariantPriceId: 9100, quantity: 1 }] };
  await assert.rejects(api.gql(Q.create, { input }, { token: (await api.login()).accessToken }));
  const retried = await gql(Q.create, { input });
  const orders = (await api.control('GET', '/records/orders')).json.records;
  assert.equal(orders.length, 1);
  assert.equal(retried.data.internalCreateOrder.id, orders[0].id);
});

test('the overviews count the local day of the branch', async (t) => {
  const { gql } = await setUp(t);
  const a = (await gql(Q.create, { input: { branchId: 1, orderTypeId: 1, status: 'confirmed', totalPrice: 120.5, uuid: 'o-1', items: [{ productVariantPriceId: 9100, quantity: 1 }] } })).data.internalCreateOrder.id;
  await gql(Q.create, { input: { branchId: 1, orderTypeId: 3, status: 'confirmed', totalPrice: 79.49, uuid: 'o-2', items: [{ productVariantPriceId: 9101, quantity: 1 }] } });
  await gql(Q.edit, { editOrderId: a, input: { status: 'completed' } });
  const input = { fromDate: localToday(), toDate: localToday(), groupBy: 'today' };
  const sales = (await gql(Q.sales, { branchId: 1, input })).data.getSalesOverview;
  assert.equal(sales[0].totalRevenue, 199.99);
  assert.deepEqual(sales[0].salesByType.map((s) => [s.orderTypeName, s.orderCount]), [['Dine In', 1], ['Delivery', 1]]);
  const overview = (await gql(Q.overview, { branchId: 1, input })).data.getOrdersOverview[0];
  assert.equal(overview.totalOrders, 2);
  assert.equal(overview.deliveryCount, 1);
  assert.equal(overview.dineInCount, 1);
  assert.deepEqual(overview.statusBreakdown, [{ count: 1, status: 'confirmed' }, { count: 1, status: 'completed' }]);
});

test('every change of an order is pushed to the branch subscribers in list form', async (t) => {
  const { api, gql } = await setUp(t);
  const pushed = [];
  const iterator = api.app.pubsub.subscribe('BranchUpdate', (e) => e.branchId === 1);
  const id = (await gql(Q.create, { input: { branchId: 1, orderTypeId: 1, status: 'confirmed', totalPrice: 120.5, uuid: 'p-1', items: [{ productVariantPriceId: 9100, quantity: 1 }] } })).data.internalCreateOrder.id;
  await gql(Q.edit, { editOrderId: id, input: { status: 'in_progress' } });
  await gql(Q.addPayment, { orderId: id, input: { amount: 120.5, method: 'card' } });
  await gql(Q.cancel, { id, remarks: 'x' });
  for (let i = 0; i < 4; i++) pushed.push((await iterator.next()).value.payload);
  await iterator.return();
  assert.deepEqual(pushed.map((p) => [p.id, p.status, p.paymentStatus]), [[id, 'confirmed', 'unpaid'], [id, 'in_progress', 'unpaid'], [id, 'in_progress', 'paid'], [id, 'cancelled', 'paid']]);
  for (const p of pushed) {
    assert.equal(p.uuid, 'p-1');
    assert.equal(p.branchId, 1);
    assert.equal(p.items[0].productVariantPriceId, 9100);
  }
});

test('an order of demo products takes its names, prices and total from the catalogue', async (t) => {
  const { api, gql } = await setUp(t);
  const store = api.app.store;
  // Two price lines of the demo restaurant's first product, as the add-order screen offers them.
  const product = store.collection('products').all().find((p) => p.branchId === 1 && !p.isDraft);
  const variant = store.collection('variants').filter((v) => v.productId === product.id)[0];
  const [first, second] = store.collection('pricings').filter((p) => p.variantId === variant.id);
  assert.ok(first && second, 'the demo product has two price lines');
  const expected = Math.round((first.price * 3 + second.price) * 100) / 100;
  // The client's figure is off; the order's total follows the catalogue.
  const id = (await gql(Q.create, { input: { branchId: 1, orderTypeId: 1, status: 'confirmed', totalPrice: 1, uuid: 'demo-1', items: [{ productVariantPriceId: first.id, quantity: 3 }, { productVariantPriceId: second.id, quantity: 1 }] } })).data.internalCreateOrder.id;

  const order = (await gql(Q.list, { branchId: 1, input: { page: 1, perPage: 100, ...today() } })).data.getOrdersByBranch.find((o) => o.id === id);
  assert.equal(order.totalPrice, expected);
  assert.deepEqual(
    order.items.map((i) => [i.productVariantPriceId, i.quantity, i.productDetails.pricing.name, i.productDetails.pricing.price, i.productDetails.pricing.variantId, i.productDetails.variant.name]),
    [[first.id, 3, first.name, first.price, variant.id, variant.name], [second.id, 1, second.name, second.price, variant.id, variant.name]],
  );
  const detail = (await gql(Q.detail, { getOrderByIdId: id })).data.getOrderById;
  assert.equal(detail.totalPrice, expected);
  assert.deepEqual(detail.orderedProducts.map((p) => [p.id, p.name]), [[product.id, product.name]]);
  assert.equal(detail.orderedProducts[0].orderedVariants[0].name, variant.name);
  assert.deepEqual(detail.orderedProducts[0].orderedVariants[0].orderedItems.map((i) => [i.orderedProductPricing.name, i.orderedProductPricing.price]), [[first.name, first.price], [second.name, second.price]]);

  // A line added later is totalled from the catalogue as well.
  await gql(Q.createItem, { input: { orderId: id, productVariantPriceId: second.id, quantity: 2 } });
  const after = (await gql(Q.detail, { getOrderByIdId: id })).data.getOrderById;
  assert.equal(after.totalPrice, Math.round((first.price * 3 + second.price * 3) * 100) / 100);

  // A price line the catalogue does not know keeps the client's figure and neutral names.
  const unknown = (await gql(Q.create, { input: { branchId: 1, orderTypeId: 1, status: 'confirmed', totalPrice: 55.25, uuid: 'demo-2', items: [{ productVariantPriceId: 987654, quantity: 1 }] } })).data.internalCreateOrder.id;
  const kept = (await gql(Q.detail, { getOrderByIdId: unknown })).data.getOrderById;
  assert.equal(kept.totalPrice, 55.25);
  assert.equal(kept.orderedProducts[0].name, 'Items');
});

test('branch updates over the websocket carry the whole order in the list selection', async (t) => {
  const { api, token, gql } = await setUp(t);
  const selection = LIST_FIELDS.replace(' branch { name }', '');
  const c = createClient({
    url: `ws://127.0.0.1:${api.app.ports.ws}/ws`,
    webSocketImpl: WebSocket,
    connectionParams: { Authorization: `Bearer ${token}` },
    retryAttempts: 0,
    lazy: true,
  });
  t.after(() => c.dispose());
  const received = [];
  let wanted = 0;
  let done;
  const all = new Promise((resolve) => (done = resolve));
  const unsubscribe = c.subscribe(
    { query: `subscription OnBranchUpdate($branchId: Int!) { BranchUpdate(branchId: $branchId) { ${selection} } }`, variables: { branchId: 1 } },
    { next: (v) => { received.push(v); if (received.length === wanted) done(); }, error: (e) => done(e), complete: () => {} },
  );
  t.after(() => unsubscribe());
  for (let i = 0; i < 500 && api.app.pubsub.count('BranchUpdate') === 0; i++) await new Promise((r) => setTimeout(r, 10));

  wanted = 3;
  const id = (await gql(Q.create, { input: { branchId: 1, orderTypeId: 1, status: 'confirmed', totalPrice: 0, uuid: 'ws-1', customerName: 'Sita', tableIds: [5], items: [{ productVariantPriceId: 9100, quantity: 2 }] } })).data.internalCreateOrder.id;
  await gql(Q.createItem, { input: { orderId: id, productVariantPriceId: 9101, quantity: 1 } });
  await gql(Q.addPayment, { orderId: id, input: { amount: 50, method: 'cash' } });
  assert.equal(await all, undefined);

  for (const result of received) {
    assert.equal(result.errors, undefined);
    const order = result.data.BranchUpdate;
    // Every field the strict order reading requires is there and of its kind.
    assert.equal(order.id, id);
    assert.equal(order.uuid, 'ws-1');
    assert.equal(order.branchId, 1);
    assert.equal(order.orderTypeId, 1);
    assert.equal(order.status, 'confirmed');
    assert.match(order.createdAt, /Z$/);
    assert.equal(typeof order.totalPrice, 'number');
    assert.ok(order.items.every((i) => Number.isInteger(i.id) && Number.isInteger(i.productVariantPriceId) && i.productDetails.pricing.currency === 'NPR'));
    assert.deepEqual(order.bookingDetails.bookedProperties.map((p) => p.id), [5]);
  }
  const last = received[2].data.BranchUpdate;
  assert.equal(received[0].data.BranchUpdate.totalPrice, 241);
  assert.equal(last.totalPrice, 320.49);
  assert.deepEqual(last.items.map((i) => [i.productVariantPriceId, i.quantity, i.productDetails.variant.name]), [[9100, 2, 'Chicken'], [9101, 1, 'Chicken']]);
  assert.equal(last.paymentStatus, 'partially_paid');
});

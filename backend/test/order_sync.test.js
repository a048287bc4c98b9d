import test from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './helpers.js';

const CREATE = `mutation InternalCreateOrder($input: InternalCreateOrderInput!) { internalCreateOrder(input: $input) { id uuid } }`;
const EDIT = `mutation EditOrder($editOrderId: Int!, $input: UpdateOrderInput!) { editOrder(id: $editOrderId, input: $input) { message id } }`;
const DELETE = `mutation DeleteOrder($deleteOrderId: Int!) { deleteOrder(id: $deleteOrderId) { id message } }`;

const input = (uuid, extra = {}) => ({
  branchId: 1, orderTypeId: 1, customerName: 'Customer', status: 'confirmed', totalPrice: 300, uuid,
  items: [{ productVariantPriceId: 11, quantity: 2 }], ...extra,
});

test('a repeated creation uuid answers with the same order; edits and deletion apply', async (t) => {
  const api = await startServer(t);
  const { accessToken: token } = await api.login();
  const first = await api.gql(CREATE, { input: input('0190-a', { description: 'no onions', address: 'Thamel' }) }, { token });
  const again = await api.gql(CREATE, { input: input('0190-a') }, { token });
  assert.equal(first.json.data.internalCreateOrder.id, again.json.data.internalCreateOrder.id);
  const other = await api.gql(CREATE, { input: input('0190-b') }, { token });
  assert.notEqual(other.json.data.internalCreateOrder.id, first.json.data.internalCreateOrder.id);
  const orders = (await api.control('GET', '/records/orders')).json.records;
  assert.equal(orders.length, 2);
  assert.equal(orders[0].description, 'no onions');

  const id = first.json.data.internalCreateOrder.id;
  const items = (await api.control('GET', '/records/orderItems')).json.records.filter((i) => i.orderId === id);
  const edit = await api.gql(EDIT, { editOrderId: id, input: { customerName: 'Ram', phoneNumber: null, status: 'cancelled', tableIds: [], items: [{ id: items[0].id, quantity: 5 }, { productVariantPriceId: 12, quantity: 1 }] } }, { token });
  assert.equal(edit.json.data.editOrder.id, id);
  const edited = (await api.control('GET', `/records/orders/${id}`)).json;
  assert.equal(edited.customerName, 'Ram');
  assert.equal(edited.status, 'cancelled');
  const lines = (await api.control('GET', '/records/orderItems')).json.records.filter((i) => i.orderId === id);
  assert.deepEqual(lines.map((l) => [l.productVariantPriceId, l.quantity]), [[11, 5], [12, 1]]);

  const del = await api.gql(DELETE, { deleteOrderId: id }, { token });
  assert.equal(del.json.data.deleteOrder.id, id);
  const gone = await api.gql(EDIT, { editOrderId: id, input: { status: 'pending' } }, { token });
  assert.match(gone.json.errors[0].message, /Order not found/);
});

test('order creation needs a member of the branch and a known status', async (t) => {
  const api = await startServer(t);
  const { accessToken: token } = await api.login('staff@velto.test');
  const foreign = await api.gql(CREATE, { input: input('u1', { branchId: 2 }) }, { token });
  assert.match(foreign.json.errors[0].message, /not a member/);
  const bad = await api.gql(CREATE, { input: input('u2', { status: 'CONFIRMED' }) }, { token });
  assert.match(bad.json.errors[0].message, /Unknown order status/);
  const anonymous = await api.gql(CREATE, { input: input('u3') });
  assert.ok(!anonymous.json?.data?.internalCreateOrder);
  assert.equal((await api.control('GET', '/records/orders')).json.records.length, 0);
});

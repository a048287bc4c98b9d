import test from 'node:test';
import assert from 'node:assert/strict';
import WebSocket from 'ws';
import { createClient } from 'graphql-ws';
import { startServer } from './helpers.js';

const FIELDS = 'id notificationStatus notificationCategory notificationType createdAt updatedAt message title alert notificationSentType userId referenceId';
const Q = {
  list: `query GetNotificationsByBranch($input: GetNotificationsByBranchInput!) { getNotificationsByBranch(input: $input) { notifications { ${FIELDS} } unreadCount } }`,
  count: 'query UnreadNotificationCount($branchId: Int!) { unreadNotificationCount(branchId: $branchId) }',
  markAsRead: `mutation MarkAsRead($input: MarkAsReadInput!) { markAsRead(input: $input) { ${FIELDS} branchId } }`,
  markAllAsRead: 'mutation MarkAllAsRead($input: MarkAllAsReadInput!) { markAllAsRead(input: $input) }',
  create: 'mutation InternalCreateOrder($input: InternalCreateOrderInput!) { internalCreateOrder(input: $input) { id uuid } }',
};
const USER_UPDATE = `subscription UserUpdate { UserUpdate { notification { ${FIELDS} branchId } } }`;
const listInput = (branchId, extra = {}) => ({ input: { branchId, page: 1, perPage: 100, sortOrder: 'desc', ...extra } });
const order = (uuid, branchId = 1) => ({ input: { branchId, orderTypeId: 1, status: 'pending', totalPrice: 120, uuid, items: [{ productVariantPriceId: 1, quantity: 1 }] } });

async function setUp(t, email) {
  const s = await startServer(t);
  const { accessToken: token } = await s.login(email);
  const gql = async (doc, variables, as = token) => (await s.gql(doc, variables, { token: as })).json;
  return { s, token, gql };
}

function subscriber(s, token, t) {
  const c = createClient({ url: `ws://127.0.0.1:${s.app.ports.ws}/ws`, webSocketImpl: WebSocket, connectionParams: { Authorization: `Bearer ${token}` }, retryAttempts: 0, lazy: true });
  t.after(() => c.dispose());
  const got = [];
  let completed = 0;
  c.subscribe({ query: USER_UPDATE }, { next: (v) => got.push(v.data.UserUpdate.notification), error: () => {}, complete: () => (completed += 1) });
  return { got, completed: () => completed };
}

async function until(check, what) {
  for (let i = 0; i < 500; i++) {
    if (check()) return;
    await new Promise((r) => setTimeout(r, 10));
  }
  assert.fail(`timed out waiting for ${what}`);
}

test('a user lists the notifications of a branch newest first, marks one and then all read', async (t) => {
  const { gql } = await setUp(t);
  const first = (await gql(Q.list, listInput(1))).data.getNotificationsByBranch;
  assert.ok(first.notifications.length >= 2);
  const times = first.notifications.map((n) => n.createdAt);
  assert.deepEqual(times, [...times].sort().reverse());
  assert.equal(first.unreadCount, first.notifications.filter((n) => n.notificationStatus !== 'read').length);
  assert.equal((await gql(Q.count, { branchId: 1 })).data.unreadNotificationCount, first.unreadCount);
  for (const n of first.notifications) assert.match(n.createdAt, /Z$/);

  const unread = first.notifications.find((n) => n.notificationStatus !== 'read');
  const marked = (await gql(Q.markAsRead, { input: { id: unread.id } })).data.markAsRead;
  assert.equal(marked.id, unread.id);
  assert.equal(marked.notificationStatus, 'read');
  assert.equal(marked.branchId, 1);
  assert.equal((await gql(Q.count, { branchId: 1 })).data.unreadNotificationCount, first.unreadCount - 1);

  assert.equal((await gql(Q.markAllAsRead, { input: { branchId: 1 } })).data.markAllAsRead, true);
  assert.equal((await gql(Q.count, { branchId: 1 })).data.unreadNotificationCount, 0);
  // Another branch of the same user is a list of its own; a page past the end is empty.
  assert.deepEqual((await gql(Q.list, listInput(2))).data.getNotificationsByBranch.notifications, []);
  assert.deepEqual((await gql(Q.list, listInput(1, { page: 9 }))).data.getNotificationsByBranch.notifications, []);
});

test('notifications stay with their user: another member neither sees nor marks them', async (t) => {
  const { s, gql } = await setUp(t);
  const owners = (await gql(Q.list, listInput(1))).data.getNotificationsByBranch.notifications;
  const { accessToken: staff } = await s.login('staff@velto.test');
  assert.deepEqual((await gql(Q.list, listInput(1), staff)).data.getNotificationsByBranch.notifications, []);
  const refused = await gql(Q.markAsRead, { input: { id: owners[0].id } }, staff);
  assert.equal(refused.errors[0].extensions.code, 'NOT_FOUND');
  // Not a member of the mart: refused.
  assert.equal((await gql(Q.list, listInput(2), staff)).errors[0].extensions.code, 'FORBIDDEN');
  assert.equal((await gql(Q.list, listInput(1, { perPage: 0 }))).errors[0].extensions.code, 'BAD_USER_INPUT');
});

test('an order created in a branch notifies every active member, live and in the list, once per order', async (t) => {
  const { s, token, gql } = await setUp(t);
  const { accessToken: staffToken } = await s.login('staff@velto.test');
  const owner = subscriber(s, token, t);
  const staff = subscriber(s, staffToken, t);
  await until(() => s.app.pubsub.count('UserUpdate') === 2, 'both subscriptions');

  // Created by another client (the staff member's): everyone in the branch hears of it.
  const created = (await gql(Q.create, order('n-1'), staffToken)).data.internalCreateOrder;
  await until(() => owner.got.length === 1 && staff.got.length === 1, 'the pushed notifications');
  const pushed = owner.got[0];
  assert.equal(pushed.notificationSentType, 'push_notification');
  assert.equal(pushed.notificationType, 'new_order');
  assert.equal(pushed.referenceId, created.id);
  assert.equal(pushed.branchId, 1);
  assert.equal(pushed.userId, 1);
  assert.equal(pushed.title, 'New order created');
  const listed = (await gql(Q.list, listInput(1))).data.getNotificationsByBranch.notifications[0];
  assert.equal(listed.id, pushed.id);
  assert.equal(listed.notificationStatus, 'unread');

  // The same order sent again (a retry whose answer was lost) notifies nobody again.
  await gql(Q.create, order('n-1'), staffToken);
  await new Promise((r) => setTimeout(r, 50));
  assert.equal(owner.got.length, 1);
  // An order of the mart reaches its only member, the owner.
  await gql(Q.create, order('n-2', 2));
  await until(() => owner.got.length === 2, 'the mart notification');
  assert.equal(owner.got[1].branchId, 2);
  assert.equal(staff.got.length, 1);
});

test('the notification operations are journaled and take the fault controls', async (t) => {
  const { s, gql } = await setUp(t);
  await s.control('DELETE', '/journal');
  await s.control('POST', '/faults', { operation: 'MarkAllAsRead', kind: 'graphqlError', failNext: 1 });
  assert.ok((await gql(Q.markAllAsRead, { input: { branchId: 1 } })).errors);
  assert.equal((await gql(Q.markAllAsRead, { input: { branchId: 1 } })).data.markAllAsRead, true);
  await s.control('POST', '/faults', { operation: 'GetNotificationsByBranch', kind: 'commitThenDrop' });
  const again = (await s.login()).accessToken;
  await assert.rejects(s.gql(Q.list, listInput(1), { token: again }));
  const journal = (await s.control('GET', '/journal?operation=MarkAllAsRead')).json.entries;
  assert.equal(journal.length, 2);
});

test('the websocket restart drops every connection and ending a topic completes its streams', async (t) => {
  const { s, token } = await setUp(t);
  const owner = subscriber(s, token, t);
  await until(() => s.app.pubsub.count('UserUpdate') === 1, 'the subscription');
  assert.equal((await s.control('POST', '/subscriptions/end', { topic: 'UserUpdate' })).json.ended, 1);
  await until(() => owner.completed() === 1, 'the completion');
  assert.equal(s.app.pubsub.count('UserUpdate'), 0);

  const again = subscriber(s, token, t);
  await until(() => s.app.pubsub.count('UserUpdate') === 1, 'a new subscription');
  assert.equal((await s.control('POST', '/ws/restart')).json.closed, 1);
  await until(() => s.app.pubsub.count('UserUpdate') === 0, 'the server to let go of the stream');
  assert.equal(again.got.length, 0);
  assert.equal((await s.control('POST', '/subscriptions/end', {})).status, 400);
});

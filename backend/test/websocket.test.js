import { test } from 'node:test';
import assert from 'node:assert/strict';
import WebSocket from 'ws';
import { createClient } from 'graphql-ws';
import { startServer } from './helpers.js';

const USER_UPDATE =
  'subscription UserUpdate { UserUpdate { notification { alert branchId createdAt id message notificationCategory notificationSentType notificationStatus notificationType referenceId title updatedAt userId } } }';
const BRANCH_UPDATE = 'subscription OnBranchUpdate($branchId: Int!) { BranchUpdate(branchId: $branchId) { id status totalPrice orderType { id name } } }';

function client(s, token, t) {
  const c = createClient({
    url: `ws://127.0.0.1:${s.app.ports.ws}/ws`,
    webSocketImpl: WebSocket,
    connectionParams: { Authorization: `Bearer ${token}` },
    retryAttempts: 0,
    lazy: true,
  });
  t.after(() => c.dispose());
  return c;
}

// Subscribes and resolves with the first result; `ready` resolves once the server holds the subscription.
function firstResult(c, s, query, variables, topic) {
  let unsubscribe;
  const result = new Promise((resolve, reject) => {
    unsubscribe = c.subscribe({ query, variables }, { next: resolve, error: reject, complete: () => reject(new Error('completed without data')) });
  });
  const ready = (async () => {
    for (let i = 0; i < 500 && s.app.pubsub.count(topic) === 0; i++) await new Promise((r) => setTimeout(r, 10));
  })();
  return { result, ready, unsubscribe: () => unsubscribe() };
}

test('a pushed event reaches the subscriber it is meant for, and only that one', async (t) => {
  const s = await startServer(t);
  const owner = await s.login();
  const staff = await s.login('staff@velto.test', 'Velto@123');
  const ownerSub = firstResult(client(s, owner.accessToken, t), s, USER_UPDATE, {}, 'UserUpdate');
  await ownerSub.ready;
  const staffClient = client(s, staff.accessToken, t);
  let staffGot = null;
  staffClient.subscribe({ query: USER_UPDATE }, { next: (v) => (staffGot = v), error: () => {}, complete: () => {} });
  for (let i = 0; i < 500 && s.app.pubsub.count('UserUpdate') < 2; i++) await new Promise((r) => setTimeout(r, 10));

  const push = await s.control('POST', '/push', {
    field: 'UserUpdate',
    userEmail: 'owner@velto.test',
    payload: { notification: { title: 'New order', message: 'Table 4 ordered', notificationType: 'newOrder', branchId: 1, referenceId: 77 } },
  });
  assert.equal(push.json.delivered, 1);
  const { data } = await ownerSub.result;
  const n = data.UserUpdate.notification;
  assert.equal(n.title, 'New order');
  assert.equal(n.userId, 1);
  assert.equal(n.notificationSentType, 'push_notification');
  assert.equal(n.referenceId, 77);
  await new Promise((r) => setTimeout(r, 50));
  assert.equal(staffGot, null);

  // Branch updates go to subscribers of that branch.
  const branchSub = firstResult(client(s, owner.accessToken, t), s, BRANCH_UPDATE, { branchId: 2 }, 'BranchUpdate');
  await branchSub.ready;
  assert.equal((await s.control('GET', '/subscriptions?topic=BranchUpdate')).json.count, 1);
  assert.equal((await s.control('POST', '/push', { field: 'BranchUpdate', branchId: 1, payload: { id: 5 } })).json.delivered, 0);
  await s.control('POST', '/push', { field: 'BranchUpdate', branchId: 2, payload: { id: 9, status: 'pending', totalPrice: 450.5, orderType: { id: 1, name: 'Dine In' } } });
  assert.deepEqual((await branchSub.result).data.BranchUpdate, { id: 9, status: 'pending', totalPrice: 450.5, orderType: { id: 1, name: 'Dine In' } });

  // Every frame is journaled, the token in connection_init masked.
  const frames = (await s.control('GET', '/journal?endpoint=ws')).json.entries;
  const init = frames.find((f) => f.message?.type === 'connection_init');
  assert.equal(init.message.payload.Authorization, 'Bearer ***');
  for (const type of ['connection_ack', 'subscribe', 'next']) assert.ok(frames.some((f) => f.message?.type === type), type);
});

test('ping is answered with pong; a bad token is refused at connection_init', async (t) => {
  const s = await startServer(t);
  const owner = await s.login();
  const exchange = (token) =>
    new Promise((resolve) => {
      const got = [];
      const ws = new WebSocket(`ws://127.0.0.1:${s.app.ports.ws}/ws`, 'graphql-transport-ws');
      ws.on('open', () => ws.send(JSON.stringify({ type: 'connection_init', payload: { Authorization: `Bearer ${token}` } })));
      ws.on('message', (data) => {
        const msg = JSON.parse(data);
        got.push(msg.type);
        if (msg.type === 'connection_ack') ws.send(JSON.stringify({ type: 'ping' }));
        if (msg.type === 'pong') ws.close(1000);
      });
      ws.on('close', (code) => resolve({ got, code }));
    });
  assert.deepEqual(await exchange(owner.accessToken), { got: ['connection_ack', 'pong'], code: 1000 });
  const refused = await exchange('not-a-token');
  assert.deepEqual(refused, { got: [], code: 4403 });
  await s.control('POST', '/expire-token', { token: owner.accessToken });
  assert.equal((await exchange(owner.accessToken)).code, 4403);
});

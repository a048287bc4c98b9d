import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, GET_ME, REFRESH, OWNER } from './helpers.js';

test('requests without the client headers are refused before any operation runs', async (t) => {
  const s = await startServer(t);
  const cases = [
    ['no preflight header', { 'content-type': 'application/json', 'client-type': 'native' }, /apollo-require-preflight/],
    ['preflight not "true"', { 'content-type': 'application/json', 'client-type': 'native', 'apollo-require-preflight': 'yes' }, /apollo-require-preflight/],
    ['no client-type', { 'content-type': 'application/json', 'apollo-require-preflight': 'true' }, /client-type/],
    ['client-type web', { 'content-type': 'application/json', 'apollo-require-preflight': 'true', 'client-type': 'web' }, /client-type/],
  ];
  for (const endpoint of ['main', 'billing']) {
    for (const [label, headers, pattern] of cases) {
      const r = await s.gql('mutation Login($input: LoginInput!) { login(input: $input) { accessToken } }', { input: OWNER }, { headers, endpoint });
      assert.equal(r.status, 400, `${endpoint}: ${label}`);
      assert.equal(r.json.errors[0].extensions.code, 'BAD_REQUEST');
      assert.match(r.json.errors[0].message, pattern);
    }
  }
  // Nothing was logged in: the refused requests never reached the resolver.
  const sessions = await s.control('GET', '/records/sessions');
  assert.equal(sessions.json.records.length, 0);
});

test('each unauthorized form answers as configured', async (t) => {
  const s = await startServer(t);
  const { accessToken } = await s.login();
  await s.control('POST', '/expire-token', { token: accessToken });
  const forms = {
    standard: [200, { errors: [{ message: 'Unauthorized', extensions: { code: 'UNAUTHENTICATED' } }], data: null }],
    message: [200, { errors: [{ message: 'Unauthorized' }], data: null }],
    code: [200, { errors: [{ message: 'jwt expired', extensions: { code: 'UNAUTHENTICATED' } }], data: null }],
    httpExtension: [200, { errors: [{ message: 'Access denied', extensions: { http: { status: 401 } } }], data: null }],
    http401: [401, { statusCode: 401, message: 'Unauthorized' }],
    unauthenticatedMessage: [200, { errors: [{ message: 'User is unauthenticated' }], data: null }],
  };
  for (const [form, [status, body]] of Object.entries(forms)) {
    assert.equal((await s.control('POST', '/settings', { unauthorizedForm: form })).status, 200);
    const r = await s.gql(GET_ME, {}, { token: accessToken });
    assert.equal(r.status, status, form);
    assert.deepEqual(r.json, body, form);
  }
  assert.equal((await s.control('POST', '/settings', { unauthorizedForm: 'bogus' })).status, 400);
});

test('tokens: missing, forged, expired by lifetime, expired by test control, revoked by logout', async (t) => {
  const s = await startServer(t);
  await s.control('POST', '/settings', { unauthorizedForm: 'code' });
  const reason = async (token) => {
    const r = await s.gql(GET_ME, {}, { token });
    return r.json.data?.me ? 'ok' : r.json.errors[0].message;
  };
  const first = await s.login();
  assert.equal(await reason(first.accessToken), 'ok');
  assert.equal(await reason(undefined), 'No auth token');
  const [h, p] = first.accessToken.split('.');
  const forged = JSON.parse(Buffer.from(p, 'base64url'));
  forged.sub = 2;
  assert.equal(await reason(`${h}.${Buffer.from(JSON.stringify(forged)).toString('base64url')}.${first.accessToken.split('.')[2]}`), 'invalid signature');

  // Lifetime.
  await s.control('POST', '/settings', { accessTokenTtlSeconds: 1 });
  const shortLived = await s.login();
  assert.equal(await reason(shortLived.accessToken), 'ok');
  await new Promise((r) => setTimeout(r, 1100));
  assert.equal(await reason(shortLived.accessToken), 'jwt expired');
  await s.control('POST', '/settings', { accessTokenTtlSeconds: 900 });

  // By e-mail: every token issued so far, not the ones issued afterwards.
  await s.control('POST', '/expire-token', { userEmail: 'OWNER@velto.test' });
  assert.equal(await reason(first.accessToken), 'jwt expired');
  await new Promise((r) => setTimeout(r, 5));
  const later = await s.login();
  assert.equal(await reason(later.accessToken), 'ok');

  // Logout ends the session of its token: access and refresh token alike.
  const out = await s.gql('mutation Logout($fcmToken: String) { logout(fcmToken: $fcmToken) { message id } }', {}, { token: later.accessToken });
  assert.deepEqual(out.json.data.logout, { message: 'Logged out successfully', id: 1 });
  assert.equal(await reason(later.accessToken), 'session revoked');
  const refresh = await s.gql(REFRESH, { input: { refreshToken: later.refreshToken } });
  assert.equal(refresh.json.errors[0].message, 'Invalid refresh token');
});

test('refresh rotates the pair and the presented refresh token stops working', async (t) => {
  const s = await startServer(t);
  const first = await s.login();
  await s.control('POST', '/expire-token', { token: first.accessToken });

  const r1 = await s.gql(REFRESH, { input: { refreshToken: first.refreshToken } });
  const second = r1.json.data.refreshAccessToken;
  assert.ok(second.accessToken && second.refreshToken);
  assert.notEqual(second.refreshToken, first.refreshToken);
  assert.equal((await s.gql(GET_ME, {}, { token: second.accessToken })).json.data.me.email, 'owner@velto.test');

  const reused = await s.gql(REFRESH, { input: { refreshToken: first.refreshToken } });
  assert.equal(reused.json.data.refreshAccessToken, null);
  assert.equal(reused.json.errors[0].message, 'Invalid refresh token');
  assert.equal(reused.json.errors[0].extensions.code, 'UNAUTHENTICATED');

  const r3 = await s.gql(REFRESH, { input: { refreshToken: second.refreshToken } });
  assert.ok(r3.json.data.refreshAccessToken.accessToken);
  // The input is nullable; no token at all is an error answer, not a crash.
  const none = await s.gql(REFRESH, { input: null });
  assert.equal(none.json.errors[0].message, 'Refresh token is required');
});

test('the journal masks tokens, passwords and refresh tokens', async (t) => {
  const s = await startServer(t);
  const pair = await s.login();
  await s.gql(GET_ME, {}, { token: pair.accessToken });
  await s.gql(REFRESH, { input: { refreshToken: pair.refreshToken } });
  const { entries } = (await s.control('GET', '/journal')).json;
  const text = JSON.stringify(entries);
  for (const secret of [OWNER.password, pair.accessToken, pair.refreshToken]) assert.ok(!text.includes(secret));
  const me = entries.find((e) => e.operationName === 'GetMe');
  assert.equal(me.headers.authorization, 'Bearer ***');
  assert.equal(me.response.data.me.email, 'owner@velto.test');
  assert.deepEqual(entries.find((e) => e.operationName === 'Login').variables.input, { email: 'owner@velto.test', password: '***' });
});

import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { startServer, GET_ME, CLIENT_HEADERS } from './helpers.js';

const CREATE = 'mutation CreateBranch($input: CreateBranchInput!) { createBranch(input: $input) { id message } }';
const BRANCHES = 'query GetBranches($input: getBranchInput!) { getBranches(input: $input) { id name } }';
const newBranch = (name) => ({ input: { name, branchTypeId: 1, countryId: 1, address: 'Patan', phone: '' } });

// A raw request, so that a dropped connection shows as such.
function rawPost(port, body, headers) {
  return new Promise((resolve) => {
    const req = http.request({ host: '127.0.0.1', port, path: '/', method: 'POST', headers }, (res) => {
      let text = '';
      res.on('data', (c) => (text += c));
      res.on('end', () => resolve({ status: res.statusCode, text }));
    });
    req.on('error', (err) => resolve({ error: err.code ?? err.message }));
    req.end(JSON.stringify(body));
  });
}

test('injected faults answer as their kind says, for the named operation only, as often as asked', async (t) => {
  const s = await startServer(t);
  const { accessToken } = await s.login();
  const cases = [
    ['http401', (r) => r.status === 401 && r.json.statusCode === 401],
    ['http500', (r) => r.status === 500 && r.headers.get('content-type').startsWith('text/html') && r.text.includes('500 Internal Server Error')],
    ['http502', (r) => r.status === 502 && r.text.includes('<html>') && r.json === null],
    ['graphqlError', (r) => r.status === 200 && r.json.data === null && r.json.errors[0].message === 'Internal server error'],
    ['unauthorized:httpExtension', (r) => r.json.errors[0].extensions.http.status === 401],
    ['unauthorized:http401', (r) => r.status === 401],
    ['partialData', (r) => r.json.data.me.id === 1 && r.json.errors[0].path[0] === 'me'],
  ];
  for (const [kind, check] of cases) {
    await s.control('POST', '/faults', { operation: 'GetMe', kind, failNext: 2 });
    // Another operation is untouched.
    assert.ok((await s.gql(BRANCHES, { input: {} }, { token: accessToken })).json.data.getBranches, kind);
    for (let i = 0; i < 2; i++) assert.ok(check(await s.gql(GET_ME, {}, { token: accessToken })), `${kind} #${i + 1}`);
    assert.equal((await s.gql(GET_ME, {}, { token: accessToken })).json.data.me.id, 1, `${kind} used up`);
  }
  assert.equal((await s.control('POST', '/faults', { kind: 'explode' })).status, 400);
});

test('skip lets the first matching requests through before the fault applies', async (t) => {
  const s = await startServer(t);
  const { accessToken } = await s.login();
  await s.control('POST', '/faults', { operation: 'GetMe', kind: 'graphqlError', skip: 1 });
  assert.equal((await s.gql(GET_ME, {}, { token: accessToken })).json.data.me.id, 1, 'first passes');
  assert.equal((await s.gql(GET_ME, {}, { token: accessToken })).json.data, null, 'second fails');
  assert.equal((await s.gql(GET_ME, {}, { token: accessToken })).json.data.me.id, 1, 'used up');
});

test('a delay holds the answer; commitThenDrop runs the operation and drops the connection', async (t) => {
  const s = await startServer(t);
  const { accessToken } = await s.login();
  await s.control('POST', '/faults', { operation: 'GetMe', delayMs: 300 });
  const started = Date.now();
  assert.equal((await s.gql(GET_ME, {}, { token: accessToken })).json.data.me.id, 1);
  assert.ok(Date.now() - started >= 290);

  await s.control('POST', '/faults', { operation: 'CreateBranch', kind: 'commitThenDrop' });
  const r = await rawPost(s.app.ports.main, { query: CREATE, variables: newBranch('Dropped Branch') }, { ...CLIENT_HEADERS, authorization: `Bearer ${accessToken}` });
  assert.equal(r.error, 'ECONNRESET');
  const names = (await s.gql(BRANCHES, { input: { perPage: 100 } }, { token: accessToken })).json.data.getBranches.map((b) => b.name);
  assert.ok(names.includes('Dropped Branch'), 'the mutation was committed');
  const journal = (await s.control('GET', '/journal?operation=CreateBranch')).json.entries;
  assert.equal(journal[0].dropped, true);
});

test('faults can target the billing endpoint and the side endpoints; reset returns to the seed', async (t) => {
  const s = await startServer(t);
  const { accessToken } = await s.login();
  await s.control('POST', '/faults', { rules: [{ endpoint: 'billing', kind: 'http502' }, { endpoint: 'config', kind: 'http503' }] });
  assert.equal((await s.gql(GET_ME, {}, { token: accessToken })).status, 200, 'main endpoint not affected');
  assert.equal((await s.gql('query Devices($branchId: Int!) { devices(branchId: $branchId) { id } }', { branchId: 1 }, { token: accessToken, endpoint: 'billing' })).status, 502);
  assert.equal((await fetch(`${s.base('config')}/`)).status, 503);
  assert.equal((await fetch(`${s.base('config')}/`)).status, 200);

  await s.gql(CREATE, newBranch('Temporary'), { token: accessToken });
  await s.control('POST', '/faults', { operation: 'GetMe', kind: 'http500', always: true });
  await s.control('POST', '/reset');
  assert.deepEqual((await s.control('GET', '/faults')).json.faults, []);
  const fresh = await s.login();
  assert.equal((await s.gql(GET_ME, {}, { token: fresh.accessToken })).status, 200);
  assert.equal((await s.gql(GET_ME, {}, { token: accessToken })).json.errors[0].message, 'Unauthorized', 'sessions are gone');
  const names = (await s.gql(BRANCHES, { input: { perPage: 100 } }, { token: fresh.accessToken })).json.data.getBranches.map((b) => b.name);
  assert.deepEqual(names, ['Velto Restaurant', 'Velto Mart']);
});

test('a held request is answered only when released, after requests that came later', async (t) => {
  const s = await startServer(t);
  const { accessToken } = await s.login();
  await s.control('POST', '/faults', { operation: 'GetMe', hold: true });
  let heldAnswered = false;
  const held = s.gql(GET_ME, {}, { token: accessToken }).then((r) => {
    heldAnswered = true;
    return r;
  });
  while ((await s.control('GET', '/journal?operation=GetMe')).json.entries.length === 0) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.equal((await s.gql(GET_ME, {}, { token: accessToken })).json.data.me.id, 1, 'a later request passes');
  assert.equal(heldAnswered, false);
  assert.equal((await s.control('POST', '/faults/release')).json.released, 1);
  assert.equal((await held).json.data.me.id, 1);
  assert.equal((await s.control('POST', '/faults', { operation: 'GetMe' })).status, 400, 'a rule needs a kind, a delay or hold');
});

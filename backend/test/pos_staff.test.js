import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './helpers.js';

const PASSWORD = 'Velto@123';
const BRANCHES = `query GetBranches($input: getBranchInput!) { getBranches(input: $input) { id name } }`;
const PERMISSIONS = `query MyPermissions($branchId: Int!) { myPermissions(branchId: $branchId) { role } }`;
const DEVICE = `id deviceId deviceName deviceType devicePrefix branchId isOfflineBillingEnabled status lastSyncAt lastSerialSynced createdAt`;
const REGISTER = `mutation RegisterDevice($input: RegisterDeviceInput!) { registerDevice(input: $input) { id deviceId secret name branchId isOfflineBillingEnabled } }`;
const MARK_READY = `mutation MarkDeviceReady($input: MarkDeviceReadyInput!) { markDeviceReady(input: $input) { ${DEVICE} } }`;
const DETAIL = `query GetDeviceDetail($deviceId: String!, $branchId: Int!) { device(deviceId: $deviceId, branchId: $branchId) { ${DEVICE} } }`;
const SUSPEND = `mutation SuspendDevice($deviceId: String!, $branchId: Int!) { suspendDevice(deviceId: $deviceId, branchId: $branchId) { ${DEVICE} } }`;

test('the counter staff of the demo belong to the branches their POS log-in is checked against', async (t) => {
  const s = await startServer(t);
  const cases = [
    ['cashier@velto.test', [1]],
    ['waiter@velto.test', [1]],
    ['martstaff@velto.test', [2]],
  ];
  for (const [email, expected] of cases) {
    const { accessToken } = await s.login(email, PASSWORD);
    const r = await s.gql(BRANCHES, { input: { perPage: 100 } }, { token: accessToken });
    assert.deepEqual(r.json.data.getBranches.map((b) => b.id), expected, email);
    const role = await s.gql(PERMISSIONS, { branchId: expected[0] }, { token: accessToken });
    assert.equal(role.json.data.myPermissions.role.toLowerCase(), 'staff', email);
  }
  // The mart's staff member is no member of the restaurant.
  const { accessToken } = await s.login('martstaff@velto.test', PASSWORD);
  const refused = await s.gql(PERMISSIONS, { branchId: 1 }, { token: accessToken });
  assert.ok(refused.json.errors?.length, 'permissions of a foreign branch are refused');
});

test('a device is registered, activated only with its own secret, refreshed and suspended', async (t) => {
  const s = await startServer(t);
  const { accessToken: owner } = await s.login();
  const billing = (query, variables, token = owner) => s.gql(query, variables, { token, endpoint: 'billing' });

  const registered = (await billing(REGISTER, { input: { branchId: 1, deviceName: 'Front Counter', isOfflineBillingEnabled: true } })).json.data.registerDevice;
  assert.ok(registered.secret && registered.deviceId);
  assert.equal(registered.name, 'Front Counter');

  const wrong = await billing(MARK_READY, { input: { deviceId: registered.deviceId, secret: 'not-the-secret', branchId: 1 } });
  assert.equal(wrong.json.errors[0].message, 'Invalid device secret');

  const ready = (await billing(MARK_READY, { input: { deviceId: registered.deviceId, secret: registered.secret, branchId: 1 } })).json.data.markDeviceReady;
  assert.equal(ready.status, 'ACTIVE');
  assert.ok(!('secret' in ready), 'the secret is given out only at registration');

  const detail = (await billing(DETAIL, { deviceId: registered.deviceId, branchId: 1 })).json.data.device;
  assert.equal(detail.status, 'ACTIVE');

  // Staff may not manage devices; the owner may suspend.
  const { accessToken: cashier } = await s.login('cashier@velto.test', PASSWORD);
  const denied = await billing(SUSPEND, { deviceId: registered.deviceId, branchId: 1 }, cashier);
  assert.equal(denied.json.errors[0].message, 'You do not have permission to manage billing devices');
  const suspended = (await billing(SUSPEND, { deviceId: registered.deviceId, branchId: 1 })).json.data.suspendDevice;
  assert.equal(suspended.status, 'SUSPENDED');

  // The server keeps only a digest of the secret.
  const stored = JSON.stringify((await s.control('GET', '/records/billingDevices')).json);
  assert.ok(!stored.includes(registered.secret));
});

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './helpers.js';

const PERMS = 'query MyPermissions($branchId: Int!) { myPermissions(branchId: $branchId) { billingPermissions permissions role platformMessage } }';
const BRANCHES = 'query GetBranches($input: getBranchInput!) { getBranches(input: $input) { id name userId branchTypeId } }';
const DEVICE_FIELDS = 'id deviceId deviceName deviceType devicePrefix branchId isOfflineBillingEnabled status lastSyncAt lastSerialSynced createdAt';
const REGISTER = 'mutation RegisterDevice($input: RegisterDeviceInput!) { registerDevice(input: $input) { id deviceId secret name branchId isOfflineBillingEnabled } }';
const DEVICES = `query Devices($branchId: Int!) { devices(branchId: $branchId) { ${DEVICE_FIELDS} } }`;
const READY = `mutation MarkDeviceReady($input: MarkDeviceReadyInput!) { markDeviceReady(input: $input) { ${DEVICE_FIELDS} } }`;
const SUSPEND = `mutation SuspendDevice($deviceId: String!, $branchId: Int!) { suspendDevice(deviceId: $deviceId, branchId: $branchId) { ${DEVICE_FIELDS} } }`;
const DETAIL = `query GetDeviceDetail($deviceId: String!, $branchId: Int!) { device(deviceId: $deviceId, branchId: $branchId) { ${DEVICE_FIELDS} } }`;

test('branches and roles: each user sees the branches they belong to, with their role', async (t) => {
  const s = await startServer(t);
  const owner = await s.login();
  const staff = await s.login('staff@velto.test', 'Velto@123');
  assert.deepEqual((await s.gql(BRANCHES, { input: { perPage: 100 } }, { token: owner.accessToken })).json.data.getBranches.map((b) => [b.id, b.branchTypeId]), [[1, 1], [2, 2]]);
  assert.deepEqual((await s.gql(BRANCHES, { input: { perPage: 100 } }, { token: staff.accessToken })).json.data.getBranches.map((b) => b.id), [1]);

  const types = (await s.gql('query GetBranchTypes { branch { types { id shortName } } }', {}, { token: owner.accessToken })).json.data.branch.types;
  assert.deepEqual(types.map((x) => x.shortName), ['RESTAURANT', 'MART']);

  const ownerPerms = (await s.gql(PERMS, { branchId: 2 }, { token: owner.accessToken })).json.data.myPermissions;
  assert.equal(ownerPerms.role, 'Owner');
  assert.equal(ownerPerms.permissions.length, 21);
  assert.ok(ownerPerms.billingPermissions.includes('MANAGE_CBMS'));
  const staffPerms = (await s.gql(PERMS, { branchId: 1 }, { token: staff.accessToken })).json.data.myPermissions;
  assert.equal(staffPerms.role, 'Staff');
  assert.ok(!staffPerms.permissions.includes('MANAGE_ORDER_TYPES') && !staffPerms.billingPermissions.includes('MANAGE_DEVICE'));
  assert.equal((await s.gql(PERMS, { branchId: 2 }, { token: staff.accessToken })).json.errors[0].message, 'You are not a member of this branch');

  // Creating, editing (allowed to owners and managers) and deleting (owners only).
  const CREATE = 'mutation CreateBranch($input: CreateBranchInput!) { createBranch(input: $input) { id message } }';
  assert.equal((await s.gql(CREATE, { input: { name: 'X', branchTypeId: 9, countryId: 1, address: '', phone: '' } }, { token: staff.accessToken })).json.errors[0].message, 'Invalid branch type');
  const created = (await s.gql(CREATE, { input: { name: ' Staff Cafe ', branchTypeId: 1, countryId: 1, address: '', phone: '' } }, { token: staff.accessToken })).json.data.createBranch;
  assert.equal(created.message, 'Branch created successfully');
  assert.equal((await s.gql(PERMS, { branchId: created.id }, { token: staff.accessToken })).json.data.myPermissions.role, 'Owner');
  const EDIT = 'mutation EditBranch($editBranchId: Int!, $input: EditBranchInput!) { editBranch(id: $editBranchId, input: $input) { message id } }';
  assert.equal((await s.gql(EDIT, { editBranchId: 1, input: { name: 'Mine' } }, { token: staff.accessToken })).json.errors[0].extensions.code, 'FORBIDDEN');
  const DELETE = 'mutation DeleteBranch($deleteBranchId: Int!) { deleteBranch(id: $deleteBranchId) { id message } }';
  const manager = await s.login('manager@velto.test', 'Velto@123');
  assert.equal((await s.gql(EDIT, { editBranchId: 1, input: { description: 'Renovated' } }, { token: manager.accessToken })).json.data.editBranch.message, 'Branch updated successfully');
  assert.equal((await s.gql(DELETE, { deleteBranchId: 1 }, { token: manager.accessToken })).json.errors[0].message, 'Only the owner can delete this branch');
  assert.equal((await s.gql(DELETE, { deleteBranchId: created.id }, { token: staff.accessToken })).json.data.deleteBranch.message, 'Branch deleted successfully');
  assert.deepEqual((await s.gql(BRANCHES, { input: {} }, { token: staff.accessToken })).json.data.getBranches.map((b) => b.id), [1]);
});

test('billing devices: register, activate with the secret, suspend', async (t) => {
  const s = await startServer(t);
  const { accessToken } = await s.login();
  const billing = (q, v, token = accessToken) => s.gql(q, v, { token, endpoint: 'billing' });

  const noProfile = await billing(REGISTER, { input: { branchId: 2, deviceName: 'Mart till', isOfflineBillingEnabled: false } });
  assert.match(noProfile.json.errors[0].message.toLowerCase(), /no branchbillingprofile/);

  const reg = (await billing(REGISTER, { input: { branchId: 1, deviceName: 'Counter 1', isOfflineBillingEnabled: true } })).json.data.registerDevice;
  assert.equal(reg.name, 'Counter 1');
  assert.ok(reg.secret.length >= 32);
  const listed = (await billing(DEVICES, { branchId: 1 })).json.data.devices;
  assert.equal(listed.length, 1);
  assert.equal(listed[0].status, 'PENDINGACK');
  assert.equal(listed[0].deviceId, reg.deviceId);

  const staff = await s.login('staff@velto.test', 'Velto@123');
  assert.equal((await billing(READY, { input: { deviceId: reg.deviceId, secret: reg.secret, branchId: 1 } }, staff.accessToken)).json.errors[0].extensions.code, 'FORBIDDEN');
  assert.equal((await billing(READY, { input: { deviceId: reg.deviceId, secret: 'nope', branchId: 1 } })).json.errors[0].message, 'Invalid device secret');
  const ready = (await billing(READY, { input: { deviceId: reg.deviceId, secret: reg.secret, branchId: 1 } })).json.data.markDeviceReady;
  assert.equal(ready.status, 'ACTIVE');
  assert.ok(ready.lastSyncAt);

  const suspended = (await billing(SUSPEND, { deviceId: reg.deviceId, branchId: 1 })).json.data.suspendDevice;
  assert.equal(suspended.status, 'SUSPENDED');
  assert.equal((await billing(DETAIL, { deviceId: reg.deviceId, branchId: 1 })).json.data.device.status, 'SUSPENDED');
  assert.equal((await billing(READY, { input: { deviceId: reg.deviceId, secret: reg.secret, branchId: 1 } })).json.errors[0].message, 'Device is suspended');
  assert.equal((await billing(DETAIL, { deviceId: 'DEV-NONE', branchId: 1 })).json.data.device, null);
  // The secret is never stored as such.
  assert.ok(!JSON.stringify((await s.control('GET', '/records/billingDevices')).json).includes(reg.secret));
});

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './helpers.js';

const LIST = 'query ListDomains($input: getDomainInput!) { listDomains(input: $input) { id domainName isActive isArchived isPrimary createdAt } }';
const INSERT = 'mutation InsertBranchDomain($input: BranchDomainInput!) { insertBranchDomain(input: $input) { id message } }';
const UPDATE = 'mutation UpdateBranchDomain($input: UpdateBranchDomainInput!) { updateBranchDomain(input: $input) { message id } }';
const DELETE = 'mutation DeleteBranchDomain($deleteBranchDomainId: Int!) { deleteBranchDomain(id: $deleteBranchDomainId) { message id } }';

test('domains: list, add, rename and delete under the management permission', async (t) => {
  const s = await startServer(t);
  const { accessToken: token } = await s.login();
  const names = async (branchId = 1) =>
    (await s.gql(LIST, { input: { branchId, perPage: 100 } }, { token })).json.data.listDomains.map((d) => [d.domainName, d.isPrimary]);
  assert.deepEqual(await names(), [['veltorestaurant.velto.example.com', true], ['order.veltorestaurant.example.com', false]]);
  assert.deepEqual(await names(2), []);

  // The first domain of a branch is its primary one; names are trimmed and lower-cased.
  const first = (await s.gql(INSERT, { input: { branchId: 2, domainName: '  VeltoMart.velto.example.com ' } }, { token })).json.data.insertBranchDomain;
  assert.equal(first.message, 'Domain added successfully');
  const second = (await s.gql(INSERT, { input: { branchId: 2, domainName: 'shop.veltomart.example.com' } }, { token })).json.data.insertBranchDomain;
  assert.deepEqual(await names(2), [['veltomart.velto.example.com', true], ['shop.veltomart.example.com', false]]);

  for (const [domainName, message] of [
    ['   ', 'Domain name is required'],
    ['not a host', 'Domain name is not valid'],
    ['ORDER.veltorestaurant.example.com', 'This domain is already taken'],
  ]) {
    assert.equal((await s.gql(INSERT, { input: { branchId: 2, domainName } }, { token })).json.errors[0].message, message);
  }

  const renamed = await s.gql(UPDATE, { input: { id: second.id, domainName: 'store.veltomart.example.com' } }, { token });
  assert.equal(renamed.json.data.updateBranchDomain.message, 'Domain updated successfully');
  assert.equal((await s.gql(DELETE, { deleteBranchDomainId: first.id }, { token })).json.errors[0].message, 'The primary domain cannot be deleted');
  assert.equal((await s.gql(DELETE, { deleteBranchDomainId: second.id }, { token })).json.data.deleteBranchDomain.message, 'Domain deleted successfully');
  assert.equal((await s.gql(DELETE, { deleteBranchDomainId: second.id }, { token })).json.errors[0].extensions.code, 'NOT_FOUND');
  assert.deepEqual(await names(2), [['veltomart.velto.example.com', true]]);

  // Staff may read the list but change nothing; a branch the user is not in stays closed.
  const staff = (await s.login('staff@velto.test', 'Velto@123')).accessToken;
  assert.equal((await s.gql(LIST, { input: { branchId: 1, perPage: 100 } }, { token: staff })).json.data.listDomains.length, 2);
  assert.equal((await s.gql(INSERT, { input: { branchId: 1, domainName: 'x.example.com' } }, { token: staff })).json.errors[0].extensions.code, 'FORBIDDEN');
  assert.equal((await s.gql(UPDATE, { input: { id: 2, domainName: 'x.example.com' } }, { token: staff })).json.errors[0].extensions.code, 'FORBIDDEN');
  assert.equal((await s.gql(DELETE, { deleteBranchDomainId: 2 }, { token: staff })).json.errors[0].extensions.code, 'FORBIDDEN');
  assert.equal((await s.gql(LIST, { input: { branchId: 2, perPage: 100 } }, { token: staff })).json.errors[0].message, 'You are not a member of this branch');
});

test('domains: a creation retried with its key after a dropped answer makes one domain; faults and journal apply', async (t) => {
  const s = await startServer(t);
  const { accessToken: token } = await s.login();
  const input = { branchId: 1, domainName: 'menu.veltorestaurant.example.com', idempotencyKey: 'add-1' };

  await s.control('POST', '/faults', { operation: 'InsertBranchDomain', kind: 'commitThenDrop' });
  await assert.rejects(s.gql(INSERT, { input }, { token }));
  const again = (await s.gql(INSERT, { input }, { token })).json.data.insertBranchDomain;
  const list = (await s.gql(LIST, { input: { branchId: 1, perPage: 100 } }, { token })).json.data.listDomains;
  assert.equal(list.filter((d) => d.domainName === input.domainName).length, 1);
  assert.equal(again.id, list.find((d) => d.domainName === input.domainName).id);
  // The same key for another name is refused rather than answered with the first domain.
  const other = await s.gql(INSERT, { input: { ...input, domainName: 'other.example.com' } }, { token });
  assert.equal(other.json.errors[0].message, 'Idempotency key was already used for another domain');

  await s.control('POST', '/faults', { operation: 'ListDomains', kind: 'graphqlError', failNext: 2 });
  assert.ok((await s.gql(LIST, { input: { branchId: 1 } }, { token })).json.errors);
  assert.ok((await s.gql(LIST, { input: { branchId: 1 } }, { token })).json.errors);
  assert.ok((await s.gql(LIST, { input: { branchId: 1 } }, { token })).json.data.listDomains);

  const journal = (await s.control('GET', '/journal?operation=InsertBranchDomain')).json.entries;
  assert.ok(journal.length >= 3);
  assert.equal(journal[0].variables.input.idempotencyKey, 'add-1');
});

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './helpers.js';

// The documents as the desktop client sends them.
const BRANCHES = `query GetBranches($input: getBranchInput!) { getBranches(input: $input) {
  id name userId branchTypeId countryId address description phone latitude longitude logo createdAt updatedAt } }`;
const SETTINGS = `query Settings { settings { settings { id name isoCode currencies { id name isoCode symbol } countryCallingCodes { id callingCode } } } }`;
const CREATE = 'mutation CreateBranch($input: CreateBranchInput!) { createBranch(input: $input) { id message } }';
const EDIT = 'mutation EditBranch($editBranchId: Int!, $input: EditBranchInput!) { editBranch(id: $editBranchId, input: $input) { message id } }';
const DELETE = 'mutation DeleteBranch($deleteBranchId: Int!) { deleteBranch(id: $deleteBranchId) { id message } }';
const UPLOAD = 'mutation UploadFile($file: Upload!) { uploadFile(file: $file) { url } }';

async function uploadLogo(s, token) {
  const form = new FormData();
  form.append('operations', JSON.stringify({ query: UPLOAD, variables: { file: null } }));
  form.append('map', JSON.stringify({ 0: ['variables.file'] }));
  form.append('0', new Blob([Buffer.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3])], { type: 'image/jpeg' }), 'logo.png');
  const res = await fetch(`${s.base('main')}/user-service/`, {
    method: 'POST',
    headers: { authorization: `Bearer ${token}`, 'client-type': 'native', 'apollo-require-preflight': 'true' },
    body: form,
  });
  return (await res.json()).data.uploadFile.url;
}

test('the country list carries currencies and calling codes', async (t) => {
  const s = await startServer(t);
  const countries = (await s.gql(SETTINGS)).json.data.settings.settings;
  assert.deepEqual(countries.map((c) => [c.id, c.name, c.currencies[0].isoCode, c.countryCallingCodes[0].callingCode]), [
    [1, 'Nepal', 'NPR', '+977'],
    [2, 'India', 'INR', '+91'],
  ]);
});

test('a mart with a logo: created, listed with its country, renamed without losing country or logo, deleted', async (t) => {
  const s = await startServer(t);
  const { accessToken: token } = await s.login();
  const list = async () => (await s.gql(BRANCHES, { input: { perPage: 100 } }, { token })).json.data.getBranches;

  const logo = await uploadLogo(s, token);
  const input = { name: 'Lakeside Mart', branchTypeId: 2, countryId: 2, address: 'Lakeside, Pokhara', phone: '9800000001', logo };
  const created = (await s.gql(CREATE, { input }, { token })).json.data.createBranch;
  assert.equal(created.message, 'Branch created successfully');
  const mart = (await list()).find((b) => b.id === created.id);
  assert.equal(mart.countryId, 2);
  assert.equal(mart.logo, logo);
  assert.equal(mart.description, null);
  assert.equal(mart.userId, 1);

  // The form sends every field again; without a new logo the logo key is left out.
  const { logo: _, ...withoutLogo } = input;
  const edited = (await s.gql(EDIT, { editBranchId: created.id, input: { ...withoutLogo, name: 'Lakeside Mart II' } }, { token })).json.data.editBranch;
  assert.deepEqual(edited, { message: 'Branch updated successfully', id: created.id });
  const renamed = (await list()).find((b) => b.id === created.id);
  assert.equal(renamed.name, 'Lakeside Mart II');
  assert.equal(renamed.countryId, 2);
  assert.equal(renamed.logo, logo);
  assert.equal(renamed.branchTypeId, 2);

  // Unknown countries and types are refused on edit as on creation.
  assert.equal((await s.gql(EDIT, { editBranchId: created.id, input: { countryId: 99 } }, { token })).json.errors[0].message, 'Invalid country');
  assert.equal((await s.gql(EDIT, { editBranchId: created.id, input: { name: '  ' } }, { token })).json.errors[0].message, 'Branch name is required');

  const deleted = (await s.gql(DELETE, { deleteBranchId: created.id }, { token })).json.data.deleteBranch;
  assert.deepEqual(deleted, { id: created.id, message: 'Branch deleted successfully' });
  assert.deepEqual((await list()).map((b) => b.id), [1, 2]);
  // A deleted branch is gone for every later change.
  assert.equal((await s.gql(EDIT, { editBranchId: created.id, input: { name: 'Back' } }, { token })).json.errors[0].message, 'Branch not found');
  assert.equal((await s.gql(DELETE, { deleteBranchId: created.id }, { token })).json.errors[0].message, 'Branch not found');
});

test('branch changes need a session', async (t) => {
  const s = await startServer(t);
  const anonymous = await s.gql(CREATE, { input: { name: 'X', branchTypeId: 1, countryId: 1, address: '', phone: '' } });
  assert.ok(anonymous.json.errors?.length);
  assert.ok(!anonymous.json.data?.createBranch);
});

import test from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './helpers.js';

const UPDATE = `mutation UpdateCategory($updateCategoryId: Int!, $updateCategoryInput: UpdateCategoryInput!) {
  updateCategory(id: $updateCategoryId, input: $updateCategoryInput) { id message } }`;
const SEARCH = `query SearchCategories($branchId: Int!, $input: getCategoryInput) {
  searchCategories(branchId: $branchId, input: $input) { id name parentId level } }`;

test('a category update leaves an absent parentId as it was and clears the parent on null', async (t) => {
  const api = await startServer(t);
  const { accessToken } = await api.login();
  const q = (query, variables) => api.gql(query, variables, { token: accessToken });
  const find = async (id) => {
    const r = await q(SEARCH, { branchId: 2, input: { perPage: 1000 } });
    return r.json.data.searchCategories.find((c) => c.id === id);
  };
  // "Snacks" (15) sits under "Food" (10).
  const renamed = await q(UPDATE, { updateCategoryId: 15, updateCategoryInput: { name: 'Snack Foods' } });
  assert.equal(renamed.json.data.updateCategory.message, 'Category updated successfully');
  assert.deepEqual(await find(15), { id: 15, name: 'Snack Foods', parentId: 10, level: 2 });
  const moved = await q(UPDATE, { updateCategoryId: 15, updateCategoryInput: { parentId: 12 } });
  assert.equal(moved.json.errors, undefined);
  assert.equal((await find(15)).parentId, 12);
  const root = await q(UPDATE, { updateCategoryId: 15, updateCategoryInput: { name: 'Snack Foods', parentId: null } });
  assert.equal(root.json.errors, undefined);
  assert.deepEqual(await find(15), { id: 15, name: 'Snack Foods', parentId: null, level: 1 });
});

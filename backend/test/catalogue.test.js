import test from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './helpers.js';

const SEARCH_PRODUCTS = `query SearchProducts($searchProductsBranchId: Int!, $searchProductsInput: FilterInput) {
  searchProducts(branchId: $searchProductsBranchId, input: $searchProductsInput) {
    id name categoryId productTypeId departmentTypeId barcode updatedAt category { id name }
    images { id imageUrl isPrimary } variants { id name productDietTypeId pricings { id name currency price } } } }`;

async function owner(t) {
  const api = await startServer(t);
  const { accessToken } = await api.login();
  const q = (query, variables) => api.gql(query, variables, { token: accessToken });
  return { api, q, token: accessToken };
}

test('demo restaurant catalogue: 40 products with variants and 2-3 price lines, images served', async (t) => {
  const { q } = await owner(t);
  const r = await q(SEARCH_PRODUCTS, { searchProductsBranchId: 1, searchProductsInput: { perPage: 1000 } });
  const products = r.json.data.searchProducts;
  assert.equal(products.length, 40);
  for (const p of products) {
    assert.ok(p.variants.length >= 2, p.name);
    for (const v of p.variants) assert.ok(v.pricings.length >= 2 && v.pricings.length <= 3, `${p.name}/${v.name}`);
    assert.equal(p.category.id, p.categoryId);
    assert.equal(p.images.length, 1);
  }
  // Prices keep their paisa.
  const momo = products.find((p) => p.name === 'Chicken Momo');
  assert.equal(momo.variants[0].pricings[1].price, 200.5);
  const picture = await fetch(momo.images[0].imageUrl);
  assert.equal(picture.status, 200);
  assert.match(picture.headers.get('content-type'), /svg/);
  // Search by name, and the page size.
  const found = await q(SEARCH_PRODUCTS, { searchProductsBranchId: 1, searchProductsInput: { perPage: 1000, query: 'momo' } });
  assert.equal(found.json.data.searchProducts.length, 5);
  const firstPage = await q(SEARCH_PRODUCTS, { searchProductsBranchId: 1 });
  assert.equal(firstPage.json.data.searchProducts.length, 10);
});

test('setup data: categories with icons, menus with diet types, departments, order types, tables', async (t) => {
  const { q } = await owner(t);
  const cats = await q(`query SearchCategories($branchId: Int!, $input: getCategoryInput) { searchCategories(branchId: $branchId, input: $input) { id name parentId level icon { id name category } image { id imageUrl } } }`, { branchId: 1, input: { perPage: 1000, includeAll: false } });
  const categories = cats.json.data.searchCategories;
  assert.ok(categories.length >= 8);
  assert.ok(categories.every((c) => c.icon?.name));
  const mart = await q(`query SearchCategories($branchId: Int!, $input: getCategoryInput) { searchCategories(branchId: $branchId, input: $input) { id parentId level } }`, { branchId: 2, input: { perPage: 1000 } });
  assert.ok(mart.json.data.searchCategories.some((c) => c.level === 3 && c.parentId != null));
  const types = await q(`query SearchProductTypes($input: getProductTypeInput) { searchProductTypes(input: $input) { id name className dietTypes { id name } } }`, { input: { branchId: 1 } });
  assert.deepEqual(types.json.data.searchProductTypes.map((x) => x.name), ['Food', 'Drinks', 'Bakery']);
  assert.ok(types.json.data.searchProductTypes.every((x) => x.dietTypes.length > 0));
  const deps = await q(`query GetDepartmentTypesByBranch($branchId: Int!) { getDepartmentTypesByBranch(branchId: $branchId) { name id shortName } }`, { branchId: 1 });
  assert.deepEqual(deps.json.data.getDepartmentTypesByBranch.map((d) => d.name), ['Kitchen', 'Bar', 'Bakery']);
  const ots = await q(`query GetPublicOrderTypes($branchTypeId: Int) { getPublicOrderTypes(branchTypeId: $branchTypeId) { id name branchTypeId } }`, { branchTypeId: 1 });
  assert.deepEqual(ots.json.data.getPublicOrderTypes.map((o) => o.name), ['Dine In', 'Takeaway', 'Delivery']);
  const tables = await q(`query GetTables($branchId: Int!, $filter: PropertyFilterInput) { properties(branchId: $branchId, filter: $filter) { id name branchPropertyTypeId capacity status } }`, { branchId: 1, filter: { page: 1, perPage: 1000, query: '' } });
  const list = tables.json.data.properties;
  assert.equal(list.length, 12);
  assert.deepEqual([...new Set(list.map((p) => p.branchPropertyTypeId))].sort(), [1, 2]);
  const barcoded = await q(SEARCH_PRODUCTS, { searchProductsBranchId: 2, searchProductsInput: { perPage: 1000 } });
  assert.ok(barcoded.json.data.searchProducts.length >= 10);
  assert.ok(barcoded.json.data.searchProducts.every((p) => /^\d{13}$/.test(p.barcode)));
});

test('draft workflow: copy, existing draft id in the message, update with paisa, complete', async (t) => {
  const { q } = await owner(t);
  const copy = await q(`mutation CreateProductNewDraft($productId: Int!) { createProductNewDraft(productId: $productId) { id message } }`, { productId: 1 });
  const draftId = copy.json.data.createProductNewDraft.id;
  const again = await q(`mutation CreateProductNewDraft($productId: Int!) { createProductNewDraft(productId: $productId) { id message } }`, { productId: 1 });
  assert.equal(again.json.errors[0].message, `A draft for this product already exists with id ${draftId}`);
  const upd = await q(`mutation UpdateProductDraft($updateProductDraftId: Int!, $input: UpdateDraftProductInput!) { updateProductDraft(id: $updateProductDraftId, input: $input) { id message } }`, {
    updateProductDraftId: draftId,
    input: { name: 'Chicken Momo Deluxe', variants: [{ name: 'Steamed', pricings: [{ name: 'Dine in', currency: 'NPR', price: 199.999 }] }] },
  });
  assert.equal(upd.json.data.updateProductDraft.id, draftId);
  const done = await q(`mutation CompleteProductDraft($completeProductDraftId: Int!, $departmentTypeId: Int, $input: CompleteDraftProductInput) { completeProductDraft(id: $completeProductDraftId, departmentTypeId: $departmentTypeId, input: $input) { id message } }`, { completeProductDraftId: draftId, departmentTypeId: 1, input: {} });
  assert.equal(done.json.data.completeProductDraft.id, 1);
  const p = await q(`query Product($productId: Int!) { product(id: $productId) { name variants { name pricings { price } } } }`, { productId: 1 });
  assert.equal(p.json.data.product.name, 'Chicken Momo Deluxe');
  assert.equal(p.json.data.product.variants[0].pricings[0].price, 200);
  const drafts = await q(`query SearchProductDrafts($branchId: Int!, $input: FilterInput) { searchProductDrafts(branchId: $branchId, input: $input) { id } }`, { branchId: 1, input: { perPage: 1000 } });
  assert.equal(drafts.json.data.searchProductDrafts.length, 0);
});

test('writes are checked: staff cannot delete, tables need a name and a capacity, categories refuse a cycle', async (t) => {
  const { api, q } = await owner(t);
  const staff = await api.login('staff@velto.test');
  const denied = await api.gql(`mutation DeleteProduct($id: Int!) { deleteProduct(id: $id) { message id } }`, { id: 2 }, { token: staff.accessToken });
  assert.equal(denied.json.errors[0].message, 'You do not have permission to perform this action');
  const bad = await q(`mutation CreateProperty($input: CreatePropertyInput!) { createProperty(input: $input) { message id } }`, { input: { name: ' ', capacity: 2, branchId: 1 } });
  assert.equal(bad.json.errors[0].message, 'Table name is required');
  const cap = await q(`mutation CreateProperty($input: CreatePropertyInput!) { createProperty(input: $input) { message id } }`, { input: { name: 'Patio 1', capacity: 0, branchId: 1 } });
  assert.equal(cap.json.errors[0].message, 'Capacity must be at least 1');
  const cycle = await q(`mutation UpdateCategory($updateCategoryId: Int!, $updateCategoryInput: UpdateCategoryInput!) { updateCategory(id: $updateCategoryId, input: $updateCategoryInput) { id message } }`, { updateCategoryId: 10, updateCategoryInput: { parentId: 19 } });
  assert.equal(cycle.json.errors[0].message, 'A category cannot be placed under itself');
  const other = await q(SEARCH_PRODUCTS, { searchProductsBranchId: 99 });
  assert.equal(other.json.errors[0].message, 'Branch not found');
});

test('control command fills a branch with generated products', async (t) => {
  const { api, q } = await owner(t);
  const r = await api.control('POST', '/catalogue/fill', { branchId: 2, count: 1500 });
  assert.equal(r.status, 200);
  assert.equal(r.json.count, 1500);
  const list = await q(SEARCH_PRODUCTS, { searchProductsBranchId: 2, searchProductsInput: { perPage: 1000 } });
  const products = list.json.data.searchProducts;
  assert.equal(products.length, 1000);
  const generated = products.find((p) => p.name.startsWith('Generated'));
  assert.equal(generated.variants.length, 3);
  assert.ok(generated.variants.every((v) => v.pricings.length === 2));
  const bad = await api.control('POST', '/catalogue/fill', { branchId: 2, count: 0 });
  assert.equal(bad.status, 400);
});

test('a draft copy shows the product\'s pictures; completing it leaves the live product with the copy\'s', async (t) => {
  const { q } = await owner(t);
  const imagesOf = async (id) =>
    (await q(`query Product($productId: Int!) { product(id: $productId) { images { id imageUrl } } }`, { productId: id })).json.data.product.images;
  const before = await imagesOf(1);
  assert.ok(before.length > 0);
  const copy = await q(`mutation CreateProductNewDraft($productId: Int!) { createProductNewDraft(productId: $productId) { id message } }`, { productId: 1 });
  const draftId = copy.json.data.createProductNewDraft.id;
  const drafts = await q(`query SearchProductDrafts($branchId: Int!, $input: FilterInput) { searchProductDrafts(branchId: $branchId, input: $input) { id images { id imageUrl } } }`, { branchId: 1, input: { perPage: 1000 } });
  const copied = drafts.json.data.searchProductDrafts.find((d) => d.id === draftId).images;
  assert.deepEqual(copied.map((i) => i.imageUrl), before.map((i) => i.imageUrl));
  assert.ok(copied.every((i) => !before.some((b) => b.id === i.id)));
  // One picture removed from the copy stays removed once the copy is completed.
  await q(`mutation DeleteImage($id: Int!) { deleteImage(id: $id) }`, { id: copied[0].id });
  const done = await q(`mutation CompleteProductDraft($completeProductDraftId: Int!, $departmentTypeId: Int, $input: CompleteDraftProductInput) { completeProductDraft(id: $completeProductDraftId, departmentTypeId: $departmentTypeId, input: $input) { id message } }`, { completeProductDraftId: draftId, departmentTypeId: 1, input: {} });
  assert.equal(done.json.data.completeProductDraft.id, 1);
  const after = await imagesOf(1);
  assert.deepEqual(after.map((i) => i.id), copied.slice(1).map((i) => i.id));
});

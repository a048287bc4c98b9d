// Products with variants and price lines, product drafts, product types (menus) with diet types,
// department types and order types.
import { userError, requireUser, requireMember, forbidden, notFound } from '../../graphql/errors.js';
import { hasPermission } from './rbac.js';
import { fileUrl } from '../../demo/images.js';

export const collections = ['products', 'variants', 'pricings', 'productImages', 'productTypes', 'dietTypes', 'departmentTypes', 'orderTypes'];

const DEFAULT_PER_PAGE = 10;
const now = () => new Date().toISOString();

// Prices keep their paisa: two decimals, never truncated.
export const roundPrice = (value) => (value == null ? null : Math.round(Number(value) * 100) / 100);

function page(list, input) {
  const perPage = Math.max(1, input?.perPage ?? DEFAULT_PER_PAGE);
  const pageNo = Math.max(1, input?.page ?? 1);
  return list.slice((pageNo - 1) * perPage, pageNo * perPage);
}

function requirePermission(ctx, user, branchId, permission) {
  const { member } = requireMember(ctx, user, branchId);
  if (!hasPermission(member, permission)) throw forbidden();
}

function productOf(ctx, id, { draft } = {}) {
  const product = ctx.app.store.collection('products').get(id);
  if (!product || product.deleted) throw notFound(draft ? 'Product draft not found' : 'Product not found');
  if (draft === true && !product.isDraft) throw notFound('Product draft not found');
  return product;
}

function touch(store, productId) {
  const product = store.collection('products').get(productId);
  if (product) store.collection('products').update(productId, { updatedAt: now(), version: (product.version ?? 1) + 1 });
}

const variantsOf = (store, productId) => store.collection('variants').filter((v) => v.productId === productId).sort((a, b) => a.id - b.id);
const pricingsOf = (store, variantId) => store.collection('pricings').filter((p) => p.variantId === variantId).sort((a, b) => a.id - b.id);

function removeVariant(store, variantId) {
  for (const p of pricingsOf(store, variantId)) store.collection('pricings').remove(p.id);
  store.collection('variants').remove(variantId);
}

function removeProduct(store, productId) {
  for (const v of variantsOf(store, productId)) removeVariant(store, v.id);
  for (const i of store.collection('productImages').filter((i) => i.productId === productId)) store.collection('productImages').remove(i.id);
  store.collection('products').remove(productId);
}

function checkName(name) {
  if (name != null && !String(name).trim()) throw userError('Product name is required');
}

function checkPrice(price) {
  if (price != null && (!Number.isFinite(price) || price < 0)) throw userError('Price must be zero or more');
}

// Writes the variants of a draft as given: listed variants (and price lines) are kept or created, the
// others removed.
function writeVariants(store, productId, variants) {
  const at = now();
  const keep = new Set();
  for (const input of variants) {
    if (!String(input.name ?? '').trim()) throw userError('Variant name is required');
    let variant = input.id ? store.collection('variants').get(input.id) : null;
    if (variant && variant.productId !== productId) variant = null;
    const fields = { name: input.name.trim(), productDietTypeId: input.productDietTypeId ?? null };
    if (variant) {
      store.collection('variants').update(variant.id, { ...fields, version: (variant.version ?? 1) + 1, updatedAt: at });
    } else {
      variant = store.collection('variants').insert({ ...fields, productId, baseVariantId: null, version: 1, createdAt: at, updatedAt: at });
    }
    keep.add(variant.id);
    const keepPricings = new Set();
    for (const p of input.pricings ?? []) {
      checkPrice(p.price);
      let pricing = p.id ? store.collection('pricings').get(p.id) : null;
      if (pricing && pricing.variantId !== variant.id) pricing = null;
      const values = { name: p.name ?? null, currency: p.currency ?? 'NPR', price: roundPrice(p.price ?? 0) };
      if (pricing) {
        store.collection('pricings').update(pricing.id, { ...values, version: (pricing.version ?? 1) + 1, updatedAt: at });
      } else {
        pricing = store.collection('pricings').insert({ ...values, variantId: variant.id, basePricingId: null, version: 1, createdAt: at, updatedAt: at });
      }
      keepPricings.add(pricing.id);
    }
    if (input.pricings) for (const p of pricingsOf(store, variant.id)) if (!keepPricings.has(p.id)) store.collection('pricings').remove(p.id);
  }
  for (const v of variantsOf(store, productId)) if (!keep.has(v.id)) removeVariant(store, v.id);
}

function applyDraftInput(ctx, draft, input) {
  const { store } = ctx.app;
  checkName(input.name);
  const patch = {};
  for (const key of ['name', 'description', 'barcode', 'productTypeId', 'categoryId', 'departmentTypeId']) {
    if (input[key] !== undefined) patch[key] = typeof input[key] === 'string' ? input[key].trim() : input[key];
  }
  if (patch.categoryId != null && !store.collection('categories').get(patch.categoryId)) throw userError('Category not found');
  if (patch.departmentTypeId != null && !store.collection('departmentTypes').get(patch.departmentTypeId)) throw userError('Department type not found');
  store.collection('products').update(draft.id, patch);
  if (input.variants) writeVariants(store, draft.id, input.variants);
  touch(store, draft.id);
}

// Copies a product's variants and price lines onto another product, remembering where each came from.
function copyVariants(store, fromId, toId, { asBase }) {
  const at = now();
  for (const v of variantsOf(store, fromId)) {
    const { id, ...rest } = v;
    const copy = store.collection('variants').insert({ ...rest, productId: toId, baseVariantId: asBase ? v.baseVariantId : id, createdAt: at, updatedAt: at });
    for (const p of pricingsOf(store, v.id)) {
      const { id: pid, ...prest } = p;
      store.collection('pricings').insert({ ...prest, variantId: copy.id, basePricingId: asBase ? p.basePricingId : pid, createdAt: at, updatedAt: at });
    }
  }
}

export const resolvers = {
  Product: {
    category: (p, _, ctx) => (p.categoryId != null ? ctx.app.store.collection('categories').get(p.categoryId) : null),
    departmentType: (p, _, ctx) => (p.departmentTypeId != null ? ctx.app.store.collection('departmentTypes').get(p.departmentTypeId) : null),
    images: (p, _, ctx) => ctx.app.store.collection('productImages').filter((i) => i.productId === p.id).sort((a, b) => a.id - b.id),
    variants: (p, _, ctx) => variantsOf(ctx.app.store, p.id),
  },
  ProductImage: {
    imageUrl: (i, _, ctx) => fileUrl(ctx.app, i.imageUrl, i.label),
  },
  Variant: {
    pricings: (v, _, ctx) => pricingsOf(ctx.app.store, v.id),
  },
  ProductType: {
    dietTypes: (t, _, ctx) => (t.dietTypeIds ?? []).map((id) => ctx.app.store.collection('dietTypes').get(id)).filter(Boolean),
  },
  Query: {
    searchProducts(_, { branchId, input }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, branchId);
      const query = String(input?.query ?? '').trim().toLowerCase();
      const list = ctx.app.store
        .collection('products')
        .filter((p) => p.branchId === branchId && !p.isDraft && !p.deleted)
        .filter((p) => !query || (p.name ?? '').toLowerCase().includes(query) || p.barcode === query)
        .sort((a, b) => a.id - b.id);
      return page(list, input);
    },
    searchProductDrafts(_, { branchId, input }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, branchId);
      const list = ctx.app.store
        .collection('products')
        .filter((p) => p.branchId === branchId && p.isDraft && !p.deleted)
        .filter((p) => input?.productId == null || p.id === input.productId || p.baseProductId === input.productId)
        .sort((a, b) => b.id - a.id);
      return page(list, input);
    },
    product(_, { id }, ctx) {
      const user = requireUser(ctx);
      const product = ctx.app.store.collection('products').get(id);
      if (!product || product.deleted || product.isDraft) return null;
      requireMember(ctx, user, product.branchId);
      return product;
    },
    searchProductTypes(_, { input }, ctx) {
      const user = requireUser(ctx);
      const { store } = ctx.app;
      let branchTypeId = null;
      if (input?.branchId != null) branchTypeId = requireMember(ctx, user, input.branchId).branch.branchTypeId;
      return store.collection('productTypes').filter((t) => branchTypeId == null || t.branchTypeId === branchTypeId).sort((a, b) => a.id - b.id);
    },
    getDepartmentTypesByBranch(_, { branchId }, ctx) {
      const user = requireUser(ctx);
      const { branch } = requireMember(ctx, user, branchId);
      return ctx.app.store
        .collection('departmentTypes')
        .filter((d) => d.branchTypeId == null || d.branchTypeId === branch.branchTypeId)
        .sort((a, b) => a.id - b.id);
    },
    getPublicOrderTypes(_, { branchTypeId }, ctx) {
      requireUser(ctx);
      return ctx.app.store
        .collection('orderTypes')
        .filter((t) => branchTypeId == null || t.branchTypeId === branchTypeId)
        .sort((a, b) => a.id - b.id);
    },
    getOrderTypeById(_, { id }, ctx) {
      requireUser(ctx);
      return ctx.app.store.collection('orderTypes').get(id);
    },
  },
  Mutation: {
    createProductDraft(_, { branchId, productTypeId }, ctx) {
      const user = requireUser(ctx);
      requirePermission(ctx, user, branchId, 'create_product');
      const { store } = ctx.app;
      if (!store.collection('productTypes').get(productTypeId)) throw userError('Product type not found');
      const at = now();
      const draft = store.collection('products').insert({
        baseProductId: null, branchId, name: '', description: '', barcode: null, productTypeId, categoryId: null,
        departmentTypeId: null, isDraft: true, version: 1, createdAt: at, updatedAt: at,
      });
      return { id: draft.id, message: 'Product draft created successfully' };
    },
    createProductNewDraft(_, { productId }, ctx) {
      const user = requireUser(ctx);
      const product = productOf(ctx, productId);
      if (product.isDraft) throw userError('Product is already a draft');
      requirePermission(ctx, user, product.branchId, 'update_product');
      const { store } = ctx.app;
      const existing = store.collection('products').find((p) => p.isDraft && !p.deleted && p.baseProductId === product.id);
      if (existing) throw userError(`A draft for this product already exists with id ${existing.id}`);
      const at = now();
      const { id, ...rest } = product;
      const draft = store.collection('products').insert({ ...rest, baseProductId: id, isDraft: true, version: 1, createdAt: at, updatedAt: at });
      copyVariants(store, product.id, draft.id, { asBase: false });
      // The copy shows the product's pictures; they are records of its own over the same files.
      for (const image of store.collection('productImages').filter((i) => i.productId === product.id)) {
        const { id: imageId, ...picture } = image;
        store.collection('productImages').insert({ ...picture, productId: draft.id });
      }
      return { id: draft.id, message: 'Product draft created successfully' };
    },
    updateProductDraft(_, { id, input }, ctx) {
      const user = requireUser(ctx);
      const draft = productOf(ctx, id, { draft: true });
      requirePermission(ctx, user, draft.branchId, 'update_product');
      if (input.branchId != null && input.branchId !== draft.branchId) throw userError('A draft cannot move to another branch');
      applyDraftInput(ctx, draft, input);
      return { id: draft.id, message: 'Product draft updated successfully' };
    },
    completeProductDraft(_, { id, departmentTypeId, input }, ctx) {
      const user = requireUser(ctx);
      const draft = productOf(ctx, id, { draft: true });
      requirePermission(ctx, user, draft.branchId, draft.baseProductId ? 'update_product' : 'create_product');
      const { store } = ctx.app;
      applyDraftInput(ctx, draft, { ...(input ?? {}), ...(departmentTypeId != null ? { departmentTypeId } : {}) });
      const done = store.collection('products').get(draft.id);
      if (!String(done.name ?? '').trim()) throw userError('Product name is required');
      if (!variantsOf(store, draft.id).length) throw userError('Product must have at least one variant');
      if (!done.baseProductId) {
        store.collection('products').update(draft.id, { isDraft: false });
        touch(store, draft.id);
        return { id: draft.id, message: 'Product created successfully' };
      }
      // A copy of a live product: the live product takes the draft's values, the draft goes.
      const base = productOf(ctx, done.baseProductId);
      const patch = {};
      for (const key of ['name', 'description', 'barcode', 'productTypeId', 'categoryId', 'departmentTypeId']) patch[key] = done[key];
      store.collection('products').update(base.id, patch);
      for (const v of variantsOf(store, base.id)) removeVariant(store, v.id);
      copyVariants(store, draft.id, base.id, { asBase: true });
      // The copy's pictures (those kept, those added) replace the live product's.
      for (const image of store.collection('productImages').filter((i) => i.productId === base.id)) store.collection('productImages').remove(image.id);
      for (const image of store.collection('productImages').filter((i) => i.productId === draft.id)) store.collection('productImages').update(image.id, { productId: base.id });
      removeProduct(store, draft.id);
      touch(store, base.id);
      return { id: base.id, message: 'Product updated successfully' };
    },
    deleteProduct(_, { id }, ctx) {
      const user = requireUser(ctx);
      const product = productOf(ctx, id);
      requirePermission(ctx, user, product.branchId, 'delete_product');
      const { store } = ctx.app;
      for (const d of store.collection('products').filter((p) => p.baseProductId === product.id && p.isDraft)) removeProduct(store, d.id);
      removeProduct(store, product.id);
      return { id, message: 'Product deleted successfully' };
    },
    deleteProductDraft(_, { id }, ctx) {
      const user = requireUser(ctx);
      const draft = productOf(ctx, id, { draft: true });
      requirePermission(ctx, user, draft.branchId, 'update_product');
      removeProduct(ctx.app.store, draft.id);
      return { id, message: 'Product draft deleted successfully' };
    },
    deleteVariant(_, { id }, ctx) {
      const user = requireUser(ctx);
      const { store } = ctx.app;
      const variant = store.collection('variants').get(id);
      if (!variant) throw notFound('Variant not found');
      const product = productOf(ctx, variant.productId);
      requirePermission(ctx, user, product.branchId, 'update_product');
      removeVariant(store, id);
      touch(store, product.id);
      return { id, message: 'Variant deleted successfully' };
    },
    deletePricing(_, { id }, ctx) {
      const user = requireUser(ctx);
      const { store } = ctx.app;
      const pricing = store.collection('pricings').get(id);
      if (!pricing) throw notFound('Pricing not found');
      const variant = store.collection('variants').get(pricing.variantId);
      const product = productOf(ctx, variant?.productId);
      requirePermission(ctx, user, product.branchId, 'update_product');
      store.collection('pricings').remove(id);
      touch(store, product.id);
      return { id, message: 'Pricing deleted successfully' };
    },
    async createImage(_, { input }, ctx) {
      const user = requireUser(ctx);
      if (!input.file) throw userError('Image file is required');
      const product = productOf(ctx, input.productId);
      requirePermission(ctx, user, product.branchId, 'update_product');
      const stored = await ctx.app.files.save(input.file, 'product');
      if (!stored.contentType.startsWith('image/')) throw userError('Only image files can be uploaded');
      const { store } = ctx.app;
      if (input.isPrimary) for (const i of store.collection('productImages').filter((i) => i.productId === product.id)) store.collection('productImages').update(i.id, { isPrimary: false });
      const image = store.collection('productImages').insert({ productId: product.id, imageUrl: stored.name, isPrimary: Boolean(input.isPrimary) });
      touch(store, product.id);
      return { id: image.id, message: 'Image uploaded successfully' };
    },
    deleteImage(_, { id }, ctx) {
      const user = requireUser(ctx);
      const { store } = ctx.app;
      const image = store.collection('productImages').get(id);
      if (!image) throw notFound('Image not found');
      const product = productOf(ctx, image.productId);
      requirePermission(ctx, user, product.branchId, 'update_product');
      store.collection('productImages').remove(id);
      touch(store, product.id);
      return true;
    },
  },
};

// ---- demo catalogue ----------------------------------------------------------------------------

const SEED_AT = Date.parse('2026-01-01T08:00:00.000Z');
const stamp = (minutes) => new Date(SEED_AT + minutes * 60000).toISOString();

// Restaurant menu: [category id, name, department, diet type, [[variant, [price, price, (price)]]...]]
const RESTAURANT_PRODUCTS = [
  [1, 'Chicken Momo', 1, 2, [['Steamed', [180, 200.5]], ['Fried', [220, 240.75]], ['Jhol', [240, 260]]]],
  [1, 'Veg Momo', 1, 1, [['Steamed', [150, 165]], ['Fried', [180, 195]], ['Kothey', [190, 205]]]],
  [1, 'Buff Momo', 1, 2, [['Steamed', [170, 185]], ['Chilli', [240, 260, 275]]]],
  [1, 'Paneer Momo', 1, 1, [['Steamed', [200, 220]], ['Fried', [230, 250]]]],
  [1, 'Mushroom Momo', 1, 1, [['Steamed', [190, 210]], ['Jhol', [230, 250]]]],
  [2, 'Dal Bhat Set', 1, 1, [['Veg', [350, 380]], ['Chicken', [450, 480, 520]], ['Mutton', [550, 590]]]],
  [2, 'Chicken Thukpa', 1, 2, [['Regular', [250, 270]], ['Large', [320, 345]]]],
  [2, 'Chowmein', 1, 1, [['Veg', [160, 175]], ['Chicken', [200, 215]], ['Buff', [190, 205]]]],
  [2, 'Fried Rice', 1, 1, [['Veg', [170, 185]], ['Chicken', [210, 225]], ['Egg', [190, 205]]]],
  [2, 'Chicken Biryani', 1, 2, [['Half', [300, 325]], ['Full', [520, 560, 600]]]],
  [2, 'Sekuwa Platter', 1, 2, [['Chicken', [450, 480]], ['Buff', [420, 450]]]],
  [3, 'Masala Tea', 2, 1, [['Cup', [60, 70]], ['Pot', [180, 200]]]],
  [3, 'Milk Tea', 2, 1, [['Cup', [50, 60]], ['Large', [80, 90]]]],
  [3, 'Black Coffee', 2, 1, [['Regular', [120, 135]], ['Large', [160, 175]]]],
  [3, 'Cappuccino', 2, 1, [['Regular', [220, 240]], ['Large', [280, 300]]]],
  [3, 'Hot Lemon Honey', 2, 1, [['Cup', [120, 130]], ['Pot', [300, 330]]]],
  [4, 'Mango Lassi', 2, 1, [['Glass', [180, 195]], ['Jug', [520, 560]]]],
  [4, 'Fresh Lime Soda', 2, 1, [['Sweet', [120, 130]], ['Salted', [120, 130]], ['Mixed', [130, 140]]]],
  [4, 'Cola', 2, 1, [['Can', [90, 100]], ['Bottle', [150, 165]]]],
  [4, 'Mineral Water', 2, 1, [['500 ml', [30, 35]], ['1 litre', [50, 55]]]],
  [4, 'Iced Americano', 2, 1, [['Regular', [200, 220]], ['Large', [250, 270]]]],
  [5, 'Gorkha Beer', 2, 3, [['Bottle', [520, 560]], ['Pint', [380, 410, 430]]]],
  [5, 'House Red Wine', 2, 3, [['Glass', [650, 700]], ['Bottle', [3200, 3450]]]],
  [5, 'Local Raksi', 2, 3, [['Peg', [180, 200]], ['Quarter', [450, 480]]]],
  [5, 'Whisky Sour', 2, 3, [['Single', [700, 760]], ['Double', [1200, 1290]]]],
  [5, 'Mojito', 2, 3, [['Classic', [550, 590]], ['Virgin', [350, 375]]]],
  [6, 'Chocolate Cake', 3, 1, [['Slice', [250, 270]], ['Whole', [1800, 1950, 2100]]]],
  [6, 'Apple Pie', 3, 1, [['Slice', [220, 240]], ['Whole', [1500, 1620]]]],
  [6, 'Croissant', 3, 1, [['Plain', [150, 165]], ['Butter', [170, 185]], ['Chocolate', [200, 215]]]],
  [6, 'Cinnamon Roll', 3, 1, [['Single', [160, 175]], ['Box of 4', [580, 620]]]],
  [6, 'Banana Bread', 3, 1, [['Slice', [140, 155]], ['Loaf', [650, 700]]]],
  [7, 'Ice Cream Bowl', 3, 1, [['One scoop', [120, 130]], ['Two scoops', [220, 240]], ['Three scoops', [300, 325]]]],
  [7, 'Brownie Sundae', 3, 1, [['Regular', [320, 345]], ['Sharing', [560, 600]]]],
  [7, 'Juju Dhau', 3, 1, [['Cup', [150, 165]], ['Bowl', [280, 300]]]],
  [7, 'Kheer', 3, 1, [['Small', [140, 150]], ['Large', [220, 240]]]],
  [8, 'Greek Salad', 1, 1, [['Regular', [320, 345]], ['Large', [450, 480]]]],
  [8, 'Tomato Soup', 1, 1, [['Cup', [180, 195]], ['Bowl', [250, 270]]]],
  [8, 'Chicken Soup', 1, 2, [['Cup', [220, 240]], ['Bowl', [300, 325]]]],
  [8, 'Caesar Salad', 1, 2, [['Veg', [350, 375]], ['Chicken', [450, 480]]]],
  [8, 'Sandwich', 1, 2, [['Veg', [250, 270]], ['Chicken', [320, 345]], ['Club', [420, 450, 480]]]],
];
const PRICE_LINES = ['Dine in', 'Takeaway', 'Delivery'];

const MART_PRODUCTS = [
  // [category id, name, barcode, [[variant, price], ...]]
  [13, 'Basmati Rice', '8901000000011', [['1 kg', 210.5], ['5 kg', 995]]],
  [13, 'Red Lentils', '8901000000028', [['500 g', 95], ['1 kg', 180.25]]],
  [14, 'Sunflower Oil', '8901000000035', [['1 litre', 285], ['5 litre', 1390]]],
  [14, 'Mustard Oil', '8901000000042', [['1 litre', 310.75]]],
  [15, 'Potato Chips', '8901000000059', [['Small', 50], ['Family', 150]]],
  [15, 'Instant Noodles', '8901000000066', [['Single', 25], ['Pack of 5', 120]]],
  [16, 'Orange Juice', '8901000000073', [['250 ml', 65], ['1 litre', 240.5]]],
  [16, 'Soda Water', '8901000000080', [['500 ml', 45]]],
  [17, 'Toothpaste', '8901000000097', [['100 g', 135], ['200 g', 245]]],
  [17, 'Bath Soap', '8901000000103', [['Single', 60], ['Pack of 4', 220]]],
  [18, 'Dish Wash Liquid', '8901000000110', [['500 ml', 175.5]]],
  [18, 'Floor Cleaner', '8901000000127', [['1 litre', 260]]],
];

function seedProduct(store, { branchId, name, categoryId, productTypeId, departmentTypeId, barcode = null, description, variants, minute, image }) {
  const at = stamp(minute);
  const product = store.collection('products').insert({
    baseProductId: null, branchId, name, description, barcode, productTypeId, categoryId, departmentTypeId,
    isDraft: false, version: 1, createdAt: at, updatedAt: at,
  });
  for (const v of variants) {
    const variant = store.collection('variants').insert({
      productId: product.id, baseVariantId: null, name: v.name, productDietTypeId: v.dietTypeId ?? null, version: 1, createdAt: at, updatedAt: at,
    });
    for (const p of v.pricings) {
      store.collection('pricings').insert({ variantId: variant.id, basePricingId: null, name: p.name, currency: 'NPR', price: roundPrice(p.price), version: 1, createdAt: at, updatedAt: at });
    }
  }
  if (image) store.collection('productImages').insert({ productId: product.id, imageUrl: image, label: name, isPrimary: true });
  return product;
}

export function seed(store, { kind }) {
  // Reference data of every seed.
  const diet = store.collection('dietTypes');
  const ref = stamp(0);
  diet.insert({ id: 1, name: 'Vegetarian', createdAt: ref, updatedAt: ref });
  diet.insert({ id: 2, name: 'Non-vegetarian', createdAt: ref, updatedAt: ref });
  diet.insert({ id: 3, name: 'Alcoholic', createdAt: ref, updatedAt: ref });
  diet.insert({ id: 4, name: 'Vegan', createdAt: ref, updatedAt: ref });
  const types = store.collection('productTypes');
  types.insert({ id: 1, name: 'Food', branchTypeId: 1, styleId: 1, className: 'ri-bowl-fill', dietTypeIds: [1, 2, 4], createdAt: ref, updatedAt: ref });
  types.insert({ id: 2, name: 'Drinks', branchTypeId: 1, styleId: 2, className: 'ri-drinks-2-fill', dietTypeIds: [1, 3], createdAt: ref, updatedAt: ref });
  types.insert({ id: 3, name: 'Bakery', branchTypeId: 1, styleId: 3, className: 'ri-cake-3-fill', dietTypeIds: [1, 4], createdAt: ref, updatedAt: ref });
  types.insert({ id: 4, name: 'Groceries', branchTypeId: 2, styleId: 4, className: 'ri-shopping-basket-fill', dietTypeIds: [], createdAt: ref, updatedAt: ref });
  const departments = store.collection('departmentTypes');
  departments.insert({ id: 1, name: 'Kitchen', shortName: 'KOT', branchTypeId: 1 });
  departments.insert({ id: 2, name: 'Bar', shortName: 'BOT', branchTypeId: 1 });
  departments.insert({ id: 3, name: 'Bakery', shortName: 'BAK', branchTypeId: 1 });
  departments.insert({ id: 4, name: 'Counter', shortName: 'CTR', branchTypeId: 2 });
  const orderTypes = store.collection('orderTypes');
  orderTypes.insert({ id: 1, name: 'Dine In', branchTypeId: 1, createdAt: ref, updatedAt: ref });
  orderTypes.insert({ id: 2, name: 'Takeaway', branchTypeId: 1, createdAt: ref, updatedAt: ref });
  orderTypes.insert({ id: 3, name: 'Delivery', branchTypeId: 1, createdAt: ref, updatedAt: ref });
  orderTypes.insert({ id: 4, name: 'Default', branchTypeId: 2, createdAt: ref, updatedAt: ref });
  orderTypes.insert({ id: 5, name: 'Counter Sale', branchTypeId: 2, createdAt: ref, updatedAt: ref });
  if (kind !== 'demo') return;

  const menuOf = (department) => (department === 1 ? 1 : department === 2 ? 2 : 3);
  RESTAURANT_PRODUCTS.forEach(([categoryId, name, departmentTypeId, dietTypeId, variants], i) => {
    seedProduct(store, {
      branchId: 1, name, categoryId, departmentTypeId, productTypeId: menuOf(departmentTypeId),
      description: `${name} from the Velto kitchen`, minute: 10 + i,
      image: `demo-product-${i + 1}.svg`,
      variants: variants.map(([variantName, prices]) => ({
        name: variantName, dietTypeId, pricings: prices.map((price, k) => ({ name: PRICE_LINES[k], price })),
      })),
    });
  });
  MART_PRODUCTS.forEach(([categoryId, name, barcode, variants], i) => {
    seedProduct(store, {
      branchId: 2, name, categoryId, barcode, departmentTypeId: 4, productTypeId: 4, description: `${name}, packaged`,
      minute: 100 + i, image: `demo-mart-${i + 1}.svg`,
      variants: variants.map(([variantName, price]) => ({ name: variantName, pricings: [{ name: 'Retail', price }, { name: 'Wholesale', price: price * 0.92 }] })),
    });
  });
}

// Adds `count` generated products (3 variants × 2 price lines and one picture each) to a branch, for
// benchmarks; answers the ids of the first and the last product written.
export function fillBranch(store, { branchId, count, variants = 3, pricings = 2 }) {
  const branch = store.collection('branches').get(branchId);
  if (!branch || branch.deleted) throw new Error(`no branch ${branchId}`);
  const categories = store.collection('categories').filter((c) => c.branchId === branchId);
  const productTypes = store.collection('productTypes').filter((t) => t.branchTypeId === branch.branchTypeId);
  let first = null;
  let last = null;
  for (let i = 0; i < count; i++) {
    const product = seedProduct(store, {
      branchId,
      name: `Generated product ${i + 1}`,
      description: `Generated for load tests (${i + 1} of ${count})`,
      categoryId: categories.length ? categories[i % categories.length].id : null,
      productTypeId: productTypes.length ? productTypes[i % productTypes.length].id : null,
      departmentTypeId: null,
      barcode: String(9000000000000 + i),
      minute: 1000 + i,
      image: `demo-generated-${i % 50}.svg`,
      variants: Array.from({ length: variants }, (_, v) => ({
        name: `Size ${v + 1}`,
        pricings: Array.from({ length: pricings }, (_, k) => ({ name: PRICE_LINES[k % PRICE_LINES.length], price: 100 + v * 25 + k * 10 + (i % 100) / 100 })),
      })),
    });
    first ??= product.id;
    last = product.id;
  }
  return { first, last, count };
}

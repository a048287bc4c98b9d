// Categories of a branch (a tree through parentId), the icons offered for them and the category
// picture gallery.
import { userError, requireUser, requireMember, forbidden, notFound } from '../../graphql/errors.js';
import { hasPermission } from './rbac.js';
import { fileUrl } from '../../demo/images.js';

export const collections = ['categories', 'categoryIcons', 'categoryImages'];

const now = () => new Date().toISOString();

// The icon names the application can draw, with the group the server files them under.
export const ICONS = [
  ['apple', 'fruit'], ['banana', 'fruit'], ['bean', 'food'], ['beanOff', 'diet'], ['beef', 'food'], ['beer', 'drinks'],
  ['beerOff', 'diet'], ['cake', 'bakery'], ['cakeSlice', 'bakery'], ['candy', 'sweets'], ['candyCane', 'sweets'],
  ['candyOff', 'diet'], ['carrot', 'vegetables'], ['chefHat', 'food'], ['cherry', 'fruit'], ['citrus', 'fruit'],
  ['coffee', 'drinks'], ['cookie', 'bakery'], ['cookingPot', 'food'], ['croissant', 'bakery'], ['cupSoda', 'drinks'],
  ['dessert', 'sweets'], ['donut', 'bakery'], ['drumstick', 'food'], ['egg', 'food'], ['eggFried', 'food'],
  ['eggOff', 'diet'], ['glassWater', 'drinks'], ['grape', 'fruit'], ['iceCreamBowl', 'sweets'], ['iceCreamCone', 'sweets'],
  ['lollipop', 'sweets'], ['martini', 'drinks'], ['milk', 'drinks'], ['milkOff', 'diet'], ['pizza', 'food'],
  ['popcorn', 'snacks'], ['salad', 'food'], ['sandwich', 'food'], ['soup', 'food'], ['utensils', 'food'],
  ['utensilsCrossed', 'food'], ['wheat', 'grains'], ['wheatOff', 'diet'], ['wine', 'drinks'], ['wineOff', 'diet'],
];

const slugOf = (name) => String(name).toLowerCase().trim().replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '');

function requirePermission(ctx, user, branchId, permission) {
  const { member } = requireMember(ctx, user, branchId);
  if (!hasPermission(member, permission)) throw forbidden();
}

// The parent must exist in the same branch, and may not be the category itself or one of its
// descendants (that would make a cycle).
function checkParent(store, category, parentId, branchId) {
  if (parentId == null) return 1;
  const parent = store.collection('categories').get(parentId);
  if (!parent || (parent.branchId != null && parent.branchId !== branchId)) throw userError('Parent category not found');
  const seen = new Set();
  for (let at = parent; at; at = at.parentId != null ? store.collection('categories').get(at.parentId) : null) {
    if ((category && at.id === category.id) || seen.has(at.id)) throw userError('A category cannot be placed under itself');
    seen.add(at.id);
  }
  return (parent.level ?? 1) + 1;
}

function checkRefs(store, input) {
  if (input.iconId != null && !store.collection('categoryIcons').get(input.iconId)) throw userError('Icon not found');
  if (input.imageId != null && !store.collection('categoryImages').get(input.imageId)) throw userError('Image not found');
}

export const resolvers = {
  Category: {
    icon: (c, _, ctx) => (c.iconId != null ? ctx.app.store.collection('categoryIcons').get(c.iconId) : null),
    image: (c, _, ctx) => (c.imageId != null ? ctx.app.store.collection('categoryImages').get(c.imageId) : null),
    products: (c, _, ctx) =>
      ctx.app.store.collection('products').filter((p) => p.categoryId === c.id && !p.isDraft && !p.deleted).sort((a, b) => a.id - b.id),
  },
  CategoryImage: {
    imageUrl: (i, _, ctx) => fileUrl(ctx.app, i.imageUrl, i.label),
  },
  Query: {
    searchCategories(_, { branchId, input }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, branchId);
      const query = String(input?.query ?? '').trim().toLowerCase();
      const list = ctx.app.store
        .collection('categories')
        .filter((c) => c.branchId === branchId || (input?.includeAll && c.branchId == null))
        .filter((c) => !query || (c.name ?? '').toLowerCase().includes(query))
        .sort((a, b) => (a.level ?? 1) - (b.level ?? 1) || (a.displayOrder ?? 0) - (b.displayOrder ?? 0) || a.id - b.id);
      const perPage = Math.max(1, input?.perPage ?? 10);
      const page = Math.max(1, input?.page ?? 1);
      return list.slice((page - 1) * perPage, page * perPage);
    },
    getIcons(_, __, ctx) {
      requireUser(ctx);
      return ctx.app.store.collection('categoryIcons').all().sort((a, b) => a.id - b.id);
    },
    searchCategoryImages(_, { input }, ctx) {
      requireUser(ctx);
      const all = ctx.app.store.collection('categoryImages').all().sort((a, b) => a.id - b.id);
      const perPage = Math.max(1, input?.perPage ?? 10);
      const page = Math.max(1, input?.page ?? 1);
      const totalPages = Math.max(1, Math.ceil(all.length / perPage));
      return {
        data: all.slice((page - 1) * perPage, page * perPage),
        totalCount: all.length,
        currentPage: page,
        totalPages,
        hasNextPage: page < totalPages,
        hasPreviousPage: page > 1,
      };
    },
  },
  Mutation: {
    addCategory(_, { input }, ctx) {
      const user = requireUser(ctx);
      requirePermission(ctx, user, input.branchId, 'create_product');
      const { store } = ctx.app;
      if (!String(input.name ?? '').trim()) throw userError('Category name is required');
      checkRefs(store, input);
      const level = checkParent(store, null, input.parentId, input.branchId);
      const siblings = store.collection('categories').filter((c) => c.branchId === input.branchId && (c.parentId ?? null) === (input.parentId ?? null));
      const at = now();
      const category = store.collection('categories').insert({
        name: input.name.trim(), description: input.description ?? null, branchId: input.branchId, parentId: input.parentId ?? null,
        level, displayOrder: siblings.length + 1, slug: slugOf(input.name), iconId: input.iconId ?? null, imageId: input.imageId ?? null,
        createdAt: at, updatedAt: at,
      });
      return { id: category.id, message: 'Category added successfully' };
    },
    updateCategory(_, { id, input }, ctx) {
      const user = requireUser(ctx);
      const { store } = ctx.app;
      const category = store.collection('categories').get(id);
      if (!category) throw notFound('Category not found');
      if (category.branchId == null) throw forbidden('This category is shared by every branch and cannot be changed');
      requirePermission(ctx, user, category.branchId, 'update_product');
      if (input.name !== undefined && !String(input.name ?? '').trim()) throw userError('Category name is required');
      checkRefs(store, input);
      const patch = { updatedAt: now() };
      for (const key of ['description', 'iconId', 'imageId']) if (input[key] !== undefined) patch[key] = input[key];
      if (input.name != null) Object.assign(patch, { name: input.name.trim(), slug: slugOf(input.name) });
      if (input.parentId !== undefined) {
        patch.parentId = input.parentId;
        patch.level = checkParent(store, category, input.parentId, category.branchId);
      }
      store.collection('categories').update(id, patch);
      return { id, message: 'Category updated successfully' };
    },
    deleteCategory(_, { id }, ctx) {
      const user = requireUser(ctx);
      const { store } = ctx.app;
      const category = store.collection('categories').get(id);
      if (!category) throw notFound('Category not found');
      if (category.branchId == null) throw forbidden('This category is shared by every branch and cannot be changed');
      requirePermission(ctx, user, category.branchId, 'delete_product');
      if (store.collection('categories').find((c) => c.parentId === id)) throw userError('Remove the subcategories of this category first');
      for (const p of store.collection('products').filter((p) => p.categoryId === id)) store.collection('products').update(p.id, { categoryId: null, updatedAt: now() });
      store.collection('categories').remove(id);
      return { id, message: 'Category deleted successfully' };
    },
  },
};

const SEED_AT = Date.parse('2026-01-01T07:00:00.000Z');
const stamp = (minutes) => new Date(SEED_AT + minutes * 60000).toISOString();

export function seed(store) {
  const icons = store.collection('categoryIcons');
  ICONS.forEach(([name, group], i) => icons.insert({ id: i + 1, name, category: group }));
  const iconId = (name) => ICONS.findIndex(([n]) => n === name) + 1;
  const images = store.collection('categoryImages');
  ['Momo', 'Meals', 'Hot drinks', 'Cold drinks', 'Bar', 'Bakery', 'Desserts', 'Salads', 'Groceries', 'Snacks'].forEach((label, i) =>
    images.insert({ id: i + 1, imageUrl: `demo-category-${i + 1}.svg`, label, updatedAt: stamp(0) }),
  );
  // The demo branches' categories (every seed holds the icons and the gallery).
  if (store.collection('branches').get(1) == null) return;
  const categories = store.collection('categories');
  const add = (id, branchId, name, icon, imageId, parentId = null, level = 1, displayOrder = 1) =>
    categories.insert({
      id, name, description: `${name} of the demo`, branchId, parentId, level, displayOrder, slug: slugOf(name),
      iconId: icon ? iconId(icon) : null, imageId, createdAt: stamp(id), updatedAt: stamp(id),
    });
  // Velto Restaurant: eight categories with icons.
  add(1, 1, 'Momo', 'soup', 1, null, 1, 1);
  add(2, 1, 'Meals', 'utensils', 2, null, 1, 2);
  add(3, 1, 'Hot Drinks', 'coffee', 3, null, 1, 3);
  add(4, 1, 'Cold Drinks', 'cupSoda', 4, null, 1, 4);
  add(5, 1, 'Bar', 'wine', 5, null, 1, 5);
  add(6, 1, 'Bakery', 'croissant', 6, null, 1, 6);
  add(7, 1, 'Desserts', 'iceCreamBowl', 7, null, 1, 7);
  add(8, 1, 'Salads and Soups', 'salad', 8, null, 1, 8);
  // Velto Mart: a tree of departments and shelves.
  add(10, 2, 'Food', 'wheat', 9, null, 1, 1);
  add(11, 2, 'Household', 'utensilsCrossed', null, null, 1, 2);
  add(12, 2, 'Beverages', 'glassWater', null, null, 1, 3);
  add(13, 2, 'Rice and Lentils', 'bean', null, 10, 2, 1);
  add(14, 2, 'Cooking Oil', 'cookingPot', null, 10, 2, 2);
  add(15, 2, 'Snacks', 'popcorn', 10, 10, 2, 3);
  add(16, 2, 'Juices', 'citrus', null, 12, 2, 1);
  add(17, 2, 'Personal Care', null, null, 11, 2, 1);
  add(18, 2, 'Cleaning', null, null, 11, 2, 2);
  add(19, 2, 'Chips and Crisps', 'popcorn', null, 15, 3, 1);
}

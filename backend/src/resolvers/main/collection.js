// Collections: named groups of a branch's products under one picture.
import { userError, requireUser, requireMember, forbidden, notFound } from '../../graphql/errors.js';
import { hasPermission } from './rbac.js';
import { fileUrl } from '../../demo/images.js';

export const collections = ['collections'];

const now = () => new Date().toISOString();

function requirePermission(ctx, user, branchId, permission) {
  const { member } = requireMember(ctx, user, branchId);
  if (!hasPermission(member, permission)) throw forbidden();
}

function checkProducts(store, branchId, ids) {
  for (const id of ids ?? []) {
    const p = store.collection('products').get(id);
    if (!p || p.deleted || p.branchId !== branchId) throw userError(`Product ${id} not found in this branch`);
  }
}

async function savePicture(ctx, file) {
  const stored = await ctx.app.files.save(file, 'collection');
  if (!stored.contentType.startsWith('image/')) throw userError('Only image files can be uploaded');
  return stored.name;
}

const liveProducts = (store, c) => (c.productIds ?? []).map((id) => store.collection('products').get(id)).filter((p) => p && !p.deleted && !p.isDraft);

export const resolvers = {
  Collection: {
    productCount: (c, _, ctx) => liveProducts(ctx.app.store, c).length,
    products: (c, _, ctx) => liveProducts(ctx.app.store, c),
    image: (c) => (c.imageUrl ? { id: c.imageId, collectionId: c.id, imageUrl: c.imageUrl, label: c.name, createdAt: c.imageAt, updatedAt: c.imageAt, isThumbnail: false } : null),
  },
  CollectionImage: {
    imageUrl: (i, _, ctx) => fileUrl(ctx.app, i.imageUrl, i.label),
  },
  Query: {
    searchCollections(_, { input }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, input.branchId);
      const query = String(input.query ?? '').trim().toLowerCase();
      return ctx.app.store
        .collection('collections')
        .filter((c) => c.branchId === input.branchId && !c.isArchived)
        .filter((c) => !query || c.name.toLowerCase().includes(query))
        .sort((a, b) => a.id - b.id);
    },
    collection(_, { id }, ctx) {
      const user = requireUser(ctx);
      const c = ctx.app.store.collection('collections').get(id);
      if (!c) return null;
      requireMember(ctx, user, c.branchId);
      return c;
    },
  },
  Mutation: {
    async createCollection(_, { input }, ctx) {
      const user = requireUser(ctx);
      requirePermission(ctx, user, input.branchId, 'create_product');
      const { store } = ctx.app;
      if (!String(input.name ?? '').trim()) throw userError('Collection name is required');
      if (!input.file) throw userError('Collection image is required');
      checkProducts(store, input.branchId, input.productIds);
      const imageUrl = await savePicture(ctx, input.file);
      const at = now();
      const c = store.collection('collections').insert({
        name: input.name.trim(), description: input.description ?? null, isActive: input.isActive ?? true, branchId: input.branchId,
        createdBy: user.id, isArchived: false, productIds: [...new Set(input.productIds ?? [])], imageId: null, imageUrl, imageAt: at,
        createdAt: at, updatedAt: at,
      });
      store.collection('collections').update(c.id, { imageId: c.id });
      return { id: c.id, message: 'Collection created successfully' };
    },
    async updateCollection(_, { id, input }, ctx) {
      const user = requireUser(ctx);
      const { store } = ctx.app;
      const c = store.collection('collections').get(id);
      if (!c) throw notFound('Collection not found');
      requirePermission(ctx, user, c.branchId, 'update_product');
      if (input.name !== undefined && !String(input.name ?? '').trim()) throw userError('Collection name is required');
      checkProducts(store, c.branchId, input.productIds);
      const at = now();
      const patch = { updatedAt: at };
      if (input.name != null) patch.name = input.name.trim();
      if (input.description !== undefined) patch.description = input.description;
      if (input.isActive != null) patch.isActive = input.isActive;
      if (input.productIds) patch.productIds = [...new Set(input.productIds)];
      if (input.file) Object.assign(patch, { imageUrl: await savePicture(ctx, input.file), imageAt: at });
      store.collection('collections').update(id, patch);
      return { id, message: 'Collection updated successfully' };
    },
    deleteCollection(_, { id }, ctx) {
      const user = requireUser(ctx);
      const { store } = ctx.app;
      const c = store.collection('collections').get(id);
      if (!c) throw notFound('Collection not found');
      requirePermission(ctx, user, c.branchId, 'delete_product');
      store.collection('collections').remove(id);
      return { id, message: 'Collection deleted successfully' };
    },
  },
};

export function seed(store, { kind }) {
  if (kind !== 'demo') return;
  const at = '2026-01-02T09:00:00.000Z';
  const add = (id, branchId, name, description, productIds) =>
    store.collection('collections').insert({
      id, name, description, isActive: true, branchId, createdBy: 1, isArchived: false, productIds, imageId: id,
      imageUrl: `demo-collection-${id}.svg`, imageAt: at, createdAt: at, updatedAt: at,
    });
  // Product ids follow the product seed: the restaurant's 40 products first, then the mart's.
  add(1, 1, 'Momo Festival', 'Every momo on the menu', [1, 2, 3, 4, 5]);
  add(2, 1, 'Breakfast', 'Tea, coffee and fresh bakes', [12, 13, 14, 29, 30]);
  add(3, 1, 'Happy Hour', null, [22, 23, 24, 25, 26]);
  add(4, 2, 'Pantry Basics', 'Rice, lentils and oil', [41, 42, 43]);
}

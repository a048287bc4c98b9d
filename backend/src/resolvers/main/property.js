// Dining tables of a branch ("properties") and their kinds.
import { userError, requireUser, requireMember, forbidden, notFound } from '../../graphql/errors.js';
import { hasPermission } from './rbac.js';

export const collections = ['properties', 'propertyTypes'];

const now = () => new Date().toISOString();

function requireManager(ctx, user, branchId) {
  const { member } = requireMember(ctx, user, branchId);
  if (!hasPermission(member, 'manage_order_types')) throw forbidden();
}

function checkCapacity(capacity) {
  if (capacity != null && (!Number.isInteger(capacity) || capacity < 1)) throw userError('Capacity must be at least 1');
}

export const resolvers = {
  Query: {
    properties(_, { branchId, filter }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, branchId);
      const query = String(filter?.query ?? '').trim().toLowerCase();
      const list = ctx.app.store
        .collection('properties')
        .filter((p) => p.branchId === branchId && (!query || p.name.toLowerCase().includes(query)))
        .sort((a, b) => a.id - b.id);
      const perPage = Math.max(1, filter?.perPage ?? 10);
      const page = Math.max(1, filter?.page ?? 1);
      return list.slice((page - 1) * perPage, page * perPage);
    },
    propertyTypes(_, { filter }, ctx) {
      requireUser(ctx);
      const query = String(filter?.query ?? '').trim().toLowerCase();
      return ctx.app.store.collection('propertyTypes').filter((t) => !query || t.name.toLowerCase().includes(query)).sort((a, b) => a.id - b.id);
    },
  },
  Mutation: {
    createProperty(_, { input }, ctx) {
      const user = requireUser(ctx);
      requireManager(ctx, user, input.branchId);
      const { store } = ctx.app;
      const name = String(input.name ?? '').trim();
      if (!name) throw userError('Table name is required');
      checkCapacity(input.capacity);
      const typeId = input.propertyTypeId ?? 1;
      if (!store.collection('propertyTypes').get(typeId)) throw userError('Table type not found');
      if (store.collection('properties').find((p) => p.branchId === input.branchId && p.name.toLowerCase() === name.toLowerCase())) {
        throw userError('A table with this name already exists');
      }
      const at = now();
      const p = store.collection('properties').insert({
        name, branchId: input.branchId, branchPropertyTypeId: typeId, capacity: input.capacity, status: 'AVAILABLE', createdAt: at, updatedAt: at,
      });
      return { id: p.id, message: 'Property created successfully' };
    },
    updateProperty(_, { id, input }, ctx) {
      const user = requireUser(ctx);
      const { store } = ctx.app;
      const p = store.collection('properties').get(id);
      if (!p) throw notFound('Property not found');
      requireManager(ctx, user, p.branchId);
      checkCapacity(input.capacity);
      const patch = { updatedAt: now() };
      if (input.name != null) {
        if (!input.name.trim()) throw userError('Table name is required');
        patch.name = input.name.trim();
      }
      if (input.capacity != null) patch.capacity = input.capacity;
      store.collection('properties').update(id, patch);
      return { id, message: 'Property updated successfully' };
    },
    deleteProperty(_, { id }, ctx) {
      const user = requireUser(ctx);
      const { store } = ctx.app;
      const p = store.collection('properties').get(id);
      if (!p) throw notFound('Property not found');
      requireManager(ctx, user, p.branchId);
      store.collection('properties').remove(id);
      return { id, message: 'Property deleted successfully' };
    },
  },
};

export function seed(store, { kind }) {
  store.collection('propertyTypes').insert({ id: 1, name: 'Table' });
  store.collection('propertyTypes').insert({ id: 2, name: 'Booth' });
  if (kind !== 'demo') return;
  const at = (i) => new Date(Date.parse('2026-01-01T06:00:00.000Z') + i * 60000).toISOString();
  // Velto Restaurant: eight tables and four booths.
  for (let i = 1; i <= 12; i++) {
    const booth = i > 8;
    store.collection('properties').insert({
      id: i, name: booth ? `Booth ${i - 8}` : `Table ${i}`, branchId: 1, branchPropertyTypeId: booth ? 2 : 1,
      capacity: booth ? 6 : i % 2 ? 2 : 4, status: 'AVAILABLE', createdAt: at(i), updatedAt: at(i),
    });
  }
}

// Branches, branch types, country settings and branch membership.
import { userError, requireUser, requireMember, forbidden } from '../../graphql/errors.js';
import { hasPermission } from './rbac.js';

export const collections = ['branches', 'branchTypes', 'countries', 'members'];

export function publicBranch(b) {
  const keys = ['id', 'name', 'userId', 'branchTypeId', 'countryId', 'address', 'description', 'phone', 'latitude', 'longitude', 'logo', 'createdAt', 'updatedAt'];
  return Object.fromEntries(keys.map((k) => [k, b[k] ?? null]));
}

const FIELDS = ['name', 'branchTypeId', 'countryId', 'address', 'phone', 'description', 'logo', 'latitude', 'longitude'];

function checkBranchInput(store, input) {
  if (input.name !== undefined && !String(input.name ?? '').trim()) throw userError('Branch name is required');
  if (input.branchTypeId != null && !store.collection('branchTypes').get(input.branchTypeId)) throw userError('Invalid branch type');
  if (input.countryId != null && !store.collection('countries').get(input.countryId)) throw userError('Invalid country');
}

export const resolvers = {
  Query: {
    getBranches(_, { input }, ctx) {
      const user = requireUser(ctx);
      const { store } = ctx.app;
      const memberOf = new Set(store.collection('members').filter((m) => m.userId === user.id && m.status === 'active').map((m) => m.branchId));
      let list = store.collection('branches').filter((b) => !b.deleted && memberOf.has(b.id));
      if (input.search) list = list.filter((b) => (b.name ?? '').toLowerCase().includes(input.search.toLowerCase()));
      const perPage = Math.max(1, input.perPage ?? 10);
      const page = Math.max(1, input.page ?? 1);
      return list.sort((a, b) => a.id - b.id).slice((page - 1) * perPage, page * perPage).map(publicBranch);
    },
    branch(_, __, ctx) {
      requireUser(ctx);
      return { types: ctx.app.store.collection('branchTypes').all() };
    },
    settings(_, __, ctx) {
      return { settings: ctx.app.store.collection('countries').all() };
    },
  },
  Mutation: {
    createBranch(_, { input }, ctx) {
      const user = requireUser(ctx);
      const { store } = ctx.app;
      checkBranchInput(store, input);
      const now = new Date().toISOString();
      const branch = store.collection('branches').insert({
        ...Object.fromEntries(FIELDS.map((k) => [k, input[k] ?? null])),
        name: input.name.trim(),
        userId: user.id,
        createdAt: now,
        updatedAt: now,
      });
      store.collection('members').insert({ branchId: branch.id, userId: user.id, role: 'Owner', status: 'active', createdAt: now });
      return { id: branch.id, message: 'Branch created successfully' };
    },
    editBranch(_, { id, input }, ctx) {
      const user = requireUser(ctx);
      const { branch, member } = requireMember(ctx, user, id);
      if (!hasPermission(member, 'manage_order_types')) throw forbidden();
      const { store } = ctx.app;
      checkBranchInput(store, input);
      const patch = {};
      for (const k of FIELDS) if (input[k] !== undefined && input[k] !== null) patch[k] = k === 'name' ? input.name.trim() : input[k];
      store.collection('branches').update(branch.id, { ...patch, updatedAt: new Date().toISOString() });
      return { id: branch.id, message: 'Branch updated successfully' };
    },
    deleteBranch(_, { id }, ctx) {
      const user = requireUser(ctx);
      const { branch, member } = requireMember(ctx, user, id);
      if (String(member.role).toLowerCase() !== 'owner') throw forbidden('Only the owner can delete this branch');
      ctx.app.store.collection('branches').update(branch.id, { deleted: true, updatedAt: new Date().toISOString() });
      return { id: branch.id, message: 'Branch deleted successfully' };
    },
  },
};

export function seed(store, { kind }) {
  // Reference data is there in every seed.
  store.collection('branchTypes').insert({ id: 1, shortName: 'RESTAURANT', name: 'Restaurant', shortDescription: 'Restaurants, cafes and bars', description: 'Dine-in, take-away and delivery with tables and menus', className: 'restaurant' });
  store.collection('branchTypes').insert({ id: 2, shortName: 'MART', name: 'Mart', shortDescription: 'Retail shops and marts', description: 'Counter sales of packaged goods with barcodes and stock', className: 'mart' });
  store.collection('countries').insert({
    id: 1, name: 'Nepal', isoCode: 'NP',
    currencies: [{ id: 1, name: 'Nepalese Rupee', isoCode: 'NPR', symbol: 'Rs.' }],
    countryCallingCodes: [{ id: 1, callingCode: '+977' }],
  });
  store.collection('countries').insert({
    id: 2, name: 'India', isoCode: 'IN',
    currencies: [{ id: 2, name: 'Indian Rupee', isoCode: 'INR', symbol: '₹' }],
    countryCallingCodes: [{ id: 2, callingCode: '+91' }],
  });
  if (kind !== 'demo') return;
  const at = '2025-01-01T00:00:00.000Z';
  const branches = store.collection('branches');
  branches.insert({ id: 1, name: 'Velto Restaurant', userId: 1, branchTypeId: 1, countryId: 1, address: 'Thamel, Kathmandu', description: 'Demo restaurant', phone: '014000001', latitude: 27.7154, longitude: 85.3123, logo: null, createdAt: at, updatedAt: at });
  branches.insert({ id: 2, name: 'Velto Mart', userId: 1, branchTypeId: 2, countryId: 1, address: 'Jawalakhel, Lalitpur', description: 'Demo mart', phone: '015000002', latitude: 27.6727, longitude: 85.3137, logo: null, createdAt: at, updatedAt: at });
  const members = store.collection('members');
  members.insert({ id: 1, branchId: 1, userId: 1, role: 'Owner', status: 'active', createdAt: at });
  members.insert({ id: 2, branchId: 2, userId: 1, role: 'Owner', status: 'active', createdAt: at });
  members.insert({ id: 3, branchId: 1, userId: 2, role: 'Manager', status: 'active', createdAt: at });
  members.insert({ id: 4, branchId: 1, userId: 3, role: 'Staff', status: 'active', createdAt: at });
  members.insert({ id: 5, branchId: 1, userId: 4, role: 'Staff', status: 'active', createdAt: at });
  members.insert({ id: 6, branchId: 1, userId: 5, role: 'Staff', status: 'active', createdAt: at });
  members.insert({ id: 7, branchId: 2, userId: 6, role: 'Staff', status: 'active', createdAt: at });
}

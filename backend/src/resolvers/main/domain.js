// Web domains of a branch's online store. The first domain of a branch is its primary one, which
// cannot be deleted; names are unique across branches (compared without regard to case).
import { userError, requireUser, requireMember, forbidden, notFound } from '../../graphql/errors.js';
import { hasPermission } from './rbac.js';

export const collections = ['branchDomains'];

const now = () => new Date().toISOString();
// A host name: dot-separated labels of letters, digits and inner hyphens.
const HOST_NAME = /^(?=.{1,253}$)([a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?\.)+[a-z]{2,63}$/;

function requireDomainManager(ctx, user, branchId) {
  const { member } = requireMember(ctx, user, branchId);
  if (!hasPermission(member, 'manage_order_types')) throw forbidden();
}

function checkedName(store, domainName, exceptId) {
  const name = String(domainName ?? '').trim().toLowerCase();
  if (!name) throw userError('Domain name is required');
  if (!HOST_NAME.test(name)) throw userError('Domain name is not valid');
  if (store.collection('branchDomains').find((d) => d.id !== exceptId && d.domainName === name)) {
    throw userError('This domain is already taken');
  }
  return name;
}

function domainOf(store, id) {
  const domain = store.collection('branchDomains').get(id);
  if (!domain) throw notFound('Domain not found');
  return domain;
}

export const resolvers = {
  Query: {
    listDomains(_, { input }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, input.branchId);
      const list = ctx.app.store
        .collection('branchDomains')
        .filter((d) => d.branchId === input.branchId)
        .sort((a, b) => a.id - b.id);
      const perPage = Math.max(1, input.perPage ?? 10);
      const page = Math.max(1, input.page ?? 1);
      return list.slice((page - 1) * perPage, page * perPage);
    },
  },
  Mutation: {
    insertBranchDomain(_, { input }, ctx) {
      const user = requireUser(ctx);
      requireDomainManager(ctx, user, input.branchId);
      const { store } = ctx.app;
      const keys = (store.meta.domainKeys ??= {});
      const key = input.idempotencyKey ? `${input.branchId}:${input.idempotencyKey}` : null;
      if (key && keys[key]) {
        const made = store.collection('branchDomains').get(keys[key].id);
        if (made && made.domainName !== String(input.domainName ?? '').trim().toLowerCase()) {
          throw userError('Idempotency key was already used for another domain');
        }
        return keys[key];
      }
      const domainName = checkedName(store, input.domainName);
      const primary = !store.collection('branchDomains').find((d) => d.branchId === input.branchId);
      const at = now();
      const d = store.collection('branchDomains').insert({
        branchId: input.branchId, domainName, isActive: true, isPrimary: primary, isArchived: false, createdAt: at, updatedAt: at,
      });
      const answer = { id: d.id, message: 'Domain added successfully' };
      if (key) {
        keys[key] = answer;
        store.scheduleSave();
      }
      return answer;
    },
    updateBranchDomain(_, { input }, ctx) {
      const user = requireUser(ctx);
      const { store } = ctx.app;
      const domain = domainOf(store, input.id);
      requireDomainManager(ctx, user, domain.branchId);
      const domainName = checkedName(store, input.domainName, domain.id);
      store.collection('branchDomains').update(domain.id, { domainName, updatedAt: now() });
      return { id: domain.id, message: 'Domain updated successfully' };
    },
    deleteBranchDomain(_, { id }, ctx) {
      const user = requireUser(ctx);
      const { store } = ctx.app;
      const domain = domainOf(store, id);
      requireDomainManager(ctx, user, domain.branchId);
      if (domain.isPrimary) throw userError('The primary domain cannot be deleted');
      store.collection('branchDomains').remove(id);
      return { id, message: 'Domain deleted successfully' };
    },
  },
};

// Demo: the restaurant's store under its own name (primary) and a custom domain.
export function seed(store, { kind }) {
  if (kind !== 'demo') return;
  store.collection('branchDomains').insert({
    id: 1, branchId: 1, domainName: 'veltorestaurant.velto.example.com', isActive: true, isPrimary: true, isArchived: false,
    createdAt: '2026-01-05T06:00:00.000Z', updatedAt: '2026-01-05T06:00:00.000Z',
  });
  store.collection('branchDomains').insert({
    id: 2, branchId: 1, domainName: 'order.veltorestaurant.example.com', isActive: true, isPrimary: false, isArchived: false,
    createdAt: '2026-02-10T09:30:00.000Z', updatedAt: '2026-02-10T09:30:00.000Z',
  });
}

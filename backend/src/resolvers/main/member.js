// Members of a branch and the invitations sent to join it.
import { userError, requireUser, requireMember, forbidden, notFound } from '../../graphql/errors.js';
import { hasPermission } from './rbac.js';

export const collections = ['invitations'];

const ROLES = ['Owner', 'Manager', 'Staff'];
const EMAIL = /^[^\s@]+@[^\s@]+\.[A-Za-z]{2,}$/;

const TEXTS = {
  badEmail: 'Invalid email address',
  badRole: 'Invalid role',
  alreadyMember: 'This person is already a member of this branch',
  ownerInvite: 'Only the owner can invite an owner',
  memberMissing: 'Member not found',
  ownRole: 'You cannot change your own role',
  ownerRole: "Only the owner can change an owner's role or make an owner",
  invitationMissing: 'Invitation not found',
  notPending: 'Only pending invitations can be cancelled',
  archiveSelf: 'You cannot archive yourself',
  ownerArchive: 'Only the owner can archive an owner',
};

const isOwner = (member) => String(member.role).toLowerCase() === 'owner';

// The role name as stored ("Manager"), or an error for a word that names no role.
function roleName(role) {
  const found = ROLES.find((r) => r.toLowerCase() === String(role ?? '').trim().toLowerCase());
  if (!found) throw userError(TEXTS.badRole);
  return found;
}

// The caller's membership of a branch with a permission, or FORBIDDEN.
function allowed(ctx, branchId, permission) {
  const user = requireUser(ctx);
  const { member } = requireMember(ctx, user, branchId);
  if (!hasPermission(member, permission)) throw forbidden();
  return { user, member };
}

// The answer an invitation with this key already had, or null.
function replayedInvite(store, branchId, key) {
  if (!key) return null;
  return (store.meta.inviteKeys ?? {})[`${branchId}:${key}`] ?? null;
}

function rememberInvite(store, branchId, key, answer) {
  if (!key) return;
  (store.meta.inviteKeys ??= {})[`${branchId}:${key}`] = answer;
  store.scheduleSave();
}

export const resolvers = {
  Query: {
    listMemberExtendedInvited(_, { input }, ctx) {
      const { member: viewer } = allowed(ctx, input.branchId, 'view_members');
      const { store } = ctx.app;
      const users = store.collection('users');
      const perPage = Math.max(1, input.perPage ?? 10);
      const page = Math.max(1, input.page ?? 1);
      const members = store
        .collection('members')
        .filter((m) => m.branchId === input.branchId)
        .sort((a, b) => a.id - b.id)
        .slice((page - 1) * perPage, page * perPage)
        .map((m) => {
          const user = users.get(m.userId) ?? {};
          return {
            id: m.id,
            email: user.email ?? '',
            firstName: user.firstName ?? null,
            lastName: user.lastName ?? null,
            phoneNumber: user.phoneNumber ?? null,
            memberStatus: m.status,
            role: m.role,
          };
        });
      const invitations = hasPermission(viewer, 'view_invitations')
        ? store
            .collection('invitations')
            .filter((i) => i.branchId === input.branchId)
            .sort((a, b) => a.id - b.id)
            .map((i) => ({ id: i.id, email: i.email, phoneNumber: i.phoneNumber ?? null, role: i.role, status: i.status }))
        : [];
      return { members, invitations };
    },
  },
  Mutation: {
    inviteMember(_, { input }, ctx) {
      const { member: viewer } = allowed(ctx, input.branchId, 'invite_member');
      const { store } = ctx.app;
      const again = replayedInvite(store, input.branchId, input.idempotencyKey);
      if (again) return again;
      const email = String(input.email ?? '').trim();
      if (!EMAIL.test(email)) throw userError(TEXTS.badEmail);
      const role = roleName(input.role);
      if (role === 'Owner' && !isOwner(viewer)) throw forbidden(TEXTS.ownerInvite);
      const lower = email.toLowerCase();
      const user = store.collection('users').find((u) => String(u.email).toLowerCase() === lower);
      if (user && store.collection('members').find((m) => m.branchId === input.branchId && m.userId === user.id && m.status === 'active')) {
        throw userError(TEXTS.alreadyMember);
      }
      const invitations = store.collection('invitations');
      const now = new Date().toISOString();
      const pending = invitations.find((i) => i.branchId === input.branchId && i.email.toLowerCase() === lower && i.status === 'pending');
      let answer;
      if (pending) {
        // Sent again: the one pending invitation of the address takes the new role.
        invitations.update(pending.id, { role, sentAt: now });
        answer = { id: pending.id, message: 'Invitation resent successfully' };
      } else {
        const created = invitations.insert({ branchId: input.branchId, email, phoneNumber: null, role, status: 'pending', invitedBy: viewer.userId, sentAt: now, createdAt: now });
        answer = { id: created.id, message: 'Invitation sent successfully' };
      }
      rememberInvite(store, input.branchId, input.idempotencyKey, answer);
      return answer;
    },

    updateMember(_, { id, input }, ctx) {
      const { store } = ctx.app;
      const target = store.collection('members').get(id);
      if (!target) throw notFound(TEXTS.memberMissing);
      const { user, member: viewer } = allowed(ctx, target.branchId, 'update_member');
      const role = roleName(input.role);
      if (target.userId === user.id) throw forbidden(TEXTS.ownRole);
      if ((isOwner(target) || role === 'Owner') && !isOwner(viewer)) throw forbidden(TEXTS.ownerRole);
      store.collection('members').update(target.id, { role, updatedAt: new Date().toISOString() });
      return { id: target.id, message: 'Member updated successfully' };
    },

    cancelInvitation(_, { id }, ctx) {
      const { store } = ctx.app;
      const invitation = store.collection('invitations').get(id);
      if (!invitation) throw notFound(TEXTS.invitationMissing);
      allowed(ctx, invitation.branchId, 'cancel_invitation');
      if (invitation.status !== 'pending') throw userError(TEXTS.notPending);
      store.collection('invitations').update(invitation.id, { status: 'cancelled', updatedAt: new Date().toISOString() });
      return { id: invitation.id, message: 'Invitation cancelled successfully' };
    },

    archiveMember(_, { id }, ctx) {
      const { store } = ctx.app;
      const target = store.collection('members').get(id);
      if (!target) throw notFound(TEXTS.memberMissing);
      const { user, member: viewer } = allowed(ctx, target.branchId, 'remove_member');
      if (target.userId === user.id) throw forbidden(TEXTS.archiveSelf);
      if (isOwner(target) && !isOwner(viewer)) throw forbidden(TEXTS.ownerArchive);
      store.collection('members').update(target.id, { status: 'archived', updatedAt: new Date().toISOString() });
      return true;
    },
  },
};

// Demo members and invitations of both branches. The members of the demo people themselves are
// seeded with the branches; this block adds a former manager of the mart and the invitations.
export function seed(store, { kind }) {
  if (kind !== 'demo') return;
  const at = '2025-01-01T00:00:00.000Z';
  store.collection('members').insert({ id: 8, branchId: 2, userId: 2, role: 'Manager', status: 'inactive', createdAt: at });
  const invitations = store.collection('invitations');
  invitations.insert({ id: 1, branchId: 1, email: 'chef@velto.test', phoneNumber: null, role: 'Staff', status: 'pending', invitedBy: 1, sentAt: at, createdAt: at });
  invitations.insert({ id: 2, branchId: 1, email: 'supervisor@velto.test', phoneNumber: '9800000010', role: 'Manager', status: 'pending', invitedBy: 1, sentAt: at, createdAt: at });
  invitations.insert({ id: 3, branchId: 1, email: 'former@velto.test', phoneNumber: null, role: 'Staff', status: 'cancelled', invitedBy: 1, sentAt: at, createdAt: at });
  invitations.insert({ id: 4, branchId: 2, email: 'stocker@velto.test', phoneNumber: null, role: 'Staff', status: 'pending', invitedBy: 1, sentAt: at, createdAt: at });
}

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer } from './helpers.js';

const LIST = `query ListMemberExtendedInvited($input: FilterMemberExtendInvitationInput!) {
  listMemberExtendedInvited(input: $input) { members { email id firstName lastName phoneNumber memberStatus role } invitations { id email phoneNumber role status } } }`;
const INVITE = 'mutation InviteMember($inviteMemberInput: MemberInviteInput!) { inviteMember(input: $inviteMemberInput) { id message } }';
const UPDATE = 'mutation UpdateMember($updateMemberId: Int!, $input: MemberUpdateInput!) { updateMember(id: $updateMemberId, input: $input) { id message } }';
const CANCEL = 'mutation CancelInvitation($cancelInvitationId: Int!) { cancelInvitation(id: $cancelInvitationId) { message id } }';
const ARCHIVE = 'mutation ArchiveMember($archiveMemberId: Int!) { archiveMember(id: $archiveMemberId) }';
const PERMS = 'query MyPermissions($branchId: Int!) { myPermissions(branchId: $branchId) { role } }';

test('members: each branch lists its own members, and invitations only for viewers allowed to see them', async (t) => {
  const s = await startServer(t);
  const owner = (await s.login()).accessToken;
  const staff = (await s.login('staff@velto.test', 'Velto@123')).accessToken;
  const list = async (branchId, token) => (await s.gql(LIST, { input: { branchId, perPage: 1000 } }, { token })).json;

  const restaurant = (await list(1, owner)).data.listMemberExtendedInvited;
  assert.deepEqual(restaurant.members.map((m) => [m.id, m.email, m.role, m.memberStatus]).slice(0, 2), [[1, 'owner@velto.test', 'Owner', 'active'], [3, 'manager@velto.test', 'Manager', 'active']]);
  assert.equal(restaurant.members.length, 5);
  assert.deepEqual(restaurant.invitations.map((i) => [i.email, i.status]), [['chef@velto.test', 'pending'], ['supervisor@velto.test', 'pending'], ['former@velto.test', 'cancelled']]);
  const mart = (await list(2, owner)).data.listMemberExtendedInvited;
  assert.deepEqual(mart.members.map((m) => [m.email, m.memberStatus]), [['owner@velto.test', 'active'], ['martstaff@velto.test', 'active'], ['manager@velto.test', 'inactive']]);
  assert.deepEqual(mart.invitations.map((i) => i.email), ['stocker@velto.test']);

  assert.deepEqual((await list(1, staff)).data.listMemberExtendedInvited.invitations, []);
  assert.equal((await list(2, staff)).errors[0].message, 'You are not a member of this branch');
  assert.equal((await s.gql(LIST, { input: { branchId: 1 } })).json.errors[0].extensions.code, 'UNAUTHENTICATED');
});

test('members: an invitation retried with its key after a lost answer is made once', async (t) => {
  const s = await startServer(t);
  const owner = (await s.login()).accessToken;
  const input = { branchId: 1, email: 'New.Cook@Velto.test', role: 'Staff', idempotencyKey: 'k-1' };
  await s.control('POST', '/faults', { endpoint: 'main', operation: 'InviteMember', kind: 'commitThenDrop' });
  await assert.rejects(s.gql(INVITE, { inviteMemberInput: input }, { token: owner }));
  const retried = (await s.gql(INVITE, { inviteMemberInput: input }, { token: owner })).json.data.inviteMember;
  assert.equal(retried.message, 'Invitation sent successfully');
  const invitations = (await s.gql(LIST, { input: { branchId: 1, perPage: 1000 } }, { token: owner })).json.data.listMemberExtendedInvited.invitations;
  assert.deepEqual(invitations.filter((i) => i.email === 'New.Cook@Velto.test').map((i) => [i.id, i.role, i.status]), [[retried.id, 'Staff', 'pending']]);

  // A resend of a pending address (a new key) keeps the one invitation and takes the new role.
  const resent = (await s.gql(INVITE, { inviteMemberInput: { ...input, role: 'manager', idempotencyKey: 'k-2' } }, { token: owner })).json.data.inviteMember;
  assert.deepEqual(resent, { id: retried.id, message: 'Invitation resent successfully' });

  const errors = [
    [{ branchId: 1, email: 'no-at-sign', role: 'Staff' }, 'Invalid email address'],
    [{ branchId: 1, email: 'x@velto.test', role: 'Boss' }, 'Invalid role'],
    [{ branchId: 1, email: 'staff@velto.test', role: 'Staff' }, 'This person is already a member of this branch'],
  ];
  for (const [bad, message] of errors) {
    assert.equal((await s.gql(INVITE, { inviteMemberInput: bad }, { token: owner })).json.errors[0].message, message);
  }
  const manager = (await s.login('manager@velto.test', 'Velto@123')).accessToken;
  assert.equal((await s.gql(INVITE, { inviteMemberInput: { branchId: 1, email: 'boss@velto.test', role: 'Owner' } }, { token: manager })).json.errors[0].message, 'Only the owner can invite an owner');
  const staff = (await s.login('staff@velto.test', 'Velto@123')).accessToken;
  assert.equal((await s.gql(INVITE, { inviteMemberInput: { branchId: 1, email: 'x@velto.test', role: 'Staff' } }, { token: staff })).json.errors[0].extensions.code, 'FORBIDDEN');
});

test('members: role change, cancellation and archive, each under its permission, journaled and faultable', async (t) => {
  const s = await startServer(t);
  const owner = (await s.login()).accessToken;
  const manager = (await s.login('manager@velto.test', 'Velto@123')).accessToken;

  assert.equal((await s.gql(UPDATE, { updateMemberId: 4, input: { role: 'Manager' } }, { token: owner })).json.data.updateMember.message, 'Member updated successfully');
  assert.equal((await s.gql(UPDATE, { updateMemberId: 1, input: { role: 'Staff' } }, { token: owner })).json.errors[0].message, 'You cannot change your own role');
  assert.equal((await s.gql(UPDATE, { updateMemberId: 1, input: { role: 'Staff' } }, { token: manager })).json.errors[0].message, "Only the owner can change an owner's role or make an owner");
  assert.equal((await s.gql(UPDATE, { updateMemberId: 99, input: { role: 'Staff' } }, { token: owner })).json.errors[0].extensions.code, 'NOT_FOUND');
  // A member of the mart cannot be changed by someone who is no member there.
  assert.equal((await s.gql(UPDATE, { updateMemberId: 7, input: { role: 'Manager' } }, { token: manager })).json.errors[0].message, 'You are not a member of this branch');

  assert.equal((await s.gql(CANCEL, { cancelInvitationId: 1 }, { token: manager })).json.data.cancelInvitation.message, 'Invitation cancelled successfully');
  assert.equal((await s.gql(CANCEL, { cancelInvitationId: 1 }, { token: manager })).json.errors[0].message, 'Only pending invitations can be cancelled');

  await s.control('POST', '/faults', { operation: 'ArchiveMember', kind: 'graphqlError', failNext: 1 });
  assert.ok((await s.gql(ARCHIVE, { archiveMemberId: 4 }, { token: owner })).json.errors);
  assert.equal((await s.gql(ARCHIVE, { archiveMemberId: 4 }, { token: owner })).json.data.archiveMember, true);
  const staff = (await s.login('staff@velto.test', 'Velto@123')).accessToken;
  assert.equal((await s.gql(PERMS, { branchId: 1 }, { token: staff })).json.errors[0].message, 'You are not a member of this branch');
  assert.equal((await s.gql(ARCHIVE, { archiveMemberId: 1 }, { token: owner })).json.errors[0].message, 'You cannot archive yourself');

  const listed = (await s.gql(LIST, { input: { branchId: 1, perPage: 1000 } }, { token: owner })).json.data.listMemberExtendedInvited;
  assert.deepEqual(listed.members.filter((m) => m.id === 4).map((m) => [m.role, m.memberStatus]), [['Manager', 'archived']]);
  const journal = (await s.control('GET', '/journal?operation=ArchiveMember')).json.entries;
  assert.equal(journal.length, 3);
});

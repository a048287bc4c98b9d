import { GraphQLError } from 'graphql';

// An error whose message is meant for the user.
export function userError(message, code = 'BAD_USER_INPUT') {
  return new GraphQLError(message, { extensions: { code } });
}

export const forbidden = (message = 'You do not have permission to perform this action') => userError(message, 'FORBIDDEN');
export const notFound = (message) => userError(message, 'NOT_FOUND');

// Thrown by resolvers that need a signed-in user. The HTTP layer replaces the
// whole answer by the configured form of "unauthorized" (see http/graphql.js).
export function unauthorized(ctx, reason) {
  ctx.meta.authFailure = reason;
  return new GraphQLError('Unauthorized', { extensions: { code: 'UNAUTHENTICATED' } });
}

// Resolves the bearer token of the request to the user, or throws.
export function requireUser(ctx, { scope = 'session' } = {}) {
  const { tokens, store } = ctx.app;
  const result = tokens.verify(ctx.token);
  if (!result.payload) throw unauthorized(ctx, result.reason);
  if (result.payload.scope !== scope) throw unauthorized(ctx, 'token not valid for this operation');
  const user = store.collection('users').get(result.payload.sub);
  if (!user) throw unauthorized(ctx, 'user not found');
  ctx.auth = result.payload;
  return user;
}

// Membership of the user in a branch, or a FORBIDDEN error.
export function requireMember(ctx, user, branchId) {
  const { store } = ctx.app;
  const branch = store.collection('branches').get(branchId);
  if (!branch || branch.deleted) throw notFound('Branch not found');
  const member = store.collection('members').find((m) => m.branchId === branch.id && m.userId === user.id && m.status === 'active');
  if (!member) throw forbidden('You are not a member of this branch');
  return { branch, member };
}

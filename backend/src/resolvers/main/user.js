// The signed-in user's own profile and uploads made on the user service.
import { userError, requireUser, forbidden } from '../../graphql/errors.js';
import { hashPassword, verifyPassword } from '../../auth/passwords.js';
import { checkNewPassword } from './auth.js';

export const resolvers = {
  Mutation: {
    editUser(_, { id, input }, ctx) {
      const user = requireUser(ctx);
      if (id !== user.id) throw forbidden('You can only edit your own profile');
      const patch = {};
      for (const key of ['firstName', 'lastName', 'phoneNumber']) {
        if (input[key] !== undefined && input[key] !== null) patch[key] = String(input[key]).trim();
      }
      if (patch.firstName === '' || patch.lastName === '') throw userError('First and last name are required');
      ctx.app.store.collection('users').update(user.id, { ...patch, updatedAt: new Date().toISOString() });
      return { id: user.id, message: 'Profile updated successfully' };
    },

    async resetPassword(_, { input }, ctx) {
      const user = requireUser(ctx);
      if (!(await verifyPassword(input.oldPassword, user.passwordHash))) throw userError('Old password is incorrect');
      checkNewPassword(input.newPassword, input.confirmPassword);
      ctx.app.store.collection('users').update(user.id, { passwordHash: await hashPassword(input.newPassword), updatedAt: new Date().toISOString() });
      return { id: user.id, message: 'Password changed successfully' };
    },

    async insertUserImage(_, { input }, ctx) {
      const user = requireUser(ctx);
      const stored = await ctx.app.files.save(input.file, 'user');
      ctx.app.store.collection('users').update(user.id, { imageUrl: stored.url, updatedAt: new Date().toISOString() });
      return { id: user.id, message: 'Profile image updated successfully' };
    },

    removeUserImage(_, __, ctx) {
      const user = requireUser(ctx);
      ctx.app.store.collection('users').update(user.id, { imageUrl: null, updatedAt: new Date().toISOString() });
      return { id: user.id, message: 'Profile image removed successfully' };
    },

    async uploadFile(_, { file }, ctx) {
      requireUser(ctx);
      const stored = await ctx.app.files.save(file, 'branch');
      return { url: stored.url };
    },
  },
};

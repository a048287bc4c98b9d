// Live order changes of a branch ("BranchUpdate").
import { requireUser, requireMember } from '../../graphql/errors.js';

export const resolvers = {
  Subscription: {
    BranchUpdate: {
      subscribe(_, { branchId }, ctx) {
        const user = requireUser(ctx);
        requireMember(ctx, user, branchId);
        return ctx.app.pubsub.subscribe('BranchUpdate', (event) => event.branchId === branchId);
      },
      resolve: (event) => event.payload,
    },
  },
};

// Notifications: the live "UserUpdate" subscription and the push-token heartbeat.
import { requireUser } from '../../graphql/errors.js';

export const collections = ['pushTokens'];

export const resolvers = {
  Mutation: {
    heartBeat(_, { fcmToken }, ctx) {
      const user = requireUser(ctx);
      const tokens = ctx.app.store.collection('pushTokens');
      const existing = tokens.find((t) => t.userId === user.id && t.token === fcmToken);
      const now = new Date().toISOString();
      if (existing) tokens.update(existing.id, { lastSeenAt: now });
      else tokens.insert({ userId: user.id, token: fcmToken, lastSeenAt: now });
      return true;
    },
  },
  Subscription: {
    UserUpdate: {
      subscribe(_, __, ctx) {
        const user = requireUser(ctx);
        return ctx.app.pubsub.subscribe('UserUpdate', (event) => event.userId === user.id);
      },
      resolve: (event) => event.payload,
    },
  },
};

// Completes a notification pushed through the test-control interface.
export function completeNotification(n, userId, nextId) {
  const now = new Date().toISOString();
  return {
    id: nextId,
    title: 'Notification',
    message: '',
    notificationType: 'system',
    notificationStatus: 'unread',
    notificationCategory: 'general',
    notificationSentType: 'push_notification',
    alert: false,
    userId,
    branchId: null,
    referenceId: null,
    createdAt: now,
    updatedAt: now,
    ...n,
  };
}

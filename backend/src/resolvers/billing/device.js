// Billing devices. The device secret is handed out once at registration and
// only its digest is kept.
import crypto from 'node:crypto';
import { userError, requireUser, requireMember, forbidden, notFound } from '../../graphql/errors.js';
import { hasPermission } from '../main/rbac.js';
import { profileOf, NO_PROFILE } from './profile.js';

export const collections = ['billingDevices'];

const digest = (text) => crypto.createHash('sha256').update(String(text)).digest('hex');

function publicDevice(d) {
  const keys = ['id', 'deviceId', 'deviceName', 'deviceType', 'devicePrefix', 'branchId', 'isOfflineBillingEnabled', 'status', 'lastSyncAt', 'lastSerialSynced', 'createdAt'];
  return Object.fromEntries(keys.map((k) => [k, d[k] ?? null]));
}

function manager(ctx, branchId) {
  const user = requireUser(ctx);
  const { member } = requireMember(ctx, user, branchId);
  if (!hasPermission(member, 'manage_device')) throw forbidden('You do not have permission to manage billing devices');
  return user;
}

function findDevice(store, deviceId, branchId) {
  return store.collection('billingDevices').find((d) => d.deviceId === deviceId && d.branchId === branchId);
}

export const resolvers = {
  Query: {
    devices(_, { branchId }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, branchId);
      return ctx.app.store.collection('billingDevices').filter((d) => d.branchId === branchId).map(publicDevice);
    },
    device(_, { deviceId, branchId }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, branchId);
      const d = findDevice(ctx.app.store, deviceId, branchId);
      return d ? publicDevice(d) : null;
    },
  },
  Mutation: {
    registerDevice(_, { input }, ctx) {
      const user = manager(ctx, input.branchId);
      const { store } = ctx.app;
      if (!profileOf(store, input.branchId)) throw userError(NO_PROFILE, 'NOT_FOUND');
      const name = input.deviceName.trim();
      if (!name) throw userError('Device name is required');
      const devices = store.collection('billingDevices');
      const serial = devices.filter((d) => d.branchId === input.branchId).length + 1;
      const secret = crypto.randomBytes(24).toString('hex');
      const device = devices.insert({
        deviceId: `DEV-${crypto.randomBytes(4).toString('hex').toUpperCase()}`,
        deviceName: input.deviceName,
        deviceType: 'DESKTOP',
        devicePrefix: `B${input.branchId}D${serial}`,
        branchId: input.branchId,
        isOfflineBillingEnabled: input.isOfflineBillingEnabled ?? false,
        status: 'PENDINGACK',
        lastSyncAt: null,
        lastSerialSynced: 0,
        createdAt: new Date().toISOString(),
        createdBy: user.id,
        secretHash: digest(secret),
      });
      return { id: device.id, deviceId: device.deviceId, secret, name: device.deviceName, branchId: device.branchId, isOfflineBillingEnabled: device.isOfflineBillingEnabled };
    },

    markDeviceReady(_, { input }, ctx) {
      manager(ctx, input.branchId);
      const { store, settings } = ctx.app;
      const d = findDevice(store, input.deviceId, input.branchId);
      if (!d) throw notFound('Device not found');
      if (d.status.toUpperCase() === 'SUSPENDED') throw userError('Device is suspended');
      if (digest(input.secret) !== d.secretHash) throw userError('Invalid device secret');
      return publicDevice(store.collection('billingDevices').update(d.id, { status: settings.deviceReadyStatus, lastSyncAt: new Date().toISOString() }));
    },

    suspendDevice(_, { deviceId, branchId }, ctx) {
      manager(ctx, branchId);
      const { store } = ctx.app;
      const d = findDevice(store, deviceId, branchId);
      if (!d) throw notFound('Device not found');
      return publicDevice(store.collection('billingDevices').update(d.id, { status: 'SUSPENDED' }));
    },
  },
};

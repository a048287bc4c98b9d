// A branch's billing (tax) profile as the billing service keeps it.
import crypto from 'node:crypto';
import { userError, requireUser, requireMember, forbidden } from '../../graphql/errors.js';
import { hasPermission } from '../main/rbac.js';

export const collections = ['billingProfiles'];

export const NO_PROFILE = 'No BranchBillingProfile found for this branch';

export function profileOf(store, branchId) {
  return store.collection('billingProfiles').find((p) => p.branchId === branchId) ?? null;
}

export const PROFILE_TEXTS = {
  exists: 'A billing profile already exists for this branch',
  pan: 'PAN number must be 9 digits',
  name: 'Business name is required',
  required: 'Business name, PAN number and address are required',
  billType: 'Bill type must be vat or pan',
  cbms: 'CBMS username and password are required',
};

const digest = (text) => crypto.createHash('sha256').update(String(text)).digest('hex');
const blank = (s) => s == null || String(s).trim() === '';

export function requireProfileManager(ctx, branchId, permission = 'manage_billing_config') {
  const user = requireUser(ctx);
  const { branch, member } = requireMember(ctx, user, branchId);
  if (!hasPermission(member, permission)) throw forbidden('You do not have permission to manage the billing profile');
  return { user, branch };
}

function checkPan(pan) {
  if (!/^\d{9}$/.test(String(pan ?? ''))) throw userError(PROFILE_TEXTS.pan);
}

// The profile as the endpoints answer it: the stored record without the CBMS credentials.
export function publicProfile(p) {
  if (!p) return null;
  const { cbmsUsername, cbmsPasswordHash, ...rest } = p;
  return rest;
}

// Inserts a new profile; its billing branch and business get ids of their own.
export function insertProfile(store, user, fields) {
  const profiles = store.collection('billingProfiles');
  const all = profiles.all();
  const nextBranchId = Math.max(0, ...all.map((p) => p.branch?.id ?? 0)) + 1;
  const businessId = fields.businessId ?? Math.max(0, ...all.map((p) => p.branch?.businessId ?? 0)) + 1;
  return profiles.insert({
    branchId: fields.branchId,
    branch: {
      id: nextBranchId,
      externalBranchId: fields.branchId,
      businessId,
      name: fields.branchName,
      branchCode: fields.branchCode ?? null,
      irdBranchRegRef: fields.irdBranchRegRef ?? null,
      attestedVatCopyDisplayed: fields.attestedVatCopyDisplayed ?? false,
    },
    panNumber: fields.panNumber,
    vatNumber: fields.vatNumber ?? null,
    businessNameEn: fields.businessNameEn,
    businessNameNp: fields.businessNameNp ?? null,
    businessAddress: fields.businessAddress,
    createdBy: user.id,
    setupStatus: 'COMPLETED',
    billType: fields.billType,
    isVatInclusive: fields.isVatInclusive ?? false,
    cbmsEnabled: fields.cbmsEnabled ?? false,
    offlineSyncEnabled: fields.offlineSyncEnabled ?? false,
  });
}

export const resolvers = {
  Mutation: {
    setupBusinessTaxProfile(_, { input }, ctx) {
      const { user, branch } = requireProfileManager(ctx, input.externalBranchId);
      const { store } = ctx.app;
      if (profileOf(store, input.externalBranchId)) throw userError(PROFILE_TEXTS.exists);
      if (blank(input.legalNameEn)) throw userError(PROFILE_TEXTS.name);
      checkPan(input.panNumber);
      const profile = insertProfile(store, user, {
        branchId: input.externalBranchId,
        branchName: input.branchName ?? branch.name,
        branchCode: input.branchCode,
        irdBranchRegRef: input.irdBranchRegistrationRef,
        attestedVatCopyDisplayed: input.attestedVatCopyDisplayed,
        panNumber: input.panNumber,
        vatNumber: input.vatNumber,
        businessNameEn: input.legalNameEn,
        businessNameNp: input.legalNameNp,
        businessAddress: input.address ?? branch.address ?? '',
        billType: input.isVatRegistered ? 'vat' : 'pan',
        cbmsEnabled: input.cbmsEnabled ?? false,
      });
      if (!blank(input.cbmsUsername) && !blank(input.cbmsPassword)) {
        store.collection('billingProfiles').update(profile.id, { cbmsUsername: input.cbmsUsername, cbmsPasswordHash: digest(input.cbmsPassword) });
      }
      return {
        profileId: profile.id,
        branchId: profile.branch.id,
        externalBranchId: profile.branchId,
        branchCode: profile.branch.branchCode,
        panNumber: profile.panNumber,
        legalNameEn: profile.businessNameEn,
        irdBranchRegRef: profile.branch.irdBranchRegRef,
      };
    },

    upsertBranchBillingProfile(_, { input }, ctx) {
      const { user, branch } = requireProfileManager(ctx, input.branchId);
      const { store } = ctx.app;
      if (input.billType != null && !['vat', 'pan'].includes(String(input.billType).toLowerCase())) throw userError(PROFILE_TEXTS.billType);
      if (input.panNumber != null) checkPan(input.panNumber);
      const existing = profileOf(store, input.branchId);
      const fields = ['businessNameEn', 'businessNameNp', 'panNumber', 'vatNumber', 'billType', 'isVatInclusive', 'cbmsEnabled', 'offlineSyncEnabled', 'businessAddress'];
      const patch = Object.fromEntries(fields.filter((k) => input[k] != null).map((k) => [k, k === 'billType' ? String(input[k]).toLowerCase() : input[k]]));
      if (existing) {
        if (patch.businessNameEn !== undefined && blank(patch.businessNameEn)) throw userError(PROFILE_TEXTS.name);
        return publicProfile(store.collection('billingProfiles').update(existing.id, patch));
      }
      if (blank(patch.businessNameEn) || blank(patch.panNumber) || blank(patch.businessAddress)) throw userError(PROFILE_TEXTS.required);
      return publicProfile(insertProfile(store, user, { ...patch, billType: patch.billType ?? 'vat', branchId: input.branchId, branchName: branch.name }));
    },

    updateCbmsCredentials(_, { branchId, cbmsUsername, cbmsPassword }, ctx) {
      requireProfileManager(ctx, branchId, 'manage_cbms');
      const { store } = ctx.app;
      const profile = profileOf(store, branchId);
      if (!profile) throw userError(NO_PROFILE, 'NOT_FOUND');
      if (blank(cbmsUsername) || blank(cbmsPassword)) throw userError(PROFILE_TEXTS.cbms);
      return publicProfile(
        store.collection('billingProfiles').update(profile.id, { cbmsUsername, cbmsPasswordHash: digest(cbmsPassword), cbmsEnabled: true }),
      );
    },
  },
  Query: {
    getBranchBillingProfile(_, { branchId }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, branchId);
      const profile = profileOf(ctx.app.store, branchId);
      if (!profile) throw userError(NO_PROFILE, 'NOT_FOUND');
      return publicProfile(profile);
    },
  },
};

export function seed(store, { kind }) {
  if (kind !== 'demo') return;
  // The restaurant is set up for tax billing; the mart is not.
  store.collection('billingProfiles').insert({
    id: 1,
    branchId: 1,
    branch: { id: 1, externalBranchId: 1, businessId: 1, name: 'Velto Restaurant', branchCode: 'VR-001', irdBranchRegRef: null, attestedVatCopyDisplayed: true },
    panNumber: '609876543',
    vatNumber: '609876543',
    businessNameEn: 'Velto Restaurant Pvt. Ltd.',
    businessNameNp: 'भेल्टो रेस्टुरेन्ट प्रा. लि.',
    businessAddress: 'Thamel, Kathmandu',
    createdBy: 1,
    setupStatus: 'COMPLETED',
    billType: 'vat',
    isVatInclusive: false,
    cbmsEnabled: false,
    offlineSyncEnabled: false,
  });
}

// A branch's billing (tax) profile as the billing service keeps it.
import { userError, requireUser, requireMember } from '../../graphql/errors.js';

export const collections = ['billingProfiles'];

export const NO_PROFILE = 'No BranchBillingProfile found for this branch';

export function profileOf(store, branchId) {
  return store.collection('billingProfiles').find((p) => p.branchId === branchId) ?? null;
}

export const resolvers = {
  Query: {
    getBranchBillingProfile(_, { branchId }, ctx) {
      const user = requireUser(ctx);
      requireMember(ctx, user, branchId);
      const profile = profileOf(ctx.app.store, branchId);
      if (!profile) throw userError(NO_PROFILE, 'NOT_FOUND');
      return profile;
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

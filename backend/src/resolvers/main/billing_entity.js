// Linking a branch to the billing entity (business) of another branch. Answered on the main API
// with the billing service's profile of the newly linked branch.
import { userError } from '../../graphql/errors.js';
import { profileOf, NO_PROFILE, PROFILE_TEXTS, requireProfileManager, insertProfile, publicProfile } from '../billing/profile.js';

export const resolvers = {
  Mutation: {
    addBranchToEntity(_, { input }, ctx) {
      requireProfileManager(ctx, input.existingBranchId);
      const { user, branch } = requireProfileManager(ctx, input.externalBranchId);
      const { store } = ctx.app;
      const entity = profileOf(store, input.existingBranchId);
      if (!entity) throw userError(NO_PROFILE, 'NOT_FOUND');
      if (profileOf(store, input.externalBranchId)) throw userError(PROFILE_TEXTS.exists);
      return publicProfile(
        insertProfile(store, user, {
          branchId: input.externalBranchId,
          businessId: entity.branch.businessId,
          branchName: input.branchName ?? branch.name,
          branchCode: input.branchCode,
          irdBranchRegRef: input.irdBranchRegRef,
          attestedVatCopyDisplayed: input.attestedVatCopyDisplayed,
          panNumber: entity.panNumber,
          vatNumber: entity.vatNumber,
          businessNameEn: entity.businessNameEn,
          businessNameNp: entity.businessNameNp,
          businessAddress: input.address ?? entity.businessAddress,
          billType: entity.billType,
          isVatInclusive: entity.isVatInclusive,
          cbmsEnabled: entity.cbmsEnabled,
          offlineSyncEnabled: entity.offlineSyncEnabled,
        }),
      );
    },
  },
};

/*
 * Ties three paths to functions that build their screens from the context handed to them. The edit
 * screen also takes the route's optional domain argument, and the settings screen gets a function
 * for reading a branch's billing profile.
 */
#include "shell/domain_screens.h"

#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/route_state.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"
#include "screens/branch_settings/branch_settings_screen.h"
#include "screens/domains/domain_screen.h"
#include "screens/domains/edit_domain_screen.h"
#include "shell/router/app_router.h"
#include "shell/screen_routes.h"

namespace velto {

void registerDomainScreens(AppRouter& router) {
  setContextScreen<DomainScreen>(router, QStringLiteral("/domains"));
  router.setScreen(QStringLiteral("/edit-domain"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<EditDomainScreen>(context, state.optionalArgument<DomainModel>());
  });
  router.setScreen(QStringLiteral("/branch-settings"), [](AppContext& context, const RouteState&) {
    BranchSettingsScreen::ProfileLookup lookup;
    // When no such repository is provided, `lookup` stays as default-constructed and the screen is
    // still built.
    if (context.providers.contains<BranchBillingProfileRepo>()) {
      BranchBillingProfileRepo* repo = &context.providers.read<BranchBillingProfileRepo>();
      // The function keeps a plain pointer, so the repository must outlive it.
      lookup = [repo](qint64 branchId) { return repo->getBranchBillingProfile(branchId); };
    }
    return std::make_unique<BranchSettingsScreen>(context, std::move(lookup));
  });
}

}  // namespace velto

#pragma once

namespace velto {

class AppRouter;

// The branch's web domains ("/domains", "/edit-domain") and the branch settings page
// ("/branch-settings").
void registerDomainScreens(AppRouter& router);

}  // namespace velto

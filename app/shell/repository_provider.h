#pragma once

#include "core/bloc/providers.h"
#include "shell/instance_provider.h"

namespace velto {

// Registers the application-wide repositories and services, in their fixed order. Services of
// the start-up record are handed out as they are; repositories are built on first lookup over the
// record's services, so every repository shares the one GraphQL client, storage and so on.
void appRepoProvider(Providers& providers, const InstanceProvider& instanceProvider);

}  // namespace velto

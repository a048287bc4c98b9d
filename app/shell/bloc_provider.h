#pragma once

#include "core/bloc/providers.h"
#include "shell/instance_provider.h"

namespace velto {

// Registers the application-wide state holders, in their fixed order (a state holder may look up
// only those listed before it, and every repository). Each is created on its first lookup, with
// its initial event added at once where it has one, and kept until exit.
void appBlocProvider(Providers& providers, const InstanceProvider& instanceProvider);

}  // namespace velto

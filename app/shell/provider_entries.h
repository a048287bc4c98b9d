#pragma once

#include "core/bloc/providers.h"

#include <memory>

namespace velto {

// Registers a `T` made over the entries of the types `Over...`, read when `T` is first asked for.
template <typename T, typename... Over>
void addMadeOver(Providers& providers) {
  providers.add<T>([](Providers& p) { return std::make_unique<T>(p.read<Over>()...); });
}

}  // namespace velto

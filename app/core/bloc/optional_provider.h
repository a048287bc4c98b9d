#pragma once

#include "core/bloc/bloc_base.h"
#include "core/bloc/providers.h"

#include <QObject>

namespace velto {

// The entry of type T when one is registered (created now if this is its first lookup); none when
// the providers have no such entry (a test that wires only part of the program).
template <typename T>
T* readIfProvided(Providers& providers) {
  return providers.contains<T>() ? &providers.read<T>() : nullptr;
}

// As `readIfProvided`, for a state holder whose every state change `receiver` follows with `slot`.
template <typename T, typename Receiver, typename Slot>
T* followIfProvided(Providers& providers, Receiver* receiver, Slot slot) {
  T* holder = readIfProvided<T>(providers);
  if (holder) {
    QObject::connect(holder, &BlocBase::stateChanged, receiver, slot);
  }
  return holder;
}

}  // namespace velto

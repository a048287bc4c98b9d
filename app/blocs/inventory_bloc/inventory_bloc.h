#pragma once

#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <QObject>

namespace velto {

class InventoryRepo;

// A state holder of the inventory screens: it reads and writes through the inventory repository,
// starts in the first state of its `State` variant (its initial state) and goes back to it on
// reset().
template <typename Event, typename State>
class InventoryBloc : public Bloc<Event, State> {
 public:
  // Back to the initial state (sign-out, another branch); answers of requests still under way are
  // dropped.
  void reset() {
    m_awaits.renew();  // handlers that started before drop their results
    this->emit(State{});
  }

 protected:
  explicit InventoryBloc(InventoryRepo& repo, QObject* parent) : Bloc<Event, State>(State{}, parent), m_repo(repo) {}

  InventoryRepo& m_repo;
  // Ends the guards of the handlers still awaiting when the holder goes.
  AwaitScope m_awaits;
};

}  // namespace velto

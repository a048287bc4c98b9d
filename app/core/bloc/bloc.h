#pragma once

#include "core/bloc/bloc_base.h"
#include "core/bloc/guarded_request.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <typeinfo>
#include <unordered_map>
#include <variant>

namespace velto {

// A state holder: receives events, runs the handler registered for the event's type (handlers are
// coroutines and may overlap) and holds one immutable state. `emit` replaces the state and signals
// stateChanged() only when the new state differs from the current one.
template <typename Event, typename State>
class Bloc : public BlocBase {
 public:
  using EventType = Event;
  using StateType = State;

  explicit Bloc(State initial, QObject* parent = nullptr) : BlocBase(parent), m_state(std::move(initial)) {}

  const State& state() const { return m_state; }

  // Dispatches an event to its handler. Failures that escape a handler are reported, never thrown.
  // An event without a handler is a programming fault: it is reported (reportUnhandledEvent) and
  // dropped.
  void add(Event event) {
    const auto it = m_handlers.find(event.index());
    if (it == m_handlers.end()) {
      reportUnhandledEvent(typeid(*this).name(),
                           std::visit([](const auto& alternative) { return typeid(alternative).name(); }, event));
      return;
    }
    detach(it->second(std::move(event)), QStringLiteral("%1.add").arg(QString::fromLatin1(typeid(*this).name())));
  }

 protected:
  // Registers the handler of one event type: a member coroutine taking the event by value.
  template <typename E, typename Derived>
  void on(QCoro::Task<> (Derived::*handler)(E)) {
    constexpr std::size_t index = variantIndex<E>();
    auto* self = static_cast<Derived*>(this);
    m_handlers[index] = [self, handler](Event event) -> QCoro::Task<> {
      return (self->*handler)(std::get<E>(std::move(event)));
    };
  }

  // The failure step of a guarded request (core/bloc/guarded_request.h): emits
  // `Failure{message}` with the failure's message, or `fallback` when it has none.
  template <typename Failure>
  auto failureAs(QString fallback) {
    return [this, fallback = std::move(fallback)](const std::exception_ptr& failure) {
      emit(Failure{ErrorHandler::formatError(failure, fallback)});
    };
  }

  void emit(State state) {
    if (state == m_state) {
      return;
    }
    m_state = std::move(state);
    Q_EMIT stateChanged();
  }

 private:
  template <typename E, std::size_t I = 0>
  static constexpr std::size_t variantIndex() {
    if constexpr (I >= std::variant_size_v<Event>) {
      static_assert(I < std::variant_size_v<Event>, "event type is not part of the bloc's events");
      return I;
    } else if constexpr (std::is_same_v<std::variant_alternative_t<I, Event>, E>) {
      return I;
    } else {
      return variantIndex<E, I + 1>();
    }
  }

  State m_state;
  std::unordered_map<std::size_t, std::function<QCoro::Task<>(Event)>> m_handlers;
};

}  // namespace velto

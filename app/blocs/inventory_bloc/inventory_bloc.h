#pragma once

#include "blocs/inventory_bloc/command_states.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"
#include "core/utils/error_handler.h"

#include <QObject>
#include <QString>

#include <exception>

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

  // One command (an add, a change, a deletion) named `sent` by its sender: emits `Busy`, awaits
  // `request` and emits `Success{done, id, sent}` with the id it answered, or `Failure` with the
  // failure's message (`failed` when it has none) and `sent`; nothing once the guard has stopped
  // holding. Commands overlap: each outcome names its own.
  template <typename Busy, typename Success, typename Failure>
  QCoro::Task<> command(QCoro::Task<qint64> request, QString done, QString failed, QString sent) {
    const AwaitGuard guard = m_awaits.guard();
    this->emit(Busy{});
    try {
      const qint64 id = co_await std::move(request);
      if (guard) {
        this->emit(Success{done, id, sent});
      }
    } catch (const std::exception& error) {
      if (guard) {
        this->emit(Failure{ErrorHandler::formatError(error, failed), sent});
      }
    }
  }

  // The same for a request that answers nothing: `id` is the one the command was about.
  template <typename Busy, typename Success, typename Failure>
  QCoro::Task<> command(QCoro::Task<> request, qint64 id, QString done, QString failed, QString sent) {
    co_await command<Busy, Success, Failure>(answering(std::move(request), id), std::move(done), std::move(failed),
                                             std::move(sent));
  }

  InventoryRepo& m_repo;
  // Ends the guards of the handlers still awaiting when the holder goes.
  AwaitScope m_awaits;

 private:
  // `request`, answering `id` once it is done.
  static QCoro::Task<qint64> answering(QCoro::Task<> request, qint64 id) {
    co_await std::move(request);
    co_return id;
  }
};

}  // namespace velto

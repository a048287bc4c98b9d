/*
 * Keeps one branch's domains in a single state, which each step copies, alters and emits again.
 * Fetches and changes first call holdBranch() and only then take their guard; the order matters
 * because a switch of branch renews the scope that guards come from. The three kinds of change
 * share runChange(), which writes first and then reads the list through listed(), as a fetch does.
 */
#include "blocs/domain_bloc/domain_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/domain_repo/domain_repo.h"

namespace velto {

QString toString(const DomainState& state) {
  const auto text = [](const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); };
  // The two texts go in with one arg() call, so a "%5" inside the error text is not taken for a
  // placeholder.
  return QStringLiteral("DomainState(domains: %1, isInitial: %2, isLoading: %3, error: %4, successMessage: %5)")
      .arg(state.domains.size())
      .arg(state.isInitial ? QStringLiteral("true") : QStringLiteral("false"))
      .arg(state.isLoading ? QStringLiteral("true") : QStringLiteral("false"))
      .arg(text(state.error), text(state.successMessage));
}

DomainBloc::DomainBloc(DomainRepo& repo, QObject* parent) : Bloc(DomainState{}, parent), m_repo(repo) {
  on<FetchDomains>(&DomainBloc::onFetchDomains);
  on<SaveDomain>(&DomainBloc::onSaveDomain);
  on<UpdateDomain>(&DomainBloc::onUpdateDomain);
  on<DeleteDomain>(&DomainBloc::onDeleteDomain);
}

// The first call only stores the id, and a repeated branch changes nothing. With branch 1 held and
// 2 requested, running requests lose their guards and an empty list is emitted.
void DomainBloc::holdBranch(qint64 branchId) {
  if (m_branchId && *m_branchId != branchId) {
    // Another branch: its domains are never shown under this one, not even while loading.
    m_awaits.renew();
    DomainState next = state();
    next.domains.clear();
    emit(next);
  }
  m_branchId = branchId;
}

void DomainBloc::emitLoading() {
  DomainState loading = state();
  loading.isLoading = true;
  loading.error.reset();
  loading.successMessage.reset();
  emit(loading);
}

// The held domains stay in the state, so a failed request does not empty the list on view.
void DomainBloc::emitFailure(const std::exception_ptr& failure, const QString& fallback) {
  DomainState failed = state();
  failed.isLoading = false;
  failed.error = ErrorHandler::formatError(failure, fallback);
  emit(failed);
}

QCoro::Task<> DomainBloc::onFetchDomains(FetchDomains event) {
  holdBranch(event.branchId);
  const AwaitGuard guard = m_awaits.guard();
  // Only a successful fetch clears isInitial, so a retry after a failed first load shows progress
  // again.
  if (state().isInitial) {
    emitLoading();
  }
  auto list = [this, branchId = event.branchId, guard] { return listed(branchId, guard); };
  auto loaded = [this](std::optional<DomainState> domains) {
    // Empty when the guard fell during the read; then nothing is emitted.
    if (domains) {
      domains->isInitial = false;
      emit(*domains);
    }
  };
  auto failed = [this](const std::exception_ptr& failure) { emitFailure(failure, kFetchFailed); };
  co_await guardedRequest(guard, std::move(list), std::move(loaded), std::move(failed));
}

QCoro::Task<std::optional<DomainState>> DomainBloc::listed(qint64 branchId, AwaitGuard guard) {
  QList<DomainModel> domains = co_await m_repo.listDomains(branchId);
  if (!guard) {
    co_return std::nullopt;
  }
  // Copied after the await, so whatever was emitted while the list was being read is kept.
  DomainState next = state();
  next.domains = std::move(domains);
  next.isLoading = false;
  co_return next;
}

QCoro::Task<> DomainBloc::onSaveDomain(SaveDomain event) { co_await runChange(std::move(event)); }
QCoro::Task<> DomainBloc::onUpdateDomain(UpdateDomain event) { co_await runChange(std::move(event)); }
QCoro::Task<> DomainBloc::onDeleteDomain(DeleteDomain event) { co_await runChange(std::move(event)); }

// `change` lives in the coroutine's frame, so the pointers that get_if takes into it stay valid
// across the awaits. Two try blocks separate a change that failed from a refresh that failed after
// it.
QCoro::Task<> DomainBloc::runChange(DomainChange change) {
  const qint64 branchId = std::visit([](const auto& c) { return c.branchId; }, change);
  QString confirmation = kSaved;
  QString fallback = kSaveFailed;
  if (std::holds_alternative<UpdateDomain>(change)) {
    confirmation = kUpdated;
    fallback = kUpdateFailed;
  } else if (std::holds_alternative<DeleteDomain>(change)) {
    confirmation = kDeleted;
    fallback = kDeleteFailed;
  }
  holdBranch(branchId);
  const AwaitGuard guard = m_awaits.guard();
  emitLoading();

  try {
    if (const auto* save = std::get_if<SaveDomain>(&change)) {
      co_await m_repo.insertBranchDomain(save->branchId, save->domainName, save->idempotencyKey);
    } else if (const auto* update = std::get_if<UpdateDomain>(&change)) {
      // Update and delete address the domain by its id alone; their branch id serves to hold and
      // list the branch.
      co_await m_repo.updateBranchDomain(update->id, update->domainName);
    } else {
      co_await m_repo.deleteBranchDomain(std::get<DeleteDomain>(change).id);
    }
  } catch (const std::exception&) {
    if (guard) {
      emitFailure(std::current_exception(), fallback);
    }
    // A failed change ends here without reading the list again.
    co_return;
  }
  if (!guard) {
    co_return;
  }

  // The change is made on the server from here on: it is reported as made whatever the list does.
  try {
    std::optional<DomainState> done = co_await listed(branchId, guard);
    if (!done) {
      co_return;
    }
    done->successMessage = confirmation;
    emit(*done);
  } catch (const std::exception&) {
    const std::exception_ptr failure = std::current_exception();
    if (guard) {
      DomainState made = state();
      // The held list follows the change where it can without the server's answer.
      if (const auto* deleted = std::get_if<DeleteDomain>(&change)) {
        // With ids 4, 7 and 9 held, deleting 7 leaves 4 and 9.
        made.domains.removeIf([id = deleted->id](const DomainModel& domain) { return domain.id == id; });
      } else if (const auto* renamed = std::get_if<UpdateDomain>(&change)) {
        for (DomainModel& domain : made.domains) {
          if (domain.id == renamed->id) {
            // The name is trimmed, so " abc " is held as "abc".
            domain.domainName = renamed->domainName.trimmed();
          }
        }
      }
      // After a save the list is left as it was: the insert's result is not kept, so the new
      // domain's id is unknown here.
      made.isLoading = false;
      made.successMessage = confirmation;
      made.error = ErrorHandler::formatError(failure, kFetchFailed);
      emit(made);
    }
  }
}

}  // namespace velto

#pragma once

#include "blocs/domain_bloc/domain_event.h"
#include "blocs/domain_bloc/domain_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <exception>
#include <optional>
#include <variant>

namespace velto {

class DomainRepo;

// The web domains of the current branch's online store.
//
// A change that the server made is reported as made even when the list that follows it cannot be
// read: the state then carries the confirmation and, as `error`, the failed refresh, so that the
// user does not make the change a second time.
class DomainBloc : public Bloc<DomainEvent, DomainState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch domains");
  static inline const QString kSaveFailed = QStringLiteral("Failed to save domain");
  static inline const QString kUpdateFailed = QStringLiteral("Failed to update domain");
  static inline const QString kDeleteFailed = QStringLiteral("Failed to delete domain");
  static inline const QString kSaved = QStringLiteral("Domain saved successfully");
  static inline const QString kUpdated = QStringLiteral("Domain updated successfully");
  static inline const QString kDeleted = QStringLiteral("Domain deleted successfully");

  explicit DomainBloc(DomainRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetchDomains(FetchDomains event);
  QCoro::Task<> onSaveDomain(SaveDomain event);
  QCoro::Task<> onUpdateDomain(UpdateDomain event);
  QCoro::Task<> onDeleteDomain(DeleteDomain event);

  // One of the three changes, as its handler received it.
  using DomainChange = std::variant<SaveDomain, UpdateDomain, DeleteDomain>;
  // Emits the loading state of a change, makes it, lists the branch and emits the outcome.
  QCoro::Task<> runChange(DomainChange change);
  // Reads the branch's list: the held state with that list and loading off, for the caller to
  // finish and emit; nothing when `guard` fell meanwhile. A failed read throws.
  QCoro::Task<std::optional<DomainState>> listed(qint64 branchId, AwaitGuard guard);
  // The held state, loading, without the last message.
  void emitLoading();
  // The held state, no longer loading, with the failure's message.
  void emitFailure(const std::exception_ptr& failure, const QString& fallback);
  // The list of `branchId` became the held one: a list of another branch is dropped at once.
  void holdBranch(qint64 branchId);

  DomainRepo& m_repo;
  // The branch whose domains are held (none before the first fetch).
  std::optional<qint64> m_branchId;
  AwaitScope m_awaits;
};

}  // namespace velto

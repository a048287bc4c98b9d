#pragma once

#include "blocs/rbac_bloc/rbac_event.h"
#include "blocs/rbac_bloc/rbac_state.h"
#include "core/bloc/bloc.h"
#include "core/bloc/permission_source.h"
#include "core/services/rbac_service.h"
#include "core/utils/await_guard.h"
#include "core/utils/clock.h"

#include <chrono>
#include <memory>
#include <optional>

namespace velto {

class MemberRepo;

// The signed-in user's role and permissions in the current branch, refreshed every 60 s.
//
// Rights never outlive their branch or their user: a fetch for another branch than the one whose
// success is held shows RbacLoading first (and RbacError when it fails); ClearRole stops the
// refresh and makes every fetch still under way drop its answer.
class RbacBloc : public Bloc<RbacEvent, RbacState>, public PermissionSource {
 public:
  static constexpr std::chrono::milliseconds kRefreshInterval{60000};
  static inline const QString kLoadFailed = QStringLiteral("Unable to load roles and permissions. Please try again.");

  RbacBloc(MemberRepo& repo, RbacService service, QObject* parent = nullptr);
  ~RbacBloc() override;

  // Stops the refresh timer.
  void close();
  // The branch whose success is held, else none.
  std::optional<qint64> branchId() const { return m_successBranchId; }
  bool isRefreshing() const { return m_timer && m_timer->isActive(); }

  bool grants(AppPermission permission) const override { return hasPermission(state(), permission); }
  BlocBase& permissionChanges() override { return *this; }

 private:
  QCoro::Task<> onFetchRole(FetchRole event);
  QCoro::Task<> onClearRole(ClearRole event);
  void startPeriodicRefresh(qint64 branchId);
  void stopTimer();

  MemberRepo& m_repo;
  RbacService m_service;
  std::unique_ptr<ClockTimer> m_timer;
  // The branch of the latest FetchRole since the last ClearRole; answers for any other are dropped.
  std::optional<qint64> m_requestedBranchId;
  std::optional<qint64> m_successBranchId;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto

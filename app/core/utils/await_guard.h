#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

namespace velto {

class AwaitGuard;

// The one way a member coroutine learns, after a `co_await`, whether it may go on: a state holder,
// a screen and a repository each own one AwaitScope and take a guard from it when a coroutine
// starts. The guard stops holding when the owner is destroyed, and when the owner calls renew()
// (sign-out, reset: everything in flight is moot). See docs/coroutines.md.
//
//   QCoro::Task<> BranchBloc::onFetchBranches(FetchBranches) {
//     const AwaitGuard guard = m_awaits.guard();
//     const QList<BranchModel> branches = co_await m_repo.getBranches();
//     if (!guard) {
//       co_return;  // the holder is gone or was reset while the request ran
//     }
//     …
//
// "Newest request wins" is the same guard taken with newest(): a request that makes the earlier
// requests of its kind moot (a fetch of a list, a search) takes `m_awaits.newest()`, and every guard
// taken earlier by newest() for the same lane stops holding. Guards of other lanes, and guards
// taken with guard() (a save, a delete), go on holding. An owner with more than one kind of such
// request names its lanes (`enum FetchLane { kOrdersLane, kTablesLane };`).
//
// Declare the scope as the owner's last member, so that it ends first. Everything runs on the
// owner's thread: a guard is tested where the coroutine resumes, never from another thread.
class AwaitScope {
 public:
  AwaitScope() : m_state(std::make_shared<State>()) {}
  AwaitScope(const AwaitScope&) = delete;
  AwaitScope& operator=(const AwaitScope&) = delete;

  // A guard that holds while this scope lives and until the next renew().
  AwaitGuard guard() const;
  // A guard for the newest request of `lane`: every guard taken before by newest() for the same
  // lane stops holding. It also stops at renew() and with the scope.
  AwaitGuard newest(int lane = 0);
  // A guard for follow-up work of the lane's newest request (its next page): it starts no request
  // of its own, and stops holding when the next newest() of the lane starts.
  AwaitGuard underNewest(int lane = 0);
  // Every guard taken before now stops holding; guards taken afterwards hold.
  void renew() { ++m_state->generation; }

 private:
  friend class AwaitGuard;
  struct State {
    quint64 generation = 0;
    // The newest request of each lane, by lane; lanes are small numbers.
    std::vector<quint64> lanes;
  };
  quint64& lane(int lane);

  std::shared_ptr<State> m_state;
};

class AwaitGuard {
 public:
  // Whether the owner still lives, has not been renewed since the guard was taken and, for a guard
  // taken by newest(), no newer request of its lane has started.
  bool holds() const {
    const std::shared_ptr<const AwaitScope::State> state = m_state.lock();
    if (!state || state->generation != m_renewal) {
      return false;
    }
    return m_lane < 0 || state->lanes.at(static_cast<size_t>(m_lane)) == m_request;
  }
  explicit operator bool() const { return holds(); }

 private:
  friend class AwaitScope;
  AwaitGuard(std::weak_ptr<const AwaitScope::State> state, quint64 generation, int lane, quint64 request)
      : m_state(std::move(state)), m_renewal(generation), m_lane(lane), m_request(request) {}

  std::weak_ptr<const AwaitScope::State> m_state;
  quint64 m_renewal;
  int m_lane;  // -1: a plain guard
  quint64 m_request;
};

inline AwaitGuard AwaitScope::guard() const { return AwaitGuard(m_state, m_state->generation, -1, 0); }

inline quint64& AwaitScope::lane(int lane) {
  Q_ASSERT(lane >= 0 && lane < 64);
  const auto index = static_cast<size_t>(lane);
  if (m_state->lanes.size() <= index) {
    m_state->lanes.resize(index + 1, 0);
  }
  return m_state->lanes[index];
}

inline AwaitGuard AwaitScope::newest(int lane) {
  const quint64 request = ++this->lane(lane);
  return AwaitGuard(m_state, m_state->generation, lane, request);
}

inline AwaitGuard AwaitScope::underNewest(int lane) {
  const quint64 request = this->lane(lane);
  return AwaitGuard(m_state, m_state->generation, lane, request);
}

}  // namespace velto

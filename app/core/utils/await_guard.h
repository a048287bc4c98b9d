#pragma once

#include <QtGlobal>

#include <memory>

namespace velto {

class AwaitGuard;

// The one way a member coroutine learns, after a `co_await`, whether it may go on: a state holder,
// a screen and a repository each own one AwaitScope and take a guard from it when a coroutine
// starts. The guard stops holding when the owner is destroyed, and when the owner calls renew()
// (sign-out, reset, a newer request that makes the older ones moot). See docs/coroutines.md.
//
//   QCoro::Task<> BranchBloc::onFetchBranches(FetchBranches) {
//     const AwaitGuard guard = m_awaits.guard();
//     const QList<BranchModel> branches = co_await m_repo.getBranches();
//     if (!guard) {
//       co_return;  // the holder is gone or was reset while the request ran
//     }
//     …
//
// Declare the scope as the owner's last member, so that it ends first. Everything runs on the
// owner's thread: a guard is tested where the coroutine resumes, never from another thread.
class AwaitScope {
 public:
  AwaitScope() : m_generation(std::make_shared<quint64>(0)) {}
  AwaitScope(const AwaitScope&) = delete;
  AwaitScope& operator=(const AwaitScope&) = delete;

  // A guard that holds while this scope lives and until the next renew().
  AwaitGuard guard() const;
  // Every guard taken before now stops holding; guards taken afterwards hold.
  void renew() { ++*m_generation; }

 private:
  std::shared_ptr<quint64> m_generation;
};

class AwaitGuard {
 public:
  // Whether the owner still lives and has not been renewed since the guard was taken.
  bool holds() const {
    const std::shared_ptr<const quint64> generation = m_generation.lock();
    return generation && *generation == m_taken;
  }
  explicit operator bool() const { return holds(); }

 private:
  friend class AwaitScope;
  AwaitGuard(std::weak_ptr<const quint64> generation, quint64 taken)
      : m_generation(std::move(generation)), m_taken(taken) {}

  std::weak_ptr<const quint64> m_generation;
  quint64 m_taken;
};

inline AwaitGuard AwaitScope::guard() const { return AwaitGuard(m_generation, *m_generation); }

}  // namespace velto

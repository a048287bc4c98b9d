#pragma once

#include "widgets/shell_sources.h"

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QPointer>

#include <chrono>
#include <optional>

namespace velto {

struct AppContext;
class BranchBillingProfileBloc;

// When a screen offers the billing promotion: the order dashboard calls maybeShow once per visit.
class BillingPromotion {
 public:
  // At least this many whole hours pass between two showings.
  static constexpr qint64 kMinimumHours = 4;
  // How long the check waits for the profile holder's answer; the request itself times out sooner.
  static constexpr std::chrono::milliseconds kProfileWaitLimit{120000};

  // Shows the promotion over `screen` when the remote flag allows it, the branch has no billing
  // profile (asked through the application-wide profile state holder) and the last showing is at
  // least four whole hours ago; the time of showing is stored first. Runs on its own; nothing to
  // await. `context` must outlive `screen` (the dialog keeps it); it is not used once the screen is
  // gone.
  static void maybeShow(QWidget* screen, AppContext& context, qint64 branchId);
  // The same, awaitable; true when the dialog was opened.
  static QCoro::Task<bool> check(QPointer<QWidget> screen, AppContext* context, qint64 branchId);
  // Whether a promotion last shown at `last` may show again at `now` (both local times).
  static bool dueAt(const std::optional<QDateTime>& last, const QDateTime& now);
};

// The application-wide profile state holder as the drawer's apply-for-billing button sees it.
class BranchBillingProfileWatch : public BillingProfileWatch {
  Q_OBJECT
 public:
  explicit BranchBillingProfileWatch(BranchBillingProfileBloc& bloc, QObject* parent = nullptr);

  Status status() const override;
  void fetchProfile(qint64 branchId) override;

 private:
  QPointer<BranchBillingProfileBloc> m_bloc;
};

}  // namespace velto

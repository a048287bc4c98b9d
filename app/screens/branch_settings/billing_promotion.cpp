/*
 * Decides whether to open the promotion dialog, and adapts the profile bloc to the interface of
 * the drawer's button. maybeShow detaches a coroutine around check, which passes the flag, the
 * profile and the time since the last showing in turn. Since the screen can go away at a
 * suspension, check tests its guarded pointer again before going on. BranchBillingProfileWatch
 * shares the same bloc but just translates its states and forwards requests.
 */
#include "screens/branch_settings/billing_promotion.h"

#include "blocs/branch_billing_profile_bloc/branch_billing_profile_bloc.h"
#include "core/bloc/providers.h"
#include "core/network/app_config.h"
#include "core/router/app_context.h"
#include "core/services/storage_service.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "screens/branch_settings/state_wait.h"
#include "widgets/promo_banner_dialog.h"

namespace velto {

namespace {

QCoro::Task<> runCheck(QPointer<QWidget> screen, AppContext* context, qint64 branchId) {
  // Drops the result, as a detached run has nobody to give it to. The parameters are held by value
  // in the coroutine's frame because maybeShow returns before the check ends.
  co_await BillingPromotion::check(screen, context, branchId);
}

bool profileAnswered(const BranchBillingProfileState& state) {
  // An error counts as an answer too, so check goes on to the promotion after one; a success ends
  // it.
  return !std::holds_alternative<BranchBillingProfileLoading>(state);
}

}  // namespace

bool BillingPromotion::dueAt(const std::optional<QDateTime>& last, const QDateTime& now) {
  if (!last || !last->isValid()) {
    return true;
  }
  const qint64 seconds = last->secsTo(now);
  if (seconds < 0) {
    return false;  // a stored time in the future never qualifies
  }
  // The division drops the started hour: 14399 seconds give 3 and are not due, 14400 give 4 and
  // are.
  return seconds / 3600 >= kMinimumHours;
}

void BillingPromotion::maybeShow(QWidget* screen, AppContext& context, qint64 branchId) {
  detach(runCheck(QPointer<QWidget>(screen), &context, branchId), QStringLiteral("BillingPromotion.maybeShow"));
}

QCoro::Task<bool> BillingPromotion::check(QPointer<QWidget> screen, AppContext* context, qint64 branchId) {
  if (!AppConfig::showApplyBilling() || !screen) {
    co_return false;
  }
  // A guarded pointer, since the bloc may be destroyed during the wait below.
  QPointer<BranchBillingProfileBloc> bloc(&context->providers.read<BranchBillingProfileBloc>());
  if (std::holds_alternative<BranchBillingProfileSuccess>(bloc->state())) {
    co_return false;
  }
  bloc->add(billing_profile::FetchProfile{branchId});
  // The first answer after the request; the repository's cache may already have given it. A holder
  // that is gone, or still loading after the limit, tells nothing: no promotion then.
  const std::optional<BranchBillingProfileState> answer =
      co_await firstStateWhere(bloc, &profileAnswered, kProfileWaitLimit);
  // The context outlives the screen: nothing of it is used once the screen is gone.
  if (!screen || !answer || std::holds_alternative<BranchBillingProfileSuccess>(*answer)) {
    co_return false;
  }
  StorageService& storage = context->providers.read<StorageService>();
  const std::optional<QDateTime> last = co_await storage.getPromoShownTime();
  const QDateTime now = Clock::current().now().toLocalTime();
  // Time has passed in the storage call, so the screen is tested again; one that still exists but
  // is hidden gets no dialog either.
  if (!screen || !screen->isVisible() || !dueAt(last, now)) {
    co_return false;
  }
  // Stored before the dialog opens, so a screen that goes away during the save has still used up
  // this showing, and the next is due four hours later.
  co_await context->providers.read<StorageService>().savePromoShownTime(now);
  if (!screen || !screen->isVisible()) {
    co_return false;
  }
  PromoBannerDialog::show(screen, *context);
  co_return true;
}

BranchBillingProfileWatch::BranchBillingProfileWatch(BranchBillingProfileBloc& bloc, QObject* parent)
    : BillingProfileWatch(parent), m_bloc(&bloc) {
  // Passes each state change on as a bare signal; listeners then read status() for the value.
  connect(&bloc, &BlocBase::stateChanged, this, &BillingProfileWatch::statusChanged);
}

BillingProfileWatch::Status BranchBillingProfileWatch::status() const {
  if (!m_bloc) {
    return Status::Initial;
  }
  const BranchBillingProfileState& state = m_bloc->state();
  if (std::holds_alternative<BranchBillingProfileLoading>(state)) {
    return Status::Loading;
  }
  if (std::holds_alternative<BranchBillingProfileSuccess>(state)) {
    return Status::Success;
  }
  if (std::holds_alternative<BranchBillingProfileError>(state)) {
    return Status::Error;
  }
  // A state that is none of the three above reads as Initial, as does a bloc that is gone.
  return Status::Initial;
}

void BranchBillingProfileWatch::fetchProfile(qint64 branchId) {
  // Does nothing once the bloc is gone. The outcome is not returned but arrives through
  // statusChanged.
  if (m_bloc) {
    m_bloc->add(billing_profile::FetchProfile{branchId});
  }
}

}  // namespace velto

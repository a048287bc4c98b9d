#pragma once

#include "blocs/branch_billing_profile_bloc/branch_billing_profile_event.h"
#include "blocs/branch_billing_profile_bloc/branch_billing_profile_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>

namespace velto {

class BranchBillingProfileRepo;

// Reads and changes a branch's billing profile for the screens. Every event passes through loading
// to one of: initial (a fetch that found no profile), success with the profile, or the error. One
// instance serves the whole application; each billing-profile route has one of its own. All share
// the one repository and its cache.
class BranchBillingProfileBloc : public Bloc<BranchBillingProfileEvent, BranchBillingProfileState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch branch billing profile");
  static inline const QString kSetupFailed = QStringLiteral("Failed to setup branch billing profile");
  static inline const QString kNoProfileAfterSetup = QStringLiteral("Failed to retrieve profile after setup.");
  static inline const QString kUpdateFailed = QStringLiteral("Failed to update branch billing profile");
  static inline const QString kLinkFailed = QStringLiteral("Failed to add branch to entity");
  static inline const QString kCbmsFailed = QStringLiteral("Failed to update CBMS credentials");

  explicit BranchBillingProfileBloc(BranchBillingProfileRepo& repo, QObject* parent = nullptr);

  // The inputs the handlers send, in key order, null values removed (exposed for tests).
  static QJsonObject setupInput(const billing_profile::SetupProfile& event);
  static QJsonObject updateInput(const billing_profile::UpdateProfile& event);
  static QJsonObject linkInput(const billing_profile::AddBranchToEntity& event);

 private:
  QCoro::Task<> onFetch(billing_profile::FetchProfile event);
  QCoro::Task<> onSetup(billing_profile::SetupProfile event);
  QCoro::Task<> onUpdate(billing_profile::UpdateProfile event);
  QCoro::Task<> onLink(billing_profile::AddBranchToEntity event);
  QCoro::Task<> onCbms(billing_profile::UpdateCbmsCredentials event);

  BranchBillingProfileRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto

/*
 * Turns the billing-profile events into repository calls and publishes what comes back as states.
 * Every handler takes a guard, emits loading, awaits the repository and emits an outcome only
 * while its guard still holds. Fetching, linking and the credentials change are single requests
 * handed to guardedRequest; set-up and update chain several calls and so check the guard by hand
 * between them. The JSON sent is built by the static input methods on top of two helpers that drop
 * null values, so that an absent choice is not sent at all.
 */
#include "blocs/branch_billing_profile_bloc/branch_billing_profile_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"

#include <QPointer>

#include <initializer_list>
#include <utility>

namespace velto {

namespace {

// An absent value becomes a JSON null, which profileInput then drops. An empty text that is
// present stays a string and is sent.
QJsonValue nullableText(const std::optional<QString>& value) { return value ? QJsonValue(*value) : QJsonValue(); }

// The keys in the given order; null values are left out, empty texts stay.
QJsonObject profileInput(std::initializer_list<std::pair<const char*, QJsonValue>> entries) {
  QJsonObject input;
  for (const auto& [key, value] : entries) {
    // Only null and undefined are skipped: false and 0 are real values, so {"cbmsEnabled", false}
    // is sent and can switch the option off.
    if (!value.isNull() && !value.isUndefined()) {
      input.insert(QLatin1String(key), value);
    }
  }
  return input;
}

// What set-up and edit both send: the business, its tax registration, the choices and CBMS access.
template <typename ProfileEvent>
QJsonObject sharedProfileInput(const ProfileEvent& e) {
  // Ids go in as JSON doubles, which hold whole numbers exactly up to 2^53. The template works for
  // any event with these field names, here SetupProfile and UpdateProfile.
  return profileInput({
      {"branchId", static_cast<double>(e.branchId)},
      {"businessNameEn", e.businessNameEn},
      {"businessNameNp", nullableText(e.businessNameNp)},
      {"panNumber", e.panNumber},
      {"vatNumber", nullableText(e.vatNumber)},
      {"billType", e.billType},
      {"isVatInclusive", e.isVatInclusive},
      {"cbmsEnabled", e.cbmsEnabled},
      {"offlineSyncEnabled", e.offlineSyncEnabled},
      {"businessAddress", e.businessAddress},
      {"cbmsEmail", nullableText(e.cbmsEmail)},
      {"cbmsPassword", nullableText(e.cbmsPassword)},
  });
}

// Tells only whether a value is present; an empty text that is present also gives "set".
QString givenOrNull(const std::optional<QString>& value) {
  return value ? QStringLiteral("set") : QStringLiteral("null");
}

}  // namespace

// Picks the text by the event's type at compile time. A new event type would fall into the last
// branch and be labelled as a credentials change, so give it a branch of its own.
QString toString(const BranchBillingProfileEvent& event) {
  // Ids and flags only: names and numbers are the business's data, credentials are secret.
  return std::visit(
      [](const auto& e) -> QString {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, billing_profile::FetchProfile>) {
          return QStringLiteral("BranchBillingProfileEvent.fetchProfile(branchId: %1)").arg(e.branchId);
        } else if constexpr (std::is_same_v<E, billing_profile::SetupProfile> ||
                             std::is_same_v<E, billing_profile::UpdateProfile>) {
          // Set-up and update share one pattern, with %1 naming the event. The last five texts go
          // in through a single arg call, which fills %3 to %7 in one pass, so a percent sign
          // inside billType is not taken for a placeholder.
          return QStringLiteral(
                     "BranchBillingProfileEvent.%1(branchId: %2, billType: %3, isVatInclusive: %4, "
                     "cbmsEnabled: %5, cbmsEmail: %6, offlineSyncEnabled: %7)")
              .arg(std::is_same_v<E, billing_profile::SetupProfile> ? QStringLiteral("setupProfile")
                                                                    : QStringLiteral("updateProfile"))
              .arg(e.branchId)
              .arg(e.billType, e.isVatInclusive ? QStringLiteral("true") : QStringLiteral("false"),
                   e.cbmsEnabled ? QStringLiteral("true") : QStringLiteral("false"), givenOrNull(e.cbmsEmail),
                   e.offlineSyncEnabled ? QStringLiteral("true") : QStringLiteral("false"));
        } else if constexpr (std::is_same_v<E, billing_profile::AddBranchToEntity>) {
          return QStringLiteral(
                     "BranchBillingProfileEvent.addBranchToEntity(existingBranchId: %1, externalBranchId: %2)")
              .arg(e.existingBranchId)
              .arg(e.externalBranchId);
        } else {
          // What remains is UpdateCbmsCredentials; its user name is left out as well as its
          // password.
          return QStringLiteral("BranchBillingProfileEvent.updateCbmsCredentials(branchId: %1)").arg(e.branchId);
        }
      },
      event);
}

// Starts in the initial state and ties each event type to its handler. The repository is held by
// reference and must outlive the bloc.
BranchBillingProfileBloc::BranchBillingProfileBloc(BranchBillingProfileRepo& repo, QObject* parent)
    : Bloc(BranchBillingProfileInitial{}, parent), m_repo(repo) {
  on<billing_profile::FetchProfile>(&BranchBillingProfileBloc::onFetch);
  on<billing_profile::SetupProfile>(&BranchBillingProfileBloc::onSetup);
  on<billing_profile::UpdateProfile>(&BranchBillingProfileBloc::onUpdate);
  on<billing_profile::AddBranchToEntity>(&BranchBillingProfileBloc::onLink);
  on<billing_profile::UpdateCbmsCredentials>(&BranchBillingProfileBloc::onCbms);
}

// Set-up sends the shared business part plus the details of the branch itself, which an edit does
// not send.
QJsonObject BranchBillingProfileBloc::setupInput(const billing_profile::SetupProfile& e) {
  QJsonObject input = sharedProfileInput(e);
  const QJsonObject branch = profileInput({
      {"branchCode", e.branchCode},
      {"branchName", e.branchName},
      {"brandName", nullableText(e.brandName)},
      {"ocrRegistrationNumber", nullableText(e.ocrRegistrationNumber)},
      {"irdBranchRegistrationRef", e.irdBranchRegistrationRef},
      {"municipality", nullableText(e.municipality)},
      {"province", nullableText(e.province)},
      {"attestedVatCopyDisplayed", e.attestedVatCopyDisplayed},
  });
  // The two parts have no key in common, so the merge overwrites nothing. A key added to both
  // would end up with the branch part's value.
  for (auto it = branch.begin(); it != branch.end(); ++it) {
    input.insert(it.key(), it.value());
  }
  return input;
}

QJsonObject BranchBillingProfileBloc::updateInput(const billing_profile::UpdateProfile& e) {
  return sharedProfileInput(e);
}

// The registration reference goes under "irdBranchRegRef" here but under
// "irdBranchRegistrationRef" in setupInput, so the two lists cannot simply be shared.
QJsonObject BranchBillingProfileBloc::linkInput(const billing_profile::AddBranchToEntity& e) {
  return profileInput({
      {"existingBranchId", static_cast<double>(e.existingBranchId)},
      {"branchCode", e.branchCode},
      {"branchName", nullableText(e.branchName)},
      {"brandName", nullableText(e.brandName)},
      {"externalBranchId", static_cast<double>(e.externalBranchId)},
      {"address", e.address},
      {"municipality", nullableText(e.municipality)},
      {"province", nullableText(e.province)},
      {"irdBranchRegRef", e.irdBranchRegRef},
      {"attestedVatCopyDisplayed", e.attestedVatCopyDisplayed},
  });
}

// A branch without a profile is a normal answer, not a failure: it leads back to the initial
// state.
QCoro::Task<> BranchBillingProfileBloc::onFetch(billing_profile::FetchProfile event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(BranchBillingProfileLoading{});
  auto read = [this, branchId = event.branchId] { return m_repo.getBranchBillingProfile(branchId); };
  auto loaded = [this](const std::optional<BranchBillingProfileModel>& profile) {
    emit(profile ? BranchBillingProfileState(BranchBillingProfileSuccess{*profile})
                 : BranchBillingProfileState(BranchBillingProfileInitial{}));
  };
  auto failed = failureAs<BranchBillingProfileError>(kFetchFailed);
  co_await guardedRequest(guard, std::move(read), std::move(loaded), std::move(failed));
}

// Runs up to three calls in order: the set-up, a read of the new profile, and a change of it if
// two choices did not arrive as given.
QCoro::Task<> BranchBillingProfileBloc::onSetup(billing_profile::SetupProfile event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(BranchBillingProfileLoading{});
  // The outcome is collected here and emitted once after the try block. Every path that reaches
  // that emit has filled it, which the dereference there relies on.
  std::optional<BranchBillingProfileState> next;
  try {
    co_await m_repo.setupBusinessTaxProfile(setupInput(event));
    // The owner may have gone during the await, so the guard is checked before m_repo or any other
    // member is used again.
    if (!guard) {
      co_return;
    }
    // The profile is read back because the set-up call's own result is not used here.
    std::optional<BranchBillingProfileModel> profile = co_await m_repo.getBranchBillingProfile(event.branchId);
    if (!guard) {
      co_return;
    }
    if (!profile) {
      next = BranchBillingProfileError{kNoProfileAfterSetup};
    } else {
      // The set-up operation takes neither the VAT-inclusive nor the offline-sync choice: when the
      // new profile differs from what the owner chose, the choice is sent as a change of it.
      if (profile->isVatInclusive != event.isVatInclusive || profile->offlineSyncEnabled != event.offlineSyncEnabled) {
        // Both choices are sent even if only one differs. With VAT-inclusive chosen as true and
        // the new profile holding false, the call carries true together with the offline-sync
        // choice, and its answer becomes the published profile.
        const QJsonObject choices = profileInput({
            {"branchId", static_cast<double>(event.branchId)},
            {"isVatInclusive", event.isVatInclusive},
            {"offlineSyncEnabled", event.offlineSyncEnabled},
        });
        profile = co_await m_repo.upsertBranchBillingProfile(choices);
      }
      next = BranchBillingProfileSuccess{*profile};
    }
  } catch (const std::exception& error) {
    next = BranchBillingProfileError{ErrorHandler::formatError(error, kSetupFailed)};
  }
  // This check also covers the change call above, which has no guard check of its own after it.
  if (guard) {
    emit(*next);
  }
}

// Saves the profile first and then, if the event holds complete credentials, sends those in a
// second call whose answer replaces the first profile.
QCoro::Task<> BranchBillingProfileBloc::onUpdate(billing_profile::UpdateProfile event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(BranchBillingProfileLoading{});
  std::optional<BranchBillingProfileState> next;
  try {
    BranchBillingProfileModel profile = co_await m_repo.upsertBranchBillingProfile(updateInput(event));
    if (!guard) {
      co_return;
    }
    // All conditions must hold: CBMS on, and both e-mail and password present and not empty. With
    // an e-mail but an empty password only the first call is made, so an edit that leaves the
    // password blank makes no credentials call.
    if (event.cbmsEnabled && event.cbmsEmail && !event.cbmsEmail->isEmpty() && event.cbmsPassword &&
        !event.cbmsPassword->isEmpty()) {
      profile = co_await m_repo.updateCbmsCredentials(event.branchId, *event.cbmsEmail, *event.cbmsPassword);
    }
    next = BranchBillingProfileSuccess{profile};
  } catch (const std::exception& error) {
    next = BranchBillingProfileError{ErrorHandler::formatError(error, kUpdateFailed)};
  }
  if (guard) {
    emit(*next);
  }
}

// One call is enough here: the linking operation answers with the resulting profile, so nothing is
// read back as after set-up.
QCoro::Task<> BranchBillingProfileBloc::onLink(billing_profile::AddBranchToEntity event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(BranchBillingProfileLoading{});
  auto link = [this, event] { return m_repo.addBranchToEntity(linkInput(event)); };
  auto failed = failureAs<BranchBillingProfileError>(kLinkFailed);
  auto linked = [this](const BranchBillingProfileModel& profile) { emit(BranchBillingProfileSuccess{profile}); };
  co_await guardedRequest(guard, std::move(link), std::move(linked), std::move(failed));
}

// Changes the credentials alone, leaving the rest of the profile out of the request. Both values
// are passed on just as the event holds them.
QCoro::Task<> BranchBillingProfileBloc::onCbms(billing_profile::UpdateCbmsCredentials event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(BranchBillingProfileLoading{});
  auto change = [this, event] {
    return m_repo.updateCbmsCredentials(event.branchId, event.cbmsUsername, event.cbmsPassword);
  };
  auto failed = failureAs<BranchBillingProfileError>(kCbmsFailed);
  auto changed = [this](const BranchBillingProfileModel& profile) { emit(BranchBillingProfileSuccess{profile}); };
  co_await guardedRequest(guard, std::move(change), std::move(changed), std::move(failed));
}

}  // namespace velto

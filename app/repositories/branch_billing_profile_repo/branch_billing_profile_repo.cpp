/*
 * Reads and changes branch billing profiles over GraphQL and keeps the answers in a per-branch
 * cache. A read tries the cache first and asks the server on a miss; a change goes to the server,
 * then replaces or drops the branch's entry. Each request takes a guard from m_awaits before it is
 * sent, and the cache is written afterwards only if that guard still holds. Two static helpers
 * translate the caller's input keys into what the set-up and the upsert send.
 */
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"

#include "core/json/json_fields.h"
#include "core/network/graphql_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/error_handler.h"
#include "repositories/graphql_answer.h"

namespace velto {

namespace {

// Shared by the four documents that return a full profile, so their answers all fit
// BranchBillingProfileModel. It ends with a newline and leaves the enclosing field open; each
// document closes it with "  }\n}". It must stay above them, because static objects in a source
// file are initialized top to bottom.
const QString kProfileSelection = QStringLiteral(R"(    id
    branchId
    branch {
      id
      externalBranchId
      businessId
      name
      branchCode
      irdBranchRegRef
      attestedVatCopyDisplayed
    }
    panNumber
    vatNumber
    businessNameEn
    businessNameNp
    businessAddress
    createdBy
    setupStatus
    billType
    isVatInclusive
    cbmsEnabled
    offlineSyncEnabled
)");

// Finds the cache key in a caller's input. Without a usable number the request is still sent and
// only the cache step is skipped.
std::optional<qint64> integerOf(const QJsonValue& value) { return json::wholeNumber<qint64>(value); }

// Both codes mean "no profile" to getBranchBillingProfile; a failure with another code is rethrown
// there.
bool isNotFound(const std::exception_ptr& failure) {
  const QString code = classifyError(failure).code;
  return code == error_code::kNotFound || code == error_code::kBranchNotFound;
}

}  // namespace

const QString BranchBillingProfileRepo::kGetBranchBillingProfileDocument =
    QStringLiteral(
        "query GetBranchBillingProfile($branchId: Int!) {\n  getBranchBillingProfile(branchId: $branchId) {\n") +
    kProfileSelection + QStringLiteral("  }\n}");

// Selects a set-up result and not kProfileSelection, so the answer can't fill the cache. That is
// why setupBusinessTaxProfile drops the entry where the other changes store one.
const QString BranchBillingProfileRepo::kSetupBusinessTaxProfileDocument =
    QStringLiteral(R"(mutation SetupBusinessTaxProfile($input: SetupBusinessTaxProfileInput!) {
  setupBusinessTaxProfile(input: $input) {
    profileId
    branchId
    externalBranchId
    branchCode
    panNumber
    legalNameEn
    irdBranchRegRef
  }
})");

const QString BranchBillingProfileRepo::kUpsertBranchBillingProfileDocument =
    QStringLiteral(
        "mutation UpsertBranchBillingProfile($input: BranchBillingProfileInput!) {\n  "
        "upsertBranchBillingProfile(input: $input) {\n") +
    kProfileSelection + QStringLiteral("  }\n}");

const QString BranchBillingProfileRepo::kUpdateCbmsCredentialsDocument =
    QStringLiteral(
        "mutation UpdateCbmsCredentials($branchId: Int!, $cbmsUsername: String!, $cbmsPassword: String!) {\n  "
        "updateCbmsCredentials(branchId: $branchId, cbmsUsername: $cbmsUsername, cbmsPassword: $cbmsPassword) {\n") +
    kProfileSelection + QStringLiteral("  }\n}");

const QString BranchBillingProfileRepo::kAddBranchToEntityDocument =
    QStringLiteral(
        "mutation AddBranchToEntity($input: AddBranchToEntityInput!) {\n  addBranchToEntity(input: $input) {\n") +
    kProfileSelection + QStringLiteral("  }\n}");

// Both steps are needed. Say a query for branch 7 is pending when this runs: clear() removes the
// present entries, and renew() ends the guard that query holds. Its caller still receives the
// answer, but the cache stays empty for branch 7.
void BranchBillingProfileRepo::clearCache() {
  m_cache.clear();
  m_awaits.renew();  // answers of requests sent before are not stored
}

// An empty profile is stored too, as the explicit "no profile" entry. The guard has to be the one
// taken before the request was sent; one taken after the answer would let a stale answer in.
void BranchBillingProfileRepo::store(qint64 branchId, std::optional<BranchBillingProfileModel> profile,
                                     const AwaitGuard& guard) {
  if (guard) {
    m_cache.insert(branchId, std::move(profile));
  }
}

// Calls that miss at the same time are not merged: each sends its own request, and the last answer
// stored stays.
QCoro::Task<std::optional<BranchBillingProfileModel>> BranchBillingProfileRepo::getBranchBillingProfile(
    qint64 branchId) {
  // Looks for the entry and not just its value, since an entry may itself hold "none". With 7
  // mapped to none, this returns none without a request; with no entry for 7, the server is asked.
  if (const auto it = m_cache.constFind(branchId); it != m_cache.constEnd()) {
    co_return *it;
  }
  // Taken before the await, so a clearCache during the wait is noticed.
  const AwaitGuard guard = m_awaits.guard();
  const QJsonObject variables{{QStringLiteral("branchId"), static_cast<double>(branchId)}};
  const QString field = QStringLiteral("getBranchBillingProfile");
  std::exception_ptr failure;
  try {
    const std::optional<QJsonObject> data = co_await m_graphql.query(kGetBranchBillingProfileDocument, variables, true);
    const std::optional<BranchBillingProfileModel> profile =
        json::readOptional<BranchBillingProfileModel>(answerField(data, field), field);
    // Reached only when the answer was read without an exception, so a failed request or an
    // unreadable answer leaves the cache as it was.
    store(branchId, profile, guard);
    co_return profile;
  } catch (const std::exception&) {
    // Kept as an exception_ptr so that the original exception, with its own type, can be
    // classified and then rethrown below.
    failure = std::current_exception();
  }
  // A "not found" answer means no profile for this call; it is not remembered, so a profile set up
  // meanwhile (on another terminal too) is found on the next call.
  if (isNotFound(failure)) {
    co_return std::nullopt;
  }
  std::rethrow_exception(failure);
}

// Works from a fixed table, so a caller key that isn't listed is dropped. Example: branchId 7,
// businessNameEn "Cafe", billType "VAT" and vatNumber "" become externalBranchId 7, legalNameEn
// "Cafe", isVatRegistered true, and cbmsEnabled and attestedVatCopyDisplayed false; the empty
// vatNumber is left out.
QJsonObject BranchBillingProfileRepo::setupWireInput(const QJsonObject& input) {
  // The loop below skips undefined and null, so a flag has to become an explicit false here to be
  // sent at all.
  const auto falseWhenAbsent = [&input](const QString& key) {
    const QJsonValue value = input.value(key);
    return value.isUndefined() || value.isNull() ? QJsonValue(false) : value;
  };
  const QJsonValue billType = input.value(QStringLiteral("billType"));
  // The case is ignored: "VAT" and "vat" give true. Another text, a non-string or a missing key
  // gives false, so isVatRegistered is sent in every set-up.
  const bool vat = billType.isString() && billType.toString().toLower() == QLatin1String("vat");
  const std::pair<const char*, QJsonValue> entries[] = {
      {"externalBranchId", input.value(QStringLiteral("branchId"))},
      {"legalNameEn", input.value(QStringLiteral("businessNameEn"))},
      {"legalNameNp", input.value(QStringLiteral("businessNameNp"))},
      {"panNumber", input.value(QStringLiteral("panNumber"))},
      {"vatNumber", input.value(QStringLiteral("vatNumber"))},
      {"isVatRegistered", vat},
      {"cbmsEnabled", falseWhenAbsent(QStringLiteral("cbmsEnabled"))},
      {"cbmsUsername", input.value(QStringLiteral("cbmsEmail"))},
      {"cbmsPassword", input.value(QStringLiteral("cbmsPassword"))},
      {"branchCode", input.value(QStringLiteral("branchCode"))},
      {"branchName", input.value(QStringLiteral("branchName"))},
      {"brandName", input.value(QStringLiteral("brandName"))},
      {"ocrRegistrationNumber", input.value(QStringLiteral("ocrRegistrationNumber"))},
      {"address", input.value(QStringLiteral("businessAddress"))},
      {"municipality", input.value(QStringLiteral("municipality"))},
      {"province", input.value(QStringLiteral("province"))},
      {"irdBranchRegistrationRef", input.value(QStringLiteral("irdBranchRegistrationRef"))},
      {"attestedVatCopyDisplayed", falseWhenAbsent(QStringLiteral("attestedVatCopyDisplayed"))},
  };
  QJsonObject wire;
  for (const auto& [key, value] : entries) {
    // Only empty strings count as empty: false, 0 and a string of blanks are sent.
    if (value.isUndefined() || value.isNull() || (value.isString() && value.toString().isEmpty())) {
      continue;
    }
    wire.insert(QLatin1String(key), value);
  }
  return wire;
}

// Works the other way round from setupWireInput: keys keep their names and pass unless listed.
// Empty strings are sent as well, so branchId 7, isUpdate true, vatNumber "" and panNumber null
// become branchId 7 and vatNumber "".
QJsonObject BranchBillingProfileRepo::upsertWireInput(const QJsonObject& input) {
  // A new caller key that the upsert input type doesn't define must be added here, as GraphQL
  // rejects unknown input fields. The match is case-sensitive.
  static const QStringList kNotSent = {
      QStringLiteral("isUpdate"),
      QStringLiteral("branchCode"),
      QStringLiteral("irdBranchRegistrationRef"),
      QStringLiteral("municipality"),
      QStringLiteral("province"),
      QStringLiteral("attestedVatCopyDisplayed"),
      QStringLiteral("cbmsEmail"),
      QStringLiteral("cbmsPassword"),
      QStringLiteral("branchName"),
      QStringLiteral("brandName"),
      QStringLiteral("ocrRegistrationNumber"),
  };
  QJsonObject wire;
  for (auto it = input.constBegin(); it != input.constEnd(); ++it) {
    if (it.value().isNull() || it.value().isUndefined() || kNotSent.contains(it.key())) {
      continue;
    }
    wire.insert(it.key(), it.value());
  }
  return wire;
}

QCoro::Task<> BranchBillingProfileRepo::setupBusinessTaxProfile(QJsonObject input) {
  const QJsonObject variables{{QStringLiteral("input"), setupWireInput(input)}};
  // Read from the caller's input, because the wire input carries this id as externalBranchId.
  const std::optional<qint64> branchId = integerOf(input.value(QStringLiteral("branchId")));
  const AwaitGuard guard = m_awaits.guard();
  // The answer is not used. If the mutation throws, the lines below are skipped and the cached
  // entry stays.
  co_await m_graphql.mutate(kSetupBusinessTaxProfileDocument, variables, true);
  if (branchId && guard) {
    m_cache.remove(*branchId);
  }
}

// The cache key comes from the input and not from the returned profile. Without a usable branchId
// the profile is returned but not cached.
QCoro::Task<BranchBillingProfileModel> BranchBillingProfileRepo::upsertBranchBillingProfile(QJsonObject input) {
  const AwaitGuard guard = m_awaits.guard();
  const QJsonObject variables{{QStringLiteral("input"), upsertWireInput(input)}};
  const QString field = QStringLiteral("upsertBranchBillingProfile");
  const std::optional<qint64> branchId = integerOf(input.value(QStringLiteral("branchId")));
  BranchBillingProfileModel profile =
      co_await mutateProfile(kUpsertBranchBillingProfileDocument, variables, true, field, kUpsertFailed);
  if (branchId) {
    store(*branchId, profile, guard);
  }
  co_return profile;
}

QCoro::Task<BranchBillingProfileModel> BranchBillingProfileRepo::updateCbmsCredentials(qint64 branchId,
                                                                                       QString cbmsUsername,
                                                                                       QString cbmsPassword) {
  const AwaitGuard guard = m_awaits.guard();
  const QJsonObject variables{
      {QStringLiteral("branchId"), static_cast<double>(branchId)},
      {QStringLiteral("cbmsUsername"), cbmsUsername},
      {QStringLiteral("cbmsPassword"), cbmsPassword},
  };
  const QString field = QStringLiteral("updateCbmsCredentials");
  BranchBillingProfileModel profile =
      co_await mutateProfile(kUpdateCbmsCredentialsDocument, variables, true, field, kCbmsFailed);
  // The server's profile after the change (CBMS now on, for one) replaces what was cached.
  store(branchId, profile, guard);
  co_return profile;
}

// The input is sent exactly as given, with no renaming or filtering. Its externalBranchId is the
// same id the set-up takes as branchId, so both methods address the same cache entry.
QCoro::Task<BranchBillingProfileModel> BranchBillingProfileRepo::addBranchToEntity(QJsonObject input) {
  const AwaitGuard guard = m_awaits.guard();
  const QJsonObject variables{{QStringLiteral("input"), input}};
  const QString field = QStringLiteral("addBranchToEntity");
  const std::optional<qint64> branchId = integerOf(input.value(QStringLiteral("externalBranchId")));
  // The false sends this one to the main endpoint; the other calls here pass true.
  BranchBillingProfileModel profile =
      co_await mutateProfile(kAddBranchToEntityDocument, variables, false, field, kLinkFailed);
  if (branchId) {
    store(*branchId, profile, guard);
  }
  co_return profile;
}

// Leaves the cache to its callers. A failure leaves through their co_await before they reach
// store, so the earlier entry survives a failed change.
QCoro::Task<BranchBillingProfileModel> BranchBillingProfileRepo::mutateProfile(QString document, QJsonObject variables,
                                                                               bool billing, QString field,
                                                                               QString failure) {
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(document, variables, billing);
  co_return answerValue<BranchBillingProfileModel>(data, field, failure);
}

}  // namespace velto

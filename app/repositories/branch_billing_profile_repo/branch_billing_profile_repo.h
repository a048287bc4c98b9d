#pragma once

#include "core/utils/await_guard.h"
#include "models/branch_billing_profile_model/branch_billing_profile_model.h"

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace velto {

class GraphQLService;

// A branch's billing profile on the billing endpoint (the entity link on the main endpoint), with a
// per-branch cache of the server's answers that every reader of the process shares.
//
// The cache holds, per branch id, the profile or an explicit "no profile" entry (the server answered
// without one). It is emptied on sign-out and on a change of the current branch (clearCache), so a
// profile set up elsewhere is seen again; an answer that arrives after a clear is not stored. A
// "not found" failure reads as "no profile" for that call only and is not remembered.
class BranchBillingProfileRepo {
 public:
  static inline const QString kUpsertFailed = QStringLiteral("Failed to upsert branch billing profile");
  static inline const QString kCbmsFailed = QStringLiteral("Failed to update CBMS credentials");
  static inline const QString kLinkFailed = QStringLiteral("Failed to add branch to entity");

  static const QString kGetBranchBillingProfileDocument;
  static const QString kSetupBusinessTaxProfileDocument;
  static const QString kUpsertBranchBillingProfileDocument;
  static const QString kUpdateCbmsCredentialsDocument;
  static const QString kAddBranchToEntityDocument;

  explicit BranchBillingProfileRepo(GraphQLService& graphql) : m_graphql(graphql) {}
  virtual ~BranchBillingProfileRepo() = default;

  // The branch's profile, or none when it has none; answered from the cache when it holds the branch.
  virtual QCoro::Task<std::optional<BranchBillingProfileModel>> getBranchBillingProfile(qint64 branchId);
  // The first set-up: the caller's keys (branchId, businessNameEn, billType, cbmsEmail …) become the
  // wire keys; null and empty values are left out. The branch's cache entry is dropped.
  virtual QCoro::Task<> setupBusinessTaxProfile(QJsonObject input);
  // Creates or changes the profile; the answer replaces the cache entry of the input's branchId.
  virtual QCoro::Task<BranchBillingProfileModel> upsertBranchBillingProfile(QJsonObject input);
  // The answer replaces the cache entry of the branch.
  virtual QCoro::Task<BranchBillingProfileModel> updateCbmsCredentials(qint64 branchId, QString cbmsUsername,
                                                                       QString cbmsPassword);
  // Sent to the main endpoint; the answer is cached under the input's externalBranchId.
  virtual QCoro::Task<BranchBillingProfileModel> addBranchToEntity(QJsonObject input);

  // Forgets every answer (sign-out, change of the current branch).
  void clearCache();
  // Whether the cache holds an answer for the branch (a profile or "no profile").
  bool hasCachedAnswer(qint64 branchId) const { return m_cache.contains(branchId); }

  // The wire input of a set-up built from the caller's keys (exposed for tests).
  static QJsonObject setupWireInput(const QJsonObject& input);
  // The upsert's input with nulls and the keys the server does not take removed.
  static QJsonObject upsertWireInput(const QJsonObject& input);

 private:
  QCoro::Task<BranchBillingProfileModel> mutateProfile(QString document, QJsonObject variables, bool billing,
                                                       QString field, QString failure);
  // Caches the answer of a request unless the cache was cleared (or the repository destroyed) since
  // it was sent.
  void store(qint64 branchId, std::optional<BranchBillingProfileModel> profile, const AwaitGuard& guard);

  GraphQLService& m_graphql;
  QHash<qint64, std::optional<BranchBillingProfileModel>> m_cache;
  // Renewed by clearCache. Ends first: a coroutine that resumes after the owner is gone stops at its
  // guard.
  AwaitScope m_awaits;
};

}  // namespace velto

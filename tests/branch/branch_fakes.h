/*
 * Canned answers for the branch tests, standing in for the server calls a test wants to control. A
 * test fills the answer fields first; each override then notes a short name in the call list and
 * hands back a copy of its field, or throws when told to fail. The helper functions build models
 * for those fields, and the base struct supplies the services the fake's constructor takes.
 */
#pragma once

#include "core/network/graphql_service.h"
#include "repositories/branch_repo/branch_repo.h"
#include "support/core_fixtures.h"

#include <QJsonObject>
#include <QStringList>

#include <stdexcept>

namespace velto::test {

// A branch repository whose answers the test sets; it records what the state holder sent.
class FakeBranchRepo : public BranchRepo {
 public:
  // getBranches is not overridden here, so calling it still runs the base class's code.
  FakeBranchRepo(GraphQLService& graphql, StorageService& storage) : BranchRepo(graphql, storage) {}

  QList<BranchTypeModel> types;
  QList<BranchSettingsModel> countries;
  bool failCountries = false;
  CreateBranchResult createAnswer;
  QJsonObject editAnswer;
  QJsonObject deleteAnswer;
  std::optional<QString> uploadAnswer;
  bool failUpload = false;

  QStringList calls;
  // Empty both before any create or edit and after one sent without a logo; the call list tells
  // the two apart.
  std::optional<QString> sentLogo;
  qint64 sentCountry = 0;

  QCoro::Task<QList<BranchTypeModel>> getBranchTypes() override {
    calls << QStringLiteral("types");
    co_return QList<BranchTypeModel>(types);  // a copy: the answer stays for the next call
  }
  QCoro::Task<QList<BranchSettingsModel>> getSettings() override {
    // Noted before the failure check, so a call that throws is still listed.
    calls << QStringLiteral("settings");
    if (failCountries) {
      throw std::runtime_error("Network error. Please check your connection.");
    }
    co_return QList<BranchSettingsModel>(countries);
  }
  QCoro::Task<CreateBranchResult> createBranch(QString, qint64, qint64 countryId, QString, QString, QString,
                                               std::optional<QString> logo) override {
    calls << QStringLiteral("create");
    sentLogo = logo;
    sentCountry = countryId;
    co_return CreateBranchResult(createAnswer);
  }
  QCoro::Task<QJsonObject> editBranch(qint64, QString, qint64, qint64 countryId, QString, QString, QString,
                                      std::optional<QString> logo) override {
    calls << QStringLiteral("edit");
    sentLogo = logo;
    sentCountry = countryId;
    co_return QJsonObject(editAnswer);
  }
  QCoro::Task<QJsonObject> deleteBranch(qint64) override {
    calls << QStringLiteral("delete");
    co_return QJsonObject(deleteAnswer);
  }
  QCoro::Task<std::optional<QString>> uploadFile(QString) override {
    calls << QStringLiteral("upload");
    if (failUpload) {
      throw std::runtime_error("Upload failed");
    }
    co_return std::optional<QString>(uploadAnswer);
  }
};

inline BranchTypeModel branchType(qint64 id, const QString& name, const QString& shortName) {
  BranchTypeModel type;
  type.id = id;
  type.name = name;
  type.shortName = shortName;
  return type;
}

inline BranchSettingsModel country(qint64 id, const QString& name, const QString& currency, const QString& code) {
  BranchSettingsModel c;
  c.id = id;
  c.name = name;
  CurrencyModel money;
  // One id serves all three models: country(2, "India", "INR", "+91") gives the country, its
  // currency and its calling code id 2.
  money.id = id;
  money.isoCode = currency;
  c.currencies = {money};
  CountryCodeModel calling;
  calling.id = id;
  calling.callingCode = code;
  c.countryCallingCodes = {calling};
  return c;
}

// The services a fake repository stands on (nothing is sent through them).
struct RepoBase {
  // Must stay declared above graphql, whose initializer uses it: members are built in declaration
  // order.
  StorageFixture store;
  GraphQLService graphql{store.storage()};
};

}  // namespace velto::test

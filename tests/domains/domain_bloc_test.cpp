// The domains state holder over a scripted repository: the loading rules, the one-shot texts and a
// change whose following list request fails.
#include "blocs/domain_bloc/domain_bloc.h"
#include "core/json/json_fields.h"
#include "core/network/graphql_service.h"
#include "core/utils/app_exception.h"
#include "models/domain_model/domain_model.h"
#include "repositories/domain_repo/domain_repo.h"
#include "support/await.h"
#include "support/core_fixtures.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace velto;
using velto::test::waitUntil;

namespace {

DomainModel domainNamed(qint64 id, const QString& name, bool primary = false) {
  DomainModel domain;
  domain.id = id;
  domain.domainName = name;
  domain.isActive = true;
  domain.isPrimary = primary;
  domain.createdAt = QStringLiteral("2026-01-05T06:00:00.000Z");
  return domain;
}

// Answers from a script: each list request takes the next answer (none: the request fails), each
// mutation fails while `failMutation` is set. Calls are recorded.
class ScriptedDomainRepo : public DomainRepo {
 public:
  using DomainRepo::DomainRepo;
  QList<std::optional<QList<DomainModel>>> lists;
  bool failMutation = false;
  QStringList calls;

  QCoro::Task<QList<DomainModel>> listDomains(qint64 branchId) override {
    calls << QStringLiteral("list %1").arg(branchId);
    const std::optional<QList<DomainModel>> answer = lists.isEmpty() ? std::nullopt : lists.takeFirst();
    if (!answer) {
      throw AppException(QStringLiteral("Network error. Please check your internet connection."));
    }
    co_return *answer;
  }
  QCoro::Task<> insertBranchDomain(qint64 branchId, QString domainName, QString key) override {
    calls << QStringLiteral("insert %1 %2 %3").arg(branchId).arg(domainName, key);
    co_await mutation();
  }
  QCoro::Task<> updateBranchDomain(qint64 id, QString domainName) override {
    calls << QStringLiteral("update %1 %2").arg(id).arg(domainName);
    co_await mutation();
  }
  QCoro::Task<> deleteBranchDomain(qint64 id) override {
    calls << QStringLiteral("delete %1").arg(id);
    co_await mutation();
  }

 private:
  QCoro::Task<> mutation() {
    if (failMutation) {
      throw AppException(QStringLiteral("This domain is already taken"));
    }
    co_return;
  }
};

struct DomainHolderWorld {
  velto::test::StorageFixture store;
  GraphQLService graphql{store.storage()};
  ScriptedDomainRepo repo{graphql};
  DomainBloc bloc{repo};
  QList<DomainState> seen;

  DomainHolderWorld() {
    QObject::connect(&bloc, &BlocBase::stateChanged, &bloc, [this] { seen << bloc.state(); });
  }
  // Adds the event and waits until the holder is idle with the expected number of requests made.
  bool run(DomainEvent event, int calls) {
    bloc.add(std::move(event));
    return waitUntil([&] { return repo.calls.size() >= calls && !bloc.state().isLoading; });
  }
};

const QList<DomainModel> kTwoDomains{domainNamed(1, QStringLiteral("a.velto.example.com"), true),
                                     domainNamed(2, QStringLiteral("b.example.com"))};

}  // namespace

class DomainBlocTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void firstLoadShowsProgressLaterOnesRefreshSilently() {
    DomainHolderWorld w;
    w.repo.lists = {QList<DomainModel>{}, kTwoDomains};
    QVERIFY(w.run(FetchDomains{1}, 1));
    QCOMPARE(w.seen.size(), 2);
    QVERIFY(w.seen[0].isInitial && w.seen[0].isLoading);
    QVERIFY(!w.seen[1].isInitial && !w.seen[1].isLoading && w.seen[1].domains.isEmpty());

    w.seen.clear();
    QVERIFY(w.run(FetchDomains{1}, 2));
    QCOMPARE(w.seen.size(), 1);  // no loading state before a refresh
    QCOMPARE(w.seen[0].domains, kTwoDomains);
  }

  void firstLoadFailureKeepsInitial() {
    DomainHolderWorld w;
    w.repo.lists = {std::nullopt};
    QVERIFY(w.run(FetchDomains{1}, 1));
    const DomainState& s = w.bloc.state();
    QVERIFY(s.isInitial);
    QVERIFY(!s.isLoading);
    QCOMPARE(s.error, std::optional<QString>(QStringLiteral("Network error. Please check your internet connection.")));
  }

  // A confirmation outlives a later silent refresh, and so does a refresh failure a later success.
  void oneShotTextsSurviveSilentRefreshes() {
    DomainHolderWorld w;
    w.repo.lists = {kTwoDomains, kTwoDomains, kTwoDomains, std::nullopt, kTwoDomains};
    QVERIFY(w.run(FetchDomains{1}, 1));
    QVERIFY(w.run(SaveDomain{1, QStringLiteral("c.velto.example.com"), QStringLiteral("k1")}, 3));
    QCOMPARE(w.repo.calls[1], QStringLiteral("insert 1 c.velto.example.com k1"));
    QCOMPARE(w.bloc.state().successMessage, std::optional<QString>(DomainBloc::kSaved));
    QVERIFY(w.run(FetchDomains{1}, 4));
    QCOMPARE(w.bloc.state().successMessage, std::optional<QString>(DomainBloc::kSaved));
    QVERIFY(w.run(FetchDomains{1}, 5));
    QVERIFY(w.bloc.state().error.has_value());
    QVERIFY(w.run(FetchDomains{1}, 6));
    QVERIFY(w.bloc.state().error.has_value());
  }

  // Each change: a refused change keeps the list and reports the event's sentence (the server's
  // own sentence where it is plain); a change made whose list then fails is still reported made,
  // with the failed refresh beside it, and the held list follows a rename or a deletion.
  void changes_data() {
    QTest::addColumn<int>("kind");  // 0 save, 1 update, 2 delete
    QTest::addColumn<bool>("mutationFails");
    QTest::addColumn<bool>("listFails");
    QTest::addColumn<QString>("success");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("names");
    const QString taken = QStringLiteral("This domain is already taken");
    const QString network = QStringLiteral("Network error. Please check your internet connection.");
    const QStringList before{QStringLiteral("a.velto.example.com"), QStringLiteral("b.example.com")};
    const QStringList fresh{QStringLiteral("fresh.example.com")};
    QTest::newRow("save made") << 0 << false << false << DomainBloc::kSaved << QString() << fresh;
    QTest::newRow("save refused") << 0 << true << false << QString() << taken << before;
    QTest::newRow("save made, list fails") << 0 << false << true << DomainBloc::kSaved << network << before;
    QTest::newRow("update made") << 1 << false << false << DomainBloc::kUpdated << QString() << fresh;
    QTest::newRow("update refused") << 1 << true << false << QString() << taken << before;
    QTest::newRow("update made, list fails")
        << 1 << false << true << DomainBloc::kUpdated << network
        << QStringList{QStringLiteral("a.velto.example.com"), QStringLiteral("c.example.com")};
    QTest::newRow("delete made") << 2 << false << false << DomainBloc::kDeleted << QString() << fresh;
    QTest::newRow("delete refused") << 2 << true << false << QString() << taken << before;
    QTest::newRow("delete made, list fails")
        << 2 << false << true << DomainBloc::kDeleted << network << QStringList{QStringLiteral("a.velto.example.com")};
  }
  void changes() {
    QFETCH(int, kind);
    QFETCH(bool, mutationFails);
    QFETCH(bool, listFails);
    QFETCH(QString, success);
    QFETCH(QString, error);
    QFETCH(QStringList, names);
    DomainHolderWorld w;
    w.repo.lists = {kTwoDomains};
    QVERIFY(w.run(FetchDomains{1}, 1));
    w.repo.failMutation = mutationFails;
    w.repo.lists = {listFails ? std::nullopt
                              : std::optional<QList<DomainModel>>(
                                    QList<DomainModel>{domainNamed(3, QStringLiteral("fresh.example.com"))})};
    w.seen.clear();
    DomainEvent event = SaveDomain{1, QStringLiteral("c.example.com"), QString()};
    if (kind == 1) {
      event = UpdateDomain{2, 1, QStringLiteral(" c.example.com ")};
    } else if (kind == 2) {
      event = DeleteDomain{2, 1};
    }
    QVERIFY(w.run(event, mutationFails ? 2 : 3));
    // The change first shows progress with both texts cleared.
    QVERIFY(!w.seen.isEmpty());
    QVERIFY(w.seen[0].isLoading && !w.seen[0].error && !w.seen[0].successMessage);
    const DomainState& s = w.bloc.state();
    QCOMPARE(s.successMessage.value_or(QString()), success);
    QCOMPARE(s.error.value_or(QString()), error);
    QStringList shown;
    for (const DomainModel& domain : s.domains) {
      shown << domain.domainName;
    }
    QCOMPARE(shown, names);
    QVERIFY(!s.isInitial);
  }

  // The list of one branch is never shown under another, and a late answer for the former branch
  // is dropped.
  void anotherBranchStartsFromAnEmptyList() {
    DomainHolderWorld w;
    w.repo.lists = {kTwoDomains};
    QVERIFY(w.run(FetchDomains{1}, 1));
    w.repo.lists = {QList<DomainModel>{domainNamed(9, QStringLiteral("mart.example.com"))}};
    w.seen.clear();
    w.bloc.add(FetchDomains{2});
    QVERIFY(!w.seen.isEmpty());
    QVERIFY(w.seen[0].domains.isEmpty());
    QVERIFY(waitUntil([&] { return w.bloc.state().domains.size() == 1; }));
    QCOMPARE(w.repo.calls.last(), QStringLiteral("list 2"));
  }

  // The record reads integers truncated, refuses a wrong kind in a required field, and writes the
  // eight keys with absent values as null.
  void recordReading() {
    const QJsonObject read = QJsonDocument::fromJson(R"({"id": 7.9, "domainName": "x.example.com", "isActive": true,
        "isPrimary": false, "isArchived": true, "createdAt": "2026-01-05T06:00:00.000Z"})")
                                 .object();
    const DomainModel domain = DomainModel::fromJson(read);
    QCOMPARE(domain.id, 7);
    QCOMPARE(domain.branchId, std::nullopt);
    const QJsonObject written = domain.toJson();
    QCOMPARE(written.size(), 8);
    QVERIFY(written.value(QStringLiteral("updatedAt")).isNull());
    QCOMPARE(DomainModel::fromJson(written), domain);
    QCOMPARE(qHash(DomainModel::fromJson(written)), qHash(domain));
    for (const char* key : {"id", "domainName", "isPrimary", "createdAt"}) {
      QJsonObject broken = read;
      broken.insert(QLatin1String(key), QJsonValue(QJsonValue::Null));
      QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, DomainModel::fromJson(broken));
    }
    QJsonObject wrongKind = read;
    wrongKind.insert(QStringLiteral("isPrimary"), QStringLiteral("yes"));
    QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, DomainModel::fromJson(wrongKind));
    QJsonObject huge = read;
    huge.insert(QStringLiteral("id"), 1e300);
    QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, DomainModel::fromJson(huge));
  }
};

VELTO_TEST_CLASS(DomainBlocTest);
#include "domain_bloc_test.moc"

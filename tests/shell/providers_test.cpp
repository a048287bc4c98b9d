#include "core/bloc/providers.h"
#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/measurement_bloc/measurement_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "blocs/stock_bloc/stock_bloc.h"
#include "core/services/pos_mode_service.h"
#include "core/services/storage_service.h"
#include "core/utils/detach.h"
#include "shell/bloc_provider.h"
#include "shell/repository_provider.h"
#include "support/await.h"
#include "support/core_fixtures.h"
#include "support/shell_fixture.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace velto;

namespace {

// Records its construction and destruction in a shared journal.
struct Journaled {
  Journaled(QStringList& journal, QString name) : journal(journal), name(std::move(name)) {
    journal << "+" + this->name;
  }
  ~Journaled() { journal << "-" + name; }
  QStringList& journal;
  QString name;
};
struct Repo : Journaled {
  using Journaled::Journaled;
};
struct FirstBloc : Journaled {
  FirstBloc(QStringList& journal, Repo& repo) : Journaled(journal, QStringLiteral("first")), repo(repo) {}
  Repo& repo;
  int events = 0;
};
struct SecondBloc : Journaled {
  SecondBloc(QStringList& journal, FirstBloc& first) : Journaled(journal, QStringLiteral("second")), first(first) {}
  FirstBloc& first;
};
struct Unregistered {};

// A flag write that is done at once.
QCoro::Task<> posModeFlagWritten() { co_return; }
struct Named {
  virtual ~Named() = default;
  virtual QString name() const = 0;
};
struct NamedRepo : Repo, Named {
  using Repo::Repo;
  QString name() const override { return Repo::name; }
};

}  // namespace

class ProvidersTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Entries come into being on their first lookup, in lookup order, once; values are shared and
  // destroyed newest first when the registry goes.
  void createsLazilyOnceAndDestroysNewestFirst() {
    QStringList journal;
    int repoBuilds = 0;
    {
      Providers providers;
      providers.add<Repo>([&](Providers&) {
        ++repoBuilds;
        return std::make_unique<Repo>(journal, QStringLiteral("repo"));
      });
      providers.add<FirstBloc>([&](Providers& p) { return std::make_unique<FirstBloc>(journal, p.read<Repo>()); });
      providers.add<SecondBloc>(
          [&](Providers& p) { return std::make_unique<SecondBloc>(journal, p.read<FirstBloc>()); });

      QVERIFY(providers.contains<SecondBloc>());
      QVERIFY(!providers.isCreated<Repo>());
      QVERIFY(journal.isEmpty());

      SecondBloc& second = providers.read<SecondBloc>();
      QCOMPARE(journal, (QStringList{"+repo", "+first", "+second"}));
      QCOMPARE(&providers.read<SecondBloc>(), &second);
      QCOMPARE(&providers.read<Repo>(), &second.first.repo);
      QCOMPARE(repoBuilds, 1);
      QVERIFY(providers.isCreated<Repo>());
    }
    QCOMPARE(journal, (QStringList{"+repo", "+first", "+second", "-second", "-first", "-repo"}));
  }

  // A second name hands out the entry it names, created once and owned by that entry alone; like any
  // entry it sees only those listed before it.
  void aliasSharesTheNamedEntry() {
    QStringList journal;
    {
      Providers providers;
      providers.add<NamedRepo>(
          [&](Providers&) { return std::make_unique<NamedRepo>(journal, QStringLiteral("repo")); });
      providers.addAlias<Named, NamedRepo>();
      QVERIFY(journal.isEmpty());
      Named& named = providers.read<Named>();
      QCOMPARE(named.name(), QStringLiteral("repo"));
      QCOMPARE(&named, static_cast<Named*>(&providers.read<NamedRepo>()));
      QCOMPARE(&providers.read<Named>(), &named);
      QCOMPARE(journal, QStringList{"+repo"});
    }
    QCOMPARE(journal, (QStringList{"+repo", "-repo"}));

    Providers early;
    early.addAlias<Named, NamedRepo>();
    early.add<NamedRepo>([&](Providers&) { return std::make_unique<NamedRepo>(journal, QStringLiteral("late")); });
    QVERIFY_THROWS_EXCEPTION(ProviderNotFound, early.read<Named>());
  }

  // The initial event is added once, after the value is cached: whatever it sets off that looks
  // the entry up again finds the same object instead of failing.
  void initialEventRunsOnceAfterCaching() {
    QStringList journal;
    Providers providers;
    providers.add<Repo>([&](Providers&) { return std::make_unique<Repo>(journal, QStringLiteral("repo")); });
    FirstBloc* seenFromEvent = nullptr;
    providers.add<FirstBloc>([&](Providers& p) { return std::make_unique<FirstBloc>(journal, p.read<Repo>()); },
                             [&](FirstBloc& bloc) {
                               ++bloc.events;
                               seenFromEvent = &providers.read<FirstBloc>();
                             });
    QVERIFY(!seenFromEvent);
    FirstBloc& bloc = providers.read<FirstBloc>();
    providers.read<FirstBloc>();
    QCOMPARE(bloc.events, 1);
    QCOMPARE(seenFromEvent, &bloc);
  }

  // An entry sees only those listed before it; a missing type, a self-dependency and a double
  // registration are refused with a message naming the types.
  void refusesLookupsOutsideTheListOrder() {
    QStringList journal;
    Providers providers;
    providers.add<FirstBloc>([&](Providers& p) { return std::make_unique<FirstBloc>(journal, p.read<Repo>()); });
    providers.add<Repo>([&](Providers&) { return std::make_unique<Repo>(journal, QStringLiteral("repo")); });
    try {
      providers.read<FirstBloc>();
      QFAIL("a lookup of a later entry must fail");
    } catch (const ProviderNotFound& error) {
      QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1String("not listed before it")), error.what());
    }
    QVERIFY(!providers.isCreated<FirstBloc>());
    QVERIFY(!providers.isCreated<Repo>());  // the refused lookup created nothing
    QCOMPARE(providers.read<Repo>().name, QStringLiteral("repo"));

    QVERIFY_THROWS_EXCEPTION(ProviderNotFound, providers.read<Unregistered>());

    Providers cyclic;
    cyclic.add<Repo>([&](Providers& p) {
      p.read<Repo>();
      return std::make_unique<Repo>(journal, QStringLiteral("never"));
    });
    QVERIFY_THROWS_EXCEPTION(ProviderNotFound, cyclic.read<Repo>());

    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             providers.add<Repo>([&](Providers&) { return std::make_unique<Repo>(journal, "x"); }));
  }

  // A scope finds its own entries first, still sees its parent's, and takes its own values with
  // it when it goes.
  void scopeHidesParentAndDiesAlone() {
    QStringList journal;
    Providers app;
    app.add<Repo>([&](Providers&) { return std::make_unique<Repo>(journal, QStringLiteral("app")); });
    app.add<FirstBloc>([&](Providers& p) { return std::make_unique<FirstBloc>(journal, p.read<Repo>()); });
    Repo& appRepo = app.read<Repo>();
    {
      Providers route(&app);
      route.add<Repo>([&](Providers&) { return std::make_unique<Repo>(journal, QStringLiteral("route")); });
      QCOMPARE(route.read<Repo>().name, QStringLiteral("route"));
      // An application-wide entry is built from the application's entries, not the scope's.
      QCOMPARE(&route.read<FirstBloc>().repo, &appRepo);
      QVERIFY(route.contains<FirstBloc>());
    }
    QCOMPARE(journal, (QStringList{"+app", "+route", "+first", "-route"}));
    QCOMPARE(app.read<Repo>().name, QStringLiteral("app"));
  }

  // The service lists hand out the start-up record's services as they are and create the state
  // holders only when first asked for.
  void appListsShareTheRecordAndWaitForTheFirstLookup() {
    test::ShellWorld world;
    const InstanceProvider& instances = world.record();
    Providers providers;
    appRepoProvider(providers, instances);
    appBlocProvider(providers, instances);

    QCOMPARE(&providers.read<PosModeService>(), &instances.posModeService);
    QCOMPARE(&providers.read<GraphQLService>(), &instances.graphQLService);
    QCOMPARE(&providers.read<StorageService>(), &instances.storageService);
    QVERIFY(!providers.isCreated<AuthBloc>());
    QVERIFY(!providers.isCreated<PosSessionBloc>());

    AuthBloc& auth = providers.read<AuthBloc>();
    // AppStarted was added at creation: the start-up check is running.
    QVERIFY(std::holds_alternative<AuthenticationLoading>(auth.state()));
    QCOMPARE(&providers.read<AuthBloc>(), &auth);
    QVERIFY(!providers.isCreated<PosSessionBloc>());
    // CheckSession was added at creation.
    QVERIFY(std::holds_alternative<PosSessionChecking>(providers.read<PosSessionBloc>().state()));
    // The measurement units start loading when the units' state holder is first asked for.
    QVERIFY(!providers.isCreated<MeasurementBloc>());
    QVERIFY(std::holds_alternative<MeasurementLoading>(providers.read<MeasurementBloc>().state()));
    QVERIFY(std::holds_alternative<StockInitial>(providers.read<StockBloc>().state()));
  }

  // The flag notifies and is handed to the store only when it changes (a start without a session
  // switches it off while it is off: nothing is written), and switching it off forgets the staff
  // member.
  void posModeFlag() {
    PosModeService service;
    QList<bool> written;
    service.setFlagWriter([&written](bool on) {
      written << on;
      return posModeFlagWritten();
    });
    QSignalSpy flag(&service, &PosModeService::isPosModeChanged);
    QSignalSpy staff(&service, &PosModeService::currentStaffChanged);

    QVERIFY(!service.isPosMode());
    service.togglePosMode(false);
    QVERIFY(written.isEmpty());
    service.togglePosMode(true);
    service.togglePosMode(true);
    UserModel member{7, QStringLiteral("Sita"), QStringLiteral("Rai"), QStringLiteral("sita@example.com"), {}, {}};
    service.setStaff(member);
    service.setStaff(member);
    QCOMPARE(service.currentStaff(), std::optional<UserModel>(member));
    service.togglePosMode(false);

    QCOMPARE(written, (QList<bool>{true, false}));
    QCOMPARE(flag.count(), 2);
    QCOMPARE(flag.at(0).at(0).toBool(), true);
    QCOMPARE(flag.at(1).at(0).toBool(), false);
    QCOMPARE(staff.count(), 2);  // set once, cleared once
    QVERIFY(!service.currentStaff());
    QVERIFY(!service.isPosMode());
  }

  // A change the secure store refuses (the write and its retry) is logged where the POS session logs,
  // not left as an unhandled error, and the flag in memory holds for this run.
  void posModeFlagThatCannotBeStored() {
    test::drainEventLoop();  // what earlier tests left under way ends before the errors are watched
    test::StorageFixture store;
    store.channel().failNext(QStringLiteral("write"), 2);
    PosModeService service;
    StorageService* storage = &store.storage();
    service.setFlagWriter([storage](bool on) { return storage->setPosModeActive(on); });
    QStringList unhandled;
    setUnhandledErrorReporter([&unhandled](const QString& description, const QString& context) {
      unhandled << context + QStringLiteral(": ") + description;
    });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^the POS-mode flag could not be stored")));
    service.togglePosMode(true);
    const bool tried = test::waitUntil([&] { return store.channel().callCount(QStringLiteral("write")) == 2; });
    test::drainEventLoop();
    setUnhandledErrorReporter({});
    QVERIFY(tried);
    QVERIFY2(unhandled.isEmpty(), qPrintable(unhandled.join(u'|')));
    QVERIFY(service.isPosMode());
    QVERIFY(!store.entries.contains(StorageService::kIsPosModeActive));
  }
};

VELTO_TEST_CLASS(ProvidersTest);
#include "providers_test.moc"

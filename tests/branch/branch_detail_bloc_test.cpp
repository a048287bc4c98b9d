// The branch form's state holder: what counts as a success, the logo upload before the change,
// the lists kept across failures.
#include "blocs/branch_detail_bloc/branch_detail_bloc.h"
#include "branch_fakes.h"
#include "support/await.h"
#include "support/test_registry.h"

#include <QTest>

using namespace velto;
using namespace velto::test;

namespace {

// Drives one state holder over a fake repository and records the states it passes through. The
// repository is declared before the holder built on it, so it is created first and destroyed last.
struct DetailScene : RepoBase {
  FakeBranchRepo repo{graphql, store.storage()};
  BranchDetailBloc bloc{repo};
  QList<BranchDetailState> seen;

  DetailScene() {
    // Connected after the holder is built, so its starting state is not in the list; the first
    // entry is the first change caused by an event.
    QObject::connect(&bloc, &BlocBase::stateChanged, &bloc, [this] { seen << bloc.state(); });
  }
  // Adds the event and waits until the holder is at rest again.
  void run(BranchDetailEvent event) {
    // The holder may already be at rest when the event is added, so waiting for Initial alone
    // could end at once. Asking for at least two new states rules that out: starting from 0,
    // Loading makes 1, the outcome 2 and the final Initial 3, where the wait ends.
    const qsizetype before = seen.size();
    bloc.add(std::move(event));
    // On a timeout QVERIFY leaves only this helper, not the calling test, which goes on with
    // whatever states were recorded.
    QVERIFY(waitUntil(
        [&] { return seen.size() > before + 1 && std::holds_alternative<BranchDetailInitial>(bloc.state()); }));
  }
  // The success or error emitted by the last event.
  BranchDetailState outcome() const { return seen.size() >= 2 ? seen[seen.size() - 2] : BranchDetailState{}; }
};

// The first argument is the path of a picked file still to be uploaded, the second an address
// already stored. Both have the same type, so swapping them compiles without a warning.
CreateBranch mart(std::optional<QString> localLogo = std::nullopt, std::optional<QString> logo = std::nullopt) {
  CreateBranch event;
  event.name = QStringLiteral("Lakeside Mart");
  event.branchTypeId = 2;
  event.countryId = 2;
  event.address = QStringLiteral("Lakeside, Pokhara");
  event.phone = QStringLiteral("9800000001");
  event.logo = std::move(logo);
  event.localLogoPath = std::move(localLogo);
  return event;
}

// Takes the logo arguments in the same order as mart, but without defaults, so each caller says
// what was picked and what was stored.
EditBranch edit(std::optional<QString> localLogo, std::optional<QString> logo) {
  EditBranch event;
  event.id = 7;
  event.name = QStringLiteral("Lakeside Mart II");
  event.branchTypeId = 2;
  event.countryId = 2;
  event.address = QStringLiteral("Lakeside, Pokhara");
  event.phone = QStringLiteral("9800000001");
  event.logo = std::move(logo);
  event.localLogoPath = std::move(localLogo);
  return event;
}

}  // namespace

// States compare by value; a mismatch prints both text forms.
#define COMPARE_STATE(actual, expected)                                                                      \
  QVERIFY2((actual) == (expected), qPrintable(toString(BranchDetailState(actual)) + QStringLiteral(" != ") + \
                                              toString(BranchDetailState(expected))))

// Qt Test runs a slot once for each row of its _data partner. The scene is built inside the test
// slot, so no state or recorded call carries over from one row to the next.
class BranchDetailBlocTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Which creation answers are successes, and the sentence each shows.
  void createAnswers_data() {
    // An invalid QVariant stands for a field the answer lacks, which a plain number or string
    // could not tell apart from 0 or empty text.
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<QVariant>("message");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("shown");
    QTest::newRow("id, no message") << QVariant(12) << QVariant() << true << BranchDetailBloc::kCreated;
    // There is no id here, so the word in the message decides. It is matched without regard to
    // case, and the message is shown exactly as it came.
    QTest::newRow("message with success in capitals")
        << QVariant() << QVariant("Branch Created SUCCESSFULLY") << true << "Branch Created SUCCESSFULLY";
    QTest::newRow("message without the word") << QVariant() << QVariant("Quota reached") << false << "Quota reached";
    QTest::newRow("neither") << QVariant() << QVariant() << false << BranchDetailBloc::kCreateFailed;
  }
  void createAnswers() {
    QFETCH(QVariant, id);
    QFETCH(QVariant, message);
    QFETCH(bool, success);
    QFETCH(QString, shown);
    DetailScene scene;
    if (id.isValid()) {
      // Set only when the row has an id; otherwise the fake's answer keeps its default.
      scene.repo.createAnswer.id = id.toLongLong();
    }
    if (message.isValid()) {
      scene.repo.createAnswer.message = message.toString();
    }
    scene.run(mart());
    QVERIFY(std::holds_alternative<BranchDetailLoading>(scene.seen.first()));
    if (success) {
      COMPARE_STATE(scene.outcome(), BranchDetailState(BranchDetailSuccess{shown}));
    } else {
      COMPARE_STATE(scene.outcome(), BranchDetailState(BranchDetailError{shown}));
    }
    // Loading, the outcome and the return to Initial: an extra or repeated state would fail here.
    QCOMPARE(scene.seen.size(), 3);
  }

  // A picked logo is uploaded first and its address sent; without one the stored address goes
  // unchanged; an upload that answers no address stops the change and is reported (both for a
  // new branch and an edit), and so does a failed upload.
  void logoBeforeTheChange_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QVariant>("uploaded");
    QTest::addColumn<bool>("uploadFails");
    // The list is compared with its order, so an upload made after the change would fail as well
    // as a missing one.
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QVariant>("sentLogo");
    QTest::addColumn<bool>("success");
    const QString stored = QStringLiteral("http://127.0.0.1/files/old.png");
    const QString fresh = QStringLiteral("http://127.0.0.1/files/new.png");
    QTest::newRow("edit, picked, uploaded") << true << "/tmp/logo.png" << QVariant(fresh) << false
                                            << QStringList{"upload", "edit"} << QVariant(fresh) << true;
    QTest::newRow("edit, nothing picked")
        << true << "" << QVariant() << false << QStringList{"edit"} << QVariant(stored) << true;
    // The stored address exists in this row, yet the edit is not sent with it: a picked logo that
    // cannot be used stops the change instead of falling back to the old one.
    QTest::newRow("edit, upload without address")
        << true << "/tmp/logo.png" << QVariant() << false << QStringList{"upload"} << QVariant() << false;
    QTest::newRow("edit, upload fails") << true << "/tmp/logo.png" << QVariant() << true << QStringList{"upload"}
                                        << QVariant() << false;
    QTest::newRow("create, upload without address")
        << false << "/tmp/logo.png" << QVariant() << false << QStringList{"upload"} << QVariant() << false;
    QTest::newRow("create, picked, uploaded") << false << "/tmp/logo.png" << QVariant(fresh) << false
                                              << QStringList{"upload", "create"} << QVariant(fresh) << true;
  }
  void logoBeforeTheChange() {
    QFETCH(bool, editing);
    QFETCH(QString, picked);
    QFETCH(QVariant, uploaded);
    QFETCH(bool, uploadFails);
    QFETCH(QStringList, calls);
    QFETCH(QVariant, sentLogo);
    QFETCH(bool, success);
    DetailScene scene;
    // Both changes are set up to succeed in every row, so an expected failure can come only from
    // the upload.
    scene.repo.createAnswer.id = 7;
    scene.repo.editAnswer = QJsonObject{{"id", 7}, {"message", "Branch updated successfully"}};
    if (uploaded.isValid()) {
      scene.repo.uploadAnswer = uploaded.toString();
    }
    scene.repo.failUpload = uploadFails;
    // An empty path in the row means that no file was picked.
    const std::optional<QString> local = picked.isEmpty() ? std::nullopt : std::optional<QString>(picked);
    const std::optional<QString> stored =
        editing ? std::optional<QString>(QStringLiteral("http://127.0.0.1/files/old.png")) : std::nullopt;
    if (editing) {
      scene.run(edit(local, stored));
    } else {
      scene.run(mart(local, stored));
    }
    QCOMPARE(scene.repo.calls, calls);
    // The sent logo is compared only where a change was sent: after an upload (two calls) or with
    // nothing picked (one call, the edit itself). In the rows that stop at the upload there is no
    // sent logo to check.
    if (calls.size() > 1 || !local) {
      QCOMPARE(scene.repo.sentLogo.has_value(), sentLogo.isValid());
      if (sentLogo.isValid()) {
        QCOMPARE(*scene.repo.sentLogo, sentLogo.toString());
      }
    }
    QCOMPARE(std::holds_alternative<BranchDetailSuccess>(scene.outcome()), success);
    // An upload that answers without an address gets the holder's own sentence, while one that
    // fails outright shows the text of that failure, checked below.
    if (!success && !uploadFails) {
      COMPARE_STATE(scene.outcome(), BranchDetailState(BranchDetailError{BranchDetailBloc::kLogoUploadFailed}));
    }
    if (uploadFails) {
      COMPARE_STATE(scene.outcome(), BranchDetailState(BranchDetailError{QStringLiteral("Upload failed")}));
    }
  }

  // An edit answered with neither id nor message, or with a message without "success", fails.
  void editAnswers_data() {
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << QJsonObject() << false << BranchDetailBloc::kUpdateFailed;
    // An id is enough for success; with no message to show, the holder supplies its own sentence.
    QTest::newRow("id only") << QJsonObject{{"id", 7}} << true << BranchDetailBloc::kUpdated;
    QTest::newRow("refusal") << QJsonObject{{"message", "Not allowed"}} << false << "Not allowed";
  }
  void editAnswers() {
    QFETCH(QJsonObject, answer);
    QFETCH(bool, success);
    QFETCH(QString, shown);
    DetailScene scene;
    scene.repo.editAnswer = answer;
    // With no file picked there is no upload, so the outcome depends on the edit's answer alone.
    scene.run(edit(std::nullopt, std::nullopt));
    COMPARE_STATE(scene.outcome(), success ? BranchDetailState(BranchDetailSuccess{shown})
                                           : BranchDetailState(BranchDetailError{shown}));
  }

  // A deletion is done only when the server confirms it: an empty answer is a failure.
  void deleteAnswers_data() {
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty object") << QJsonObject() << false << BranchDetailBloc::kDeleteFailed;
    // Keys that are present but null count as missing, so this ends like the empty object.
    QTest::newRow("nulls only") << QJsonObject{{"id", QJsonValue()}, {"message", QJsonValue()}} << false
                                << BranchDetailBloc::kDeleteFailed;
    QTest::newRow("id only") << QJsonObject{{"id", 7}} << true << BranchDetailBloc::kDeleted;
    // The message lacks the word "success", so it is the id that confirms the deletion; the
    // message is still the text shown.
    QTest::newRow("server's message") << QJsonObject{{"id", 7}, {"message", "Branch removed"}} << true
                                      << "Branch removed";
  }
  void deleteAnswers() {
    QFETCH(QJsonObject, answer);
    QFETCH(bool, success);
    QFETCH(QString, shown);
    DetailScene scene;
    scene.repo.deleteAnswer = answer;
    scene.run(DeleteBranch{7});
    COMPARE_STATE(scene.outcome(), success ? BranchDetailState(BranchDetailSuccess{shown})
                                           : BranchDetailState(BranchDetailError{shown}));
  }

  // The lists survive a failed countries query and every change; only a successful fetch replaces
  // them, also with empty lists.
  void listsKept() {
    DetailScene scene;
    scene.repo.types = {branchType(1, "Restaurant", "RESTAURANT"), branchType(2, "Mart", "MART")};
    scene.repo.countries = {country(1, "Nepal", "NPR", "+977")};
    scene.bloc.add(FetchMetadata{});
    QVERIFY(waitUntil([&] { return std::holds_alternative<BranchDetailInitial>(scene.bloc.state()); }));
    // The expected resting state is put together by hand: the branch types go into branchTypes and
    // the countries into settings.
    BranchDetailInitial loaded;
    loaded.branchTypes = scene.repo.types;
    loaded.settings = scene.repo.countries;
    COMPARE_STATE(scene.bloc.state(), BranchDetailState(loaded));

    // The types could still be fetched, but one failed query makes the whole fetch an error.
    scene.repo.failCountries = true;
    scene.run(FetchMetadata{});
    // The last three states are Loading, Error and Initial, so size - 3 is Loading, which must
    // already carry the earlier lists. The parentheses around the expected state keep its comma
    // from splitting the macro argument.
    COMPARE_STATE(scene.seen[scene.seen.size() - 3],
                  BranchDetailState(BranchDetailLoading{loaded.branchTypes, loaded.settings}));
    QVERIFY(std::holds_alternative<BranchDetailError>(scene.outcome()));
    COMPARE_STATE(scene.bloc.state(), BranchDetailState(loaded));

    scene.repo.deleteAnswer = QJsonObject{{"id", 3}};
    scene.run(DeleteBranch{3});
    // The countries query is still set to fail, so lists that match here were kept through the
    // deletion, not fetched again.
    COMPARE_STATE(scene.bloc.state(), BranchDetailState(loaded));

    scene.repo.failCountries = false;
    scene.repo.types.clear();
    scene.repo.countries.clear();
    scene.run(FetchMetadata{});
    // An empty list from a successful fetch is a real answer: the result equals a state that never
    // had lists.
    COMPARE_STATE(scene.bloc.state(), BranchDetailState(BranchDetailInitial{}));
  }

  void textForms() {
    QCOMPARE(toString(BranchDetailEvent(FetchMetadata{})), QStringLiteral("BranchDetailEvent.fetchMetadata()"));
    // An id may appear in the text form, unlike the form's contents checked next.
    QCOMPARE(toString(BranchDetailEvent(DeleteBranch{4})), QStringLiteral("BranchDetailEvent.deleteBranch(id: 4)"));
    // No names, addresses or phones in diagnostics.
    QVERIFY(!toString(BranchDetailEvent(mart())).contains(QStringLiteral("Lakeside")));
    QCOMPARE(toString(BranchDetailState(BranchDetailSuccess{"Done"})),
             QStringLiteral("BranchDetailState.success(message: Done)"));
  }
};

VELTO_TEST_CLASS(BranchDetailBlocTest);
#include "branch_detail_bloc_test.moc"

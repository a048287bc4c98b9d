// The product detail and draft state holders over a repository that records the operations asked
// of it: which draft a save goes into, what it sends, the states published and their texts.
#include "blocs/draft_bloc/draft_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_detail_bloc/product_detail_bloc.h"
#include "recording_product_repo.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using namespace velto;
using namespace velto::test;

namespace {

// Text that does not parse gives a null document, whose object is empty, so a typing error in a
// row shows up as an empty input and not as a parse error.
QJsonObject object(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// Every state a holder publishes, as its text form.
template <typename B>
void watch(B& bloc, QStringList& seen) {
  // Only what is published after this call is recorded, so a state the holder already has is not
  // in the list. The list is captured by reference and has to outlive the last state published;
  // the holder is also the context object, so the connection ends with it.
  QObject::connect(&bloc, &BlocBase::stateChanged, &bloc, [&bloc, &seen] { seen << toString(bloc.state()); });
}

// With nothing but the id and the draft flag set, two drafts built from the same id compare equal,
// which the list comparisons of the deletion test rely on.
ProductModel draft(qint64 id) {
  ProductModel p;
  p.id = id;
  p.isDraft = true;
  return p;
}

}  // namespace

class ProductHoldersTest : public QObject {
  Q_OBJECT

  std::unique_ptr<CatalogueTerminal> m_terminal;
  // Built over the terminal, so it is declared after it: members are destroyed in reverse order
  // and the repository goes first.
  std::unique_ptr<RecordingProductRepo> m_repo;

 private slots:
  // Qt Test runs this before each test function and before each data row, so recorded calls,
  // failures and delays set in one row are gone in the next.
  void init() {
    m_terminal = std::make_unique<CatalogueTerminal>();
    m_repo = std::make_unique<RecordingProductRepo>(*m_terminal);
  }
  // The repository holds on to the terminal it was built from, so it is released first. The
  // holders are locals of the test functions and are gone by now.
  void cleanup() {
    m_repo.reset();
    m_terminal.reset();
  }

  // Which draft a save goes into and whether it completes it: a live product is never written
  // itself, the completion never carries the control keys, and a new product without a branch
  // fails before anything is sent.
  void saveChoosesTheDraftAndTheKindOfSave_data() {
    QTest::addColumn<qint64>("productId");
    QTest::addColumn<bool>("isDraft");
    // The column is a plain int, so the test turns a negative value into an empty optional. The
    // repository writes a missing department as -1 too, as in "completeProductDraft(500, -1)".
    QTest::addColumn<int>("department");  // -1: none
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("calls");
    // A QJsonObject keeps its keys sorted, so the expected text is alphabetical whatever the order
    // in the input. An empty text means that nothing was sent.
    QTest::addColumn<QString>("sent");  // the input the last call received, compact JSON
    QTest::addColumn<QString>("outcome");

    const QString ok = QStringLiteral("ProductDetailState.success(message: Product updated successfully)");
    // Id 0 has no draft yet: one is created from the input's branch 1 and type 3, the repository
    // answers with draft 500, and the update goes there. Being an update, it keeps branchId and
    // productTypeId in what it sends.
    QTest::newRow("new product, draft save")
        << qint64(0) << true << -1 << R"({"name":"Tea","branchId":1,"productTypeId":3,"variants":[]})"
        << QStringList{"createProductDraft(1, 3)", "updateProductDraft(500)"}
        << R"({"branchId":1,"name":"Tea","productTypeId":3,"variants":[]})" << ok;
    // The flag alone turns the save into a completion, even without a department. Of the four keys
    // only the name is left to send.
    QTest::newRow("new product, completed on a mart")
        << qint64(0) << true << -1 << R"({"name":"Tea","branchId":2,"productTypeId":4,"isFinalizing":true})"
        << QStringList{"createProductDraft(2, 4)", "completeProductDraft(500, -1)"} << R"({"name":"Tea"})" << ok;
    // Product 7 is live, so a draft is first made from it and only that draft, 500, is completed.
    // The id 7 appears in no writing call.
    QTest::newRow("live product goes through its copy")
        << qint64(7) << false << 2 << R"({"name":"Tea","branchId":1,"isFinalizing":true})"
        << QStringList{"createProductNewDraft(7)", "completeProductDraft(500, 2)"} << R"({"name":"Tea"})" << ok;
    // Draft 41 already exists, so no creating call comes first. The department 2 is enough to
    // complete it although the flag is false.
    QTest::newRow("a department completes without the flag")
        << qint64(41) << true << 2 << R"({"name":"Tea","isFinalizing":false})"
        << QStringList{"completeProductDraft(41, 2)"} << R"({"name":"Tea"})" << ok;
    // The two rows without a usable branch end in different texts: a missing branchId gives the
    // update text, one of the wrong JSON type the create text.
    QTest::newRow("new product without a branch sends nothing")
        << qint64(0) << true << -1 << R"({"name":"Tea","productTypeId":3})" << QStringList{} << QString()
        << QStringLiteral("ProductDetailState.failure(message: Failed to update product)");
    QTest::newRow("a branch id that is no number sends nothing")
        << qint64(0) << true << 2 << R"({"name":"Tea","branchId":"1"})" << QStringList{} << QString()
        << QStringLiteral("ProductDetailState.failure(message: Failed to create product)");
  }
  void saveChoosesTheDraftAndTheKindOfSave() {
    QFETCH(qint64, productId);
    QFETCH(bool, isDraft);
    QFETCH(int, department);
    QFETCH(QString, input);
    QFETCH(QStringList, calls);
    QFETCH(QString, sent);
    QFETCH(QString, outcome);

    ProductDetailBloc bloc(*m_repo);
    QStringList seen;
    // Connected before the event is added, so the loading state is caught as well.
    watch(bloc, seen);
    bloc.add(UpdateProduct{productId, isDraft, department < 0 ? std::nullopt : std::optional<qint64>(department),
                           object(input.toUtf8().constData())});
    // A save publishes exactly two states, loading and then its outcome, also when it fails before
    // sending.
    QVERIFY(waitUntil([&] { return seen.size() == 2; }));
    QCOMPARE(seen.first(), QStringLiteral("ProductDetailState.loading()"));
    QCOMPARE(seen.last(), outcome);
    QCOMPARE(m_repo->calls, calls);
    // The row that sends nothing leaves the inputs empty, and last() may not be called on an empty
    // list.
    if (!sent.isEmpty()) {
      QCOMPARE(QString::fromUtf8(QJsonDocument(m_repo->inputs.last()).toJson(QJsonDocument::Compact)), sent);
      // The saved id comes from the answer to the save, not from the draft: 900 is expected
      // whether the draft was 500 or 41.
      QCOMPARE(bloc.lastSavedId(), std::optional<qint64>(900));
    } else {
      QCOMPARE(bloc.lastSavedId(), std::nullopt);
    }
  }

  // A failed save publishes the server's plain text, or the fallback of its kind for a technical
  // one; the id of an earlier save is forgotten.
  void failedSaveReportsAndForgetsTheSavedId() {
    ProductDetailBloc bloc(*m_repo);
    // This save succeeds only to leave an id behind, so that the failure below has something to
    // forget.
    bloc.add(UpdateProduct{41, true, std::nullopt, object(R"({"name":"Tea"})")});
    QVERIFY(waitUntil([&] { return std::holds_alternative<ProductDetailSuccess>(bloc.state()); }));
    QCOMPARE(bloc.lastSavedId(), std::optional<qint64>(900));

    // Only the completing call fails, so the next save needs its department 2 to take that path;
    // without one it would be an update and succeed.
    m_repo->failing = {QStringLiteral("completeProductDraft")};
    bloc.add(UpdateProduct{41, true, 2, object(R"({"name":"Tea"})")});
    QVERIFY(waitUntil([&] { return std::holds_alternative<ProductDetailFailure>(bloc.state()); }));
    QCOMPARE(std::get<ProductDetailFailure>(bloc.state()).message, QStringLiteral("Draft not found"));
    QCOMPARE(bloc.lastSavedId(), std::nullopt);

    // From here on the text reads like a program error and must not reach the user. The live
    // product 7 now fails while its draft is being made, so the fallback is the one for creating.
    m_repo->failureText = QStringLiteral("TypeError: null is not an object");
    m_repo->failing = {QStringLiteral("createProductNewDraft")};
    bloc.add(UpdateProduct{7, false, 2, object(R"({"name":"Tea"})")});
    // The state still holds the failure of the previous save until loading replaces it. Without
    // this check the wait below could end at once on the old failure and compare the old text.
    QVERIFY(std::holds_alternative<ProductDetailLoading>(bloc.state()));
    QVERIFY(waitUntil([&] { return std::holds_alternative<ProductDetailFailure>(bloc.state()); }));
    QCOMPARE(std::get<ProductDetailFailure>(bloc.state()).message, QStringLiteral("Failed to create product"));
    // The copy was the last call, so no completion was tried after it failed.
    QCOMPARE(m_repo->calls.last(), QStringLiteral("createProductNewDraft(7)"));
  }

  void fetchAndDeleteReportTheirOutcome() {
    ProductDetailBloc bloc(*m_repo);
    m_repo->product.id = 12;
    m_repo->product.name = QStringLiteral("Momo");
    QStringList seen;
    watch(bloc, seen);
    bloc.add(FetchProductById{12, 1});
    QVERIFY(waitUntil([&] { return std::holds_alternative<ProductDetailLoaded>(bloc.state()); }));
    QCOMPARE(std::get<ProductDetailLoaded>(bloc.state()).product.name, QStringLiteral("Momo"));
    QCOMPARE(m_repo->calls.last(), QStringLiteral("getProductById(12, 1)"));

    // The failing list names operations, and only the fetch is in it, so the first deletion below
    // still succeeds.
    m_repo->failing = {QStringLiteral("getProductById")};
    m_repo->failureText = QStringLiteral("Exception: type 'Null' is not a subtype");
    bloc.add(FetchProductById{12, std::nullopt});
    QVERIFY(waitUntil([&] { return std::holds_alternative<ProductDetailFailure>(bloc.state()); }));
    QCOMPARE(std::get<ProductDetailFailure>(bloc.state()).message, ProductDetailBloc::kFetchFailed);

    bloc.add(product_detail::DeleteProduct{12});
    QVERIFY(waitUntil([&] { return std::holds_alternative<ProductDetailSuccess>(bloc.state()); }));
    QCOMPARE(std::get<ProductDetailSuccess>(bloc.state()).message, QStringLiteral("Product deleted successfully"));
    // This replaces the list and does not add to it. The failure text is still the technical one
    // set above, hence the fallback text for deletions.
    m_repo->failing = {QStringLiteral("deleteProduct")};
    bloc.add(product_detail::DeleteProduct{12});
    QVERIFY(waitUntil([&] { return std::holds_alternative<ProductDetailFailure>(bloc.state()); }));
    QCOMPARE(std::get<ProductDetailFailure>(bloc.state()).message, ProductDetailBloc::kDeleteFailed);
    // Two fetches and two deletions, each with one loading state, whether they succeed or fail.
    QCOMPARE(seen.count(QStringLiteral("ProductDetailState.loading()")), 4);
  }

  // A branch's list is asked for as soon as its loading shows; only a search waits its moment
  // first (on the clock, so nothing here sleeps).
  void productListIsReadAtOnceUnlessSearched_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("waitMs");
    QTest::newRow("the branch's list") << QString() << 0;
    // The wait is checked from both sides: at 299 ms nothing may have been asked, and one
    // millisecond later the call must be there.
    QTest::newRow("a search") << QStringLiteral("momo") << 300;
  }
  void productListIsReadAtOnceUnlessSearched() {
    QFETCH(QString, query);
    QFETCH(int, waitMs);
    FakeClock clock;
    // The scope is opened before the holder is built and, as locals go in reverse order, closed
    // after it is gone, so the holder lives wholly under the fake clock.
    FakeClock::Scope scope(clock);
    ProductBloc bloc(*m_repo);
    bloc.add(FetchProducts{1, query});
    QVERIFY(std::holds_alternative<ProductLoading>(bloc.state()));
    const QStringList asked{QStringLiteral("searchProducts(1, %1)").arg(query)};
    if (waitMs > 0) {
      clock.advance(std::chrono::milliseconds(waitMs - 1));
      QCOMPARE(m_repo->calls, QStringList());
      clock.advance(std::chrono::milliseconds(1));
    }
    // For the branch's list the clock has not moved at all by now, so its call must have been made
    // while the event was added. Its empty query gives "searchProducts(1, )".
    QCOMPARE(m_repo->calls, asked);
    clock.advance(std::chrono::milliseconds(1));
    QVERIFY(waitUntil([&] { return std::holds_alternative<ProductLoaded>(bloc.state()); }));
    // The loaded state keeps the query it answers; an empty query is an optional holding an empty
    // text, not an empty optional.
    QCOMPARE(std::get<ProductLoaded>(bloc.state()).query, std::optional<QString>(query));
  }

  // Only the newest read of the list counts: a search cleared while its answer is on the way,
  // answering or failing after the full list came back, changes nothing on screen.
  void aLateSearchAnswerChangesNothing_data() {
    QTest::addColumn<bool>("searchFails");
    QTest::newRow("late answer") << false;
    QTest::newRow("late failure") << true;
  }
  void aLateSearchAnswerChangesNothing() {
    QFETCH(bool, searchFails);
    FakeClock clock;
    FakeClock::Scope scope(clock);
    ProductModel momo;
    momo.id = 1;
    momo.name = QStringLiteral("Chicken Momo");
    ProductModel cola;
    cola.id = 2;
    cola.name = QStringLiteral("Cola");
    // Answers are keyed by query, and the empty query stands for the full list. The two differ in
    // length, 2 against 1, so the size of the list on screen tells which answer it shows.
    m_repo->searchResults = {{QString(), {momo, cola}}, {QStringLiteral("cola"), {cola}}};
    m_repo->searchDelays = {{QStringLiteral("cola"), std::chrono::milliseconds(500)}};
    if (searchFails) {
      m_repo->failingSearches = {QStringLiteral("cola")};
    }
    ProductBloc bloc(*m_repo);
    bloc.add(FetchProducts{1, QString()});
    clock.advance(std::chrono::milliseconds(1));
    QVERIFY(waitUntil([&] { return std::holds_alternative<ProductLoaded>(bloc.state()); }));
    // Watching starts after the first load, so the list holds only what the search and its
    // clearing publish.
    QStringList seen;
    watch(bloc, seen);

    bloc.add(FetchProducts{1, QStringLiteral("cola")});  // typed
    clock.advance(std::chrono::milliseconds(100));
    bloc.add(FetchProducts{1, QString()});  // cleared while the search is on its way
    clock.advance(std::chrono::milliseconds(1));
    QVERIFY(waitUntil([&] {
      const auto* loaded = std::get_if<ProductLoaded>(&bloc.state());
      return loaded && !loaded->isRefreshing;
    }));
    clock.advance(std::chrono::milliseconds(600));  // the search answers now
    // Gives the event loop real time to deliver a late state; without it the checks could pass
    // before a wrong state had arrived.
    QTest::qWait(20);
    // Read again and not kept from the wait above, because the pointer leads into the state, which
    // may have been replaced since.
    const auto* loaded = std::get_if<ProductLoaded>(&bloc.state());
    QVERIFY2(loaded, qPrintable(toString(bloc.state())));
    QCOMPARE(loaded->products.size(), 2);
    QCOMPARE(loaded->query, std::optional<QString>(QString()));
    QVERIFY(!loaded->isRefreshing);
    QCOMPARE(m_repo->calls, (QStringList{"searchProducts(1, )", "searchProducts(1, cola)", "searchProducts(1, )"}));
    QCOMPARE(seen.filter(QStringLiteral("failure")), QStringList());
  }

  // The same branch refreshes in place; another branch, or the same after sign-out, loads anew;
  // a failure replaces the list.
  void draftsRefreshOnlyTheirOwnBranch() {
    DraftBloc bloc(*m_repo);
    // The repository gives the same two drafts for either branch, so only the sequence of states
    // tells a refresh from a new load.
    m_repo->drafts = {draft(1), draft(2)};
    QStringList seen;
    watch(bloc, seen);
    bloc.add(FetchDrafts{1});
    QVERIFY(waitUntil([&] { return std::holds_alternative<DraftLoaded>(bloc.state()); }));
    bloc.add(FetchDrafts{1});
    // The refresh shows as soon as the event is added, and the list stays loaded meanwhile.
    // std::get throws if the holder has gone to loading instead.
    QVERIFY(std::get<DraftLoaded>(bloc.state()).isRefreshing);
    QVERIFY(waitUntil([&] { return !std::get<DraftLoaded>(bloc.state()).isRefreshing; }));
    bloc.add(FetchDrafts{2});
    QVERIFY(std::holds_alternative<DraftLoading>(bloc.state()));
    QVERIFY(waitUntil([&] { return std::holds_alternative<DraftLoaded>(bloc.state()); }));
    // Branch 2 was loaded just before, so without this call the next fetch would be a refresh and
    // not show loading.
    bloc.clearLastBranchId();
    bloc.add(FetchDrafts{2});
    QVERIFY(std::holds_alternative<DraftLoading>(bloc.state()));
    QVERIFY(waitUntil([&] { return std::holds_alternative<DraftLoaded>(bloc.state()); }));
    // Four fetches give two states each. Only the second, the repeat of branch 1, starts from a
    // loaded list with isRefreshing true; the other three start with loading.
    QCOMPARE(seen, (QStringList{"DraftState.loading()", "DraftState.loaded(drafts: [2 drafts], isRefreshing: false)",
                                "DraftState.loaded(drafts: [2 drafts], isRefreshing: true)",
                                "DraftState.loaded(drafts: [2 drafts], isRefreshing: false)", "DraftState.loading()",
                                "DraftState.loaded(drafts: [2 drafts], isRefreshing: false)", "DraftState.loading()",
                                "DraftState.loaded(drafts: [2 drafts], isRefreshing: false)"}));

    m_repo->failing = {QStringLiteral("searchProductDrafts")};
    // A technical text again, so the state must carry the holder's own fallback.
    m_repo->failureText = QStringLiteral("TypeError: x");
    bloc.add(FetchDrafts{2});
    QVERIFY(waitUntil([&] { return std::holds_alternative<DraftError>(bloc.state()); }));
    QCOMPARE(std::get<DraftError>(bloc.state()).message, DraftBloc::kFetchFailed);
  }

  // A draft is deleted on the server whatever list is loaded; a loaded list loses it, and a failed
  // deletion reports its text and reloads the list.
  void deletingADraftAlwaysAsksTheServer() {
    DraftBloc bloc(*m_repo);
    // An empty optional means the draft was deleted; a failure returns its text, as at the end of
    // this test. With no list loaded the state stays initial and no list is read.
    QCOMPARE(await(bloc.deleteDraft(33, 1)), std::nullopt);
    QCOMPARE(m_repo->calls, QStringList{"deleteProductDraft(33)"});
    QVERIFY(std::holds_alternative<DraftInitial>(bloc.state()));

    m_repo->drafts = {draft(1), draft(2), draft(3)};
    bloc.add(FetchDrafts{1});
    QVERIFY(waitUntil([&] { return std::holds_alternative<DraftLoaded>(bloc.state()); }));
    bloc.add(DeleteDraft{2, 1});
    QVERIFY(waitUntil([&] { return std::get<DraftLoaded>(bloc.state()).drafts.size() == 2; }));
    // The remaining drafts keep their order.
    QCOMPARE(std::get<DraftLoaded>(bloc.state()).drafts, (QList<ProductModel>{draft(1), draft(3)}));

    // A list read while a deletion runs is the one that loses the draft: an older list never
    // comes back over it.
    m_repo->deleteDelay = std::chrono::milliseconds(300);
    // The server's list now has draft 4, which the loaded list, 1 and 3, does not. Ending with 3
    // and 4 therefore shows that draft 1 was taken out of the new list; taken out of the older
    // one, only 3 would be left.
    m_repo->drafts = {draft(1), draft(3), draft(4)};
    // The order matters: the deletion is started first and held up by its delay, so the list is
    // read while it is still running.
    bloc.add(DeleteDraft{1, 1});
    bloc.add(FetchDrafts{1});
    QVERIFY(waitUntil([&] { return m_repo->calls.contains(QStringLiteral("deleteProductDraft(1)")); }));
    QVERIFY(waitUntil([&] {
      const auto* loaded = std::get_if<DraftLoaded>(&bloc.state());
      return loaded && loaded->drafts.size() == 2;
    }));
    QCOMPARE(std::get<DraftLoaded>(bloc.state()).drafts, (QList<ProductModel>{draft(3), draft(4)}));
    m_repo->deleteDelay = std::chrono::milliseconds(1);

    QStringList seen;
    watch(bloc, seen);
    m_repo->failing = {QStringLiteral("deleteProductDraft")};
    // The failure text reaches both the caller, as the result, and the screen, as the error state.
    QCOMPARE(await(bloc.deleteDraft(3, 1)), std::optional<QString>(QStringLiteral("Draft not found")));
    QVERIFY(waitUntil([&] { return seen.size() == 3; }));
    // The error has replaced the list, so the reload starts with loading and not with a refresh.
    // It brings three drafts because the repository's own list was set to 1, 3 and 4 and a
    // deletion does not shorten it.
    QCOMPARE(seen, (QStringList{"DraftState.error(message: Draft not found)", "DraftState.loading()",
                                "DraftState.loaded(drafts: [3 drafts], isRefreshing: false)"}));
  }
};

// The class with Q_OBJECT is defined in a .cpp, so the generated moc file has to be included after
// it.
VELTO_TEST_CLASS(ProductHoldersTest);
#include "product_holders_test.moc"

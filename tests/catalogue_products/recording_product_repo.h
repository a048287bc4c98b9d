#pragma once

// A product repository that answers from memory and records every write it is asked for, so that
// the state holders' use of the draft operations can be checked call by call.

#include "core/utils/app_exception.h"
#include "core/utils/clock.h"
#include "repositories/product_repo/product_repo.h"
#include "support/catalogue_fixture.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <QStringList>

namespace velto::test {

class RecordingProductRepo : public ProductRepo {
 public:
  explicit RecordingProductRepo(CatalogueTerminal& terminal) : ProductRepo(terminal.services()) {}

  // Operation names ("completeProductDraft") that fail with `failureText`.
  QSet<QString> failing;
  QString failureText = QStringLiteral("Draft not found");
  QStringList calls;
  QList<QJsonObject> inputs;
  QList<ProductModel> drafts;
  qint64 nextDraftId = 500;
  qint64 savedId = 900;
  ProductModel product;
  std::chrono::milliseconds deleteDelay{1};  // how long a draft's deletion takes to answer

  // Per search text: the products a search answers (otherwise `product` alone), how long it takes
  // (otherwise a moment), and whether it fails with `failureText`.
  QHash<QString, QList<ProductModel>> searchResults;
  QHash<QString, std::chrono::milliseconds> searchDelays;
  QSet<QString> failingSearches;

  // Noted when asked, before it answers, so a test sees when the read went out.
  QCoro::Task<QList<ProductModel>> searchProducts(qint64 branchId, std::optional<QString> query) override {
    const QString text = query.value_or(QString());
    calls.append(QStringLiteral("searchProducts(%1, %2)").arg(branchId).arg(text));
    co_await Clock::current().sleep(searchDelays.value(text, std::chrono::milliseconds(1)));
    if (failingSearches.contains(text)) {
      throw AppException(failureText);
    }
    co_return searchResults.value(text, QList<ProductModel>{product});
  }
  QCoro::Task<QList<ProductModel>> searchProductDrafts(qint64 branchId, std::optional<qint64>) override {
    co_await pause();
    record(QStringLiteral("searchProductDrafts(%1)").arg(branchId));
    co_return QList<ProductModel>(drafts);  // a copy: the member stays for the next read
  }
  QCoro::Task<ProductModel> getProductById(qint64 productId, std::optional<qint64> branchId) override {
    co_await pause();
    record(QStringLiteral("getProductById(%1, %2)").arg(productId).arg(branchId ? *branchId : -1));
    co_return ProductModel(product);
  }
  QCoro::Task<qint64> createProductDraft(qint64 branchId, qint64 productTypeId) override {
    co_await pause();
    record(QStringLiteral("createProductDraft(%1, %2)").arg(branchId).arg(productTypeId));
    co_return nextDraftId;
  }
  QCoro::Task<qint64> createProductNewDraft(qint64 productId) override {
    co_await pause();
    record(QStringLiteral("createProductNewDraft(%1)").arg(productId));
    co_return nextDraftId;
  }
  QCoro::Task<qint64> updateProductDraft(qint64 draftId, QJsonObject input) override {
    co_await pause();
    record(QStringLiteral("updateProductDraft(%1)").arg(draftId));
    inputs.append(input);
    co_return savedId;
  }
  QCoro::Task<qint64> completeProductDraft(qint64 draftId, std::optional<qint64> departmentTypeId,
                                           QJsonObject input) override {
    co_await pause();
    record(QStringLiteral("completeProductDraft(%1, %2)").arg(draftId).arg(departmentTypeId ? *departmentTypeId : -1));
    inputs.append(input);
    co_return savedId;
  }
  QCoro::Task<bool> deleteProduct(qint64 productId) override {
    co_await pause();
    record(QStringLiteral("deleteProduct(%1)").arg(productId));
    co_return true;
  }
  QCoro::Task<bool> deleteProductDraft(qint64 draftId) override {
    co_await Clock::current().sleep(deleteDelay);
    record(QStringLiteral("deleteProductDraft(%1)").arg(draftId));
    co_return true;
  }

 private:
  // Every answer comes after a turn of the event loop, as the server's do.
  static QCoro::Task<> pause() { co_await Clock::current().sleep(std::chrono::milliseconds(1)); }
  void record(const QString& call) {
    calls.append(call);
    const QString name = call.left(call.indexOf(QLatin1Char('(')));
    if (failing.contains(name)) {
      throw AppException(failureText);
    }
  }
};

}  // namespace velto::test

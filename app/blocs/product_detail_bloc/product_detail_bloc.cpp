/*
 * Loads, saves and deletes a single product, reporting each request as a loading state followed by
 * one result state unless the guard stops it. Fetch and delete hand their repository call to
 * guardedRequest, while a save runs its own chain: find or make a draft, then update or complete
 * it, with a failure at either step ending in the same place. The guard is checked after each wait
 * of that chain, before the object is touched again. The id of the last successful save is kept
 * beside the state for later reading.
 */
#include "blocs/product_detail_bloc/product_detail_bloc.h"

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "core/utils/error_handler.h"
#include "repositories/product_repo/product_repo.h"

#include <QJsonDocument>
#include <QPointer>

#include <cmath>
#include <stdexcept>

namespace velto {

namespace {

const QString kBranchIdKey = QStringLiteral("branchId");
const QString kProductTypeIdKey = QStringLiteral("productTypeId");
const QString kFinalizingKey = QStringLiteral("isFinalizing");

// An optional whole number of the input: absent or null gives none; any other kind of value is a
// fault of the caller and fails the save before anything is sent.
std::optional<qint64> optionalId(const QJsonObject& input, const QString& key) {
  // A missing key reads as undefined, which is why both undefined and null are tested. The numbers
  // 3 and 3.0 pass, while 3.5 and the string "3" throw.
  const QJsonValue value = input.value(key);
  if (value.isUndefined() || value.isNull()) {
    return std::nullopt;
  }
  if (!value.isDouble() || value.toDouble() != std::trunc(value.toDouble())) {
    throw std::invalid_argument(QStringLiteral("type '%1' is not a subtype of type 'int?'").arg(key).toStdString());
  }
  return value.toInteger();
}

QString compact(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

QString toString(const ProductDetailEvent& event) {
  return std::visit(Overloaded{
                        [](const FetchProductById& e) {
                          return textForm("ProductDetailEvent.fetchProductById",
                                          {{"productId", e.productId}, {"branchId", e.branchId}});
                        },
                        [](const UpdateProduct& e) {
                          return textForm("ProductDetailEvent.updateProduct", {{"productId", e.productId},
                                                                               {"isDraft", e.isDraft},
                                                                               {"departmentTypeId", e.departmentTypeId},
                                                                               {"input", compact(e.input)}});
                        },
                        [](const product_detail::DeleteProduct& e) {
                          return textForm("ProductDetailEvent.deleteProduct", {{"productId", e.productId}});
                        },
                    },
                    event);
}

QString toString(const ProductDetailState& state) {
  return familyText(state, [](const ProductDetailLoaded& s) {
    return textForm("ProductDetailState.loaded", {{"product", s.product.toString()}});
  });
}

ProductDetailBloc::ProductDetailBloc(ProductRepo& repo, QObject* parent)
    : Bloc(ProductDetailInitial{}, parent), m_repo(repo) {
  on<FetchProductById>(&ProductDetailBloc::onFetch);
  on<UpdateProduct>(&ProductDetailBloc::onUpdate);
  on<product_detail::DeleteProduct>(&ProductDetailBloc::onDelete);
}

QCoro::Task<> ProductDetailBloc::onFetch(FetchProductById event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(ProductDetailLoading{});
  auto read = [this, event] { return m_repo.getProductById(event.productId, event.branchId); };
  auto loaded = [this](ProductModel product) { emit(ProductDetailLoaded{std::move(product)}); };
  auto failed = failureAs<ProductDetailFailure>(kFetchFailed);
  co_await guardedRequest(guard, std::move(read), std::move(loaded), std::move(failed));
}

QCoro::Task<> ProductDetailBloc::onUpdate(UpdateProduct event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(ProductDetailLoading{});
  // The exception is kept and handled after the try block, so success and failure pass the same
  // guard check before anything is emitted.
  std::exception_ptr failure;
  std::optional<qint64> savedId;
  try {
    const std::optional<qint64> branchId = optionalId(event.input, kBranchIdKey);
    m_lastSavedId.reset();
    qint64 draftId = event.productId;
    // Product 5 that is live is copied into a draft, whose returned id is used from here on;
    // product 5 that is already a draft is used as it is; product 0 gets a new draft and needs a
    // branch in the input.
    if (event.productId != 0 && !event.isDraft) {
      draftId = co_await m_repo.createProductNewDraft(event.productId);
    } else if (event.productId == 0) {
      const std::optional<qint64> productTypeId = optionalId(event.input, kProductTypeIdKey);
      if (!branchId) {
        throw std::invalid_argument("Null check operator used on a null value");
      }
      draftId = co_await m_repo.createProductDraft(*branchId, productTypeId.value_or(0));
    }
    // Without this check, a save whose owner went away during draft creation would go on to use
    // m_repo through a dead object.
    if (!guard) {
      co_return;
    }
    // Completion needs the flag to be a real JSON true or a department type to be given; the text
    // "true" or the number 1 alone only updates the draft.
    const bool completing = event.input.value(kFinalizingKey) == QJsonValue(true) || event.departmentTypeId.has_value();
    if (completing) {
      QJsonObject input = event.input;
      // The three keys steer this method's own choices, so they are stripped from a copy before
      // the completing call.
      input.remove(kBranchIdKey);
      input.remove(kProductTypeIdKey);
      input.remove(kFinalizingKey);
      savedId = co_await m_repo.completeProductDraft(draftId, event.departmentTypeId, input);
    } else {
      savedId = co_await m_repo.updateProductDraft(draftId, event.input);
    }
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  if (failure) {
    // The wording follows the department type, not productId: when one is given, the creation
    // message is used.
    emit(ProductDetailFailure{
        ErrorHandler::formatError(failure, event.departmentTypeId ? kCreateFailed : kUpdateFailed)});
    co_return;
  }
  // Stored before the success state goes out, so a listener reacting to it can already read the
  // new id.
  m_lastSavedId = savedId;
  emit(ProductDetailSuccess{kUpdated});
}

QCoro::Task<> ProductDetailBloc::onDelete(product_detail::DeleteProduct event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(ProductDetailLoading{});
  auto remove = [this, id = event.productId] { return m_repo.deleteProduct(id); };
  auto removed = [this](bool) { emit(ProductDetailSuccess{kDeleted}); };
  auto failed = failureAs<ProductDetailFailure>(kDeleteFailed);
  co_await guardedRequest(guard, std::move(remove), std::move(removed), std::move(failed));
}

}  // namespace velto

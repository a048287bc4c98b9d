/*
 * Turns product events into a sequence of states: a loading or refreshing state first where the
 * handler has one, then the repository's answer or a failure message. Each handler copies the
 * state it starts from, runs the request through guardedRequest, and uses the copy to put the list
 * back after a message state. Fetches also note their branch, which decides whether the next fetch
 * keeps the old list visible. The text functions render events and states as one line.
 */
#include "blocs/product_bloc/product_bloc.h"

#include "blocs/marker_states.h"
#include "core/utils/clock.h"
#include "core/utils/error_handler.h"
#include "repositories/product_repo/product_repo.h"

#include <QPointer>

namespace velto {

namespace {
QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
// Prints an absent text as null, while an empty one prints as nothing, so the two stay distinct.
QString text(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }
}  // namespace

QString toString(const ProductEvent& event) {
  return std::visit(
      [](const auto& e) -> QString {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, FetchProducts>) {
          return QStringLiteral("ProductEvent.fetchProducts(branchId: %1, query: %2)")
              .arg(e.branchId)
              .arg(text(e.query));
        } else if constexpr (std::is_same_v<E, DeleteProduct>) {
          return QStringLiteral("ProductEvent.deleteProduct(productId: %1)").arg(e.productId);
        } else if constexpr (std::is_same_v<E, DeleteVariant>) {
          return QStringLiteral("ProductEvent.deleteVariant(variantId: %1)").arg(e.variantId);
        } else {
          // The last branch is reached by elimination, so a new event type without a pricingId
          // member fails to compile here until it gets its own case.
          return QStringLiteral("ProductEvent.deletePricing(pricingId: %1)").arg(e.pricingId);
        }
      },
      event);
}

QString toString(const ProductState& state) {
  return familyText(state, [](const ProductLoaded& s) {
    // The count fills %1 first, then one call fills %2 and %3 together, so a query that itself
    // contains %3 is not expanded.
    return QStringLiteral("ProductState.loaded(products: [%1 products], isRefreshing: %2, query: %3)")
        .arg(s.products.size())
        .arg(flag(s.isRefreshing), text(s.query));
  });
}

ProductBloc::ProductBloc(ProductRepo& repo, QObject* parent) : Bloc(ProductInitial{}, parent), m_repo(repo) {
  on<FetchProducts>(&ProductBloc::onFetch);
  on<DeleteProduct>(&ProductBloc::onDeleteProduct);
  on<DeleteVariant>(&ProductBloc::onDeleteVariant);
  on<DeletePricing>(&ProductBloc::onDeletePricing);
}

QCoro::Task<> ProductBloc::onFetch(FetchProducts event) {
  const AwaitGuard guard = m_awaits.newest();  // an older fetch answering later publishes nothing
  // A copy, because held points into it and the emits below replace the live state.
  const ProductState start = state();
  const auto* held = std::get_if<ProductLoaded>(&start);
  if (held && m_lastBranchId == event.branchId) {
    emit(ProductLoaded{held->products, true, held->query});
  } else {
    emit(ProductLoading{});
    // Only a search waits a moment before it is sent; the branch's list is read at once, so a
    // screen that opens shows its products as soon as they are in.
    if (event.query && !event.query->isEmpty()) {
      co_await Clock::current().sleep(std::chrono::milliseconds(300));
      // A newer fetch arriving during the pause ends this one before it notes its branch or
      // reaches the repository.
      if (!guard) {
        co_return;
      }
    }
  }
  m_lastBranchId = event.branchId;
  auto search = [this, event] { return m_repo.searchProducts(event.branchId, event.query); };
  auto found = [this, query = event.query](QList<ProductModel> products) {
    emit(ProductLoaded{std::move(products), false, query});
  };
  auto failed = [this, start](const std::exception_ptr& failure) {
    emit(ProductFailure{ErrorHandler::formatError(failure, kFetchFailed)});
    restore(start);
  };
  // Nothing once the holder is gone, or a newer fetch was asked for meanwhile.
  co_await guardedRequest(guard, std::move(search), std::move(found), std::move(failed));
}

QCoro::Task<> ProductBloc::onDeleteProduct(DeleteProduct event) {
  const AwaitGuard guard = m_awaits.guard();
  const ProductState start = state();
  const auto* held = std::get_if<ProductLoaded>(&start);
  if (held) {
    emit(ProductLoaded{held->products, true, held->query});
  } else {
    emit(ProductLoading{});
  }
  auto remove = [this, id = event.productId] { return m_repo.deleteProduct(id); };
  auto removed = [this, start, id = event.productId](bool) {
    emit(ProductSuccess{kProductDeleted});
    if (const auto* held = std::get_if<ProductLoaded>(&start)) {
      // The list is filtered rather than read again: with products 4, 5 and 6 held, deleting 5
      // shows the success message and then 4 and 6. With no list held, the success message is the
      // last state.
      QList<ProductModel> remaining = held->products;
      remaining.removeIf([id](const ProductModel& product) { return product.id == id; });
      emit(ProductLoaded{std::move(remaining), false, held->query});
    }
  };
  auto failed = [this, start](const std::exception_ptr& failure) {
    emit(ProductFailure{ErrorHandler::formatError(failure, kDeleteProductFailed)});
    restore(start);
  };
  co_await guardedRequest(guard, std::move(remove), std::move(removed), std::move(failed));
}

void ProductBloc::restore(const ProductState& before) {
  // Before a first load there is no list to return to, so the failure or success message stays as
  // the final state.
  if (const auto* held = std::get_if<ProductLoaded>(&before)) {
    emit(ProductLoaded{held->products, false, held->query});
  }
}

QCoro::Task<> ProductBloc::onDeleteVariant(DeleteVariant event) { co_await deletePart(true, event.variantId); }

QCoro::Task<> ProductBloc::onDeletePricing(DeletePricing event) { co_await deletePart(false, event.pricingId); }

QCoro::Task<> ProductBloc::deletePart(bool variant, qint64 id) {
  const AwaitGuard guard = m_awaits.guard();
  const ProductState start = state();
  // Exactly one of the two repository calls is made; variant picks it here and picks the matching
  // message texts below.
  auto remove = [this, variant, id] { return variant ? m_repo.deleteVariant(id) : m_repo.deletePricing(id); };
  auto removed = [this, variant, start](bool) {
    emit(ProductSuccess{variant ? kVariantDeleted : kPricingDeleted});
    restore(start);
  };
  auto failed = [this, variant, start](const std::exception_ptr& failure) {
    emit(ProductFailure{ErrorHandler::formatError(failure, variant ? kDeleteVariantFailed : kDeletePricingFailed)});
    restore(start);
  };
  co_await guardedRequest(guard, std::move(remove), std::move(removed), std::move(failed));
}

}  // namespace velto

#pragma once

#include "core/utils/await_guard.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace velto {

// The one step of a handler that asks a repository and reports the outcome: `call()` makes the
// request (it returns the task, e.g. `[this, id] { return m_repo.deleteProduct(id); }`), and the
// call and the await of its task are both inside one try, so a call that throws before it returns
// its task fails just like a task that throws. Once the request has settled, nothing runs if
// `guard` no longer holds (the owner is gone, was reset, or a newer request won); otherwise
// `done(value)` (`done()` for a task without a value) or `failed(std::exception_ptr)` for a
// `std::exception`. A fault of another kind goes on to the dispatcher, and so does anything
// `done` or `failed` throws: they run outside the try.
//
// Hand the callables over as named locals (docs/coroutines.md: no capturing lambda inside a
// co_await expression):
//
//   auto remove = [this, id = event.productId] { return m_repo.deleteProduct(id); };
//   auto removed = [this] { emit(ProductSuccess{kProductDeleted}); };
//   auto refused = [this](const std::exception_ptr& failure) { emit(ProductFailure{…}); };
//   co_await guardedRequest(guard, std::move(remove), std::move(removed), std::move(refused));
template <typename Call, typename Done, typename Failed>
QCoro::Task<> guardedRequest(AwaitGuard guard, Call call, Done done, Failed failed) {
  using Value = typename std::invoke_result_t<Call&>::value_type;
  constexpr bool kNoValue = std::is_void_v<Value>;
  // What the request gave: its value, or only that it succeeded.
  std::optional<std::conditional_t<kNoValue, std::monostate, Value>> answer;
  std::exception_ptr failure;
  try {
    if constexpr (kNoValue) {
      co_await call();
      answer.emplace();
    } else {
      answer.emplace(co_await call());
    }
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  if (failure) {
    failed(failure);
  } else if constexpr (kNoValue) {
    done();
  } else {
    done(std::move(*answer));
  }
}

}  // namespace velto

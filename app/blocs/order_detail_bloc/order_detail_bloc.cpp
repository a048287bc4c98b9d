/*
 * Turns order events into repository calls and reports each outcome as a state. Creation, update,
 * cancellation and line removal first look in a set or list of requests under way, drop a repeat
 * without emitting, and enter themselves there before their first wait. After a wait, the guard is
 * checked before any member is touched, because the bloc may be gone by then. Changes of an
 * existing order end in emitChange, which on success queues a fetch, so the fresh detail follows
 * the success state. A creation may instead be diverted by joinEarlier onto an order that an
 * earlier attempt already made.
 */
#include "blocs/order_detail_bloc/order_detail_bloc.h"

#include "blocs/marker_states.h"
#include "core/json/json_fields.h"
#include "core/logging/log_categories.h"
#include "core/utils/app_exception.h"
#include "core/utils/error_handler.h"
#include "models/order_model/order_mapper.h"
#include "repositories/order_repo/order_repo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>

namespace velto {

namespace {

// A creation is told by its creation key (OrderCreationKey): the same key is the same order.
QString creationKey(const OrderCreation& input) { return input.uuid.trimmed(); }

}  // namespace

QString toString(const OrderDetailEvent& event) {
  return std::visit(
      [](const auto& e) -> QString {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, CreateOrder>) {
          return QStringLiteral("OrderDetailEvent.createOrder(input: %1)").arg(e.input.toString());
        } else if constexpr (std::is_same_v<E, FetchOrderDetails>) {
          return QStringLiteral("OrderDetailEvent.fetchOrderDetails(orderId: %1)").arg(e.orderId);
        } else if constexpr (std::is_same_v<E, UpdateOrder>) {
          // The first arg call fills %1 to %9 and the second %10 and %11, as arg replaces the
          // lowest-numbered markers still present; a new field must keep this order.
          return QStringLiteral(
                     "OrderDetailEvent.updateOrder(orderId: %1, branchId: %2, customerName: %3, description: %4, "
                     "address: %5, phoneNumber: %6, status: %7, tableIds: %8, items: %9, overallNote: %10, "
                     "discount: %11)")
              .arg(QString::number(e.orderId), json::show(e.branchId), json::show(e.customerName),
                   json::show(e.description), json::show(e.address), json::show(e.phoneNumber), json::show(e.status),
                   json::show(e.tableIds), json::show(e.items))
              .arg(json::show(e.overallNote), json::show(e.discount));
        } else if constexpr (std::is_same_v<E, CancelOrder>) {
          return QStringLiteral("OrderDetailEvent.cancelOrder(orderId: %1, remarks: %2)")
              .arg(QString::number(e.orderId), json::show(e.remarks));
        } else {
          return QStringLiteral("OrderDetailEvent.deleteItem(orderId: %1, deleteItemId: %2)")
              .arg(e.orderId)
              .arg(e.deleteItemId);
        }
      },
      event);
}

// The hash covers only what the text shows. Two creations that differ only in `earlier` share a
// hash, and operator== still tells them apart.
size_t qHash(const OrderDetailEvent& event, size_t seed) { return qHash(toString(event), seed); }

QString toString(const OrderDetailState& state) {
  return familyText(state, [](const auto& s) -> QString {
    using S = std::decay_t<decltype(s)>;
    if constexpr (std::is_same_v<S, OrderDetailLoading>) {
      return QStringLiteral("OrderDetailState.loading(orderId: %1)").arg(s.orderId);
    } else if constexpr (std::is_same_v<S, OrderCreateSuccess>) {
      return s.joinedEarlier
                 ? QStringLiteral("OrderDetailState.createSuccess(orderId: %1, joinedEarlier: true)").arg(s.orderId)
                 : QStringLiteral("OrderDetailState.createSuccess(orderId: %1)").arg(s.orderId);
    } else if constexpr (std::is_same_v<S, OrderDetailLoaded>) {
      return QStringLiteral("OrderDetailState.loaded(order: %1, orderId: %2)")
          .arg(s.order.toString(), QString::number(s.orderId));
    } else if constexpr (std::is_same_v<S, StatusUpdateSuccess>) {
      return QStringLiteral("OrderDetailState.statusUpdateSuccess(message: %1, orderId: %2)")
          .arg(s.message, QString::number(s.orderId));
    } else {
      return QStringLiteral("OrderDetailState.error(message: %1, orderId: %2)").arg(s.message, json::show(s.orderId));
    }
  });
}

std::optional<qint64> orderIdOf(const OrderDetailState& state) {
  return std::visit(
      [](const auto& s) -> std::optional<qint64> {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, OrderDetailLoading> || std::is_same_v<S, OrderDetailLoaded> ||
                      std::is_same_v<S, StatusUpdateSuccess> || std::is_same_v<S, OrderDetailError>) {
          return s.orderId;
        } else {
          // OrderCreateSuccess ends here too, although it carries an id as text, so a caller that
          // filters states by order sees it as belonging to none.
          return std::nullopt;
        }
      },
      state);
}

size_t qHash(const OrderDetailState& state, size_t seed) { return qHash(toString(state), seed); }

OrderDetailBloc::OrderDetailBloc(OrderRepo& repo, QObject* parent) : Bloc(OrderDetailInitial{}, parent), m_repo(repo) {
  // Each alternative of OrderDetailEvent is bound here. A new one needs its own line, and its own
  // branch in toString, where the final else takes whatever is left to be a DeleteItem.
  on<CreateOrder>(&OrderDetailBloc::onCreate);
  on<FetchOrderDetails>(&OrderDetailBloc::onFetch);
  on<UpdateOrder>(&OrderDetailBloc::onUpdate);
  on<CancelOrder>(&OrderDetailBloc::onCancel);
  on<DeleteItem>(&OrderDetailBloc::onDeleteItem);
}

bool OrderDetailBloc::isCreating(const OrderCreation& input) const { return m_creating.contains(creationKey(input)); }

// Runs in up to two steps: ask whether the earlier key made an order, then either join that order
// or create a new one. Both ways share one error path and release the key at the end.
QCoro::Task<> OrderDetailBloc::onCreate(CreateOrder event) {
  const AwaitGuard guard = m_awaits.guard();
  const QString key = creationKey(event.input);
  if (m_creating.contains(key)) {
    qCInfo(lcOrders) << "a creation with the same key is under way; not sent again";
    co_return;
  }
  // The key goes in before the first co_await, so a second event with the same key that arrives
  // during any of the waits is turned away above.
  m_creating.insert(key);
  emit(OrderCreating{});
  // An earlier attempt of this cart under another key may have made an order though its answer was
  // lost: the server is asked before anything is sent, so that the cart never makes a second order.
  const QString earlierKey = event.earlier ? creationKey(*event.earlier) : QString();
  std::optional<qint64> made;
  // With no earlier attempt, or one under the very same key, there is nothing to look up: a
  // repeated key stands for the same order.
  if (!earlierKey.isEmpty() && earlierKey != key) {
    bool known = true;
    try {
      QCoro::Task<std::optional<qint64>> find = m_repo.findOrderMadeBy(event.input.branchId, earlierKey);
      made = co_await std::move(find);
    } catch (const std::exception& error) {
      qCInfo(lcOrders).noquote() << "could not ask whether the earlier attempt made an order:"
                                 << ErrorHandler::forLog(error);
      // The failure is only noted here; the set and the state are touched after the guard has been
      // checked.
      known = false;
    }
    if (!guard) {
      co_return;
    }
    // Without an answer nothing is sent, since a new order might be a second one. With earlier key
    // A and input key B, the error names A as unsettled, because B never left.
    if (!known) {
      m_creating.remove(key);
      emit(OrderDetailError{kEarlierAttemptUnknown, std::nullopt, earlierKey});
      co_return;
    }
    if (made) {
      qCInfo(lcOrders) << "the earlier attempt made order" << *made << "; the changed cart goes onto it";
    }
  }
  QString orderId;
  // The exception is kept rather than handled in the catch block, so that the guard check and the
  // release of the key come first on success and failure alike.
  std::exception_ptr failure;
  try {
    if (made) {
      QCoro::Task<> join = joinEarlier(*made, event.input);
      co_await std::move(join);
      orderId = QString::number(*made);
    } else {
      QCoro::Task<QString> create = m_repo.createOrder(event.input);
      orderId = co_await std::move(create);
    }
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  // Released before the outcome is emitted, so a listener that retries at once with the same key
  // is not refused as a repeat.
  m_creating.remove(key);
  // The attempt that may now hold an order: the earlier one when its order was found, else this one.
  const QString unsettled = made ? earlierKey : key;
  // If A had made order 12 and joining it fails, A stays unsettled; if A had made none and
  // creating under B fails, B does.
  if (failure) {
    emit(OrderDetailError{ErrorHandler::formatError(failure, kCreateFailed), std::nullopt, unsettled});
  } else if (orderId.isEmpty()) {
    emit(OrderDetailError{kCreateFailed, std::nullopt, unsettled});
  } else {
    emit(OrderCreateSuccess{orderId, made.has_value()});
  }
}

// Reads the order as the server holds it, builds the full new list of lines from the cart, and
// saves both together with the order's own status. Failures are thrown to onCreate, which turns
// them into the error state.
QCoro::Task<> OrderDetailBloc::joinEarlier(qint64 orderId, OrderCreation input) {
  const AwaitGuard guard = m_awaits.guard();
  QCoro::Task<std::optional<OrderDetailModel>> read = m_repo.getOrderById(orderId);
  const std::optional<OrderDetailModel> detail = co_await std::move(read);
  // This plain return is not taken for a success: the caller's guard comes from the same scope and
  // stops onCreate as well.
  if (!guard) {
    co_return;
  }
  if (!detail) {
    throw AppException(OrderRepo::kNotOnServer);
  }
  // Each line of the cart takes a line of the order of its pricing (its quantity set), or is added;
  // the order's lines the cart does not name are removed.
  QList<OrderItemModel> held = OrderMapper::mapToOrderItemModelsFromDetail(*detail);
  // Say the order holds pricings 5 and 7 and the cart has 5 twice (quantities 2 and 1) and 9 once.
  // The first 5 takes the held line with quantity 2, the second 5 and the 9 become new lines, and
  // 7 is left out of the list.
  QList<OrderItemModel> lines;
  for (const OrderCreationLine& line : input.items) {
    OrderItemModel item;
    const auto same = std::find_if(held.begin(), held.end(), [&line](const OrderItemModel& candidate) {
      return candidate.pricingId() == line.productVariantPriceId;
    });
    if (same != held.end()) {
      item = *same;
      // A held line is used up once matched, so two cart lines of the same pricing cannot both
      // claim it.
      held.erase(same);
    } else {
      // An added line has no held line to copy, so it carries the pricing's id as its own.
      item.id = QString::number(line.productVariantPriceId);
    }
    item.quantity = line.quantity;
    lines.append(item);
  }
  // The texts go as a creation sends them: those with a visible character (the name trimmed).
  const auto given = [](const QString& text) {
    // Only blank text is dropped, and other text keeps its outer spaces: "  " gives no value,
    // while " no salt " goes as it is. The name is trimmed before it gets here.
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
  };
  OrderUpdate update;
  update.customerName = given(input.customerName.trimmed());
  update.description = given(input.description);
  update.address = given(input.address);
  update.phoneNumber = given(input.phoneNumber);
  // The status just read is sent back, so joining does not move the order to another one.
  update.status = detail->status;
  update.tableIds = input.tableIds;
  update.items = lines;
  QCoro::Task<QString> save = m_repo.updateOrder(orderId, update);
  // The answer's text is not used; for a join, returning without an exception is what counts as
  // success.
  co_await std::move(save);
}

// Asks the server first and the local store second. The error state says "not found" only when
// neither had the order, and carries a failure's message only when the local read itself failed.
QCoro::Task<> OrderDetailBloc::onFetch(FetchOrderDetails event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(OrderDetailLoading{event.orderId});
  std::optional<OrderDetailModel> detail;
  try {
    QCoro::Task<std::optional<OrderDetailModel>> read = m_repo.getOrderById(event.orderId);
    detail = co_await std::move(read);
  } catch (const std::exception& error) {
    // Offline or any failure of the server read: the local store is asked instead.
    qCInfo(lcOrders).noquote() << "order" << event.orderId
                               << "is read from the local store:" << ErrorHandler::forLog(error);
    detail.reset();
  }
  if (!guard) {
    co_return;
  }
  // Reached after a failed server read and also after one that answered without an order.
  if (!detail) {
    try {
      QCoro::Task<std::optional<OrderDetailModel>> cached = m_repo.getCachedOrderById(event.orderId);
      detail = co_await std::move(cached);
    } catch (const std::exception& error) {
      if (guard) {
        emit(OrderDetailError{ErrorHandler::formatError(error, kFetchFailed), event.orderId});
      }
      co_return;
    }
    if (!guard) {
      co_return;
    }
  }
  if (detail) {
    emit(OrderDetailLoaded{std::move(*detail), event.orderId});
  } else {
    emit(OrderDetailError{kNotFound, event.orderId});
  }
}

// Repeats are judged by the whole event, not by the order: two saves of order 7 with discounts 5
// and 10 both go out, while two equal ones go out once.
QCoro::Task<> OrderDetailBloc::onUpdate(UpdateOrder event) {
  const AwaitGuard guard = m_awaits.guard();
  if (m_updating.contains(event)) {
    qCInfo(lcOrders) << "the same save of order" << event.orderId << "is under way; not sent again";
    co_return;
  }
  emit(OrderDetailLoading{event.orderId});
  // Checked before the event is listed as under way, so this early return leaves no entry behind
  // that would block a later save.
  if (!event.status) {
    // Every edit sends a status; an edit without one cannot be sent.
    emit(OrderDetailError{kUpdateFailed, event.orderId});
    co_return;
  }
  m_updating.append(event);
  // Everything but branchId is carried over, and overallNote travels as settlementNote.
  OrderUpdate update;
  update.customerName = event.customerName;
  update.description = event.description;
  update.address = event.address;
  update.phoneNumber = event.phoneNumber;
  update.status = *event.status;
  update.tableIds = event.tableIds;
  update.items = event.items;
  update.settlementNote = event.overallNote;
  update.discount = event.discount;
  QString message;
  std::exception_ptr failure;
  try {
    QCoro::Task<QString> save = m_repo.updateOrder(event.orderId, update);
    message = co_await std::move(save);
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  // Equal events are refused on entry, so there is one entry to remove.
  m_updating.removeOne(event);
  // The two fallbacks differ here: a thrown failure falls back to the update text, an empty answer
  // gives the status text.
  emitChange(event.orderId, failure, message, kUpdateFailed, kStatusFailed);
}

QCoro::Task<> OrderDetailBloc::onCancel(CancelOrder event) {
  const AwaitGuard guard = m_awaits.guard();
  // Keyed by the order alone, so a second cancellation with other remarks is dropped as well while
  // the first is waiting.
  if (m_cancelling.contains(event.orderId)) {
    qCInfo(lcOrders) << "the cancellation of order" << event.orderId << "is under way; not sent again";
    co_return;
  }
  m_cancelling.insert(event.orderId);
  emit(OrderDetailLoading{event.orderId});
  QString message;
  std::exception_ptr failure;
  try {
    QCoro::Task<QString> cancel = m_repo.cancelOrder(event.orderId, event.remarks);
    message = co_await std::move(cancel);
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  m_cancelling.remove(event.orderId);
  emitChange(event.orderId, failure, message, kCancelFailed, kCancelFailed);
}

QCoro::Task<> OrderDetailBloc::onDeleteItem(DeleteItem event) {
  const AwaitGuard guard = m_awaits.guard();
  // Keyed by the line id alone; removals of different lines of one order may overlap.
  if (m_deletingItems.contains(event.deleteItemId)) {
    qCInfo(lcOrders) << "the removal of line" << event.deleteItemId << "is under way; not sent again";
    co_return;
  }
  m_deletingItems.insert(event.deleteItemId);
  emit(OrderDetailLoading{event.orderId});
  std::optional<QString> message;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::optional<QString>> remove = m_repo.deleteItem(event.deleteItemId, event.orderId);
    message = co_await std::move(remove);
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  m_deletingItems.remove(event.deleteItemId);
  // A missing message becomes an empty one, which emitChange reports as a failure.
  emitChange(event.orderId, failure, message.value_or(QString()), kDeleteItemFailed, kDeleteItemFailed);
}

void OrderDetailBloc::emitChange(qint64 orderId, const std::exception_ptr& failure, const QString& message,
                                 const QString& failed, const QString& unanswered) {
  // The exception is looked at first, because the message is empty in that case too and would hide
  // the more exact text.
  if (failure) {
    emit(OrderDetailError{ErrorHandler::formatError(failure, failed), orderId});
  } else if (message.isEmpty()) {
    emit(OrderDetailError{unanswered, orderId});
  } else {
    // The success goes out before the fetch is queued, so the fetch's loading state cannot come
    // ahead of it. A failed change queues no fetch.
    emit(StatusUpdateSuccess{message, orderId});
    add(FetchOrderDetails{orderId});
  }
}

}  // namespace velto

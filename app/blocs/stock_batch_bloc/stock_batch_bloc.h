#pragma once

#include "blocs/inventory_bloc/inventory_bloc.h"
#include "core/utils/error_handler.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace velto {

class InventoryRepo;

// The holder of one kind of stock batch (purchases, closing counts): lists a branch's batches and
// creates one batch from the batch object and its item lines. `Kind` names the holder's types and
// texts and reaches the inventory repository:
//
//   using Event, State;                    the holder's event and state variants
//   using Fetch, Create;                   the two events: {branchId}, {branchId, batch, items, request}
//   using Loading, Creating;               the states before an answer (Creating while a batch is sent)
//   using Loaded, Success, Failure;        {batches, isRefreshing}, {message, id, request}, {message, request}
//   static inline const QString kCreated, kFailed;
//   static QCoro::Task<QList<Batch>> fetch(InventoryRepo&, qint64 branchId);
//   static QCoro::Task<qint64> create(InventoryRepo&, qint64 branchId, QJsonObject batch, QJsonArray items);
template <typename Kind>
class StockBatchBloc : public InventoryBloc<typename Kind::Event, typename Kind::State> {
 public:
  // References: bound before any dynamic initialisation, whatever the order of the inline texts.
  static constexpr const QString& kCreated = Kind::kCreated;
  static constexpr const QString& kFailed = Kind::kFailed;

  explicit StockBatchBloc(InventoryRepo& repo, QObject* parent = nullptr)
      : InventoryBloc<typename Kind::Event, typename Kind::State>(repo, parent) {
    this->on(&StockBatchBloc::onFetchBatches);
    this->on(&StockBatchBloc::onCreateBatch);
  }

 private:
  QCoro::Task<> onFetchBatches(typename Kind::Fetch event) {
    const AwaitGuard guard = this->m_awaits.guard();
    this->emit(typename Kind::Loading{});
    try {
      const auto batches = co_await Kind::fetch(this->m_repo, event.branchId);
      if (guard) {
        this->emit(typename Kind::Loaded{batches, false});
      }
    } catch (const std::exception& error) {
      if (guard) {
        // A list that another fetch brought in meanwhile stays, without a message.
        if (const auto* held = std::get_if<typename Kind::Loaded>(&this->state())) {
          this->emit(typename Kind::Loaded{held->batches, false});
        } else {
          this->emit(typename Kind::Failure{ErrorHandler::formatError(error, kFailed)});
        }
      }
    }
  }

  QCoro::Task<> onCreateBatch(typename Kind::Create event) {
    QJsonArray items;
    for (const QJsonObject& item : event.items) {
      items.append(item);
    }
    co_await this->template command<typename Kind::Creating, typename Kind::Success, typename Kind::Failure>(
        Kind::create(this->m_repo, event.branchId, event.batch, items), kCreated, kFailed, event.request);
  }
};

}  // namespace velto

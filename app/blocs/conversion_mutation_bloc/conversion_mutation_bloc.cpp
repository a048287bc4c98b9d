#include "blocs/conversion_mutation_bloc/conversion_mutation_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/inventory_repo/inventory_repo.h"

#include <QPointer>

namespace velto {

ConversionMutationBloc::ConversionMutationBloc(InventoryRepo& repo, QObject* parent) : InventoryBloc(repo, parent) {
  on<AddConversionMutation>(&ConversionMutationBloc::onAdd);
  on<UpdateConversionMutation>(&ConversionMutationBloc::onUpdate);
  on<DeleteConversionMutation>(&ConversionMutationBloc::onDelete);
}

QCoro::Task<> ConversionMutationBloc::onAdd(AddConversionMutation event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(ConversionMutationLoading{});
  // A brand name that is present (also an empty one) is what the packaging form always sends.
  const QJsonValue brand = event.input.value(QStringLiteral("brandName"));
  const QString sentence = brand.isUndefined() || brand.isNull() ? kAdded : kAddedWithBrand;
  try {
    const qint64 id = co_await m_repo.addStockConversion(event.branchId, event.input);
    if (guard) {
      emit(ConversionMutationSuccess{sentence, id});
    }
  } catch (const std::exception& error) {
    if (guard) {
      emit(ConversionMutationFailure{ErrorHandler::formatError(error, kAddFailed)});
    }
  }
}

QCoro::Task<> ConversionMutationBloc::onUpdate(UpdateConversionMutation event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(ConversionMutationLoading{});
  try {
    co_await m_repo.updateStockConversion(event.branchId, event.id, event.input);
    if (guard) {
      emit(ConversionMutationSuccess{kUpdated, event.id});
    }
  } catch (const std::exception& error) {
    if (guard) {
      emit(ConversionMutationFailure{ErrorHandler::formatError(error, kUpdateFailed)});
    }
  }
}

QCoro::Task<> ConversionMutationBloc::onDelete(DeleteConversionMutation event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(ConversionMutationLoading{});
  try {
    co_await m_repo.deleteStockConversion(event.branchId, event.id);
    if (guard) {
      emit(ConversionMutationSuccess{kDeleted, event.id});
    }
  } catch (const std::exception& error) {
    if (guard) {
      emit(ConversionMutationFailure{ErrorHandler::formatError(error, kDeleteFailed)});
    }
  }
}

}  // namespace velto

/*
 * Maps each packaging event to one repository call and passes that call to the inherited command,
 * together with the success and failure sentences and the event's request. The three template
 * arguments name the loading, success and failure states to use.
 */
#include "blocs/conversion_mutation_bloc/conversion_mutation_bloc.h"

#include "repositories/inventory_repo/inventory_repo.h"

#include <QPointer>

namespace velto {

ConversionMutationBloc::ConversionMutationBloc(InventoryRepo& repo, QObject* parent) : InventoryBloc(repo, parent) {
  on<AddConversionMutation>(&ConversionMutationBloc::onAdd);
  on<UpdateConversionMutation>(&ConversionMutationBloc::onUpdate);
  on<DeleteConversionMutation>(&ConversionMutationBloc::onDelete);
}

QCoro::Task<> ConversionMutationBloc::onAdd(AddConversionMutation event) {
  // A brand name that is present (also an empty one) is what the packaging form always sends.
  const QJsonValue brand = event.input.value(QStringLiteral("brandName"));
  // QJsonObject::value gives undefined for a missing key. So a missing or null brandName selects
  // "Conversion added", while "" or "Acme" selects "Conversion added successfully".
  const QString sentence = brand.isUndefined() || brand.isNull() ? kAdded : kAddedWithBrand;
  co_await command<ConversionMutationLoading, ConversionMutationSuccess, ConversionMutationFailure>(
      m_repo.addStockConversion(event.branchId, event.input), sentence, kAddFailed, event.request);
}

QCoro::Task<> ConversionMutationBloc::onUpdate(UpdateConversionMutation event) {
  // Update and delete also pass the id of the packaging concerned; an add has none to pass yet.
  co_await command<ConversionMutationLoading, ConversionMutationSuccess, ConversionMutationFailure>(
      m_repo.updateStockConversion(event.branchId, event.id, event.input), event.id, kUpdated, kUpdateFailed,
      event.request);
}

QCoro::Task<> ConversionMutationBloc::onDelete(DeleteConversionMutation event) {
  co_await command<ConversionMutationLoading, ConversionMutationSuccess, ConversionMutationFailure>(
      m_repo.deleteStockConversion(event.branchId, event.id), event.id, kDeleted, kDeleteFailed, event.request);
}

}  // namespace velto

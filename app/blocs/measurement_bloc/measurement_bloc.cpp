#include "blocs/measurement_bloc/measurement_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/inventory_repo/inventory_repo.h"

#include <QPointer>

namespace velto {

MeasurementBloc::MeasurementBloc(InventoryRepo& repo, QObject* parent)
    : Bloc(MeasurementInitial{}, parent), m_repo(repo) {
  on<FetchMeasurementUnits>(&MeasurementBloc::onFetchMeasurementUnits);
}

QList<MeasurementUnitModel> MeasurementBloc::packageUnits() const {
  const auto* loaded = std::get_if<MeasurementUnitsLoaded>(&state());
  if (!loaded || !m_measurementTypes) {
    return {};
  }
  std::optional<qint64> quantityType;
  for (const MeasurementTypeModel& type : *m_measurementTypes) {
    if (type.name && type.name->toLower() == QLatin1String("quantity")) {
      quantityType = type.id;
      break;
    }
  }
  QList<MeasurementUnitModel> units;
  for (const MeasurementUnitModel& unit : loaded->units) {
    if (quantityType && unit.measurementTypeId == quantityType) {
      units.append(unit);
    }
  }
  return units;
}

QCoro::Task<> MeasurementBloc::onFetchMeasurementUnits(FetchMeasurementUnits) {
  const AwaitGuard guard = m_awaits.guard();
  try {
    emit(MeasurementLoading{});
    QList<MeasurementTypeModel> types = co_await m_repo.getMeasurementTypes();
    if (!guard) {
      co_return;
    }
    m_measurementTypes = std::move(types);
    const QList<MeasurementUnitModel> units = co_await m_repo.getMeasurementUnits();
    if (!guard) {
      co_return;
    }
    emit(MeasurementUnitsLoaded{units});
  } catch (const std::exception& error) {
    if (guard) {
      emit(MeasurementFailure{ErrorHandler::formatError(error, kFetchFailed)});
    }
  }
}

}  // namespace velto

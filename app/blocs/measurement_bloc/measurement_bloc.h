#pragma once

#include "blocs/measurement_bloc/measurement_event.h"
#include "blocs/measurement_bloc/measurement_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"
#include "models/inventory/measurement_type_model.h"

#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// Every measurement unit, and beside the state the measurement types of the last successful load
// (the forms find the package units as the units of the type named "quantity").
class MeasurementBloc : public Bloc<MeasurementEvent, MeasurementState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Unable to load measurements. Please try again.");

  explicit MeasurementBloc(InventoryRepo& repo, QObject* parent = nullptr);

  // The types of the last successful load; none until the first one. Setting them emits nothing.
  const std::optional<QList<MeasurementTypeModel>>& measurementTypes() const { return m_measurementTypes; }
  // The units of the type named "quantity" (compared lower-cased), in server order.
  QList<MeasurementUnitModel> packageUnits() const;

 private:
  QCoro::Task<> onFetchMeasurementUnits(FetchMeasurementUnits event);

  InventoryRepo& m_repo;
  std::optional<QList<MeasurementTypeModel>> m_measurementTypes;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto

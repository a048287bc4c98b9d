/*
 * Declares the bloc that runs packaging commands, with the sentences shown for their outcomes. It
 * adds only handlers and texts: the repository access and the command flow come from
 * InventoryBloc.
 */
#pragma once

#include "blocs/conversion_mutation_bloc/conversion_mutation_event.h"
#include "blocs/conversion_mutation_bloc/conversion_mutation_state.h"
#include "blocs/inventory_bloc/inventory_bloc.h"

#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// Adds, changes and deletes packagings; the last outcome stays the state until the next command.
class ConversionMutationBloc : public InventoryBloc<ConversionMutationEvent, ConversionMutationState> {
 public:
  // Chosen when the input has a brandName that is not null, even an empty one; otherwise kAdded is
  // used.
  static inline const QString kAddedWithBrand = QStringLiteral("Conversion added successfully");
  static inline const QString kAdded = QStringLiteral("Conversion added");
  static inline const QString kUpdated = QStringLiteral("Conversion updated successfully");
  static inline const QString kDeleted = QStringLiteral("Conversion deleted");
  static inline const QString kAddFailed = QStringLiteral("Failed to add conversion");
  static inline const QString kUpdateFailed = QStringLiteral("Failed to update conversion");
  static inline const QString kDeleteFailed = QStringLiteral("Failed to delete conversion");

  explicit ConversionMutationBloc(InventoryRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onAdd(AddConversionMutation event);
  QCoro::Task<> onUpdate(UpdateConversionMutation event);
  QCoro::Task<> onDelete(DeleteConversionMutation event);
};

}  // namespace velto

#pragma once

#include "core/services/string_preferences.h"
#include "models/printer_model/printer_model.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velto {

namespace detail {
class RaceSignal;
}

// Keeps this terminal's configured printers under the preferences key "saved_printers" as one JSON
// array (StorageService provides the preferences at start-up). Every operation reads the store
// again. Saving and removing are read-modify-write sequences across awaits: they run one at a time
// in the order they were started, so overlapping saves never lose one another's printer.
class PrinterStorageService {
 public:
  static inline const QString kSavedPrintersKey = QStringLiteral("saved_printers");

  explicit PrinterStorageService(StringPreferences& preferences);

  // The stored printers in stored order; an empty list when nothing usable is stored (no entry, an
  // empty one, text that is not a JSON array of readable printer records).
  QCoro::Task<QList<PrinterModel>> getSavedPrinters();
  // Replaces the stored entry with the same address in its place, or appends the printer.
  QCoro::Task<> savePrinter(PrinterModel printer);
  // Removes every stored entry with the printer's address.
  QCoro::Task<> removePrinter(PrinterModel printer);

  // The list of a stored text, empty when it is unreadable.
  static QList<PrinterModel> decode(const std::optional<QString>& stored);
  static QString encode(const QList<PrinterModel>& printers);

 private:
  QCoro::Task<> store(QList<PrinterModel> printers);
  // Waits until every change started before this one has finished; the returned guard lets the
  // next one go when it is destroyed.
  QCoro::Task<std::shared_ptr<void>> awaitTurn();

  StringPreferences& m_preferences;
  // Settled when the last change started so far has finished (null when none was started).
  std::shared_ptr<detail::RaceSignal> m_lastChange;
};

}  // namespace velto

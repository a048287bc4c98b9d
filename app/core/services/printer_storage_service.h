#pragma once

#include "models/printer_model/printer_model.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

// The plain preferences store the printer list lives in. StorageService provides it at start-up;
// tests use an in-memory one. A failing write is raised to the caller.
class PreferencesStore {
 public:
  virtual ~PreferencesStore() = default;
  // The text stored under `key`, or nothing.
  virtual QCoro::Task<std::optional<QString>> getString(QString key) = 0;
  virtual QCoro::Task<> setString(QString key, QString value) = 0;
};

// Keeps this terminal's configured printers under the preferences key "saved_printers" as one JSON
// array. Holds no state: every operation reads the store again. Saving and removing are
// read-modify-write sequences; callers await each before starting the next.
class PrinterStorageService {
 public:
  static inline const QString kSavedPrintersKey = QStringLiteral("saved_printers");

  explicit PrinterStorageService(PreferencesStore& preferences);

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

  PreferencesStore& m_preferences;
};

}  // namespace velto

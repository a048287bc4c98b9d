/*
 * Reads and writes a list of printers as one JSON text in the preferences, with the address as the
 * key of an entry. A change waits in awaitTurn(), reads the list, edits its copy and stores the
 * whole list again. Reading alone takes no turn, so it may see the list from before a change still
 * under way.
 */
#include "core/services/printer_storage_service.h"

#include "core/json/json_fields.h"
#include "core/network/execute_with_timeout.h"

#include <qcoro/qcorosignal.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace velto {

PrinterStorageService::PrinterStorageService(StringPreferences& preferences) : m_preferences(preferences) {}

QList<PrinterModel> PrinterStorageService::decode(const std::optional<QString>& stored) {
  if (!stored || stored->isEmpty()) {
    return {};
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) {
    return {};
  }
  QList<PrinterModel> printers;
  const QJsonArray array = document.array();
  printers.reserve(array.size());
  try {
    for (const QJsonValue& element : array) {
      if (!element.isObject()) {
        return {};
      }
      printers.append(PrinterModel::fromJson(element.toObject()));
    }
  } catch (const json::JsonTypeError&) {
    return {};  // one unreadable entry makes the whole list unusable
  }
  return printers;
}

QString PrinterStorageService::encode(const QList<PrinterModel>& printers) {
  QJsonArray array;
  for (const PrinterModel& printer : printers) {
    array.append(printer.toJson());
  }
  return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QCoro::Task<QList<PrinterModel>> PrinterStorageService::getSavedPrinters() {
  co_return decode(co_await m_preferences.getString(kSavedPrintersKey));
}

namespace {
// Held for the length of one change; lets the next change go when released. The next change
// resumes from the event loop, never inside the finishing change's own code.
struct ChangeTurn {
  std::shared_ptr<detail::RaceSignal> done;
  ~ChangeTurn() {
    std::shared_ptr<detail::RaceSignal> signal = std::move(done);
    if (!signal) {
      return;
    }
    // The lambda holds its own reference, so the signal outlives this turn until the event loop
    // has settled it.
    QMetaObject::invokeMethod(
        signal.get(), [signal] { signal->settle(); }, Qt::QueuedConnection);
  }
};
}  // namespace

QCoro::Task<std::shared_ptr<void>> PrinterStorageService::awaitTurn() {
  std::shared_ptr<detail::RaceSignal> previous = m_lastChange;
  auto mine = std::make_shared<detail::RaceSignal>();
  // Replaced before the first wait, so that each caller queues behind the one started just before
  // it. With A, B and C started in turn, B waits for A's signal and C for B's.
  m_lastChange = mine;
  if (previous && !previous->isSettled()) {
    co_await qCoro(previous.get(), &detail::RaceSignal::settled);
  }
  auto turn = std::make_shared<ChangeTurn>();
  turn->done = std::move(mine);
  co_return turn;
}

QCoro::Task<> PrinterStorageService::savePrinter(PrinterModel printer) {
  // Held until the coroutine ends, also when it ends by an exception, so a failed save does not
  // block the next change. The list must be read after this line, or another change's result could
  // be overwritten.
  const std::shared_ptr<void> turn = co_await awaitTurn();
  QList<PrinterModel> printers = co_await getSavedPrinters();
  auto same = std::find_if(printers.begin(), printers.end(),
                           [&](const PrinterModel& saved) { return saved.address == printer.address; });
  if (same != printers.end()) {
    *same = std::move(printer);
  } else {
    printers.append(std::move(printer));
  }
  co_await store(std::move(printers));
}

QCoro::Task<> PrinterStorageService::removePrinter(PrinterModel printer) {
  const std::shared_ptr<void> turn = co_await awaitTurn();
  QList<PrinterModel> printers = co_await getSavedPrinters();
  // An address that is not stored leaves the list as it is, and it is still written back.
  printers.removeIf([&](const PrinterModel& saved) { return saved.address == printer.address; });
  co_await store(std::move(printers));
}

QCoro::Task<> PrinterStorageService::store(QList<PrinterModel> printers) {
  co_await m_preferences.setString(kSavedPrintersKey, encode(printers));
}

}  // namespace velto

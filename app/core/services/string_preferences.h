#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include <optional>

namespace velto {

// Text preferences reached by key, awaited. StorageService implements it over the preferences file;
// owners of a preference key (the saved printers) take this interface so tests can give them an
// in-memory one. A failing write is raised to the caller.
class StringPreferences {
 public:
  virtual ~StringPreferences() = default;
  // The text stored under `key`, or nothing.
  virtual QCoro::Task<std::optional<QString>> getString(QString key) = 0;
  virtual QCoro::Task<> setString(QString key, QString value) = 0;
};

}  // namespace velto

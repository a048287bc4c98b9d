#include "core/utils/private_file.h"

#include <QFile>

namespace velto {

bool ensurePrivateFile(const QString& path) {
  constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  if (path.isEmpty() || path.startsWith(QLatin1Char(':'))) {
    return false;  // no file: an in-memory database or a resource
  }
  QFile file(path);
  if (!file.exists()) {
    // Created with the permissions given, not the process's default.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly) && !file.exists()) {
      return false;
    }
    file.close();
  }
  return file.setPermissions(kOwnerOnly);
}

}  // namespace velto

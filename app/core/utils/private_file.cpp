#include "core/utils/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velto {

bool ensurePrivateFolder(const QString& folder) {
  constexpr QFileDevice::Permissions kOwnerOnlyFolder =
      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  if (folder.isEmpty() || folder.startsWith(QLatin1Char(':'))) {
    return false;
  }
  const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  if (QFileInfo(absolute).isDir()) {
    return true;
  }
  // The missing folders from the nearest existing one down, each created with its permissions.
  QStringList missing;
  QString current = absolute;
  while (!QFileInfo::exists(current)) {
    missing.prepend(current);
    const QString parent = QFileInfo(current).absolutePath();
    if (parent == current) {
      return false;
    }
    current = parent;
  }
  for (const QString& each : std::as_const(missing)) {
    if (!QDir().mkdir(each, kOwnerOnlyFolder) && !QFileInfo(each).isDir()) {
      return false;
    }
  }
  return true;
}

bool ensurePrivateFile(const QString& path) {
  constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  if (path.isEmpty() || path.startsWith(QLatin1Char(':'))) {
    return false;  // no file: an in-memory database or a resource
  }
  QFile file(path);
  if (!file.exists()) {
    if (!ensurePrivateFolder(QFileInfo(path).absolutePath())) {
      return false;
    }
    // Created with the permissions given, not the process's default.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly) && !file.exists()) {
      return false;
    }
    file.close();
  }
  return file.setPermissions(kOwnerOnly);
}

}  // namespace velto

#include "core/utils/export/export_helper.h"

#include "core/utils/app_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace velto {

namespace {

// "stem" and ".ext" of a file name, split at its last dot unless that dot starts the name.
std::pair<QString, QString> exportStemAndExtension(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot >= 1) {
    return {fileName.left(dot), fileName.mid(dot)};
  }
  return {fileName, QString()};
}

bool isReservedDeviceName(const QString& name) {
  static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
  return reserved.match(name).hasMatch();
}

QString safeExportStem(const QString& typed) {
  QString name;
  name.reserve(typed.size());
  for (const QChar c : typed) {
    const bool control = c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control ||
                         c.category() == QChar::Other_Format || c == QChar::LineSeparator ||
                         c == QChar::ParagraphSeparator;
    const bool reserved = QStringLiteral("/\\<>:\"|?*").contains(c);
    name.append(control || reserved ? QLatin1Char('_') : c);
  }
  static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
  name.replace(dots, QStringLiteral("."));
  static const QRegularExpression edges(QStringLiteral("^[\\s.]+|[\\s.]+$"));
  name.remove(edges);
  constexpr qsizetype kLongestExportStem = 200;
  if (name.size() > kLongestExportStem) {
    name.truncate(kLongestExportStem);
    name.remove(edges);
  }
  if (isReservedDeviceName(name)) {
    name.prepend(QLatin1Char('_'));
  }
  return name;
}

}  // namespace

QString ExportHelper::exportFileName(const QString& typed, const QString& baseName, const QString& extension) {
  QString stem = safeExportStem(typed.trimmed());
  if (stem.isEmpty()) {
    stem = safeExportStem(baseName);
  }
  if (stem.isEmpty()) {
    stem = QStringLiteral("export");
  }
  return stem + extension;
}

QString ExportHelper::resolveFilePath(const QString& directory, const QString& fileName) {
  const QString first = directory + QLatin1Char('/') + fileName;
  if (!QFileInfo::exists(first) && !QFileInfo(first).isSymLink()) {
    return first;
  }
  const auto [stem, extension] = exportStemAndExtension(fileName);
  for (qint64 n = 1;; ++n) {
    const QString candidate = directory + QLatin1Char('/') + stem + QStringLiteral(" (%1)").arg(n) + extension;
    if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) {
      return candidate;
    }
  }
}

QString ExportHelper::saveBytesToFile(const QByteArray& bytes, const QString& fileName, const QString& directory) {
  const QFileInfo folder(directory);
  if (directory.isEmpty() || !folder.isDir()) {
    throw AppException(kNoDownloads);
  }
  const QString canonicalFolder = folder.canonicalFilePath();
  // Another program may take a name between the look and the creation: the creation is exclusive
  // and moves on to the next free name.
  constexpr int kExportCreateAttempts = 100;
  for (int attempt = 0; attempt < kExportCreateAttempts; ++attempt) {
    const QString path = resolveFilePath(directory, fileName);
    const QFileInfo target(path);
    if (QFileInfo(target.absolutePath()).canonicalFilePath() != canonicalFolder) {
      throw AppException(QStringLiteral("The file name must not leave the downloads folder"));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
      if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        continue;
      }
      throw AppException(QStringLiteral("Could not create %1").arg(target.fileName()));
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
      file.close();
      file.remove();
      throw AppException(QStringLiteral("Could not write %1").arg(target.fileName()));
    }
    file.close();
    return QDir(canonicalFolder).dirName() + QLatin1Char('/') + target.fileName();
  }
  throw AppException(QStringLiteral("Could not find a free file name for %1").arg(fileName));
}

QString ExportHelper::downloadsDirectory() {
  return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QString ExportHelper::saveBytes(const QByteArray& bytes, const QString& fileName) {
  const QString directory = downloadsDirectory();
  if (directory.isEmpty()) {
    throw AppException(kNoDownloads);
  }
  if (!QDir().mkpath(directory)) {
    throw AppException(kNoDownloads);
  }
  return saveBytesToFile(bytes, fileName, directory);
}

}  // namespace velto

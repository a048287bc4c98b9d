/*
 * Turns typed text into a name for one file and puts finished exports into a folder without
 * replacing what is there. saveBytes leads through saveBytesToFile, and writeFile leads directly,
 * to writeFileTo, where the work is done: a callback fills a hidden part file, resolveFilePath
 * proposes a free name and placeExportFile claims it, repeating when the name was taken in
 * between. exportFileName stands apart: the writing functions do not call it, so a caller applies
 * it to the name first.
 */
#include "core/utils/export/export_helper.h"

#include "core/utils/app_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace velto {

namespace {

// "stem" and ".ext" of a file name, split at its last dot unless that dot starts the name.
std::pair<QString, QString> exportStemAndExtension(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  // A dot at 0 or none at all (-1) leaves the whole name as the stem, so ".profile" is numbered as
  // ".profile (1)"; "report.tar.gz" splits into "report.tar" and ".gz".
  if (dot >= 1) {
    return {fileName.left(dot), fileName.mid(dot)};
  }
  return {fileName, QString()};
}

// Windows reserves these names with an extension too, so "con.txt" matches; "console" does not, as
// only a dot may follow the name.
bool isReservedDeviceName(const QString& name) {
  static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
  return reserved.match(name).hasMatch();
}

// The device check must come last, because the earlier steps can uncover such a name: "..CON"
// becomes ".CON", then "CON", then "_CON". May return an empty text, which exportFileName handles.
QString safeExportStem(const QString& typed) {
  QString name;
  name.reserve(typed.size());
  for (const QChar c : typed) {
    // Format characters are invisible and can reorder the shown text (a right-to-left override),
    // so they are replaced like control characters.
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
  // The cut can leave a blank or dot at the new end, so the edges are trimmed again.
  if (name.size() > kLongestExportStem) {
    name.truncate(kLongestExportStem);
    name.remove(edges);
  }
  if (isReservedDeviceName(name)) {
    name.prepend(QLatin1Char('_'));
  }
  return name;
}

// Gives the written file at `from` the name `to` unless that name is taken by anything (a file, a
// folder, a link, also one that leads nowhere): true when it was placed, false when the name is taken.
bool placeExportFile(const QString& from, const QString& to) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
#if defined(Q_OS_LINUX)
  // The check for a taken name and the rename are one kernel step, so no other program can slip in
  // between.
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno == EEXIST) {
    return false;
  }
  // EINVAL and ENOSYS mean the flag or call is not supported, so the link below is tried; other
  // errors end the attempt.
  if (errno != EINVAL && errno != ENOSYS) {
    throw AppException(QStringLiteral("Could not write %1").arg(QFileInfo(to).fileName()));
  }
  // A file system that cannot rename without replacing: a second link fails on a taken name too.
#endif
#if defined(Q_OS_UNIX)
  if (::link(source.constData(), target.constData()) == 0) {
    ::unlink(source.constData());
    return true;
  }
  if (errno == EEXIST) {
    return false;
  }
  throw AppException(QStringLiteral("Could not write %1").arg(QFileInfo(to).fileName()));
#else
  // exists() follows links and is false for one that leads nowhere, hence the second test.
  if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
    return false;
  }
  return QFile::rename(from, to);
#endif
}

}  // namespace

QString ExportHelper::exportFileName(const QString& typed, const QString& baseName, const QString& extension) {
  QString stem = safeExportStem(typed.trimmed());
  if (stem.isEmpty()) {
    // A typed "..." cleans to nothing, so the base name is used, cleaned the same way.
    stem = safeExportStem(baseName);
  }
  if (stem.isEmpty()) {
    stem = QStringLiteral("export");
  }
  // The extension is appended as given and must bring its own dot.
  return stem + extension;
}

QString ExportHelper::resolveFilePath(const QString& directory, const QString& fileName) {
  const QString first = directory + QLatin1Char('/') + fileName;
  if (!QFileInfo::exists(first) && !QFileInfo(first).isSymLink()) {
    return first;
  }
  const auto [stem, extension] = exportStemAndExtension(fileName);
  // The result is only a look at the folder and reserves nothing; writeFileTo relies on
  // placeExportFile for the claim.
  for (qint64 n = 1;; ++n) {
    const QString candidate = directory + QLatin1Char('/') + stem + QStringLiteral(" (%1)").arg(n) + extension;
    if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) {
      return candidate;
    }
  }
}

QString ExportHelper::saveBytesToFile(const QByteArray& bytes, const QString& fileName, const QString& directory) {
  return writeFileTo(directory, fileName, [&bytes, &fileName](const QString& path) {
    QFile file(path);
    // The flush makes a late write error, such as a full disk, show here, before the file is given
    // its final name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
      throw AppException(QStringLiteral("Could not write %1").arg(fileName));
    }
  });
}

QString ExportHelper::writeFileTo(const QString& directory, const QString& fileName,
                                  const std::function<void(const QString& path)>& write) {
  const QFileInfo folder(directory);
  if (directory.isEmpty() || !folder.isDir()) {
    throw AppException(kNoDownloads);
  }
  const QString canonicalFolder = folder.canonicalFilePath();
  // Checked before anything is created: "../x" or "sub/x" has another parent and is refused.
  // Comparing canonical paths lets `directory` itself be a link.
  if (QFileInfo(QFileInfo(resolveFilePath(directory, fileName)).absolutePath()).canonicalFilePath() !=
      canonicalFolder) {
    throw AppException(QStringLiteral("The file name must not leave the downloads folder"));
  }
  // The part file is created exclusively and readable by the owner only; the file written into it
  // keeps both.
  QTemporaryFile part(directory + QStringLiteral("/.export-XXXXXX.part"));
  // The part file lies in the target folder because a rename or hard link works only within one
  // file system.
  if (!part.open()) {
    throw AppException(QStringLiteral("Could not create %1").arg(fileName));
  }
  // Closed so that `write` can open the file by its path; the file itself stays until it is
  // removed.
  part.close();
  const QString partPath = part.fileName();
  try {
    write(partPath);
    // Another program may take a name between the look and the placing: the placing never replaces
    // a file and moves on to the next free name.
    constexpr int kExportPlaceAttempts = 100;
    for (int attempt = 0; attempt < kExportPlaceAttempts; ++attempt) {
      // Looked up afresh on each attempt, since the last proposed name has just been taken.
      const QString path = resolveFilePath(directory, fileName);
      if (placeExportFile(partPath, path)) {
        // The file now belongs to the user under its final name, so the temporary object must no
        // longer delete it.
        part.setAutoRemove(false);
        return QDir(canonicalFolder).dirName() + QLatin1Char('/') + QFileInfo(path).fileName();
      }
    }
  } catch (...) {
    part.remove();
    throw;
  }
  part.remove();
  throw AppException(QStringLiteral("Could not find a free file name for %1").arg(fileName));
}

QString ExportHelper::writeFile(const QString& fileName, const std::function<void(const QString& path)>& write) {
  const QString directory = downloadsDirectory();
  // mkpath creates a missing folder and also succeeds when it already exists.
  if (directory.isEmpty() || !QDir().mkpath(directory)) {
    throw AppException(kNoDownloads);
  }
  return writeFileTo(directory, fileName, write);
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

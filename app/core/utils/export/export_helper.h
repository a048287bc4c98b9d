#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace velto {

// Saves exported files in the user's Downloads folder. A typed file name never leaves that folder
// and an existing file is never overwritten.
class ExportHelper {
 public:
  static inline const QString kNoDownloads = QStringLiteral("Could not access downloads directory");

  // The name a file is saved under: the typed text trimmed (the base name when that is empty) with
  // `extension` appended, made safe for one file inside one folder: path separators, control
  // characters and the characters Windows reserves (< > : " | ? *) become "_", runs of dots become
  // one, leading and trailing dots and blanks go, a reserved device name (CON, PRN, AUX, NUL,
  // COM1-9, LPT1-9, with any extension) gets a leading "_", and a name with nothing left is the
  // base name.
  static QString exportFileName(const QString& typed, const QString& baseName, const QString& extension);

  // The first free path in `directory` for `fileName`: the name itself, then "stem (1).ext",
  // "stem (2).ext" and so on (the extension from the last dot, unless that dot starts the name).
  static QString resolveFilePath(const QString& directory, const QString& fileName);

  // Writes `bytes` as a new owner-only file in `directory` (created exclusively: when the name is
  // taken meanwhile, the next " (n)" name is tried) and gives the folder's last name, "/" and the
  // file's name (Downloads/sales_invoice.xlsx). Fails with an AppException when the directory is
  // missing or the file cannot be written, or when the target's parent is not `directory`.
  static QString saveBytesToFile(const QByteArray& bytes, const QString& fileName, const QString& directory);

  // The same in the user's Downloads folder (kNoDownloads when there is none).
  static QString saveBytes(const QByteArray& bytes, const QString& fileName);

  // Makes a new owner-only file in `directory` the way saveBytesToFile does, written by `write`
  // straight into a hidden part file of that folder (its path is given). Once `write` returns, the
  // part file takes the first free name for `fileName` (a name taken meanwhile is never replaced)
  // and the shown name is given. When `write` throws, or the file cannot be placed, the part file is
  // removed and the failure travels on.
  static QString writeFileTo(const QString& directory, const QString& fileName,
                             const std::function<void(const QString& path)>& write);

  // The same in the user's Downloads folder (kNoDownloads when there is none).
  static QString writeFile(const QString& fileName, const std::function<void(const QString& path)>& write);

  // The user's Downloads folder, or an empty text.
  static QString downloadsDirectory();
};

}  // namespace velto

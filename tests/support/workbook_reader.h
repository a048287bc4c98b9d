#pragma once

// What an independent reader (read_xlsx.py: the standard library's zip and XML readers, nothing of
// the program that wrote the workbook) makes of a workbook: {"sheets": [...], "rows": [[cell...]...]}.

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace velto::test {

inline QJsonObject readWorkbook(const QByteArray& bytes, QString* why) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("read.xlsx"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    *why = QStringLiteral("cannot write the workbook");
    return {};
  }
  file.close();
  QProcess reader;
  reader.start(QStringLiteral("python3"), {QStringLiteral(VELTO_TEST_SOURCE_DIR "/tests/reports/read_xlsx.py"), path});
  if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
    *why = QString::fromUtf8(reader.readAllStandardError());
    return {};
  }
  return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

}  // namespace velto::test

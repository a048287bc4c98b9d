#include "support/picture.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

namespace velto::test {

bool picturesWanted() {
  const QByteArray wanted = qgetenv("VELTO_TEST_PICTURES");
  return !wanted.isEmpty() && wanted != "0";
}

void savePicture(QWidget& widget, const QString& suite, const QString& name, int settleMs) {
  if (!picturesWanted()) {
    return;
  }
  QString root = qEnvironmentVariable("VELTO_TEST_OUTPUT");
  if (root.isEmpty()) {
    root = QDir::temp().filePath(QStringLiteral("velto-test-output"));
  }
  QDir dir(root);
  dir.mkpath(suite);
  QApplication::processEvents();
  QTest::qWait(settleMs);
  const QString path = QDir(dir.filePath(suite)).filePath(name);
  if (!widget.grab().save(path)) {
    qWarning("could not write the picture %s", qPrintable(path));
  }
}

}  // namespace velto::test

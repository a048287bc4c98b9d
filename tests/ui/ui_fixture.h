#pragma once

#include "support/picture.h"
#include "themes/app_theme.h"
#include "widgets/responsive_modal_util.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

namespace velto::test {

// Applies the theme once, as the application does at start.
inline void useAppTheme() {
  static const bool applied = [] {
    AppTheme::apply(*qApp);
    return true;
  }();
  Q_UNUSED(applied);
}

// Takes a picture of `widget`, kept under $VELTO_TEST_OUTPUT/ui/<name>.png when pictures are asked
// for (VELTO_TEST_PICTURES). The picture must be of the
// shown widget at its size and show something (more than one colour); what it must show in
// particular the calling test asserts on the widgets.
inline void savePicture(QWidget* widget, const QString& name) {
  QVERIFY2(widget->isVisible(), qPrintable(name));
  const QString root =
      qEnvironmentVariable("VELTO_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/velto-test-output"));
  const QString folder = root + QStringLiteral("/ui");
  QDir().mkpath(folder);
  QCoreApplication::processEvents();
  const QPixmap picture = widget->grab();
  QCOMPARE(picture.deviceIndependentSize().toSize(), widget->size());
  QVERIFY2(distinctColours(picture.toImage()) > 1, qPrintable(name + QStringLiteral(" is blank")));
  if (picturesWanted()) {
    QVERIFY2(picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")), qPrintable(name));
  }
}

// A plain white window of the given size to host widgets, dialogs and snackbars.
inline std::unique_ptr<QWidget> makeWindow(int width, int height) {
  auto window = std::make_unique<QWidget>();
  window->setAttribute(Qt::WA_DontShowOnScreen, false);
  window->resize(width, height);
  window->setAutoFillBackground(true);
  window->show();
  QCoreApplication::processEvents();
  return window;
}

// Clicks the widget (at its centre unless `at` is given) and lets the click's work run.
inline void click(QWidget* widget, QPoint at = {}) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
  QCoreApplication::processEvents();
}

// The sheet shown in `window`, if any.
inline ModalSheet* openSheetIn(QWidget* window) {
  for (ModalSheet* sheet : window->findChildren<ModalSheet*>()) {
    if (sheet->isVisible()) {
      return sheet;
    }
  }
  return nullptr;
}

}  // namespace velto::test

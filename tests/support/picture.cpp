/*
 * Saves widget pictures on request, freezes spinners for comparison, and examines grabbed pictures
 * for missing texts or stray paint. The two examinations combine the live widget tree, which says
 * where something should be, with the pixels found there. The picture must therefore be grabbed
 * from the same window in the same layout as when it is examined.
 */
#include "support/picture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QVariantAnimation>
#include <QWidget>
#include <QtMath>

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
  // Waits with the event loop running, so timers and animations go on during the wait.
  QTest::qWait(settleMs);
  const QString path = QDir(dir.filePath(suite)).filePath(name);
  // A failed save only warns, so the test's result does not depend on the output folder.
  if (!widget.grab().save(path)) {
    qWarning("could not write the picture %s", qPrintable(path));
  }
}

void holdSpinners(QWidget& root) {
  for (QWidget* spinner : root.findChildren<QWidget*>()) {
    if (!spinner->inherits("velto::AppLoadingIndicator")) {
      continue;
    }
    for (QVariantAnimation* turn : spinner->findChildren<QVariantAnimation*>(Qt::FindDirectChildrenOnly)) {
      turn->stop();
      // Two points, so that the second always changes the value and the spinner takes it.
      turn->setCurrentTime(0);
      // A quarter of the turn: a duration of 1000 ms stops at 250 ms.
      turn->setCurrentTime(turn->duration() / 4);
    }
    spinner->repaint();
  }
}

namespace {
// What a widget says: a label's text (rich text read as plain), a button's, a field's, and its
// accessible name.
QStringList saidBy(const QWidget& widget) {
  QStringList said{widget.accessibleName()};
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    said << QTextDocumentFragment::fromHtml(label->text()).toPlainText();
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    said << button->text();
  } else if (const auto* field = qobject_cast<const QLineEdit*>(&widget)) {
    said << field->text() << field->placeholderText();
  }
  return said;
}
}  // namespace

QStringList textsNotShown(QWidget& window, const QImage& picture, const QStringList& texts) {
  const qreal ratio = picture.devicePixelRatio();
  const QRect windowArea = window.rect();
  QStringList missing;
  for (const QString& text : texts) {
    bool shown = false;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
      if (!widget->isVisibleTo(&window)) {
        continue;
      }
      bool says = false;
      for (const QString& said : saidBy(*widget)) {
        // One matching string is enough, be it the accessible name or the visible text.
        says = says || said.contains(text, Qt::CaseInsensitive);
      }
      if (!says) {
        continue;
      }
      const QRect area = QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()).intersected(windowArea);
      // This skip is needed: distinctColours takes an empty area to mean the whole picture, so a
      // widget outside the window would otherwise count as shown.
      if (area.isEmpty()) {
        continue;
      }
      // Widget geometry is in logical units, the picture in device pixels. Rounding the corner
      // down and the size up keeps edge pixels: at ratio 1.5, left 11 and width 21 become 16 and
      // 32.
      const QRect pixels(QPoint(qFloor(area.left() * ratio), qFloor(area.top() * ratio)),
                         QSize(qCeil(area.width() * ratio), qCeil(area.height() * ratio)));
      if (distinctColours(picture, pixels) > 1) {
        shown = true;
        break;
      }
    }
    if (!shown) {
      missing << text;
    }
  }
  return missing;
}

QString tabStripStrayPaint(const QImage& picture, QWidget& screen, const QTabBar& bar) {
  if (bar.count() == 0) {
    return QString();
  }
  const QPoint origin = bar.mapTo(&screen, QPoint(0, 0));
  const QRect last = bar.tabRect(bar.count() - 1).translated(origin);
  // The reference colour is sampled 8 pixels past the last tab, at its middle height, so the
  // screen must extend that far and be plain there. Coordinates are used unscaled, which expects a
  // picture with a device pixel ratio of 1.
  const QRgb background = picture.pixel(last.right() + 8, last.center().y());
  for (int tab = 0; tab < bar.count(); ++tab) {
    // For a tab at x 100, 80 wide and 40 high, the strips checked are x 100 to 109 and 170 to 179,
    // over the top 36 rows.
    const QRect drawn = bar.tabRect(tab).translated(origin);
    // Left of the text and right of it (the selected tab's underline below is left out).
    for (const QRect& padding : {QRect(drawn.left(), drawn.top(), 10, drawn.height() - 4),
                                 QRect(drawn.right() - 9, drawn.top(), 10, drawn.height() - 4)}) {
      for (int y = padding.top(); y <= padding.bottom(); ++y) {
        for (int x = padding.left(); x <= padding.right(); ++x) {
          if (picture.pixel(x, y) != background) {
            return QStringLiteral("tab %1 (current %2): %3 at %4,%5 of the strip, not the background %6")
                .arg(tab)
                .arg(bar.currentIndex())
                .arg(QColor(picture.pixel(x, y)).name(), QString::number(x - origin.x()),
                     QString::number(y - origin.y()), QColor(background).name());
          }
        }
      }
    }
  }
  return QString();
}

}  // namespace velto::test

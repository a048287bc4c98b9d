#pragma once

#include <QImage>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

class QTabBar;
class QWidget;

namespace velto::test {

// Whether pictures of screens are asked for: VELTO_TEST_PICTURES set to anything but "0".
bool picturesWanted();

// When pictures are asked for, lets the widget's animations settle for `settleMs` and saves its
// picture as <VELTO_TEST_OUTPUT, else the temporary folder's velto-test-output>/<suite>/<name>, for
// a developer to look at. Otherwise it does nothing and waits for nothing. It is not a check: a test
// that depends on what is drawn asserts on the picture (distinctColours, differIn below).
void savePicture(QWidget& widget, const QString& suite, const QString& name, int settleMs = 400);

// Stops every spinner under `root` at one and the same point of its turn, so that two pictures of a
// waiting screen (before and after a change) can be compared pixel for pixel. A spinner shown again
// turns again.
void holdSpinners(QWidget& root);

// How many different colours a picture shows inside `area` (the whole picture when empty), counted
// on a grid of at most 64×64 samples. A blank or failed grab shows one.
inline int distinctColours(const QImage& picture, QRect area = QRect()) {
  if (area.isEmpty()) {
    area = picture.rect();
  }
  area = area.intersected(picture.rect());
  QSet<QRgb> colours;
  const int stepX = qMax(1, area.width() / 64);
  const int stepY = qMax(1, area.height() / 64);
  for (int y = area.top(); y <= area.bottom(); y += stepY) {
    for (int x = area.left(); x <= area.right(); x += stepX) {
      colours.insert(picture.pixel(x, y));
    }
  }
  return static_cast<int>(colours.size());
}

// The texts of `texts` that `picture` (a grab of `window`) does not show: a text is shown when a
// visible label, button, field or named widget of `window` says it (its text, or its accessible name,
// in any letter case), lies inside the window and has something drawn where it stands (its area of
// the picture shows more than one colour).
QStringList textsNotShown(QWidget& window, const QImage& picture, const QStringList& texts);

// Where a tab strip draws more than its tabs (a frame, a fill or a line of the platform's tab shape):
// the first point of the padding either side of a tab's text, the current tab's underline below left
// out, that does not show the colour right of the strip's last tab; empty when there is none.
// `picture` is a grab of `screen`, which holds `bar`.
QString tabStripStrayPaint(const QImage& picture, QWidget& screen, const QTabBar& bar);

// Whether two pictures differ anywhere inside `area`.
inline bool differIn(const QImage& a, const QImage& b, const QRect& area) {
  const QRect inside = area.intersected(a.rect()).intersected(b.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace velto::test

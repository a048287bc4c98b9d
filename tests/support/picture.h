#pragma once

#include <QImage>
#include <QRect>
#include <QSet>

namespace velto::test {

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

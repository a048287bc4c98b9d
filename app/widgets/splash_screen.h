#pragma once

#include <QWidget>

class QLabel;

namespace velto {

// The brand splash: the product's logo in the brand colour where the start page shows it (the
// tagline under it takes its place unseen), and the maker's logo with "A product of Palvenor" at
// the bottom. No controls.
class SplashScreen : public QWidget {
  Q_OBJECT
 public:
  explicit SplashScreen(QWidget* parent = nullptr);

  QLabel* tagline() const { return m_tagline; }

 private:
  QLabel* m_tagline;
};

// The upper part shared by the splash and the start page: the logo and the tagline under it,
// centred with equal free space above and below. `taglineVisible` false keeps its place unseen.
QWidget* buildBrandHeader(bool taglineVisible, QLabel** tagline, QWidget* parent);

}  // namespace velto

#pragma once

#include <QWidget>

namespace velto {

// The brand splash, the program's first frame: the product's logo in the brand colour where the
// start page shows it (the tagline's place under it left empty), and the maker's logo with "A
// product of Palvenor" at the bottom. No controls, and no text laid out: its words are pictures.
class SplashScreen : public QWidget {
  Q_OBJECT
 public:
  explicit SplashScreen(QWidget* parent = nullptr);
};

// The height of the tagline's line under the logo (the medium face at 18 px fits in it).
inline constexpr int kBrandTaglineHeight = 26;

// The upper part shared by the splash and the start page: the logo and the tagline under it,
// centred with equal free space above and below. `taglineVisible` false keeps its place empty.
QWidget* buildBrandHeader(bool taglineVisible, QWidget* parent);

}  // namespace velto

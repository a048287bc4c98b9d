#pragma once

#include "themes/app_theme.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

class QSvgRenderer;

namespace velto {

// The brand of the entrance screens.
struct Brand {
  static inline const QColor& kColor = AppTheme::brand;
  static inline const QString kLogo = QStringLiteral(":/assets/icons/velto_splash.svg");
  static inline const QString kMakerLogo = QStringLiteral(":/assets/icons/palvenor_logo.svg");
  static inline const QString kTagline = QStringLiteral("Get started. It's free!");
  static inline const QString kMakerLine = QStringLiteral("A product of Palvenor");
  // kMakerLine drawn in white (scripts/outline-text), at its size.
  static inline const QString kMakerLinePicture = QStringLiteral(":/assets/icons/palvenor_line.svg");
  static constexpr QSize kMakerLineSize{126, 18};
  // What the two images are read as.
  static inline const QString kName = QStringLiteral("Velto");
  static inline const QString kMakerName = QStringLiteral("Palvenor");
  // The product's public web site (a build setting) and its privacy-policy page.
  static QString privacyPolicyUrl();
};

// A vector image drawn at a fixed size, centred in its area, keeping its proportions. Read as a
// graphic named by its accessible name.
class BrandImage : public QWidget {
  Q_OBJECT
 public:
  BrandImage(const QString& resource, QSize size, QWidget* parent = nullptr);
  ~BrandImage() override;
  bool isValid() const;
  QSize sizeHint() const override { return m_size; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSvgRenderer* m_renderer;
  QSize m_size;
};

}  // namespace velto

#pragma once

#include "widgets/app_icons.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace velto {

class AppLoadingIndicator;
class RemoteImage;

// A round picture loaded from a URL: a small spinner while it loads, the fallback icon when there
// is no URL or the picture cannot be loaded. An optional ring and status dot are drawn around it.
class NetworkAvatar : public QWidget {
  Q_OBJECT
 public:
  NetworkAvatar(int diameter, AppIcon fallback, QWidget* parent = nullptr);

  void setUrl(const QString& url);
  // The ring about the picture and the dot at its bottom-right corner; invalid colour: none.
  void setStatusColor(const QColor& color);
  QColor statusColor() const { return m_status; }
  bool isLoading() const;
  bool hasPicture() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void imageChanged();

  int m_diameter;
  AppIcon m_fallback;
  QColor m_status;
  RemoteImage* m_image;
  AppLoadingIndicator* m_spinner;
};

}  // namespace velto

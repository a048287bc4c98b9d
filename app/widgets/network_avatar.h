#pragma once

#include "widgets/shell_icons.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QNetworkReply;

namespace velto {

class AppLoadingIndicator;

// A round picture loaded from a URL: a small spinner while it loads, the fallback icon when there
// is no URL or the picture cannot be loaded. An optional ring and status dot are drawn around it.
class NetworkAvatar : public QWidget {
  Q_OBJECT
 public:
  NetworkAvatar(int diameter, ShellIcon fallback, QWidget* parent = nullptr);
  ~NetworkAvatar() override;

  void setUrl(const QString& url);
  // The ring about the picture and the dot at its bottom-right corner; invalid colour: none.
  void setStatusColor(const QColor& color);
  QColor statusColor() const { return m_status; }
  bool isLoading() const { return m_reply != nullptr; }
  bool hasPicture() const { return !m_picture.isNull(); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void finished();

  int m_diameter;
  ShellIcon m_fallback;
  QString m_url;
  QPixmap m_picture;
  QColor m_status;
  QPointer<QNetworkReply> m_reply;
  AppLoadingIndicator* m_spinner;
};

}  // namespace velto

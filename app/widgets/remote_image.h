#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <optional>

class QNetworkReply;
class QPainter;

namespace velto {

// The kit's one image loader. It fetches a picture from an http(s) address through one network
// client for the run, decodes it (a raster format or SVG) and keeps it in one cache shared by every
// picture of the application, so that lists that rebuild often do not fetch again. An address of
// another scheme (a server could send file:///…) loads nothing and counts as failed. A widget that
// shows a picture holds one of these and repaints on `changed`.
class RemoteImage : public QObject {
  Q_OBJECT
 public:
  enum class Status { Empty, Loading, Loaded, Failed };

  explicit RemoteImage(QObject* parent = nullptr);
  ~RemoteImage() override;

  // Shows the picture at `address` (trimmed; empty shows none). The address already shown, loading
  // or failed is kept as it is.
  void setUrl(const QString& address);
  // Shows a picture file the user chose on this machine, turned as its data says.
  void setFile(const QString& path);

  Status status() const { return m_status; }
  bool isLoading() const { return m_status == Status::Loading; }
  bool hasPicture() const { return m_status == Status::Loaded; }
  bool failed() const { return m_status == Status::Failed; }
  const QPixmap& picture() const { return m_picture; }
  QString address() const { return m_address; }

  // Paints `box` with rounded corners of `radius`: the picture covering it, centred,
  // or light grey without one. Gives the inner box (for a placeholder) when there is no picture.
  std::optional<QRectF> paintRounded(QPainter& painter, const QRectF& box, qreal radius) const;

  // The picture in `bytes` (PNG, JPEG, … or SVG drawn at most 256 pixels wide); null when none.
  static QPixmap decode(const QByteArray& bytes);

 Q_SIGNALS:
  void changed();

 private:
  void abort();
  void finished();
  void settle(Status status, QPixmap picture = QPixmap());

  QString m_address;
  QPixmap m_picture;
  Status m_status = Status::Empty;
  QPointer<QNetworkReply> m_reply;
};

}  // namespace velto

#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QPropertyAnimation;
class QToolButton;

namespace velto {

class ClockTimer;

// A live notification's banner in the top right corner of the window: a bell, the title, the
// message (two lines at most) and a close button. It slides in, leaves by itself after 4 seconds,
// at once when tapped (then runs its tap action), or after sliding out when closed. The card is a
// button: Tab or F8 reaches it, Enter or Space opens it, Escape closes it, and assistive technology
// reads it out as an alert when it appears.
class InAppNotificationBanner : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kWidth = 350;
  static constexpr int kTop = 48;
  static constexpr int kRight = 24;
  static constexpr std::chrono::milliseconds kLifetime{4000};
  static constexpr int kSlideMs = 300;
  static inline const QString kCloseName = QStringLiteral("Dismiss notification");

  InAppNotificationBanner(const QString& title, const QString& message, std::function<void()> onTap, QWidget* window);
  ~InAppNotificationBanner() override;

  QString title() const { return m_title; }
  QString message() const { return m_message; }
  QToolButton* closeButton() const { return m_close; }
  // Whether the banner has been taken away (by a tap, the close button or its time-out).
  bool isRemoved() const { return m_removed; }
  // Closes it as the close button does (slides out, then goes).
  void dismiss();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void tapped();
  void remove();
  void place();

  QString m_title;
  QString m_message;
  std::function<void()> m_onTap;
  QToolButton* m_close = nullptr;
  std::unique_ptr<ClockTimer> m_lifetime;
  QPointer<QPropertyAnimation> m_slide;
  bool m_removed = false;
  bool m_closing = false;
};

namespace InAppNotification {
// Shows a banner over `window` (nothing without one); `onTap` runs when the user taps it.
InAppNotificationBanner* show(QWidget* window, const QString& title, const QString& message,
                              std::function<void()> onTap);
}  // namespace InAppNotification

}  // namespace velto

#pragma once

#include "core/utils/clock.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace velto {

enum class SnackbarType { success, error, info };

// The transient message at the bottom of the window. One at a time: a new message replaces the
// one on screen at once. Each stays 3 seconds (on Clock::current()).
class CustomSnackbar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDurationMs = 3000;
  static constexpr int kMaxWidth = 400;
  static constexpr int kNarrowMargin = 24;
  static constexpr int kBottomMargin = 24;

  // Shows `message` in the window of `context`.
  static void show(QWidget* context, const QString& message, SnackbarType type = SnackbarType::info);
  // The snackbar on screen in the window of `context`, or nullptr.
  static CustomSnackbar* current(QWidget* context);

  QString message() const { return m_message; }
  SnackbarType type() const { return m_type; }
  static QColor backgroundFor(SnackbarType type);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CustomSnackbar(QWidget* window, QString message, SnackbarType type);
  void place();
  QRect textRect(int width) const;

  QString m_message;
  SnackbarType m_type;
  std::unique_ptr<ClockTimer> m_timer;
};

}  // namespace velto

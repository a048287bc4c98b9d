#pragma once

#include <QWidget>

class QLabel;

namespace velto {

// Shown in place of the application when start-up fails before the root view exists: the
// product's name, a short explanation, the failure as one user-facing sentence and "Quit".
class FatalErrorView : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Velto could not start");
  static inline const QString kMessage =
      QStringLiteral("Something went wrong while the application was starting. Please close it and try again.");
  static inline const QString kQuit = QStringLiteral("Quit");

  explicit FatalErrorView(const QString& detail, QWidget* parent = nullptr);

  QLabel* detailLabel() const { return m_detail; }

 private:
  QLabel* m_detail;
};

}  // namespace velto

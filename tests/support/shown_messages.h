#pragma once

#include "widgets/custom_snackbar.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

namespace velto::test {

// Every message a snackbar shows, with its kind, from construction on.
class ShownMessages : public QObject {
 public:
  ShownMessages();
  ~ShownMessages() override;

  QStringList of(SnackbarType type) const;
  // All of them, each with its kind, for a failure's text.
  QString all() const;
  void clear() { m_shown.clear(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QList<QPair<SnackbarType, QString>> m_shown;
};

}  // namespace velto::test

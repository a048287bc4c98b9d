#pragma once

#include <QObject>

namespace velto {

// The signal half of every state holder (templates cannot declare signals).
class BlocBase : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 Q_SIGNALS:
  // The state was replaced by a different one.
  void stateChanged();
};

}  // namespace velto

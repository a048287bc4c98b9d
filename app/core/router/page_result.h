#pragma once

#include <QObject>

#include <any>

namespace velto {

// What a pushed page hands back when it leaves the stack; `finished` is signalled (queued) once it
// has left, with `value` set when it was popped with a result.
class PageResult : public QObject {
  Q_OBJECT
 public:
  std::any value;

 Q_SIGNALS:
  void finished();
};

}  // namespace velto

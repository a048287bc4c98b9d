#pragma once

#include "engine/export.h"

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

namespace velto::engine {

// A failure answered by a channel: a missing channel, a method the handler does not know, or an
// error the handler reports. `code` is a short machine-readable word, `what()` a sentence.
class VELTO_ENGINE_EXPORT ChannelError : public std::runtime_error {
 public:
  ChannelError(QString code, const QString& message, QVariant details = {});
  const QString& code() const { return m_code; }
  const QVariant& details() const { return m_details; }

 private:
  QString m_code;
  QVariant m_details;
};

// Thrown by a handler for a method it does not serve.
VELTO_ENGINE_EXPORT ChannelError methodNotImplemented(const QString& channel, const QString& method);

// A handler receives the method name and its argument and answers asynchronously. Handlers are
// plain (non-capturing-coroutine) callables returning a task, usually forwarding to a member
// coroutine.
using MethodHandler = std::function<QCoro::Task<QVariant>(QString method, QVariant arguments)>;

// Routes method calls by channel name to the handler registered for that channel.
class VELTO_ENGINE_EXPORT Messenger : public QObject {
  Q_OBJECT
 public:
  explicit Messenger(QObject* parent = nullptr);

  // Registers (or, with an empty handler, removes) the handler of a channel.
  void setMethodCallHandler(const QString& channel, MethodHandler handler);
  bool hasHandler(const QString& channel) const;

  // Calls a method. The call always completes on a later turn of the event loop, like a message
  // crossing to native code, so handlers registered right after the caller started are found.
  QCoro::Task<QVariant> invoke(QString channel, QString method, QVariant arguments);

 private:
  QHash<QString, MethodHandler> m_handlers;
};

// A named channel bound to a messenger.
class VELTO_ENGINE_EXPORT MethodChannel {
 public:
  MethodChannel(Messenger* messenger, QString name);
  const QString& name() const { return m_name; }
  QCoro::Task<QVariant> invoke(QString method, QVariant arguments = {}) const;

 private:
  Messenger* m_messenger;
  QString m_name;
};

}  // namespace velto::engine

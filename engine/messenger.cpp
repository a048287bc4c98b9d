/*
 * Carries a method call from a named channel to its registered handler and reports routing
 * failures as ChannelError. MethodChannel::invoke adds its channel name and forwards to
 * Messenger::invoke, which yields to the event loop first and only then looks the handler up in
 * m_handlers. The handler's result or exception travels back through the awaited task.
 */
#include "engine/messenger.h"

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace velto::engine {

ChannelError::ChannelError(QString code, const QString& message, QVariant details)
    : std::runtime_error(message.toStdString()), m_code(std::move(code)), m_details(std::move(details)) {}

ChannelError methodNotImplemented(const QString& channel, const QString& method) {
  return ChannelError(QStringLiteral("not-implemented"),
                      QStringLiteral("The channel %1 has no method %2.").arg(channel, method));
}

Messenger::Messenger(QObject* parent) : QObject(parent) {}

void Messenger::setMethodCallHandler(const QString& channel, MethodHandler handler) {
  if (handler) {
    m_handlers.insert(channel, std::move(handler));
  } else {
    m_handlers.remove(channel);
  }
}

bool Messenger::hasHandler(const QString& channel) const { return m_handlers.contains(channel); }

QCoro::Task<QVariant> Messenger::invoke(QString channel, QString method, QVariant arguments) {
  // The Messenger may be destroyed while the call is suspended, so its members are reached only
  // through this guard afterwards.
  QPointer<Messenger> self(this);
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  if (!self) {
    throw ChannelError(QStringLiteral("shut-down"), QStringLiteral("The engine has shut down."));
  }
  const auto it = self->m_handlers.constFind(channel);
  if (it == self->m_handlers.constEnd()) {
    throw ChannelError(QStringLiteral("missing-channel"),
                       QStringLiteral("No plugin serves the channel %1.").arg(channel));
  }
  // Copy the handler: it may be replaced while the call is running.
  const MethodHandler handler = it.value();
  co_return co_await handler(std::move(method), std::move(arguments));
}

MethodChannel::MethodChannel(Messenger* messenger, QString name) : m_messenger(messenger), m_name(std::move(name)) {}

QCoro::Task<QVariant> MethodChannel::invoke(QString method, QVariant arguments) const {
  // This is a plain function, not a coroutine, so a null messenger throws at the call itself and
  // not when a task is awaited.
  if (!m_messenger) {
    throw ChannelError(QStringLiteral("missing-channel"),
                       QStringLiteral("No plugin serves the channel %1.").arg(m_name));
  }
  return m_messenger->invoke(m_name, std::move(method), std::move(arguments));
}

}  // namespace velto::engine

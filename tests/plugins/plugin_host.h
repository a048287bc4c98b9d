#pragma once

#include "engine/messenger.h"
#include "engine/plugin_registrar.h"
#include "support/await.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace velto::test {

// One plugin registered the way the runner does it: a messenger, a view and a registrar, then the
// plugin's registration entry point. Calls go through the plugin's channel.
class PluginHost {
 public:
  using RegisterFn = void (*)(engine::PluginRegistrar*);

  PluginHost(const char* registrationName, RegisterFn registerWith, QString channel)
      : m_channelName(std::move(channel)) {
    m_registrar =
        std::make_unique<engine::PluginRegistrar>(QString::fromLatin1(registrationName), &m_messenger, &m_view);
    registerWith(m_registrar.get());
  }
  ~PluginHost() {
    // The view goes first, like the engine's view before the messenger at shut-down.
    m_registrar.reset();
  }

  engine::Messenger* messenger() { return &m_messenger; }
  QWidget* view() { return &m_view; }
  engine::MethodChannel channel() { return engine::MethodChannel(&m_messenger, m_channelName); }

  QVariant call(const QString& method, const QVariant& arguments = {}) {
    return await(channel().invoke(method, arguments));
  }

  // The error a call fails with, or nothing when it succeeded.
  std::optional<engine::ChannelError> error(const QString& method, const QVariant& arguments = {}) {
    try {
      await(channel().invoke(method, arguments));
    } catch (const engine::ChannelError& failure) {
      return failure;
    }
    return std::nullopt;
  }

  template <typename Plugin>
  Plugin* plugin() {
    return m_messenger.findChild<Plugin*>();
  }

 private:
  engine::Messenger m_messenger;
  QWidget m_view;
  std::unique_ptr<engine::PluginRegistrar> m_registrar;
  QString m_channelName;
};

// A call that runs on while the test does something else. Its outcome lives on the heap, so a call
// left open by a failed test cannot write into a finished test's frame.
struct PendingCall {
  bool done = false;
  QVariant answer = QStringLiteral("unset");
};

namespace detail {
inline QCoro::Task<> runPending(engine::MethodChannel channel, QString method, QVariant arguments,
                                std::shared_ptr<PendingCall> pending) {
  try {
    pending->answer = co_await channel.invoke(std::move(method), std::move(arguments));
  } catch (const std::exception& error) {
    pending->answer = QStringLiteral("failed: %1").arg(QString::fromUtf8(error.what()));
  }
  pending->done = true;
}
}  // namespace detail

inline std::shared_ptr<PendingCall> startCall(engine::MethodChannel channel, QString method, QVariant arguments = {}) {
  auto pending = std::make_shared<PendingCall>();
  detail::runPending(std::move(channel), std::move(method), std::move(arguments), pending);
  return pending;
}

// Fails the current test unless the error is present and has the given code.
#define VELTO_EXPECT_ERROR(expr, expectedCode)                                       \
  do {                                                                               \
    const std::optional<::velto::engine::ChannelError> velto_error_ = (expr);        \
    QVERIFY2(velto_error_.has_value(), "the call succeeded but should have failed"); \
    QCOMPARE(velto_error_->code(), QString(expectedCode));                           \
  } while (false)

}  // namespace velto::test

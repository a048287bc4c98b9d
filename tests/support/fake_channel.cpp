/*
 * Answers the method calls of one messenger channel from tables the test fills in. Each call is
 * recorded first, then a planned failure is used up, and after that the registered answer runs.
 */
#include "support/fake_channel.h"

namespace velto::test {

FakeChannel::FakeChannel(engine::Messenger* messenger, QString channel)
    : m_messenger(messenger), m_channel(std::move(channel)) {
  m_messenger->setMethodCallHandler(m_channel, [this](QString method, QVariant arguments) {
    return handle(std::move(method), std::move(arguments));
  });
}

// The handler captures this object, so it must be removed here; the messenger has to outlive the
// channel.
FakeChannel::~FakeChannel() { m_messenger->setMethodCallHandler(m_channel, nullptr); }

void FakeChannel::on(const QString& method, Answer answer) { m_answers.insert(method, std::move(answer)); }

// Replaces what is left of an earlier plan for the method: 3 and then 1 fails one call, not four.
void FakeChannel::failNext(const QString& method, int count, QString code) {
  m_failures.insert(method, {count, std::move(code)});
}

int FakeChannel::callCount(const QString& method) const {
  int count = 0;
  for (const auto& call : m_calls) {
    count += call.first == method ? 1 : 0;
  }
  return count;
}

QCoro::Task<QVariant> FakeChannel::handle(QString method, QVariant arguments) {
  m_calls.append({method, arguments});
  auto failure = m_failures.find(method);
  // A used-up plan stays in the table with count 0 and is passed over.
  if (failure != m_failures.end() && failure->first > 0) {
    --failure->first;
    throw engine::ChannelError(failure->second, QStringLiteral("%1 failed").arg(method));
  }
  const auto answer = m_answers.constFind(method);
  if (answer == m_answers.constEnd()) {
    throw engine::methodNotImplemented(m_channel, method);
  }
  co_return (*answer)(arguments);
}

}  // namespace velto::test

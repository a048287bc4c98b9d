#pragma once

#include "engine/messenger.h"

#include <QHash>
#include <QList>
#include <QPair>

#include <functional>

namespace velto::test {

// An in-process stand-in for a plugin: serves one channel with synchronous answers per method and
// records every call. A method without an answer fails like a missing method of a real plugin.
class FakeChannel {
 public:
  using Answer = std::function<QVariant(const QVariant& arguments)>;

  FakeChannel(engine::Messenger* messenger, QString channel);
  ~FakeChannel();

  void on(const QString& method, Answer answer);
  // Fails the next `count` calls of `method` with the given error.
  void failNext(const QString& method, int count, QString code = QStringLiteral("error"));
  const QList<QPair<QString, QVariant>>& calls() const { return m_calls; }
  int callCount(const QString& method) const;
  void clearCalls() { m_calls.clear(); }

 private:
  QCoro::Task<QVariant> handle(QString method, QVariant arguments);

  engine::Messenger* m_messenger;
  QString m_channel;
  QHash<QString, Answer> m_answers;
  QHash<QString, QPair<int, QString>> m_failures;
  QList<QPair<QString, QVariant>> m_calls;
};

}  // namespace velto::test

/*
 * Both waits return at once if the awaited state already holds; otherwise they connect a
 * ReplyEndSignal, held in their own coroutine frame, to the reply and suspend until its first
 * signal settles it.
 */
#include "core/network/reply_wait.h"

#include "core/network/execute_with_timeout.h"

namespace velto {

namespace {

// Settles on the first of the reply's given signals or its deletion. Lives in the waiting frame.
class ReplyEndSignal {
 public:
  explicit ReplyEndSignal(QNetworkReply* reply) {
    // With m_signal as context object, the connection ends when the waiting frame does, so the
    // lambda cannot run on a dead `this`.
    QObject::connect(reply, &QNetworkReply::finished, &m_signal, [this] { m_signal.settle(); });
    QObject::connect(reply, &QObject::destroyed, &m_signal, [this] { m_signal.settle(); });
  }
  void alsoOn(QNetworkReply* reply, void (QNetworkReply::*signal)()) {
    QObject::connect(reply, signal, &m_signal, [this] { m_signal.settle(); });
  }
  QCoro::Task<> settled() {
    // Awaiting a signal emitted earlier would not resume, so a settled wait skips it.
    if (!m_signal.isSettled()) {
      co_await qCoro(&m_signal, &detail::RaceSignal::settled);
    }
  }

 private:
  detail::RaceSignal m_signal;
};

}  // namespace

QCoro::Task<> waitForReplyFinished(QPointer<QNetworkReply> reply) {
  if (!reply || reply->isFinished()) {
    co_return;
  }
  ReplyEndSignal end(reply.data());
  co_await end.settled();
}

QCoro::Task<> waitForReplyHeaders(QPointer<QNetworkReply> reply) {
  if (!reply || reply->isFinished() || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
    co_return;
  }
  ReplyEndSignal end(reply.data());
  end.alsoOn(reply.data(), &QNetworkReply::metaDataChanged);
  co_await end.settled();
}

}  // namespace velto

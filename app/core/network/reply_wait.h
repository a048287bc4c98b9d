#pragma once

#include <qcoro/qcorotask.h>
#include <QNetworkReply>
#include <QPointer>

namespace velto {

// Waits on a reply's signals without handing the wake-up to the reply. A signal awaited the usual
// way (qCoro(reply, &QNetworkReply::finished)) resumes its coroutine through an event queued on the
// reply, and that event dies with the reply: a network manager deletes every reply it still holds
// when it goes, finished or not, so a request whose client is torn down — even one whose answer has
// just come in — would never resume, and its coroutine frames would stay suspended for good. These
// queue the wake-up on an object of the waiting frame instead, and also resume when the reply is
// deleted unfinished; the caller then finds its QPointer empty.

// Resumes once the reply has finished, or has been deleted.
QCoro::Task<> waitForReplyFinished(QPointer<QNetworkReply> reply);

// Resumes once the response's status line and headers are in, the reply has finished, or it has
// been deleted.
QCoro::Task<> waitForReplyHeaders(QPointer<QNetworkReply> reply);

}  // namespace velto

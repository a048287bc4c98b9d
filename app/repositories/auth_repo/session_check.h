#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include <optional>

namespace velto {

class StorageService;

// Whether an answer naming user `userId`, asked while `askedUnder` was the stored access token, still
// belongs to the session signed in now: the same token is stored, or (the token was renewed on the
// way) the stored user is that user. A sign-out, or another person's sign-in, while the answer was
// on its way makes it an answer for an earlier session, and nothing belongs to a signed-out terminal.
// Such an answer is not written over, or after, the session signed in now.
QCoro::Task<bool> answerBelongsToSession(StorageService* storage, std::optional<QString> askedUnder, qint64 userId);

}  // namespace velto

/*
 * Decides with at most two storage reads whether a late answer still belongs to the current
 * session; the user id is read only when the token has changed.
 */
#include "repositories/auth_repo/session_check.h"

#include "core/services/storage_service.h"

namespace velto {

QCoro::Task<bool> answerBelongsToSession(StorageService* storage, std::optional<QString> askedUnder, qint64 userId) {
  const std::optional<QString> token = co_await storage->getAccessToken();
  if (!token || token->isEmpty()) {
    co_return false;
  }
  if (token == askedUnder) {
    co_return true;
  }
  const std::optional<qint64> signedIn = co_await storage->getUserId();
  co_return signedIn == userId;
}

}  // namespace velto

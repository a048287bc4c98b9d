#include "blocs/pos_session_bloc/pos_session_bloc.h"

#include "core/logging/log_categories.h"
#include "core/network/graphql_service.h"
#include "core/services/pos_mode_service.h"
#include "core/services/storage_service.h"
#include "repositories/auth_repo/auth_repo.h"

namespace velto {

PosSessionBloc::PosSessionBloc(QObject* parent) : Bloc(PosSessionInitial{}, parent) {}

PosSessionBloc::PosSessionBloc(AuthRepo& authRepo, GraphQLService& graphql, PosModeService& posMode,
                               StorageService& storage, QObject* parent)
    : Bloc(PosSessionInitial{}, parent),
      m_authRepo(&authRepo),
      m_graphql(&graphql),
      m_posMode(&posMode),
      m_storage(&storage) {
  on<CheckSession>(&PosSessionBloc::onCheckSession);
}

QString PosSessionBloc::maskEmail(const QString& email) {
  const qsizetype at = email.indexOf(QLatin1Char('@'));
  if (email.isEmpty()) {
    return email;
  }
  if (at <= 0) {
    return email.left(1) + QStringLiteral("***");
  }
  return email.left(1) + QStringLiteral("***") + email.mid(at);
}

QCoro::Task<> PosSessionBloc::onCheckSession(CheckSession) {
  QPointer self(this);
  emit(PosSessionChecking{});
  try {
    const bool posModeStored = co_await m_storage->isPosModeActive();
    if (!self) {
      co_return;
    }
    if (!posModeStored) {
      if (m_posMode) {
        m_posMode->togglePosMode(false);
      }
      emit(PosSessionNoSession{});
      co_return;
    }
    if (m_posMode) {
      m_posMode->togglePosMode(true);
    }
    const std::optional<QString> adminEmail = co_await m_storage->getPosAdminEmail();
    if (!self) {
      co_return;
    }
    if (adminEmail && !adminEmail->isEmpty()) {
      const std::optional<UserModel> user = co_await m_authRepo->getMe();
      if (!self) {
        co_return;
      }
      if (user) {
        if (m_posMode) {
          m_posMode->setStaff(*user);
        }
        emit(PosSessionActive{*user});
        co_return;
      }
    }
    if (m_posMode) {
      m_posMode->setStaff(std::nullopt);
    }
    const std::optional<QString> cart = co_await m_storage->getCartSnapshot();
    if (!self) {
      co_return;
    }
    emit(StaffLoginRequired{cart.has_value() && !cart->isEmpty(),
                            adminEmail ? std::optional<QString>(maskEmail(*adminEmail)) : std::nullopt});
  } catch (const std::exception& error) {
    qCWarning(lcPosSession) << "session check failed:" << error.what();
    if (!self) {
      co_return;
    }
    if (m_posMode) {
      m_posMode->setStaff(std::nullopt);
    }
    emit(StaffLoginRequired{false, std::nullopt});
  }
}

}  // namespace velto

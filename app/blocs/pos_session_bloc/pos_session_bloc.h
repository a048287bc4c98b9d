#pragma once

#include "blocs/pos_session_bloc/pos_session_event.h"
#include "blocs/pos_session_bloc/pos_session_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <qcoro/qcorotask.h>
#include <QPointer>

#include <optional>

namespace velto {

class AuthRepo;
class GraphQLService;
class PosCartStore;
class PosModeService;
class StorageService;

// The POS session of this terminal: whether POS mode is on and which staff member is signed in.
// The router's access redirect, the root listeners, the staff log-in screen, the owner's exit
// dialog and the profile screen's POS log-out read its state.
class PosSessionBloc : public Bloc<PosSessionEvent, PosSessionState> {
 public:
  static inline const QString kAdminSessionInvalid =
      QStringLiteral("Admin session is invalid. Please log in as admin first.");
  static inline const QString kInvalidCredentials = QStringLiteral("Invalid credentials");
  static inline const QString kNoBranchPermission = QStringLiteral("You do not have permission to access this branch.");
  static inline const QString kBranchCheckFailed = QStringLiteral("Could not verify branch permissions.");
  static inline const QString kLoginFallback = QStringLiteral("Failed to login staff");
  static inline const QString kInvalidPassword = QStringLiteral("Invalid password");
  static inline const QString kExitFallback = QStringLiteral("Failed to verify admin password");
  static const QString kGetBranchesDocument;

  // A state holder without services: it keeps the state it is given (tests of its readers).
  explicit PosSessionBloc(QObject* parent = nullptr);
  // `cart` may be null: then no cart is carried across a staff change.
  PosSessionBloc(AuthRepo& authRepo, GraphQLService& graphql, PosModeService& posMode, StorageService& storage,
                 PosCartStore* cart = nullptr, QObject* parent = nullptr);

  // "owner@example.com" -> "o****r@example.com"; "ab@x.io" -> "a*@x.io"; anything without
  // exactly one "@" or with a local part of one character is returned unchanged.
  static std::optional<QString> maskEmail(const std::optional<QString>& email);
  static QString maskEmail(const QString& email);

 private:
  QCoro::Task<> onCheckSession(CheckSession event);
  QCoro::Task<> onLoginStaff(LoginStaff event);
  QCoro::Task<> onLogoutStaff(LogoutStaff event);
  QCoro::Task<> onExitPosMode(ExitPosMode event);

  QCoro::Task<std::optional<QString>> adminEmail();
  QCoro::Task<bool> hasPendingCart();
  // The log-in page with the cart mark and the owner's masked account, as far as they can be read;
  // nothing once the guard stops holding.
  QCoro::Task<std::optional<StaffLoginRequired>> loginPage(AwaitGuard guard);
  // Signs the refused staff member out and returns to the log-in page with the reason shown.
  QCoro::Task<> refuseStaff(QString reason);
  // The stored cached user's e-mail, when one is stored and readable.
  QCoro::Task<std::optional<QString>> cachedUserEmail();

  AuthRepo* m_authRepo = nullptr;
  QPointer<GraphQLService> m_graphql;
  QPointer<PosModeService> m_posMode;
  StorageService* m_storage = nullptr;
  PosCartStore* m_cart = nullptr;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto

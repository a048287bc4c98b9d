/*
 * Runs the staff session of a POS terminal as a chain of storage, log-in and cart steps, each
 * handler ending in a state the screens can rest on. A check restores the session or asks for a
 * log-in, a staff log-in also verifies branch membership, a log-out keeps the cart for the next
 * person, and leaving the mode needs the owner's password when an owner's e-mail is known. The
 * owner's e-mail is recorded at the first staff log-in and cleared on a successful exit by
 * password. Handlers check their guard after each wait before they touch members or emit.
 */
#include "blocs/pos_session_bloc/pos_session_bloc.h"

#include "blocs/pos_session_bloc/pos_cart_store.h"
#include "core/json/json_fields.h"
#include "core/logging/log_categories.h"
#include "core/network/graphql_service.h"
#include "core/services/pos_mode_service.h"
#include "core/services/storage_service.h"
#include "core/utils/error_handler.h"
#include "repositories/auth_repo/auth_repo.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velto {

// Only the id of each returned branch is read here, to compare it with the terminal's selected
// branch.
const QString PosSessionBloc::kGetBranchesDocument = QStringLiteral(R"(query GetBranches($input: getBranchInput!) {
  getBranches(input: $input) {
    id
    name
    userId
    branchTypeId
    address
    description
    phone
    latitude
    longitude
    logo
    createdAt
    updatedAt
  }
})");

// Registers no handlers and leaves the service pointers null, so events are not processed by the
// handlers below.
PosSessionBloc::PosSessionBloc(QObject* parent) : Bloc(PosSessionInitial{}, parent) {}

// The POS mode service is held through a QPointer, which turns null when the service is destroyed;
// that is why each use of it below is preceded by a check.
PosSessionBloc::PosSessionBloc(AuthRepo& authRepo, GraphQLService& graphql, PosModeService& posMode,
                               StorageService& storage, PosCartStore* cart, QObject* parent)
    : Bloc(PosSessionInitial{}, parent),
      m_authRepo(&authRepo),
      m_graphql(&graphql),
      m_posMode(&posMode),
      m_storage(&storage),
      m_cart(cart) {
  on<CheckSession>(&PosSessionBloc::onCheckSession);
  on<LoginStaff>(&PosSessionBloc::onLoginStaff);
  on<LogoutStaff>(&PosSessionBloc::onLogoutStaff);
  on<ExitPosMode>(&PosSessionBloc::onExitPosMode);
}

QString PosSessionBloc::maskEmail(const QString& email) {
  const QStringList parts = email.split(QLatin1Char('@'));
  if (parts.size() != 2) {
    return email;
  }
  const QString& local = parts[0];
  if (local.size() <= 1) {
    return email;
  }
  if (local.size() == 2) {
    return local.left(1) + QStringLiteral("*@") + parts[1];
  }
  return local.left(1) + QStringLiteral("****") + local.right(1) + QLatin1Char('@') + parts[1];
}

std::optional<QString> PosSessionBloc::maskEmail(const std::optional<QString>& email) {
  if (!email) {
    return std::nullopt;
  }
  return maskEmail(*email);
}

// A missing entry, text that is not a JSON object and an "email" that is not a string all give no
// value instead of an error; only a failing storage read can throw.
QCoro::Task<std::optional<QString>> PosSessionBloc::cachedUserEmail() {
  const std::optional<QString> cached = co_await m_storage->getCachedUser();
  if (!cached) {
    co_return std::nullopt;
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(cached->toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    co_return std::nullopt;
  }
  const QJsonValue email = document.object().value(QStringLiteral("email"));
  co_return email.isString() ? std::optional<QString>(email.toString()) : std::nullopt;
}

// The result is masked and meant for display. Leaving POS mode needs the full address and
// therefore reads the storage itself.
QCoro::Task<std::optional<QString>> PosSessionBloc::adminEmail() {
  std::optional<QString> email = co_await m_storage->getPosAdminEmail();
  if (!email) {
    email = co_await cachedUserEmail();
  }
  co_return maskEmail(email);
}

QCoro::Task<bool> PosSessionBloc::hasPendingCart() {
  if (!m_cart) {
    co_return false;
  }
  co_return PosCartStore::hasItems(co_await m_cart->pendingSnapshot());
}

// Restores the session from what is stored. Without the stored mode flag there is no session; with
// it, the signed-in user is asked for only if an owner's e-mail is stored, and no user means the
// log-in page. An exception at any step also leads to the log-in page, not to the state without a
// session.
QCoro::Task<> PosSessionBloc::onCheckSession(CheckSession) {
  const AwaitGuard guard = m_awaits.guard();
  emit(PosSessionChecking{});
  try {
    const bool posModeStored = co_await m_storage->isPosModeActive();
    if (!guard) {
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
    const std::optional<QString> storedAdmin = co_await m_storage->getPosAdminEmail();
    if (!guard) {
      co_return;
    }
    const bool pending = co_await hasPendingCart();
    if (!guard) {
      co_return;
    }
    std::optional<UserModel> user;
    // Without a recorded owner the user stays empty, so the check ends at the log-in page without
    // asking the server who is signed in.
    if (storedAdmin) {
      user = co_await m_authRepo->getMe();
      if (!guard) {
        co_return;
      }
    }
    if (user) {
      if (m_posMode) {
        m_posMode->setStaff(*user);
      }
      emit(PosSessionActive{*user});
      co_return;
    }
    if (m_posMode) {
      m_posMode->setStaff(std::nullopt);
    }
    const std::optional<QString> admin = co_await adminEmail();
    if (!guard) {
      co_return;
    }
    emit(StaffLoginRequired{pending, admin});
    co_return;
  } catch (const std::exception& error) {
    qCWarning(lcPosSession) << "session check failed:" << ErrorHandler::typeName(error);
  }
  if (!guard) {
    co_return;
  }
  if (const std::optional<StaffLoginRequired> page = co_await loginPage(guard)) {
    emit(*page);
  }
}

// The fields are filled one by one, so a failure in the second read still keeps the cart mark from
// the first. An empty result means only that the guard stopped holding; a read error still gives a
// page.
QCoro::Task<std::optional<StaffLoginRequired>> PosSessionBloc::loginPage(AwaitGuard guard) {
  StaffLoginRequired page;
  try {
    page.hasPendingCart = co_await hasPendingCart();
    if (!guard) {
      co_return std::nullopt;
    }
    page.adminEmail = co_await adminEmail();
  } catch (const std::exception& error) {
    // What the log-in page shows beside the form; nothing more to tell.
    qCInfo(lcPosSession).noquote() << "the log-in page goes without the cart mark or the owner's account:"
                                   << ErrorHandler::forLog(error);
  }
  if (!guard) {
    co_return std::nullopt;
  }
  co_return page;
}

QCoro::Task<> PosSessionBloc::refuseStaff(QString reason) {
  const AwaitGuard guard = m_awaits.guard();
  co_await m_authRepo->logout();
  if (!guard) {
    co_return;
  }
  // The page is prepared before anything is emitted, so the refusal and the page follow each other
  // without a wait between them and the page is the state that remains.
  const std::optional<StaffLoginRequired> page = co_await loginPage(guard);
  if (!page) {
    co_return;
  }
  emit(PosSessionStaffLoginFailed{reason});
  emit(*page);
}

// Records the owner if needed, logs the staff member in, checks the branch and only then activates
// the session. Refusals and exceptions are collected as a text and handled at the end. The one
// exception is a terminal with neither an owner's e-mail nor a cached user, which gets an error
// state before any log-in is tried.
QCoro::Task<> PosSessionBloc::onLoginStaff(LoginStaff event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(PosSessionAuthenticating{});
  std::optional<QString> refusal;
  try {
    // The owner who set the terminal in POS mode: their e-mail ends it later.
    if (!(co_await m_storage->getPosAdminEmail())) {
      if (!guard) {
        co_return;
      }
      // Read before the staff log-in, while the cached user is still the one from before it.
      const std::optional<QString> cached = co_await m_storage->getCachedUser();
      if (!guard) {
        co_return;
      }
      if (!cached) {
        emit(PosSessionError{kAdminSessionInvalid});
        co_return;
      }
      const QJsonObject owner = json::parseObject(cached->toUtf8(), QStringLiteral("The cached user"));
      const QJsonValue email = owner.value(QStringLiteral("email"));
      if (email.isString()) {
        co_await m_storage->savePosAdminEmail(email.toString());
        if (!guard) {
          co_return;
        }
      }
    }
    // Covers the case where an owner's e-mail was already stored, which skips the checks inside
    // the block above.
    if (!guard) {
      co_return;
    }

    const AuthModel auth = co_await m_authRepo->login(event.email, event.password);
    if (!guard) {
      co_return;
    }
    if (!auth.accessToken || !auth.user) {
      refusal = kInvalidCredentials;
    } else {
      const UserModel staff = *auth.user;
      const std::optional<qint64> branchId = co_await m_storage->getSelectedBranch();
      if (!guard) {
        co_return;
      }
      const bool posMode = co_await m_storage->isPosModeActive();
      if (!guard) {
        co_return;
      }
      if (branchId) {
        std::optional<QJsonObject> data;
        // Tells a failed query from one that answered without data: the first is reported as a
        // check that could not be made, the second as an empty branch list and so as missing
        // permission.
        bool queried = false;
        try {
          QJsonObject input;
          input.insert(QStringLiteral("perPage"), 100);
          QJsonObject variables;
          variables.insert(QStringLiteral("input"), input);
          data = co_await m_graphql->query(kGetBranchesDocument, variables);
          queried = true;
        } catch (const std::exception& error) {
          qCInfo(lcPosSession) << "the staff member's branches could not be read:" << ErrorHandler::typeName(error);
        }
        if (!guard) {
          co_return;
        }
        if (!queried) {
          refusal = kBranchCheckFailed;
        } else {
          const QJsonArray branches = data ? data->value(QStringLiteral("getBranches")).toArray() : QJsonArray();
          qCDebug(lcPosSession) << "the staff member belongs to" << branches.size() << "branches";
          // With branch 7 selected, an answer listing branches 3 and 9 leaves this false and the
          // log-in is refused.
          bool member = false;
          for (const QJsonValue& branch : branches) {
            const QJsonValue id = branch.toObject().value(QStringLiteral("id"));
            if (json::wholeNumber<qint64>(id) == *branchId) {
              member = true;
              break;
            }
          }
          if (!member) {
            refusal = kNoBranchPermission;
          }
        }
      } else if (posMode) {
        // A terminal in POS mode always works for one branch; without it nobody's membership can
        // be checked, so nobody is let in.
        refusal = kBranchCheckFailed;
      }
      if (!refusal) {
        // The stored flag comes first: if writing it throws, the in-memory mode and staff are
        // still unchanged and the log-in is refused.
        co_await m_storage->setPosModeActive(true);
        if (!guard) {
          co_return;
        }
        if (m_posMode) {
          m_posMode->togglePosMode(true);
          m_posMode->setStaff(staff);
        }
        emit(PosSessionActive{staff});
        co_return;
      }
    }
  } catch (const std::exception& error) {
    refusal = ErrorHandler::formatError(error, kLoginFallback);
  }
  // The refusal is awaited here because C++ does not allow co_await inside a catch handler.
  if (!guard || !refusal) {
    co_return;
  }
  co_await refuseStaff(*refusal);
}

QCoro::Task<> PosSessionBloc::onLogoutStaff(LogoutStaff) {
  const AwaitGuard guard = m_awaits.guard();
  // While the lock page is up (nobody signed in, or the next staff member signing in), a log-out
  // has nothing to end: a refused request of the last staff member ends their session once more,
  // and its server log-out and token clearing would end the session the next log-in has just stored.
  const PosSessionState& current = state();
  if (std::holds_alternative<StaffLoginRequired>(current) ||
      std::holds_alternative<PosSessionAuthenticating>(current) ||
      std::holds_alternative<PosSessionStaffLoginFailed>(current)) {
    qCDebug(lcPosSession) << "staff log-out while the lock page is up; nothing to end";
    co_return;
  }
  // The cart is saved before the log-out, and the page built at the end reads the stored copy, so
  // its mark includes this cart. A failed save is only logged and does not keep the staff member
  // signed in.
  if (m_cart) {
    try {
      co_await m_cart->saveCurrentIfAny();
    } catch (const std::exception& error) {
      qCWarning(lcPosSession) << "the cart could not be kept for the next staff member:"
                              << ErrorHandler::typeName(error);
    }
    if (!guard) {
      co_return;
    }
  }
  co_await m_authRepo->logout();
  if (!guard) {
    co_return;
  }
  // Only the staff member is removed; POS mode itself stays on for the next log-in.
  if (m_posMode) {
    m_posMode->setStaff(std::nullopt);
  }
  if (const std::optional<StaffLoginRequired> page = co_await loginPage(guard)) {
    emit(*page);
  }
}

QCoro::Task<> PosSessionBloc::onExitPosMode(ExitPosMode event) {
  const AwaitGuard guard = m_awaits.guard();
  // A copy, not a reference, because it has to outlast the states emitted below and is emitted
  // again if the exit fails.
  const PosSessionState before = state();
  emit(PosSessionExiting{});
  QString failure;
  try {
    std::optional<QString> ownerEmail = co_await m_storage->getPosAdminEmail();
    if (!guard) {
      co_return;
    }
    if (!ownerEmail) {
      ownerEmail = co_await cachedUserEmail();
      if (!guard) {
        co_return;
      }
      if (!ownerEmail) {
        // Nobody's password can end the mode: it ends, and the terminal is signed out.
        co_await m_storage->setPosModeActive(false);
        if (!guard) {
          co_return;
        }
        if (m_posMode) {
          m_posMode->setStaff(std::nullopt);
        }
        co_await m_authRepo->logout();
        if (!guard) {
          co_return;
        }
        emit(PosSessionNoSession{});
        co_return;
      }
    }
    // The password is checked by an ordinary log-in with the owner's e-mail; an answer without a
    // token, or with an empty one, counts as a wrong password.
    const AuthModel auth = co_await m_authRepo->login(*ownerEmail, event.adminPassword);
    if (!guard) {
      co_return;
    }
    if (!auth.accessToken || auth.accessToken->isEmpty()) {
      failure = kInvalidPassword;
    } else {
      co_await m_storage->setPosModeActive(false);
      if (!guard) {
        co_return;
      }
      // A staff log-in keeps an e-mail that is already stored, so it has to go here for the next
      // use of POS mode to record its own owner.
      co_await m_storage->clearPosAdminEmail();
      if (!guard) {
        co_return;
      }
      if (m_posMode) {
        m_posMode->setStaff(std::nullopt);
      }
      emit(PosSessionNoSession{});
      co_return;
    }
  } catch (const std::exception& error) {
    failure = ErrorHandler::formatError(error, kExitFallback);
  }
  if (!guard) {
    co_return;
  }
  // The failure is emitted first and the earlier state after it: from an active session the
  // sequence is exiting, exit failed, active again, so the staff member can carry on.
  emit(PosSessionExitFailed{failure});
  emit(before);
}

}  // namespace velto

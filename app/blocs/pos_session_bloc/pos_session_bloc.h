#pragma once

#include "blocs/pos_session_bloc/pos_session_event.h"
#include "blocs/pos_session_bloc/pos_session_state.h"
#include "core/bloc/bloc.h"

#include <QPointer>

namespace velto {

class AuthRepo;
class GraphQLService;
class PosModeService;
class StorageService;

// The POS session of this terminal: whether a staff member is signed in. The router's access
// redirect and the root listeners read its state.
//
// Built over its services it answers CheckSession (determines the session from the stored POS
// flag). Staff log-in, staff log-out and leaving POS mode belong to the account code and are not
// handled here yet.
class PosSessionBloc : public Bloc<PosSessionEvent, PosSessionState> {
 public:
  // A state holder without services: it keeps the state it is given (tests of its readers).
  explicit PosSessionBloc(QObject* parent = nullptr);
  PosSessionBloc(AuthRepo& authRepo, GraphQLService& graphql, PosModeService& posMode, StorageService& storage,
                 QObject* parent = nullptr);

  // "owner@example.com" -> "o***@example.com"; a text without "@" keeps only its first character.
  static QString maskEmail(const QString& email);

 private:
  QCoro::Task<> onCheckSession(CheckSession event);

  AuthRepo* m_authRepo = nullptr;
  QPointer<GraphQLService> m_graphql;
  QPointer<PosModeService> m_posMode;
  StorageService* m_storage = nullptr;
};

}  // namespace velto

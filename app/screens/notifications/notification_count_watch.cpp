/*
 * Turns the notification bloc's state changes into a signal sent just when the unread count
 * differs from the last one seen, and reads zero once the bloc is gone.
 */
#include "screens/notifications/notification_count_watch.h"

#include "blocs/notification_bloc/notification_bloc.h"

namespace velto {

NotificationBlocCountWatch::NotificationBlocCountWatch(NotificationBloc& bloc, QObject* parent)
    : NotificationCountWatch(parent), m_bloc(&bloc), m_count(bloc.unreadCount()) {
  connect(&bloc, &BlocBase::stateChanged, this, [this] {
    const int count = m_bloc ? m_bloc->unreadCount() : 0;
    if (count != m_count) {
      m_count = count;
      Q_EMIT countChanged();
    }
  });
}

int NotificationBlocCountWatch::unreadCount() const { return m_bloc ? m_bloc->unreadCount() : 0; }

}  // namespace velto

#pragma once

#include "widgets/shell_sources.h"

#include <QPointer>

namespace velto {

class NotificationBloc;

// What the app-bar bell sees of the application-wide notification list: its unread count.
class NotificationBlocCountWatch : public NotificationCountWatch {
  Q_OBJECT
 public:
  explicit NotificationBlocCountWatch(NotificationBloc& bloc, QObject* parent = nullptr);
  int unreadCount() const override;

 private:
  QPointer<NotificationBloc> m_bloc;
  int m_count = 0;
};

}  // namespace velto

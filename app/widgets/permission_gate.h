#pragma once

#include "enums/app_permission.h"

#include <QPointer>
#include <QWidget>

namespace velto {

class RbacBloc;

// Wraps a control that needs one permission. With the permission the control works as usual;
// without it (also while the permissions load or after they failed) the control looks the same but
// takes no input, and a click anywhere on it explains the refusal with PermissionDialog. The gate
// follows every new state of RbacBloc.
class PermissionGate : public QWidget {
  Q_OBJECT
 public:
  PermissionGate(RbacBloc& rbac, AppPermission permission, QWidget* child, QWidget* parent = nullptr);

  AppPermission permission() const { return m_permission; }
  QWidget* child() const { return m_child; }
  // Whether the control currently works.
  bool isGranted() const { return m_granted; }

 Q_SIGNALS:
  // A click was refused and the dialog opened.
  void refused();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void update();
  void watch(QWidget* widget);

  QPointer<RbacBloc> m_rbac;
  AppPermission m_permission;
  QPointer<QWidget> m_child;
  QWidget* m_shield = nullptr;
  bool m_granted = false;
};

}  // namespace velto

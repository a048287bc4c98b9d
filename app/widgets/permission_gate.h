#pragma once

#include "core/bloc/bloc_base.h"
#include "core/bloc/permission_source.h"
#include "enums/app_permission.h"

#include <QPointer>
#include <QWidget>

namespace velto {

// Wraps a control that needs one permission. With the permission the control works as usual;
// without it (also while the permissions load or after they failed) the control looks the same but
// takes no input, and a click anywhere on it explains the refusal with PermissionDialog. The gate
// follows every change its permission source announces.
class PermissionGate : public QWidget {
  Q_OBJECT
 public:
  PermissionGate(PermissionSource& source, AppPermission permission, QWidget* child, QWidget* parent = nullptr);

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

  PermissionSource* m_source;
  // The source's state holder; once it is gone nothing is granted.
  QPointer<BlocBase> m_changes;
  AppPermission m_permission;
  QPointer<QWidget> m_child;
  QWidget* m_shield = nullptr;
  bool m_granted = false;
};

}  // namespace velto

#pragma once

#include "blocs/device_registration_bloc/device_registration_bloc.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace velto {

struct AppContext;
class DeviceRegistrationBloc;
class IconButton;
class PrimaryButton;

// "/device-gate": leads this terminal through registration and activation as the branch's billing
// device. One view per state of the application-wide DeviceRegistrationBloc; it never navigates by
// itself except "Done", which closes it.
class DeviceGateScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Device Setup");

  DeviceGateScreen(AppContext& context, qint64 branchId, QWidget* parent = nullptr);

  // The title of the view shown ("Register Device", "Registration Successful", …), or the
  // progress text while one runs.
  QString viewTitle() const { return m_viewTitle; }
  // The primary button of the view shown, if any.
  PrimaryButton* primaryButton() const { return m_primary; }
  QWidget* view() const { return m_view; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  void setView(QWidget* view, const QString& title);
  QWidget* progressView(const QString& text);
  QWidget* messageView(const QString& title, const QString& message, const QColor& titleColor);

  AppContext& m_context;
  qint64 m_branchId;
  QPointer<DeviceRegistrationBloc> m_bloc;
  QVBoxLayout* m_holder = nullptr;
  QPointer<QWidget> m_view;
  QString m_viewTitle;
  PrimaryButton* m_primary = nullptr;
  IconButton* m_back = nullptr;
  int m_renderedKind = -1;
};

}  // namespace velto

#pragma once

#include "blocs/devices_bloc/devices_bloc.h"
#include "core/utils/await_guard.h"
#include "models/billing_device_model/billing_device_model.h"
#include "widgets/app_confirm_dialog.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace velto {

struct AppContext;
class DevicesBloc;
class ListPage;
class PrimaryButton;

// One device of the devices page: name, status badge, actions, type and prefix, last sync and
// serial.
class DeviceCard : public QWidget {
  Q_OBJECT
 public:
  DeviceCard(const BillingDeviceModel& device, QWidget* parent = nullptr);

  const BillingDeviceModel& device() const { return m_device; }
  // The actions the card offers ("mark_ready", "suspend"), in order; empty without a menu.
  QStringList actions() const;
  QWidget* menuButton() const { return m_menu; }
  QColor badgeColor() const { return m_badgeColor; }

  // "yyyy-MM-dd HH:mm" in the zone the timestamp carries, "Never" when absent or empty.
  static QString lastSyncedText(const std::optional<QString>& lastSyncAt);

 Q_SIGNALS:
  void actionChosen(const QString& action);

 private:
  BillingDeviceModel m_device;
  QWidget* m_menu = nullptr;
  QColor m_badgeColor;
};

// "/devices": this terminal's billing device of a branch as the server knows it; register, make
// active, suspend.
class DevicesScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Branch Devices");
  static inline const QString kEmpty = QStringLiteral("No registered devices found");

  DevicesScreen(AppContext& context, qint64 branchId, QWidget* parent = nullptr);

  DevicesBloc& bloc() const { return *m_bloc; }
  QList<DeviceCard*> cards() const;
  QWidget* addButton() const { return m_add; }
  PrimaryButton* registerThisButton() const { return m_registerThis; }
  ListPage* listPage() const { return m_page; }

  void makeActive(const QString& deviceId);
  void suspend(const QString& deviceId);
  void openRegistrationDialog();
  void refresh();

 private:
  void render();
  QCoro::Task<> makeActiveFlow(QString deviceId);
  // Opens the dialog of `options`, named `name`, over the screen. Its confirm asks `event` what to
  // send: nothing keeps the dialog open; an event closes it and goes to the devices holder.
  void openDeviceDialog(AppConfirmDialog::Options options, const QString& name,
                        std::function<std::optional<DevicesEvent>()> event);
  QCoro::Task<> registerThisDevice();

  AppContext& m_context;
  qint64 m_branchId;
  QPointer<DevicesBloc> m_bloc;
  ListPage* m_page = nullptr;
  PrimaryButton* m_registerThis = nullptr;
  QWidget* m_add = nullptr;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto

/*
 * Takes a device through registration and activation for one branch, showing one view for each
 * state of the bloc. The constructor adds a readiness check; from then on each state change calls
 * render(), which builds a new view and passes it to setView() to replace the old one. Buttons do
 * not change the view themselves: they add an event to the bloc, whose next state brings the next
 * view, or they call the router. What the user has typed lives in the view's widgets, so it is
 * lost when the view is replaced.
 */
#include "screens/devices/device_gate_screen.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"

#include "blocs/device_registration_bloc/device_registration_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "themes/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/custom_text_field.h"
#include "widgets/icon_button.h"
#include "widgets/kit_layout.h"
#include "widgets/pos_ui.h"
#include "widgets/primary_button.h"
#include "widgets/vertical_scroll_area.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

using namespace device_registration;

DeviceGateScreen::DeviceGateScreen(AppContext& context, qint64 branchId, QWidget* parent)
    : QWidget(parent), m_context(context), m_branchId(branchId) {
  setObjectName(QStringLiteral("DeviceGateScreen"));
  pos_ui::paintWhite(this);
  m_bloc = &m_context.providers.read<DeviceRegistrationBloc>();
  auto* layout = kit::flushColumn(this);
  // Back to the page that opened it (a set-up left for later); the title stays centred.
  m_back = new IconButton(AppIcon::ArrowBack, AppTheme::onSurface, 22);
  m_back->setObjectName(QStringLiteral("device_gate_back"));
  m_back->setAccessibleName(QStringLiteral("Back"));
  m_back->setVisible(false);
  kit::TitleBarLook look = kit::pageBarLook(QString(), 56, QMargins(12, 4, 12, 4), 20);
  look.centredTitle = true;
  layout->addWidget(kit::titleBar(
                        kTitle, look, m_back, [this] { m_context.router.pop(); }, this)
                        .widget);

  auto* scroll = framelessScrollArea(this);
  auto* holder = new QWidget(scroll);
  pos_ui::paintWhite(holder);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(24, 24, 24, 24);
  auto* body = new QWidget(holder);
  // The body takes most of the width on a narrow window and stops growing at 600. On a wide one
  // the rest goes to the equal stretches at its sides, which keeps it centred.
  body->setMaximumWidth(600);
  m_holder = new QVBoxLayout(body);
  m_holder->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  row->addWidget(body, 10);
  row->addStretch(1);
  scroll->setWidget(holder);
  layout->addWidget(scroll, 1);

  connect(m_bloc, &BlocBase::stateChanged, this, &DeviceGateScreen::render);
  // The present state is drawn first, so the page is not blank while the check runs. The signal is
  // already connected by then, so the states that the check leads to are drawn as they come.
  render();
  m_bloc->add(CheckDeviceReadiness{m_branchId});
}

void DeviceGateScreen::setView(QWidget* view, const QString& title) {
  // The keyboard on the view replaced (its Retry pressed, say) goes to the new one, not to the next
  // control of the window.
  const bool keyboard = kit::letGoOfKeyboard(m_view);
  if (m_view) {
    // A press on one of the old view's buttons may be what led here, so the view is not deleted on
    // the spot but once control is back in the event loop. Until then it is still in the layout,
    // and hiding it stops it from taking up room beside the new one.
    m_view->hide();
    m_view->deleteLater();
  }
  m_view = view;
  m_viewTitle = title;
  // Views are built without a parent; adding one to this layout gives it to the body widget, which
  // owns it from here on.
  m_holder->addWidget(view);
  // Shown before the keyboard is passed on, because a hidden widget does not get the focus until
  // it is shown.
  view->show();
  if (keyboard) {
    kit::giveKeyboard(view, view);
  }
}

QWidget* DeviceGateScreen::progressView(const QString& text) {
  kit::SpinnerLook look;
  look.caption = text;
  look.top = 80;
  return kit::spinnerView(nullptr, QString(), look);
}

// Returns a view without a parent, which the caller completes and hands to setView() or to another
// layout. Its layout is a QVBoxLayout, and render() depends on that: it casts to this type and
// appends its own labels and buttons below the text. An empty message adds no label, so no gap is
// left for it.
QWidget* DeviceGateScreen::messageView(const QString& title, const QString& message, const QColor& titleColor) {
  auto* view = new QWidget();
  auto* column = new QVBoxLayout(view);
  column->setSpacing(12);
  column->addSpacing(40);
  QLabel* heading = kit::text(title, AppTheme::font(22, QFont::Bold), titleColor, view, true);
  heading->setAlignment(Qt::AlignCenter);
  column->addWidget(heading);
  if (!message.isEmpty()) {
    QLabel* text = kit::text(message, AppTheme::font(14), AppTheme::mutedText, view, true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
  }
  column->addSpacing(12);
  return view;
}

void DeviceGateScreen::render() {
  if (!m_bloc) {
    return;
  }
  const DeviceRegistrationState state = m_bloc->state();
  // The button belongs to the view about to be replaced. The progress views set no new one, so
  // without this reset the pointer would outlive its button.
  m_primary = nullptr;
  // The button handlers below keep this QPointer instead of the screen. It turns null when the
  // bloc is destroyed, and a press after that does nothing.
  QPointer<DeviceRegistrationBloc> bloc = m_bloc;
  if (std::holds_alternative<Initial>(state)) {
    setView(progressView(QStringLiteral("Initializing...")), QStringLiteral("Initializing..."));
  } else if (std::holds_alternative<Checking>(state)) {
    setView(progressView(QStringLiteral("Checking device status...")), QStringLiteral("Checking device status..."));
  } else if (std::holds_alternative<Registering>(state)) {
    setView(progressView(QStringLiteral("Registering device...")), QStringLiteral("Registering device..."));
  } else if (std::holds_alternative<Activating>(state)) {
    setView(progressView(QStringLiteral("Activating device...")), QStringLiteral("Activating device..."));
  } else if (const auto* missing = std::get_if<ProfileMissing>(&state)) {
    const QString title = QStringLiteral("Billing Profile Missing");
    // A state that brings no message of its own gets the bloc's standard text, so the view has an
    // explanation in either case.
    QWidget* view =
        messageView(title, missing->message.isEmpty() ? DeviceRegistrationBloc::kProfileMissing : missing->message,
                    AppTheme::onSurface);
    const qint64 branchId = m_branchId;
    Navigator* router = &m_context.router;
    m_primary = pos_ui::primary(
        QStringLiteral("Set Up Billing Profile"),
        [router, branchId] {
          router->push(QStringLiteral("/setup-branch-billing-profile"), static_cast<int>(branchId));
        },
        view);
    view->layout()->addWidget(m_primary);
    setView(view, title);
  } else if (std::holds_alternative<RegistrationRequired>(state)) {
    const QString title = QStringLiteral("Register Device");
    QWidget* view = messageView(
        title,
        QStringLiteral("This device needs to be registered with the billing system before it can be used for POS."),
        AppTheme::onSurface);
    // The cast holds because messageView() gives its widget a QVBoxLayout; the plain QLayout
    // pointer has no addSpacing().
    auto* column = static_cast<QVBoxLayout*>(view->layout());
    auto* name =
        kit::textField(QStringLiteral("gate_device_name"),
                       {.label = QStringLiteral("Device Name"), .hint = QStringLiteral("e.g. Main Counter POS")}, view);
    column->addWidget(name);
    column->addWidget(kit::text(QStringLiteral("A memorable name to identify this POS machine."), AppTheme::font(12),
                                AppTheme::mutedText, view));
    auto* offline = new QCheckBox(QStringLiteral("Enable Offline Billing"), view);
    offline->setObjectName(QStringLiteral("gate_offline"));
    column->addWidget(offline);
    column->addWidget(kit::text(QStringLiteral("Allow this device to issue bills even when internet is disconnected."),
                                AppTheme::font(12), AppTheme::mutedText, view, true));
    PrimaryButton* submit = pos_ui::primary(QStringLiteral("Register Device"), {}, view);
    submit->setObjectName(QStringLiteral("gate_register"));
    // Sets or removes the button's handler according to the name. Spaces alone do not count: "  "
    // trims to nothing and leaves the button without a handler, while "Main Counter" gives it one.
    const auto update = [submit, name, offline, bloc] {
      if (name->text().trimmed().isEmpty()) {
        submit->setOnPressed({});
      } else {
        // The name and the checkbox are read when the button is pressed, not when the handler is
        // set. That is why the checkbox needs no connection of its own.
        submit->setOnPressed([name, offline, bloc] {
          if (bloc) {
            bloc->add(device_registration::RegisterDevice{name->text(), offline->isChecked()});
          }
        });
      }
    };
    connect(name, &TextFieldBase::textEdited, submit, update);
    // Unlike a signal for typing alone, textChanged also comes when code sets the text. The submit
    // button is the context of both connections, so they end with it.
    connect(name->lineEdit(), &QLineEdit::textChanged, submit, update);
    // No signal has come yet for the field as it was built, so the button's first state is set by
    // hand.
    update();
    column->addSpacing(8);
    column->addWidget(submit);
    m_primary = submit;
    setView(view, title);
    // Comes after setView(), so that the cursor ends up in the name field even when setView() has
    // just passed the keyboard to the view as a whole.
    name->lineEdit()->setFocus(Qt::OtherFocusReason);
  } else if (std::holds_alternative<ReRegistrationRequired>(state)) {
    const QString title = QStringLiteral("Terminal Credentials Out of Sync");
    QWidget* view =
        messageView(title,
                    QStringLiteral("This terminal was previously registered but its local secure credentials "
                                   "could not be loaded. Please re-register this device to restore billing "
                                   "capabilities."),
                    AppTheme::onSurface);
    // The press registers nothing by itself. It adds RequireRegistration, and the view that
    // follows depends on the state the bloc answers with.
    m_primary = pos_ui::primary(
        QStringLiteral("Re-register Device"),
        [bloc] {
          if (bloc) {
            bloc->add(RequireRegistration{});
          }
        },
        view);
    view->layout()->addWidget(m_primary);
    setView(view, title);
  } else if (const auto* pending = std::get_if<ActivationPending>(&state)) {
    const QString title = QStringLiteral("Registration Successful");
    QWidget* view = messageView(title, QString(), AppTheme::onSurface);
    auto* column = static_cast<QVBoxLayout*>(view->layout());
    // Copied because `pending` points into the local state, which ends with this call, while the
    // button needs the device when it is pressed.
    const BillingDeviceModel device = pending->device;
    QLabel* nameLine = kit::text(QStringLiteral("Device: ") + device.deviceName, AppTheme::font(15, QFont::DemiBold),
                                 AppTheme::onSurface, view);
    nameLine->setAlignment(Qt::AlignCenter);
    column->addWidget(nameLine);
    // Prefix and id are joined by a hyphen: prefix "AB" and id "7" read "ID: AB-7".
    QLabel* idLine = kit::text(QStringLiteral("ID: ") + device.devicePrefix + QStringLiteral("-") + device.deviceId,
                               AppTheme::font(14), AppTheme::mutedText, view);
    idLine->setObjectName(QStringLiteral("gate_device_id"));
    idLine->setAlignment(Qt::AlignCenter);
    column->addWidget(idLine);
    QLabel* text = kit::text(QStringLiteral("Your device is registered but pending acknowledgment. Please confirm to "
                                            "mark it ready for POS use."),
                             AppTheme::font(14), AppTheme::mutedText, view, true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    m_primary = pos_ui::primary(
        QStringLiteral("Make Active"),
        [bloc, device] {
          if (bloc) {
            bloc->add(device_registration::MarkDeviceReady{device});
          }
        },
        view);
    m_primary->setObjectName(QStringLiteral("gate_make_active"));
    column->addWidget(m_primary);
    setView(view, title);
  } else if (std::holds_alternative<Ready>(state)) {
    const QString title = QStringLiteral("Device Successfully Activated");
    // The icon has to stand above the heading, and messageView() starts with the heading. So an
    // outer view holds the icon, the message view as a child, and the button.
    auto* view = new QWidget();
    auto* column = new QVBoxLayout(view);
    column->addSpacing(40);
    auto* mark = new QLabel(view);
    mark->setPixmap(AppIcons::pixmap(AppIcon::CheckCircle, 72, AppTheme::success));
    mark->setAlignment(Qt::AlignCenter);
    column->addWidget(mark);
    QWidget* message =
        messageView(title, QStringLiteral("This device is now registered and ready to issue bills for this branch."),
                    AppTheme::onSurface);
    column->addWidget(message);
    Navigator* router = &m_context.router;
    m_primary = pos_ui::primary(
        QStringLiteral("Done"), [router] { router->pop(); }, view);
    m_primary->setObjectName(QStringLiteral("gate_done"));
    column->addWidget(m_primary);
    setView(view, title);
  } else if (const auto* blocked = std::get_if<Blocked>(&state)) {
    const QString title = QStringLiteral("Device Blocked");
    QWidget* view = messageView(title, blocked->message, AppTheme::error);
    auto* refreshButton = new QPushButton(QStringLiteral("Refresh Status"), view);
    refreshButton->setFixedHeight(44);
    connect(refreshButton, &QPushButton::clicked, view, [bloc] {
      // Checks the branch the bloc holds, not the one this screen was opened with. While the bloc
      // has none, the press adds no event.
      if (bloc && bloc->branchId()) {
        bloc->add(CheckDeviceReadiness{*bloc->branchId()});
      }
    });
    view->layout()->addWidget(refreshButton);
    PrimaryButton::Options options;
    options.backgroundColor = AppTheme::withOpacity(AppTheme::error, 0.12);
    options.textColor = AppTheme::error;
    options.onPressed = [bloc] {
      if (bloc) {
        bloc->add(RequireRegistration{});
      }
    };
    m_primary = new PrimaryButton(QStringLiteral("Register New Device"), options, view);
    view->layout()->addWidget(m_primary);
    setView(view, title);
  } else if (const auto* error = std::get_if<Error>(&state)) {
    // Heading and message are left empty and the error text is added as a separate label, so that
    // it can have the error colour and an object name of its own.
    QWidget* view = messageView(QString(), QString(), AppTheme::onSurface);
    QLabel* message = kit::text(error->message, AppTheme::font(15), AppTheme::error, view, true);
    message->setObjectName(QStringLiteral("gate_error"));
    message->setAlignment(Qt::AlignCenter);
    view->layout()->addWidget(message);
    const qint64 branchId = m_branchId;
    m_primary = pos_ui::primary(
        QStringLiteral("Retry"),
        [bloc, branchId] {
          if (bloc) {
            // The same event that the constructor adds, with the same branch id, so a retry starts
            // the check again from the beginning.
            bloc->add(CheckDeviceReadiness{branchId});
          }
        },
        view);
    view->layout()->addWidget(m_primary);
    setView(view, error->message);
  }
}

void DeviceGateScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Asked each time the screen is shown, as the answer depends on the router's pages at that
  // moment. The button starts hidden and appears only if there is a page to go back to.
  m_back->setVisible(m_context.router.canPop());
}

}  // namespace velto

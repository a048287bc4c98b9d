/*
 * Shows a branch's billing devices as cards and turns button presses into events for DevicesBloc.
 * The screen holds no device list of its own: refresh() asks the bloc to fetch, the bloc's
 * stateChanged runs render(), and render() builds new cards from the state it finds. A card only
 * reports the chosen action; the screen matches it to makeActive() or suspend(). The dialogs for
 * secret, suspension and registration go through openDeviceDialog(), which closes the sheet and
 * adds the resulting event to the bloc. Code that resumes after a wait or a dialog checks an
 * AwaitGuard before touching the screen.
 */
#include "screens/devices/devices_screen.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"

#include "blocs/devices_bloc/devices_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/detach.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_badge.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_text_field.h"
#include "widgets/kit_layout.h"
#include "widgets/list_page_rows.h"
#include "widgets/pos_ui.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace velto {

namespace {

// Returns the badge's fill and writes its text colour through `text`, which must not be null. The
// status has to be lower-cased by the caller, since the comparisons are case-sensitive. An unknown
// status ends in the muted pair at the bottom.
QColor badgeColorFor(const QString& lowered, QColor* text) {
  if (lowered == QLatin1String("ready") || lowered == QLatin1String("active")) {
    *text = AppTheme::success;
    return AppTheme::success;
  }
  // A substring test, unlike the exact ones around it, so "pending" and "pending_approval" both
  // get the warning colours. The text takes warningText, not the fill's own colour.
  if (lowered.contains(QLatin1String("pending"))) {
    *text = AppTheme::warningText;
    return AppTheme::warning;
  }
  if (lowered == QLatin1String("suspended") || lowered == QLatin1String("inactive")) {
    *text = AppTheme::error;
    return AppTheme::error;
  }
  *text = AppTheme::mutedText;
  return AppTheme::disabledFill;
}

// Stacks a small caption over its value. The value label's object name is built from the caption,
// for example "value:Last Serial", so changing a caption also changes the name the label is found
// by.
QWidget* infoColumn(const QString& caption, const QString& value, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = kit::flushColumn(box, 2);
  column->addWidget(kit::text(caption, AppTheme::font(12), AppTheme::mutedText, box));
  QLabel* valueLabel = kit::text(value, AppTheme::font(14, QFont::DemiBold), AppTheme::onSurface, box);
  valueLabel->setObjectName(QStringLiteral("value:") + caption);
  column->addWidget(valueLabel);
  return box;
}

// The width of the page's own buttons.
constexpr int kDevicesButtonWidth = 220;

}  // namespace

// ---------------------------------------------------------------------------------------------
// DeviceCard

QString DeviceCard::lastSyncedText(const std::optional<QString>& lastSyncAt) {
  if (!lastSyncAt || lastSyncAt->isEmpty()) {
    return QStringLiteral("Never");
  }
  // The parsed time keeps the offset written in the string and is printed without conversion:
  // "2024-05-01T09:30:15Z" becomes "2024-05-01 09:30" on a terminal in any zone.
  const QDateTime time = QDateTime::fromString(*lastSyncAt, Qt::ISODateWithMs);
  if (!time.isValid()) {
    return *lastSyncAt;  // shown as the server sent it
  }
  return time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

DeviceCard::DeviceCard(const BillingDeviceModel& device, QWidget* parent) : QWidget(parent), m_device(device) {
  setObjectName(QStringLiteral("DeviceCard"));
  setAttribute(Qt::WA_StyledBackground);
  AppTheme::setRole(this, QStringLiteral("card"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 12, 14);
  column->setSpacing(8);
  // Used for comparisons only; the badge and the accessible name are built from the status as it
  // came.
  const QString lowered = device.status.toLower();

  auto* first = new QHBoxLayout();
  QLabel* name = kit::text(device.deviceName, AppTheme::font(16, QFont::Bold), AppTheme::onSurface, this);
  name->setObjectName(QStringLiteral("device_name"));
  first->addWidget(name, 1);
  QColor textColor;
  m_badgeColor = badgeColorFor(lowered, &textColor);
  AppBadge::Options badgeOptions;
  badgeOptions.upperCase = true;
  // The fallback fill is painted at full strength, while the coloured ones are thinned to 15% so
  // that the text in a strong colour stays readable on them. The fallback is recognised by
  // comparing with disabledFill, so another status given that colour would be painted solid too.
  badgeOptions.backgroundColor = AppTheme::withOpacity(m_badgeColor, m_badgeColor == AppTheme::disabledFill ? 1 : 0.15);
  badgeOptions.textColor = textColor;
  auto* badge = new AppBadge(device.status, badgeOptions, this);
  badge->setObjectName(QStringLiteral("device_status"));
  first->addWidget(badge);
  // A suspended or inactive device gets no menu. m_menu then stays null, which is what actions()
  // tests to return an empty list.
  if (lowered != QLatin1String("suspended") && lowered != QLatin1String("inactive")) {
    auto* menuButton = new QToolButton(this);
    menuButton->setObjectName(QStringLiteral("device_menu"));
    menuButton->setText(QStringLiteral("\u22EE"));
    menuButton->setFont(AppTheme::font(18, QFont::Bold));
    menuButton->setAutoRaise(true);
    menuButton->setFocusPolicy(Qt::StrongFocus);
    // Each card's menu says whose actions it holds (every card has one).
    menuButton->setAccessibleName(a11y::actionsFor(device.deviceName));
    menuButton->setCursor(Qt::PointingHandCursor);
    // The button is the menu's parent: it deletes the menu with itself, and actions() relies on
    // this to find the menu among the button's children.
    auto* menu = new QMenu(menuButton);
    // Only a pending or ready device can be made active, so an "active" one offers just "suspend",
    // while "ready" offers "mark_ready" and then "suspend".
    if (lowered.contains(QLatin1String("pending")) || lowered == QLatin1String("ready")) {
      QAction* action = menu->addAction(QStringLiteral("Make Active"));
      // The data string, not the visible text, is what actionChosen carries.
      // DevicesScreen::render() compares it literally, so both places must change together.
      action->setData(QStringLiteral("mark_ready"));
    }
    QAction* suspend = menu->addAction(QStringLiteral("Suspend Device"));
    suspend->setData(QStringLiteral("suspend"));
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { Q_EMIT actionChosen(action->data().toString()); });
    connect(menuButton, &QToolButton::clicked, menuButton,
            [menuButton, menu] { a11y::popUpMenu(menu, menuButton, menuButton->accessibleName()); });
    m_menu = menuButton;
    first->addWidget(menuButton);
  }
  column->addLayout(first);

  QLabel* details =
      kit::text(QStringLiteral("Type: ") + device.deviceType + QStringLiteral("    Prefix: ") + device.devicePrefix,
                AppTheme::font(13), AppTheme::mutedText, this);
  details->setObjectName(QStringLiteral("device_details"));
  column->addWidget(details);
  auto* divider = new QFrame(this);
  divider->setFixedHeight(1);
  AppTheme::setRole(divider, QStringLiteral("divider"));
  column->addWidget(divider);
  auto* info = new QHBoxLayout();
  info->addWidget(infoColumn(QStringLiteral("Last Synced"), lastSyncedText(device.lastSyncAt), this), 1);
  info->addWidget(infoColumn(QStringLiteral("Last Serial"), QString::number(device.lastSerialSynced), this), 1);
  column->addLayout(info);
  // Gives a screen reader the card in one phrase, such as "Main Counter, READY", in the same upper
  // case as the badge.
  setAccessibleName(device.deviceName + QStringLiteral(", ") + device.status.toUpper());
}

// Reads the identifiers back from the live menu instead of keeping a second list, so the result
// follows the order in which the constructor added the actions.
QStringList DeviceCard::actions() const {
  QStringList list;
  if (!m_menu) {
    return list;
  }
  if (auto* menu = m_menu->findChild<QMenu*>()) {
    for (const QAction* action : menu->actions()) {
      list << action->data().toString();
    }
  }
  return list;
}

// ---------------------------------------------------------------------------------------------
// DevicesScreen

DevicesScreen::DevicesScreen(AppContext& context, qint64 branchId, QWidget* parent)
    : QWidget(parent), m_context(context), m_branchId(branchId) {
  setObjectName(QStringLiteral("DevicesScreen"));
  pos_ui::paintWhite(this);
  // Held in a QPointer, because the bloc belongs to the providers and not to this screen; later
  // uses test it for null first.
  m_bloc = &m_context.providers.read<DevicesBloc>();
  auto* layout = kit::flushColumn(this);

  const kit::TitleBar bar = kit::titleBar(
      kTitle, kit::pageBarLook(QStringLiteral("devices_bar"), 56, QMargins(16, 0, 16, 0), 20),
      kit::chevronBack(QStringLiteral("devices_back")), [this] { m_context.router.pop(); }, this);
  auto* refreshButton = new QPushButton(QStringLiteral("Refresh"), bar.widget);
  refreshButton->setObjectName(QStringLiteral("devices_refresh"));
  refreshButton->setCursor(Qt::PointingHandCursor);
  connect(refreshButton, &QPushButton::clicked, this, &DevicesScreen::refresh);
  bar.trailing->addWidget(refreshButton);
  layout->addWidget(bar.widget);

  m_page = new ListPage(QStringLiteral("devices"), this);
  m_page->setListSpacing(QMargins(24, 16, 24, 16), 12);
  connect(m_page, &ListPage::retryRequested, this, &DevicesScreen::refresh);
  connect(m_page, &ListPage::refreshRequested, this, &DevicesScreen::refresh);
  layout->addWidget(m_page, 1);

  auto* empty = new QWidget();
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->addStretch(1);
  QLabel* emptyText = kit::text(kEmpty, AppTheme::font(16), AppTheme::mutedText, empty);
  emptyText->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyText);
  emptyColumn->addSpacing(12);
  // The press handler is a plain callback and can't await, so the coroutine is handed to detach()
  // with a name.
  m_registerThis = pos_ui::primary(
      QStringLiteral("Register This Device"),
      [this] { detach(registerThisDevice(), QStringLiteral("DevicesScreen.registerThisDevice")); }, empty,
      kDevicesButtonWidth);
  m_registerThis->setObjectName(QStringLiteral("devices_register_this"));
  emptyColumn->addWidget(m_registerThis, 0, Qt::AlignHCenter);
  emptyColumn->addStretch(1);
  m_page->setEmptyContent(empty);

  // The floating add button (only with no device).
  PrimaryButton::Options addOptions;
  addOptions.onPressed = [this] { openRegistrationDialog(); };
  addOptions.width = 56;
  addOptions.height = 56;
  auto* add = new PrimaryButton(QStringLiteral("+"), addOptions);
  add->setObjectName(QStringLiteral("devices_add"));
  add->setAccessibleName(QStringLiteral("Register New Device"));
  add->setFont(AppTheme::font(24, QFont::Bold));
  m_add = add;
  m_page->setFloatingAction(add);

  // Connected before the fetch is sent, so that no state change it causes is missed. render()
  // first shows what the bloc already holds, and refresh() then asks for current data.
  connect(m_bloc, &BlocBase::stateChanged, this, &DevicesScreen::render);
  render();
  refresh();
}

QList<DeviceCard*> DevicesScreen::cards() const { return kit::rowsOf<DeviceCard>(m_page); }

// Only queues the request. The outcome comes back through stateChanged and render(), so callers
// must not expect new cards when this returns.
void DevicesScreen::refresh() {
  if (m_bloc) {
    m_bloc->add(devices::FetchDevices{m_branchId});
  }
}

void DevicesScreen::render() {
  if (!m_bloc) {
    return;
  }
  // A copy, so the pointers taken from it below stay valid even if the bloc moves to another state
  // while the widgets are being built.
  const DevicesState state = m_bloc->state();
  bool showAdd = false;
  if (const auto* error = std::get_if<DevicesError>(&state)) {
    m_page->showFailure(error->message);
  } else if (const auto* success = std::get_if<DevicesSuccess>(&state)) {
    QList<QWidget*> rows;
    for (const BillingDeviceModel& device : success->devices) {
      auto* card = new DeviceCard(device, m_page->rowParent());
      // Copied for the lambda, which outlives this call; `device` refers into the local state and
      // would dangle by the time a menu entry is chosen.
      const QString deviceId = device.deviceId;
      connect(card, &DeviceCard::actionChosen, this, [this, deviceId](const QString& action) {
        if (action == QLatin1String("mark_ready")) {
          makeActive(deviceId);
        } else if (action == QLatin1String("suspend")) {
          suspend(deviceId);
        }
      });
      rows << card;
    }
    // Set only by a successful answer with no devices. An error or a load leaves it false, so the
    // add button isn't offered while it is unknown whether a device exists.
    showAdd = rows.isEmpty();
    m_page->showRows(rows);
  } else {
    m_page->showLoading();
  }
  // The keyboard on the add button (a registration just sent) stays on the page as the button goes:
  // on its spinner, then on what shows next ("Retry" after a failure), never in the drawer.
  const bool keyboardOnAdd = !showAdd && kit::letGoOfKeyboard(m_add);
  // Must come after the keyboard has been let go: Qt moves the focus on to another widget when the
  // focused one is hidden.
  m_add->setVisible(showAdd);
  if (keyboardOnAdd) {
    m_page->takeKeyboard();
  }
}

void DevicesScreen::makeActive(const QString& deviceId) {
  detach(makeActiveFlow(deviceId), QStringLiteral("DevicesScreen.makeActive"));
}

// Takes the id by value because the coroutine keeps using it after it suspends, when a caller's
// string may be gone. It first looks for a secret stored on this terminal and asks the user only
// if that gives none.
QCoro::Task<> DevicesScreen::makeActiveFlow(QString deviceId) {
  // Taken before the first suspension, while the screen certainly exists.
  const AwaitGuard guard = m_awaits.guard();
  std::optional<BillingDeviceModel> stored;
  if (!m_bloc) {
    co_return;
  }
  try {
    QCoro::Task<std::optional<BillingDeviceModel>> read = m_bloc->localDevice(m_branchId);
    stored = co_await std::move(read);
  } catch (const std::exception&) {
    // A failed read counts as no stored device, so the flow goes on to the dialog instead of
    // ending.
    stored.reset();
  }
  // The guard is tested first: when it is false the screen is gone, and reading m_bloc would
  // already touch a destroyed object.
  if (!guard || !m_bloc) {
    co_return;
  }
  // The stored secret serves only the device it belongs to. If this terminal holds device A and
  // the card is for B, the ids differ and the secret is asked for.
  if (stored && stored->deviceId == deviceId && stored->secret && !stored->secret->isEmpty()) {
    m_bloc->add(devices::MarkDeviceReady{deviceId, *stored->secret, m_branchId});
    co_return;
  }
  auto* controller = new TextEditingController();
  auto* field =
      kit::textField(QStringLiteral("device_secret"),
                     {.label = QStringLiteral("Device Secret"), .isPassword = true, .controller = controller}, nullptr);
  // Ties the controller's lifetime to the field that uses it, since it was created without a
  // parent.
  controller->setParent(field);
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Make Device Active");
  options.message = QStringLiteral("Enter the device secret to activate this device.");
  options.content = field;
  options.confirmText = QStringLiteral("Make Active");
  openDeviceDialog(std::move(options), QStringLiteral("MakeDeviceActiveDialog"),
                   [this, field, deviceId]() -> std::optional<DevicesEvent> {
                     // Surrounding blanks are dropped, so a secret of only spaces counts as empty
                     // and leaves the dialog open.
                     const QString secret = field->text().trimmed();
                     if (secret.isEmpty()) {
                       return std::nullopt;
                     }
                     return devices::MarkDeviceReady{deviceId, secret, m_branchId};
                   });
  // Done last, because the field has no place in a window until the dialog holding it is open.
  field->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void DevicesScreen::openDeviceDialog(AppConfirmDialog::Options options, const QString& name,
                                     std::function<std::optional<DevicesEvent>()> event) {
  const AwaitGuard guard = m_awaits.guard();
  // The confirm handler has to be in the options before the dialog exists. It therefore shares
  // this holder, which is filled once open() returns; the QPointer inside turns null when the
  // dialog is destroyed.
  auto dialog = std::make_shared<QPointer<AppConfirmDialog>>();
  options.onConfirm = [this, guard, dialog, event = std::move(event)] {
    if (!guard || !*dialog) {
      return;
    }
    // Asked before the sheet is closed, because the callbacks read input fields that live in the
    // dialog. The result is a value of its own and can still be sent after the pop.
    const std::optional<DevicesEvent> chosen = event();
    if (!chosen) {
      return;  // nothing to send: the dialog stays
    }
    if (ModalSheet* sheet = ModalSheet::of(*dialog)) {
      sheet->pop(true);
    }
    if (m_bloc) {
      m_bloc->add(*chosen);
    }
  };
  *dialog = AppConfirmDialog::open(this, std::move(options));
  (*dialog)->setObjectName(name);
}

void DevicesScreen::suspend(const QString& deviceId) {
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Suspend Device");
  options.message = QStringLiteral(
      "Are you sure you want to suspend this device? It will not be able to issue bills until activated again.");
  options.confirmText = QStringLiteral("Suspend");
  options.confirmColor = AppTheme::error;
  openDeviceDialog(std::move(options), QStringLiteral("SuspendDeviceDialog"),
                   [this, deviceId]() -> std::optional<DevicesEvent> {
                     // This callback has no input to check and returns an event each time, so
                     // confirming always closes the dialog.
                     return devices::SuspendDevice{deviceId, m_branchId};
                   });
}

void DevicesScreen::openRegistrationDialog() {
  // One parent for the field, its controller and the checkbox, so they live and end together as
  // the dialog's content.
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  auto* controller = new TextEditingController(QString(), content);
  auto* field = kit::textField(
      QStringLiteral("register_device_name"),
      {.label = QStringLiteral("Device Name"), .hint = QStringLiteral("e.g. Main Counter"), .controller = controller},
      content);
  column->addWidget(field);
  auto* offline = new QCheckBox(QStringLiteral("Enable Offline Billing"), content);
  offline->setObjectName(QStringLiteral("register_offline"));
  column->addWidget(offline);
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Register New Device");
  options.message = QStringLiteral("Enter the name for this new device.");
  options.content = content;
  options.confirmText = QStringLiteral("Register");
  openDeviceDialog(std::move(options), QStringLiteral("RegisterDeviceDialog"),
                   [this, field, offline]() -> std::optional<DevicesEvent> {
                     // A blank name returns nothing, which keeps the dialog open with the checkbox
                     // as the user left it.
                     const QString name = field->text().trimmed();
                     if (name.isEmpty()) {
                       return std::nullopt;
                     }
                     return devices::RegisterDevice{m_branchId, name, offline->isChecked()};
                   });
  field->lineEdit()->setFocus(Qt::OtherFocusReason);
}

// Waits until the device gate is left and then fetches again whatever the result was, since the
// visit may have changed the branch's devices. The guard covers the screen being closed in the
// meantime.
QCoro::Task<> DevicesScreen::registerThisDevice() {
  const AwaitGuard guard = m_awaits.guard();
  co_await m_context.router.pushForResult(QStringLiteral("/device-gate"), static_cast<int>(m_branchId));
  if (guard) {
    refresh();
  }
}

}  // namespace velto

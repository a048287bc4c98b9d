/*
 * Builds a two-tab page that finds a printer, tests it if it is a network one, saves it and hands
 * it back to the opener. Scanning, searching and connecting are coroutines that change the state
 * members and then call refresh(), which redraws tabs, rows and buttons from that state. A row's
 * Add button and the typed address both end in connectAndReturn(), which closes the sheet with the
 * saved record. The page may be closed while a coroutine waits, so those that use members after a
 * wait take a guard from m_awaits first and test it on resuming.
 */
#include "screens/printing/printer_scanner_screen.h"

#include "core/logging/log_categories.h"
#include "core/services/escpos/printer_transport.h"
#include "core/services/printer_discovery.h"
#include "core/services/printer_storage_service.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_parts.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/vertical_scroll_area.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace velto {

namespace {

// The bold form is a headline at 1.15 times the label's own font size and keeps the normal text
// colour; the plain form keeps the size and takes the muted colour.
QLabel* centredLabel(const QString& text, QWidget* parent, bool bold = false) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  if (bold) {
    QFont font = AppTheme::scaled(label->font(), 1.15);
    font.setBold(true);
    label->setFont(font);
  } else {
    label->setStyleSheet(AppTheme::themed(QStringLiteral("color: %mutedText%;")));
  }
  return label;
}

// The pattern limits which characters can be typed, not whether the value makes sense: "[0-9.]*"
// also accepts "1..2" and the empty text. Callers therefore still handle empty and out-of-range
// values when they read the field. The validator is a child of the edit and goes away with it.
QLineEdit* field(const QString& name, const QString& hint, const QString& pattern, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setPlaceholderText(hint);
  edit->setAccessibleName(name);
  edit->setMinimumHeight(38);
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
  edit->setStyleSheet(AppTheme::themed(QStringLiteral(
      "QLineEdit { border: 1px solid %inputBorder%; border-radius: 8px; padding: 4px 10px; background: white; }"
      "QLineEdit:focus { border: 2px solid %primary%; }")));
  return edit;
}

// A labelled field: the label above, its buddy the field.
QWidget* labelled(const QString& text, QLineEdit* edit, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = kit::flushColumn(box, 4);
  auto* label = new QLabel(text, box);
  label->setBuddy(edit);
  column->addWidget(label);
  edit->setParent(box);
  column->addWidget(edit);
  return box;
}

// The style is tied to the object name because QLabel is itself a QFrame: a plain QFrame rule
// would draw the border and rounded corners around the labels inside the card too.
QFrame* card(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QStringLiteral("scanner_card"));
  frame->setStyleSheet(AppTheme::themed(
      QStringLiteral("QFrame#scanner_card { background: white; border: 1px solid %divider%; border-radius: 12px; }")));
  return frame;
}

// The transparent border is as wide as the focus border, so a tab keeps its size when it gains
// focus. The focus colour depends on the state because an open tab is already filled with the
// primary colour, where a primary ring would not show.
void styleTab(QPushButton* tab, bool open) {
  tab->setStyleSheet(
      AppTheme::themed(
          QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid transparent; border-radius: 10px;"
                         " padding: 10px; font-weight: 600; }"
                         "QPushButton:focus { border: 2px solid %3; }"))
          .arg(open ? AppTheme::primary.name() : AppTheme::lightGreyFill.name(),
               open ? QStringLiteral("white") : AppTheme::mutedText.name(),
               open ? AppTheme::onSurface.name() : AppTheme::primary.name()));
  a11y::setSelected(tab, open);
}

}  // namespace

// The order of construction matters. The pulse must exist before the scanning view connects to it,
// and buildNetworkTab() must run before refresh(), which uses the Connect and Search buttons and
// the result layout made there; these pointers have no value until then. The final call starts a
// scan at once, since USB is the tab selected at first.
PrinterScannerScreen::PrinterScannerScreen(PrintingContext printing, QWidget* parent)
    : QWidget(parent),
      m_printing(std::move(printing)),
      m_testTimeout(PrinterDiscovery::kTestTimeout),
      m_probeTimeout(PrinterDiscovery::kProbeTimeout) {
  setObjectName(QStringLiteral("PrinterScannerScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(12);

  QPushButton* back = nullptr;
  // The bar builder writes its back button through the second argument, so the pointer is usable
  // from here on.
  QWidget* bar = printing::pageTitleBar(kTitle, &back, this);
  m_refresh = kit::textButton(QStringLiteral("\u21bb Refresh"), AppTheme::primary, bar);
  m_refresh->setAccessibleName(QStringLiteral("Refresh"));
  m_refresh->setToolTip(QStringLiteral("Refresh"));
  // The cast is unchecked and relies on the title bar using a horizontal layout; with another
  // layout type this would be undefined behaviour. Adding at the end places Refresh at the right.
  static_cast<QHBoxLayout*>(bar->layout())->addWidget(m_refresh);
  column->addWidget(bar);
  // Popping without a value is how leaving looks to open(): the caller gets an empty result.
  // Outside a sheet the button does nothing.
  connect(back, &QPushButton::clicked, this, [this] {
    if (ModalSheet* sheet = ModalSheet::of(this)) {
      sheet->pop();
    }
  });
  connect(m_refresh, &QPushButton::clicked, this, [this] {
    if (!m_isScanning) {
      detach(startScan(), QStringLiteral("printer scan"));
    }
  });
  m_pulse = new QVariantAnimation(this);
  m_pulse->setStartValue(0.6);
  m_pulse->setEndValue(1.0);
  m_pulse->setDuration(1200);
  m_pulse->setEasingCurve(QEasingCurve::InOutQuad);
  // Each finished run is started again in the opposite direction, so the value swings from 0.6 to
  // 1.0 and back in 2.4 seconds without a jump. Looping in one direction would snap from 1.0 to
  // 0.6 at each turn.
  connect(m_pulse, &QVariantAnimation::finished, this, [this] {
    m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                              : QAbstractAnimation::Forward);
    m_pulse->start();
  });

  auto* tabs = new QHBoxLayout;
  tabs->setContentsMargins(16, 0, 16, 0);
  tabs->setSpacing(8);
  m_usbTab = new QPushButton(QStringLiteral("USB"), this);
  m_networkTab = new QPushButton(QStringLiteral("Network"), this);
  for (QPushButton* tab : {m_usbTab, m_networkTab}) {
    tab->setCursor(Qt::PointingHandCursor);
    tab->setFocusPolicy(Qt::StrongFocus);
    a11y::describe(tab, QAccessible::PageTab);
    a11y::activateOnEnter(tab);
    tabs->addWidget(tab, 1);
  }
  connect(m_usbTab, &QPushButton::clicked, this, [this] { selectType(PrinterConnectionType::usb); });
  connect(m_networkTab, &QPushButton::clicked, this, [this] { selectType(PrinterConnectionType::network); });
  column->addLayout(tabs);

  m_pages = new QStackedWidget(this);
  column->addWidget(m_pages, 1);

  // USB tab: scanning (the loading view), nothing found (empty) or the printers found (the list).
  m_usbPage = new ListPage(QStringLiteral("usb_printers"), m_pages);
  m_usbPage->setListSpacing(QMargins(16, 4, 16, 4), -1);
  m_usbPage->setListFill(Qt::transparent);
  auto* scanning = new QWidget();
  {
    auto* layout = new QVBoxLayout(scanning);
    layout->addStretch(1);
    auto* radar = kit::iconTile(QStringLiteral("((\u25cf))"), AppTheme::primary, 96, scanning);
    auto* effect = new QGraphicsOpacityEffect(radar);
    radar->setGraphicsEffect(effect);
    // The effect is the receiver of this connection, so Qt drops the connection when the effect is
    // destroyed and the lambda cannot run with a dangling pointer.
    connect(m_pulse, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setOpacity(value.toDouble()); });
    layout->addWidget(radar, 0, Qt::AlignCenter);
    layout->addWidget(centredLabel(QStringLiteral("Scanning for printers..."), scanning, true));
    layout->addWidget(centredLabel(QStringLiteral("Searching for Windows printers..."), scanning));
    layout->addStretch(1);
  }
  m_usbPage->setLoadingContent(scanning);
  auto* empty = new QWidget();
  {
    auto* layout = new QVBoxLayout(empty);
    layout->addStretch(1);
    layout->addWidget(kit::iconTile(QStringLiteral("USB\u0338"), AppTheme::mutedText, 72, empty), 0, Qt::AlignCenter);
    layout->addWidget(centredLabel(QStringLiteral("No Windows printers found"), empty, true));
    layout->addWidget(centredLabel(QStringLiteral("Add a printer in Windows settings\nand try again."), empty));
    auto* again = kit::textButton(QStringLiteral("\u21bb Scan Again"), AppTheme::primary, empty, true);
    again->setAccessibleName(QStringLiteral("Scan Again"));
    connect(again, &QPushButton::clicked, this, [this] { detach(startScan(), QStringLiteral("printer scan")); });
    layout->addWidget(again, 0, Qt::AlignCenter);
    layout->addStretch(1);
  }
  m_usbPage->setEmptyContent(empty);
  // The order of these two calls is fixed: refresh() selects index 0 for USB and index 1 for
  // Network.
  m_pages->addWidget(m_usbPage);
  m_pages->addWidget(buildNetworkTab());

  m_pulse->start();
  refresh();
  detach(startScan(), QStringLiteral("printer scan"));
}

// Creates the fields and buttons that connectToIp() and searchNetwork() read, plus the layout that
// refresh() fills with results. It needs m_pages as the parent of the scroll area, so it runs
// after the stack is made. The caller adds the returned widget to that stack.
QWidget* PrinterScannerScreen::buildNetworkTab() {
  auto* scroll = framelessScrollArea(m_pages);
  auto* page = new QWidget(scroll);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(16, 4, 16, 4);
  column->setSpacing(12);

  // Manual connection.
  QFrame* manual = card(page);
  auto* manualColumn = new QVBoxLayout(manual);
  manualColumn->setContentsMargins(16, 14, 16, 14);
  manualColumn->setSpacing(10);
  auto* manualTitle = new QLabel(QStringLiteral("Manual IP Connection"), manual);
  QFont font = manualTitle->font();
  font.setBold(true);
  manualTitle->setFont(font);
  manualColumn->addWidget(manualTitle);
  auto* fields = new QHBoxLayout;
  m_ip = field(QStringLiteral("IP Address"), QStringLiteral("192.168.1.100"), QStringLiteral("[0-9.]*"), manual);
  m_port = field(QStringLiteral("Port"), QStringLiteral("9100"), QStringLiteral("[0-9]*"), manual);
  // A preset, not a requirement: the user may clear it. connectToIp() then passes on the address
  // without a port.
  m_port->setText(QStringLiteral("9100"));
  fields->addWidget(labelled(QStringLiteral("IP Address"), m_ip, manual), 3);
  fields->addWidget(labelled(QStringLiteral("Port"), m_port, manual), 1);
  manualColumn->addLayout(fields);
  m_connect = new PrimaryButton(QStringLiteral("Connect"), manual);
  m_connect->setOnPressed([this] { detach(connectToIp(), QStringLiteral("connect printer")); });
  manualColumn->addWidget(m_connect);
  column->addWidget(manual);

  // Search of an address range.
  QFrame* search = card(page);
  auto* searchColumn = new QVBoxLayout(search);
  searchColumn->setContentsMargins(16, 14, 16, 14);
  searchColumn->setSpacing(10);
  auto* searchTitle = new QLabel(QStringLiteral("Find Network Printers"), search);
  searchTitle->setFont(font);
  searchColumn->addWidget(searchTitle);
  // Nothing in this screen counts the addresses. The range is expanded by
  // PrinterDiscovery::addressRange(), and the number in this text has to agree with what that
  // function accepts.
  auto* hint =
      new QLabel(QStringLiteral("Searches only the addresses from the first to the last (at most 256)."), search);
  hint->setWordWrap(true);
  hint->setStyleSheet(AppTheme::themed(QStringLiteral("color: %mutedText%;")));
  searchColumn->addWidget(hint);
  auto* rangeFields = new QHBoxLayout;
  m_first = field(QStringLiteral("First Address"), QStringLiteral("192.168.1.1"), QStringLiteral("[0-9.]*"), search);
  m_last = field(QStringLiteral("Last Address"), QStringLiteral("192.168.1.254"), QStringLiteral("[0-9.]*"), search);
  m_rangePort = field(QStringLiteral("Search Port"), QStringLiteral("9100"), QStringLiteral("[0-9]*"), search);
  // If the user clears this preset, searchNetwork() falls back to PrinterEndpoint::kDefaultPort.
  m_rangePort->setText(QStringLiteral("9100"));
  rangeFields->addWidget(labelled(QStringLiteral("First Address"), m_first, search), 3);
  rangeFields->addWidget(labelled(QStringLiteral("Last Address"), m_last, search), 3);
  rangeFields->addWidget(labelled(QStringLiteral("Port"), m_rangePort, search), 2);
  searchColumn->addLayout(rangeFields);
  m_search = new PrimaryButton(QStringLiteral("Search"), search);
  m_search->setOnPressed([this] { detach(searchNetwork(), QStringLiteral("search printers")); });
  searchColumn->addWidget(m_search);
  // Starts out empty and sits below the Search button inside the same card. refresh() empties and
  // refills its layout, so nothing else should be put in it.
  m_networkList = new QWidget(search);
  m_networkListLayout = new QVBoxLayout(m_networkList);
  m_networkListLayout->setContentsMargins(0, 0, 0, 0);
  searchColumn->addWidget(m_networkList);
  column->addWidget(search);
  column->addStretch(1);
  // The scroll area takes ownership of the page here, and with it of both cards.
  scroll->setWidget(page);
  return scroll;
}

// The screen is created without a parent and handed to the sheet. The coroutine then waits until
// the sheet closes: pop(saved) in connectAndReturn() yields the printer, a plain pop() from the
// back button yields nothing.
QCoro::Task<std::optional<PrinterModel>> PrinterScannerScreen::open(QWidget* context, PrintingContext printing) {
  auto* screen = new PrinterScannerScreen(std::move(printing));
  // A QPointer turns null if the sheet is destroyed, so no stale address is kept across the wait.
  QPointer<ModalSheet> sheet = kit::openPage(context, screen);
  co_return co_await ResponsiveModalUtil::awaitResult<PrinterModel>(sheet);
}

// A row whose printer is being connected shows a spinner and has no button, so there can be fewer
// buttons than printers.
QList<QPushButton*> PrinterScannerScreen::addButtons() const {
  // The USB page knows its rows; for the network list every descendant widget is visited, labels
  // included. Those without a matching button below them add nothing, and the contains() test
  // keeps a button found through nested widgets from being listed twice.
  const QList<QWidget*> rows =
      m_selectedType == PrinterConnectionType::usb ? m_usbPage->rows() : m_networkList->findChildren<QWidget*>();
  QList<QPushButton*> buttons;
  for (QWidget* row : rows) {
    for (QPushButton* button : row->findChildren<QPushButton*>(QStringLiteral("add_printer"))) {
      if (!buttons.contains(button)) {
        buttons.append(button);
      }
    }
  }
  return buttons;
}

// Choosing the open tab again changes nothing and does not rescan. Switching to USB starts a new
// scan; for Network startScan() returns immediately, so the call needs no condition here.
void PrinterScannerScreen::selectType(PrinterConnectionType type) {
  if (type == m_selectedType) {
    return;
  }
  m_selectedType = type;
  refresh();
  detach(startScan(), QStringLiteral("printer scan"));
}

// Rows are built afresh on each refresh() and hold no state of their own. The caller places the
// returned widgets in a layout, in the order of the given list.
QList<QWidget*> PrinterScannerScreen::printerRows(const QList<PrinterModel>& printers, QWidget* parent) {
  QList<QWidget*> rows;
  for (const PrinterModel& printer : printers) {
    auto* row = new QFrame(parent);
    row->setObjectName(QStringLiteral("discovered_printer"));
    row->setStyleSheet(AppTheme::themed(QStringLiteral(
        "QFrame#discovered_printer { background: white; border: 1px solid %divider%; border-radius: 10px; }")));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    const bool usb = printer.connectionType == PrinterConnectionType::usb;
    line->addWidget(kit::iconTile(usb ? QStringLiteral("USB") : QStringLiteral("LAN"),
                                  usb ? AppTheme::usbAccent : AppTheme::success, 40, row));
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(printer.name, row);
    QFont font = name->font();
    font.setBold(true);
    name->setFont(font);
    texts->addWidget(name);
    if (!printer.address.isEmpty()) {
      auto* address = new QLabel(printer.address, row);
      address->setStyleSheet(AppTheme::themed(QStringLiteral("color: %mutedText%; border: none;")));
      texts->addWidget(address);
    }
    line->addLayout(texts, 1);
    // The match is by name alone. An address typed by hand therefore also turns a listed entry
    // into a spinner if both records carry the same name, and entries sharing a name spin
    // together.
    const bool connecting = m_connecting && m_connecting->name == printer.name;
    if (connecting) {
      line->addWidget(new AppLoadingIndicator(AppTheme::primary, 20, 2, row));
    } else {
      auto* add = kit::textButton(QStringLiteral("Add"), AppTheme::primary, row, true);
      add->setObjectName(QStringLiteral("add_printer"));
      add->setAccessibleName(QStringLiteral("Add ") + printer.name);
      // The lambda keeps its own copy of the printer, because refresh() may replace the lists
      // while the button still exists.
      connect(add, &QPushButton::clicked, this,
              [this, printer] { detach(connectAndReturn(printer), QStringLiteral("connect printer")); });
      line->addWidget(add);
    }
    rows << row;
  }
  return rows;
}

// Brings the whole page in line with the state members and changes none of them. Call it after
// each change to the selected tab, the lists or the busy flags; a change without it stays
// invisible. Rows on both tabs are rebuilt, so pointers to old rows or Add buttons must not be
// kept across a call.
void PrinterScannerScreen::refresh() {
  const bool usb = m_selectedType == PrinterConnectionType::usb;
  styleTab(m_usbTab, usb);
  styleTab(m_networkTab, !usb);
  m_refresh->setVisible(usb);
  m_refresh->setText(m_isScanning ? QStringLiteral("Scanning...") : QStringLiteral("\u21bb Refresh"));
  m_refresh->setToolTip(m_isScanning ? QStringLiteral("Scanning...") : QStringLiteral("Refresh"));
  m_refresh->setEnabled(!m_isScanning);
  m_pages->setCurrentIndex(usb ? 0 : 1);
  // The loading view needs an empty list as well as a running scan, so printers already found
  // would stay on display. Otherwise the rows are shown, and an empty list leads to the "No
  // Windows printers found" view.
  if (m_isScanning && m_discovered.isEmpty()) {
    m_usbPage->showLoading();
  } else {
    m_usbPage->showRows(printerRows(m_discovered, m_usbPage->rowParent()));
  }
  // takeAt() hands over the layout item but not the widget, so both are disposed of here. The
  // widget must go through deleteLater(): a click on Add reaches this loop through
  // connectAndReturn() while that button is still emitting its signal, and deleting it directly
  // would destroy the sender in mid-call.
  while (QLayoutItem* item = m_networkListLayout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->deleteLater();
    }
    delete item;
  }
  for (QWidget* row : printerRows(m_networkResults, m_networkListLayout->parentWidget())) {
    m_networkListLayout->addWidget(row);
  }
  // m_connecting is set for any printer being connected, so Connect also shows as busy when the
  // attempt began from an Add button on either tab.
  m_connect->setLoading(m_connecting.has_value());
  m_search->setLoading(m_isSearching);
}

// The message goes to the navigator around the sheet if there is one, and to this widget
// otherwise.
void PrinterScannerScreen::showError(const QString& text) {
  QWidget* host = ResponsiveModalUtil::navigatorFor(this);
  CustomSnackbar::show(host ? host : this, text, SnackbarType::error);
}

// Lists the installed printers and shows them on the USB tab; with Network selected it does
// nothing. The part up to the co_await runs directly in the caller, so the loading view is up
// before the query starts. A failed query leaves the list empty and shows a message.
QCoro::Task<> PrinterScannerScreen::startScan() {
  if (m_selectedType != PrinterConnectionType::usb) {
    co_return;
  }
  const AwaitGuard guard = m_awaits.guard();
  // The scan action is off while it runs: the keyboard on it moves on, and comes back when the
  // scan ends unless the user took it elsewhere meanwhile.
  const bool refreshHadKeyboard = m_refresh->hasFocus();
  m_isScanning = true;
  m_discovered.clear();
  refresh();
  // refresh() has just disabled the button, which makes Qt move the focus, so this records where
  // it landed and not where it was. The QPointer covers that widget being destroyed during the
  // scan.
  const QPointer<QWidget> keyboardDuringScan = refreshHadKeyboard ? QApplication::focusWidget() : nullptr;
  engine::Messenger* messenger = m_printing.messenger;
  try {
    const QList<PrinterModel> installed = co_await PrinterDiscovery::installedPrinters(messenger);
    // The page may have been closed during the wait, and m_discovered with it, so no member is
    // touched unless the guard still holds.
    if (guard) {
      for (const PrinterModel& printer : installed) {
        // The first entry with a given name wins: a result of A, B, A is stored as A, B. Testing
        // against m_discovered rather than within the new result also covers names that are
        // already listed.
        const bool known = std::any_of(m_discovered.cbegin(), m_discovered.cend(),
                                       [&printer](const PrinterModel& entry) { return entry.name == printer.name; });
        if (!known) {
          m_discovered.append(printer);
        }
      }
    }
  } catch (const std::exception& error) {
    // Logged even when the page is gone, as this uses no member; the message on screen needs the
    // guard.
    qCWarning(lcPrinter) << "Failed to scan printers:" << error.what();
    if (guard) {
      showError(QStringLiteral("Scan error: ") + QString::fromUtf8(error.what()));
    }
  }
  // Reached after success and after failure alike, so an error cannot leave the page stuck in its
  // scanning state.
  if (guard) {
    m_isScanning = false;
    refresh();
    // Focus returns only if it is still where the disabling put it. The visibility test matters
    // because the user may have switched to Network meanwhile, where the button is hidden.
    if (refreshHadKeyboard && QApplication::focusWidget() == keyboardDuringScan && m_refresh->isVisible()) {
      m_refresh->setFocus(Qt::OtherFocusReason);
    }
  }
}

// Turns the typed text into a printer record and leaves testing, saving and closing to
// connectAndReturn(). An attempt already under way or an empty address ends it silently. No guard
// is needed, as no member is used after the wait.
QCoro::Task<> PrinterScannerScreen::connectToIp() {
  if (m_connecting) {
    co_return;
  }
  const QString ip = m_ip->text().trimmed();
  const QString port = m_port->text().trimmed();
  if (ip.isEmpty()) {
    co_return;
  }
  // With port 9100 the result is the typed address followed by ":9100"; with the port cleared it
  // is the address alone.
  const QString address = port.isEmpty() ? ip : ip + QLatin1Char(':') + port;
  co_await connectAndReturn(PrinterDiscovery::networkPrinter(address));
}

// Probes the given range and replaces the network results with the printers that answered. The
// input is checked before any state changes, so a rejected range shows its message and leaves the
// earlier results on display.
QCoro::Task<> PrinterScannerScreen::searchNetwork() {
  if (m_isSearching) {
    co_return;
  }
  const AwaitGuard guard = m_awaits.guard();
  QStringList addresses;
  try {
    const int port =
        m_rangePort->text().trimmed().isEmpty() ? PrinterEndpoint::kDefaultPort : m_rangePort->text().trimmed().toInt();
    // A port outside 1 to 65535 is passed on as 0, because the cast alone would wrap it: 70000
    // would turn into 4464 and the search would quietly use a wrong port. Text too long for an int
    // also becomes 0, as toInt() returns 0 on failure.
    addresses = PrinterDiscovery::addressRange(m_first->text(), m_last->text(),
                                               static_cast<quint16>(port > 0 && port <= 65535 ? port : 0));
  } catch (const AddressRangeError& error) {
    showError(QString::fromUtf8(error.what()));
    co_return;
  }
  // From here a second call returns at the top until the flag is cleared. The old results go at
  // once, so they cannot be mistaken for those of the new range.
  m_isSearching = true;
  m_networkResults.clear();
  refresh();
  QList<PrinterModel> found = co_await PrinterDiscovery::discover(addresses, m_probeTimeout);
  // The results sit in a local variable, so they are simply dropped if the page was closed during
  // the search.
  if (!guard) {
    co_return;
  }
  m_isSearching = false;
  m_networkResults = std::move(found);
  refresh();
  if (m_networkResults.isEmpty()) {
    CustomSnackbar::show(ResponsiveModalUtil::navigatorFor(this), QStringLiteral("No printers answered in that range"),
                         SnackbarType::info);
  }
}

// The common end of both tabs: test, save, announce, close. The printer is taken by value, so the
// coroutine owns a copy that outlives the button or list entry it came from. On success it returns
// early from inside the try block; every other outcome with the page still open reaches the reset
// at the bottom.
QCoro::Task<> PrinterScannerScreen::connectAndReturn(PrinterModel printer) {
  const AwaitGuard guard = m_awaits.guard();
  PrinterStorageService& storage = m_printing.printers;
  const std::chrono::milliseconds timeout = m_testTimeout;
  // Set before refresh(), so that the matching row shows its spinner and Connect its busy state
  // while the test runs.
  m_connecting = printer;
  refresh();
  try {
    // These defaults are what a USB printer is saved with: it is not tested, counts as passed, and
    // its status support stays unknown.
    bool passed = true;
    std::optional<bool> answersStatus;
    if (printer.connectionType == PrinterConnectionType::network) {
      qCInfo(lcPrinter) << "Testing NETWORK connection";
      try {
        answersStatus = co_await PrinterDiscovery::testConnection(printer.address, timeout);
      } catch (const PrinterError&) {
        passed = false;
      }
    }
    if (guard) {
      if (passed) {
        // Saved with what the test found: jobs to a printer that does not answer status requests are
        // sent without one.
        PrinterModel saved = printer.copyWith(std::nullopt, true);
        saved.answersStatus = answersStatus;
        co_await storage.savePrinter(saved);
        if (guard) {
          // Cleared before the signal, so a slot that looks at this page no longer finds a
          // connection in progress. The signal comes before the pop, so listeners hear of the
          // printer while the sheet is still open.
          m_connecting.reset();
          Q_EMIT printerAdded(saved);
          if (ModalSheet* sheet = ModalSheet::of(this)) {
            sheet->pop(saved);
          }
          co_return;
        }
      } else {
        showError(kConnectFailed);
      }
    }
  } catch (const std::exception& error) {
    if (guard) {
      showError(ErrorHandler::formatPrinterError(error));
    }
  }
  // After a failure this brings back the Add buttons and ends the busy state, so the user can try
  // again on the same page.
  if (guard) {
    m_connecting.reset();
    refresh();
  }
}

}  // namespace velto

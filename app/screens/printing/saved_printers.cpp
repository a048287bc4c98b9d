/*
 * Lists the saved printers as cards and lets the user add, rename, remove or pick one, either on a
 * page of its own or in a modal dialog. Data runs in a loop: reload() reads the store into
 * m_printers, rebuild() turns that list into cards, and the signals of a card start a coroutine
 * that changes the store and then reloads instead of editing the list in place. A choice travels
 * from the card through the view to the dialog, which pops its sheet with the printer and so gives
 * the waiting show() its result. The view's coroutines take a guard from m_awaits and test it
 * after a co_await before they touch members again, because the widget may be gone by then.
 */
#include "screens/printing/saved_printers.h"

#include "core/router/navigator.h"
#include "core/services/printer_storage_service.h"
#include "core/utils/detach.h"
#include "screens/printing/printer_scanner_screen.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_parts.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

namespace {

QLabel* mutedLabel(const QString& text, QWidget* parent, int pixelSize = 13) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  // The theme pass runs on the template first; the numbered places are filled in afterwards.
  label->setStyleSheet(
      AppTheme::themed(QStringLiteral("color: %1; font-size: %2px;")).arg(AppTheme::mutedText.name()).arg(pixelSize));
  return label;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// SavedPrintersView

SavedPrintersView::SavedPrintersView(PrintingContext printing, Mode mode, QWidget* parent)
    : QWidget(parent), m_printing(std::move(printing)), m_mode(mode) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_page = new ListPage(QStringLiteral("saved_printers"), this);
  m_page->setListSpacing(QMargins(8, 4, 8, 4), 0);
  m_page->setListFill(Qt::transparent);  // the cards stand on the page's own colour
  column->addWidget(m_page);

  m_empty = new QWidget();
  auto* emptyLayout = new QVBoxLayout(m_empty);
  emptyLayout->setContentsMargins(16, 16, 16, 16);
  emptyLayout->setSpacing(8);
  emptyLayout->addStretch(1);
  auto* symbol = kit::iconTile(QStringLiteral("\u2298"), AppTheme::mutedText, 64, m_empty);
  // A radius of 32 is half of the 64 pixel tile, which turns the square into a circle. The rules
  // are appended to the tile's own style so that its colours stay.
  symbol->setStyleSheet(
      AppTheme::themed(symbol->styleSheet() + QStringLiteral("border-radius: 32px; font-size: 30px;")));
  emptyLayout->addWidget(symbol, 0, Qt::AlignCenter);
  auto* heading = new QLabel(QStringLiteral("No printers saved yet"), m_empty);
  heading->setAlignment(Qt::AlignCenter);
  QFont font = AppTheme::scaled(heading->font(), 1.15);
  font.setBold(true);
  heading->setFont(font);
  emptyLayout->addWidget(heading);
  // The hint has to name the button the user really sees: the floating one of the screen reads
  // "Add Printer", the one in the dialog's header "Add".
  const QString button = m_mode == Mode::screen ? QStringLiteral("Add Printer") : QStringLiteral("Add");
  emptyLayout->addWidget(mutedLabel(
      QStringLiteral("Tap \"%1\" to scan for and connect\na Bluetooth or network printer.").arg(button), m_empty));
  // Only the dialog gets a button inside the empty state; on the screen m_emptyAdd stays null,
  // which callers of emptyAddButton() must expect.
  if (m_mode == Mode::dialog) {
    m_emptyAdd = new PrimaryButton(QStringLiteral("Add Printer"), m_empty);
    m_emptyAdd->setMaximumWidth(220);
    connect(m_emptyAdd, &QAbstractButton::clicked, this,
            [this] { detach(openScanner(), QStringLiteral("add printer")); });
    emptyLayout->addSpacing(8);
    emptyLayout->addWidget(m_emptyAdd, 0, Qt::AlignCenter);
  }
  emptyLayout->addStretch(1);

  m_page->setEmptyContent(m_empty);
  if (m_mode == Mode::dialog) {
    m_page->scrollArea()->setMaximumHeight(280);
  }
  rebuild();
  // Has to come last: a QCoro task runs at once up to its first suspension, so reload() already
  // calls rebuild() here and needs m_page and its empty content in place.
  detach(reload(), QStringLiteral("load saved printers"));
}

// Looks the cards up in the widget tree, so there is no second list to keep in step. Each
// rebuild() after loading creates new cards, so ask again after a reload instead of holding on to
// the result.
QList<PrinterCard*> SavedPrintersView::cards() const { return m_page->rowParent()->findChildren<PrinterCard*>(); }

// Shows the loading state, reads the store, then shows the rows. m_printers keeps the previous
// list until the new one arrives, so printers() is only current once isLoading() is false.
QCoro::Task<> SavedPrintersView::reload() {
  const AwaitGuard guard = m_awaits.newest();  // a newer reload makes this one moot
  m_loading = true;
  rebuild();
  QList<PrinterModel> printers = co_await m_printing.printers.getSavedPrinters();
  // An overtaken reload leaves without clearing m_loading: the newer one still runs, and it ends
  // the loading state itself.
  if (!guard) {
    co_return;
  }
  m_printers = std::move(printers);
  m_loading = false;
  rebuild();
}

// Brings the page in line with m_loading and m_printers, building every row anew. Call it after
// changing either of them.
void SavedPrintersView::rebuild() {
  if (m_loading) {
    m_page->showLoading();
  } else {
    QList<QWidget*> rows;
    for (qsizetype i = 0; i < m_printers.size(); ++i) {
      // Dividers go between cards only, so 3 printers give 5 rows. That is why the height further
      // down counts m_printers and not the row widgets.
      if (i > 0) {
        rows << kit::divider(m_page->rowParent());
      }
      auto* card = new PrinterCard(m_printers.at(i), m_mode == Mode::dialog, m_page->rowParent());
      connect(card, &PrinterCard::chosen, this, &SavedPrintersView::chosen);
      // The reference points into the card, which may not outlive the rename. The coroutine takes
      // its printer by value and so works on its own copy; the same goes for removal.
      connect(card, &PrinterCard::renameRequested, this, [this](const PrinterModel& printer) {
        detach(renamePrinter(printer), QStringLiteral("rename printer"));
      });
      connect(card, &PrinterCard::removeRequested, this, [this](const PrinterModel& printer) {
        detach(removePrinter(printer), QStringLiteral("remove printer"));
      });
      rows << card;
    }
    m_page->showRows(rows);
  }
  if (m_mode == Mode::dialog) {
    // The list grows with its printers up to 280 pixels; the dialog sizes itself to it.
    const int rows = static_cast<int>(m_printers.size());
    // Reckons 70 pixels a printer plus 8, the list's top and bottom margins of 4 each. Three
    // printers give 218; four would give 288 and are capped at 280, from where the list scrolls.
    m_page->scrollArea()->setMinimumHeight(std::min(280, rows * 70 + 8));
    // Loading and the empty state have no rows to measure, so they get fixed heights of their own.
    m_page->setFixedHeight(m_loading ? 160 : (m_printers.isEmpty() ? 260 : std::min(280, rows * 70 + 8)));
  }
  // Sent for the loading state too, so that the dialog can hide its footer and fit its size at
  // both ends of a reload.
  Q_EMIT contentChanged();
}

QCoro::Task<> SavedPrintersView::openScanner() {
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<PrinterModel> added = co_await PrinterScannerScreen::open(this, m_printing);
  // A scan that ends without a printer leaves the list alone, with no needless loading state. The
  // added printer is not inserted here; the list comes from the store again.
  if (guard && added) {
    co_await reload();
  }
}

// Asks for the name, saves the changed copy and reloads. The guard is tested twice, since the view
// can go away while the dialog is open and again while the store is writing.
QCoro::Task<> SavedPrintersView::renamePrinter(PrinterModel printer) {
  const AwaitGuard guard = m_awaits.guard();
  PrinterStorageService& storage = m_printing.printers;
  const std::optional<QString> name = co_await askPrinterName(this, printer.name);
  // Cancelling gives no name, while saving a blank field gives an empty one; both leave the
  // printer as it was. Surrounding spaces are dropped, so "  Bar  " is stored as "Bar".
  if (!guard || !name || name->trimmed().isEmpty()) {
    co_return;
  }
  co_await storage.savePrinter(printer.copyWith(name->trimmed()));
  if (guard) {
    co_await reload();
  }
}

// Removes without asking first. The removal goes through even if the view disappears meanwhile;
// only the reload depends on the guard.
QCoro::Task<> SavedPrintersView::removePrinter(PrinterModel printer) {
  const AwaitGuard guard = m_awaits.guard();
  PrinterStorageService& storage = m_printing.printers;
  co_await storage.removePrinter(printer);
  if (guard) {
    co_await reload();
  }
}

// ---------------------------------------------------------------------------------------------
// PrintersScreen

PrintersScreen::PrintersScreen(PrintingContext printing, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("PrintersScreen"));
  setAutoFillBackground(true);
  auto* column = kit::flushColumn(this);
  QPushButton* back = nullptr;
  column->addWidget(printing::pageTitleBar(kTitle, &back, this));
  column->addWidget(new QFrame(this));
  // onBack is copied into the handler and may be empty, in which case the button does nothing.
  connect(back, &QPushButton::clicked, this, [onBack] {
    if (onBack) {
      onBack();
    }
  });
  m_view = new SavedPrintersView(std::move(printing), SavedPrintersView::Mode::screen, this);
  column->addWidget(m_view, 1);

  // Deliberately in no layout: the button floats over the list, and resizeEvent() gives it its
  // place.
  m_add = new QPushButton(QStringLiteral("+  Add Printer"), this);
  m_add->setAccessibleName(QStringLiteral("Add Printer"));
  m_add->setCursor(Qt::PointingHandCursor);
  m_add->setFocusPolicy(Qt::StrongFocus);
  // The border is 2 pixels wide in both states and only changes colour, so focus does not alter
  // the button's size.
  m_add->setStyleSheet(AppTheme::themed(QStringLiteral(
      "QPushButton { background: %primary%; color: white; border: 2px solid %primary%; border-radius: 24px;"
      " padding: 12px 22px; font-weight: 600; }"
      "QPushButton:focus { border: 2px solid %onSurface%; }")));
  // Outside a QDialog a QPushButton reacts to Space but not to Enter by itself.
  a11y::activateOnEnter(m_add);
  connect(m_add, &QPushButton::clicked, this, [this] { detach(m_view->openScanner(), QStringLiteral("add printer")); });
  m_add->raise();
}

PrintersScreen::PrintersScreen(AppContext& context, QWidget* parent)
    : PrintersScreen(
          PrintingContext::from(context),
          [router = QPointer<Navigator>(&context.router)] {
            // With nothing beneath this page to return to, back leads to the branch settings
            // instead. The QPointer covers a router that is destroyed before the page.
            if (router && router->canPop()) {
              router->pop();
            } else if (router) {
              router->go(QStringLiteral("/branch-settings"));
            }
          },
          parent) {}

// Keeps the button 24 pixels from the right and bottom edges. On an 800 by 600 page a button of
// 150 by 48 lands at 626, 528. The size is adjusted first because the position depends on it.
void PrintersScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_add->adjustSize();
  m_add->move(width() - m_add->width() - 24, height() - m_add->height() - 24);
  m_add->raise();
}

QCoro::Task<> PrintersScreen::openAsPage(QWidget* context, PrintingContext printing) {
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  // The back handler has to find the sheet around the holder, yet the sheet only exists after
  // openPage() below. It therefore keeps the holder and looks the sheet up when pressed.
  QPointer<QWidget> guard(holder);
  auto* screen = new PrintersScreen(
      std::move(printing),
      [guard] {
        if (guard) {
          if (ModalSheet* sheet = ModalSheet::of(guard)) {
            sheet->pop();
          }
        }
      },
      holder);
  layout->addWidget(screen);
  QPointer<ModalSheet> sheet = kit::openPage(context, holder);
  // Used only to wait until the page is left; the result is dropped.
  co_await ResponsiveModalUtil::awaitResult<bool>(sheet);
}

// ---------------------------------------------------------------------------------------------
// SavedPrintersDialog

SavedPrintersDialog::SavedPrintersDialog(PrintingContext printing, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SavedPrintersDialog"));
  setMinimumWidth(460);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(10);

  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  QWidget* icon = kit::iconTile(QStringLiteral("\u2399"), AppTheme::primary, 36, this);
  a11y::setPicture(icon);  // decoration: the title names the dialog
  header->addWidget(icon);
  auto* title = new QLabel(kTitle, this);
  title->setObjectName(QStringLiteral("title"));
  QFont font = AppTheme::scaled(title->font(), 1.3);
  font.setBold(true);
  title->setFont(font);
  header->addWidget(title, 1);
  m_add = kit::textButton(QStringLiteral("+ Add"), AppTheme::primary, this);
  m_add->setAccessibleName(QStringLiteral("Add"));
  header->addWidget(m_add);
  auto* close = kit::textButton(QStringLiteral("\u2715"), AppTheme::mutedText, this);
  close->setAccessibleName(QStringLiteral("Close"));
  close->setToolTip(QStringLiteral("Close"));
  header->addWidget(close);
  column->addLayout(header);

  m_view = new SavedPrintersView(std::move(printing), SavedPrintersView::Mode::dialog, this);
  column->addWidget(m_view);

  m_cancel = kit::textButton(QStringLiteral("Cancel"), AppTheme::mutedText, this, true);
  column->addWidget(m_cancel);

  // Popping without a value is what makes show() return nothing, as opposed to the pop with a
  // printer below.
  const auto dismiss = [this] {
    if (ModalSheet* sheet = ModalSheet::of(this)) {
      sheet->pop();
    }
  };
  connect(close, &QPushButton::clicked, this, dismiss);
  connect(m_cancel, &QPushButton::clicked, this, dismiss);
  connect(m_add, &QPushButton::clicked, this, [this] { detach(m_view->openScanner(), QStringLiteral("add printer")); });
  connect(m_view, &SavedPrintersView::chosen, this, [this](const PrinterModel& printer) {
    if (ModalSheet* sheet = ModalSheet::of(this)) {
      sheet->pop(printer);
    }
  });
  connect(m_view, &SavedPrintersView::contentChanged, this, &SavedPrintersDialog::refreshFooter);
  // The view already sent contentChanged from its constructor, before the connection above
  // existed, so the footer is brought up to date once by hand.
  refreshFooter();
}

void SavedPrintersDialog::refreshFooter() {
  // Cancel shows only beneath a filled list; while loading or empty, the close button in the
  // header remains the way out.
  m_cancel->setVisible(!m_view->isLoading() && !m_view->printers().isEmpty());
  // The dialog takes its new size before the sheet lays itself out around it. During construction
  // there is no sheet yet, hence the test.
  adjustSize();
  if (ModalSheet* sheet = ModalSheet::of(this)) {
    sheet->relayout();
  }
}

QCoro::Task<std::optional<PrinterModel>> SavedPrintersDialog::show(QWidget* context, PrintingContext printing) {
  ModalSheet::Options options;
  options.maxWidth = 560;
  options.shape = ModalShape::rounded(16);
  auto* dialog = new SavedPrintersDialog(std::move(printing));
  QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(context, dialog, options);
  co_return co_await ResponsiveModalUtil::awaitResult<PrinterModel>(sheet);
}

// ---------------------------------------------------------------------------------------------
// Rename

QCoro::Task<std::optional<QString>> askPrinterName(QWidget* context, QString current) {
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("RenamePrinterDialog"));
  content->setMinimumWidth(380);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 18, 20, 16);
  column->setSpacing(10);
  auto* title = new QLabel(QStringLiteral("Rename Printer"), content);
  QFont font = AppTheme::scaled(title->font(), 1.25);
  font.setBold(true);
  title->setFont(font);
  column->addWidget(title);
  auto* label = new QLabel(QStringLiteral("Printer Name"), content);
  column->addWidget(label);
  auto* field = new QLineEdit(current, content);
  field->setObjectName(QStringLiteral("printer_name_field"));
  field->setPlaceholderText(QStringLiteral("e.g. Kitchen Printer"));
  field->setMinimumHeight(36);
  label->setBuddy(field);
  field->setAccessibleName(QStringLiteral("Printer Name"));
  column->addWidget(field);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = kit::textButton(QStringLiteral("Cancel"), AppTheme::mutedText, content);
  auto* save = kit::textButton(QStringLiteral("Save"), AppTheme::primary, content, true);
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  column->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, content, [content] {
    if (ModalSheet* sheet = ModalSheet::of(content)) {
      sheet->pop();
    }
  });
  const auto accept = [content, field] {
    if (ModalSheet* sheet = ModalSheet::of(content)) {
      sheet->pop(field->text());
    }
  };
  QObject::connect(save, &QPushButton::clicked, content, accept);
  QObject::connect(field, &QLineEdit::returnPressed, content, accept);
  ModalSheet::Options options;
  options.maxWidth = 460;
  options.shape = ModalShape::rounded(16);
  QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(context, content, options);
  field->setFocus();
  // With the old name selected, typing replaces it at once.
  field->selectAll();
  co_return co_await ResponsiveModalUtil::awaitResult<QString>(sheet);
}

PrinterCard::PrinterCard(PrinterModel printer, bool selectable, QWidget* parent)
    : QFrame(parent), m_printer(std::move(printer)), m_selectable(selectable) {
  setObjectName(QStringLiteral("printer_card"));
  // Every connection type other than usb is presented as a network printer.
  const bool usb = m_printer.connectionType == PrinterConnectionType::usb;
  const QColor colour = usb ? AppTheme::usbAccent : AppTheme::success;
  // The transparent border holds the room of the focus frame, so the contents do not shift when
  // the card gains focus.
  setStyleSheet(AppTheme::themed(
      QStringLiteral("QFrame#printer_card { background: white; border: 2px solid transparent; border-radius: 10px; }"
                     "QFrame#printer_card:focus { border: 2px solid %primary%; }")));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 8, 10);
  row->setSpacing(12);
  row->addWidget(kit::iconTile(usb ? QStringLiteral("USB") : QStringLiteral("LAN"), colour, 44, this));

  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  auto* name = new QLabel(m_printer.name, this);
  name->setObjectName(QStringLiteral("printer_name"));
  QFont font = name->font();
  font.setWeight(QFont::DemiBold);
  name->setFont(font);
  column->addWidget(name);
  auto* badgeRow = new QHBoxLayout;
  badgeRow->setSpacing(8);
  auto* badge = new QLabel(usb ? QStringLiteral("USB") : QStringLiteral("Network"), this);
  // HexArgb keeps the alpha of the tint; the plain colour name would drop it and paint the badge
  // solid.
  badge->setStyleSheet(
      AppTheme::themed(
          QStringLiteral("background: %1; color: %2; border-radius: 4px; padding: 1px 6px; font-size: 11px;"))
          .arg(AppTheme::withOpacity(colour, 0.14).name(QColor::HexArgb), colour.name()));
  badgeRow->addWidget(badge);
  if (!usb) {
    auto* address = new QLabel(m_printer.address, this);
    address->setObjectName(QStringLiteral("printer_address"));
    address->setStyleSheet(AppTheme::themed(QStringLiteral("color: %mutedText%; font-size: 12px;")));
    badgeRow->addWidget(address);
  }
  badgeRow->addStretch(1);
  column->addLayout(badgeRow);
  row->addLayout(column, 1);

  m_rename = kit::textButton(QStringLiteral("Rename"), AppTheme::mutedText, this);
  m_rename->setToolTip(QStringLiteral("Rename"));
  // The printer's name is part of the spoken label, since otherwise each card would offer the same
  // "Rename" and "Remove".
  m_rename->setAccessibleName(QStringLiteral("Rename ") + m_printer.name);
  m_remove = kit::textButton(QStringLiteral("Remove"), AppTheme::alert, this);
  m_remove->setToolTip(QStringLiteral("Remove"));
  m_remove->setAccessibleName(QStringLiteral("Remove ") + m_printer.name);
  row->addWidget(m_rename);
  row->addWidget(m_remove);
  connect(m_rename, &QPushButton::clicked, this, [this] { Q_EMIT renameRequested(m_printer); });
  connect(m_remove, &QPushButton::clicked, this, [this] { Q_EMIT removeRequested(m_printer); });

  // Reads like "Kitchen, USB", or for a network printer "Bar, Network, " followed by its address.
  const QString description =
      m_printer.name + (usb ? QStringLiteral(", USB") : QStringLiteral(", Network, ") + m_printer.address);
  setAccessibleName(description);
  if (m_selectable) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    a11y::describe(this, QAccessible::Button);
    // Enter, Space and the "press" action choose it, as a click does.
    a11y::setActivation(this, [this] { Q_EMIT chosen(m_printer); });
  } else {
    // Nothing to do on the card itself: a named group around its two buttons.
    a11y::describe(this, QAccessible::Grouping);
  }
}

void PrinterCard::mouseReleaseEvent(QMouseEvent* event) {
  // Chooses on release inside the card, so dragging off it before letting go cancels the click.
  // Rename and Remove handle their own clicks, which therefore do not choose the printer.
  if (m_selectable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Q_EMIT chosen(m_printer);
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

void PrinterCard::keyPressEvent(QKeyEvent* event) {
  if (m_selectable &&
      (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
    Q_EMIT chosen(m_printer);
    return;
  }
  // Other keys, and all keys on a card that is not selectable, take the default path, which lets
  // the parent widgets see them.
  QFrame::keyPressEvent(event);
}

}  // namespace velto

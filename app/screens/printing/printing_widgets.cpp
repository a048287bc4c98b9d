/*
 * Supplies the building blocks of the printing pages: styled buttons, icon tiles, the title row, a
 * sheet that fills the navigator, the card of a saved printer, and the dashed line and text rows
 * of a receipt preview. It also gathers the services these pages use and reads the cached branch.
 * The card changes nothing itself: it holds a copy of its printer and reports choosing, renaming
 * and removing through signals, leaving the work to the listener.
 */
#include "screens/printing/printing_widgets.h"

#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/services/printer_storage_service.h"
#include "core/services/storage_service.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/list_page.h"
#include "widgets/responsive_modal_util.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace velto {

// Absent optional services become a null messenger or an empty reader, which users of the context
// have to allow for. PrinterStorageService has no such fallback.
PrintingContext PrintingContext::from(AppContext& context) {
  Providers& providers = context.providers;
  engine::Messenger* messenger =
      providers.contains<engine::Messenger>() ? &providers.read<engine::Messenger>() : nullptr;
  IrdBillPrinterService::CachedBranchReader reader;
  if (providers.contains<StorageService>()) {
    StorageService* storage = &providers.read<StorageService>();
    reader = [storage] { return storage->getCachedBranch(); };
  }
  return PrintingContext{providers.read<PrinterStorageService>(), messenger, std::move(reader)};
}

// An empty result covers each way of having no branch: no reader, a failed read, no text, or text
// that does not parse. Only exceptions are logged; an absent or empty cache is an ordinary case
// and passes silently.
QCoro::Task<std::optional<BranchModel>> PrintingContext::loadBranch(IrdBillPrinterService::CachedBranchReader reader) {
  if (!reader) {
    co_return std::nullopt;
  }
  std::optional<QString> text;
  try {
    text = co_await reader();
  } catch (const std::exception& error) {
    qCWarning(lcPrinter) << "Error parsing cached branch:" << error.what();
    co_return std::nullopt;
  }
  if (!text || text->isEmpty()) {
    co_return std::nullopt;
  }
  try {
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    // QJsonDocument reports bad input through a null document rather than an exception, so this
    // test is what catches it.
    if (!document.isObject()) {
      throw std::runtime_error("not a JSON object");
    }
    co_return BranchModel::fromJson(document.object());
  } catch (const std::exception& error) {
    qCWarning(lcPrinter) << "Error parsing cached branch:" << error.what();
    co_return std::nullopt;
  }
}

namespace printing {

// Theme substitution runs before arg() fills the numbered places. The hover fill is the text
// colour at 8% opacity and is written as HexArgb, because the plain name() form drops the alpha
// and would give a solid fill.
QPushButton* textButton(const QString& text, const QColor& colour, QWidget* parent, bool outlined) {
  auto* button = new QPushButton(text, parent);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::StrongFocus);
  // Inside a dialog an auto-default button could be pressed by Enter from another field. Enter on
  // the focused button itself is handled by activateOnEnter() below.
  button->setAutoDefault(false);
  button->setMinimumHeight(36);
  button->setStyleSheet(
      AppTheme::themed(
          QStringLiteral("QPushButton { color: %1; background: transparent; border: %2; border-radius: 8px;"
                         " padding: 6px 14px; font-weight: 600; }"
                         "QPushButton:hover { background: %3; }"
                         "QPushButton:focus { border: 2px solid %4; }"
                         "QPushButton:disabled { color: %5; }"))
          .arg(colour.name(),
               outlined ? QStringLiteral("1px solid %1").arg(colour.name()) : QStringLiteral("1px solid transparent"),
               AppTheme::withOpacity(colour, 0.08).name(QColor::HexArgb), AppTheme::primary.name(),
               AppTheme::disabledText.name()));
  a11y::activateOnEnter(button);
  return button;
}

// Corner radius and text scale with the tile: a size of 44 gives a radius of 11 and 14 pixel text.
// The lower limit of 9 keeps small tiles readable, as a size of 20 would otherwise give 6 pixels.
QLabel* iconTile(const QString& glyph, const QColor& colour, int size, QWidget* parent) {
  auto* tile = new QLabel(glyph, parent);
  tile->setFixedSize(size, size);
  tile->setAlignment(Qt::AlignCenter);
  tile->setStyleSheet(
      AppTheme::themed(
          QStringLiteral("background: %1; color: %2; border-radius: %3px; font-weight: 700; font-size: %4px;"))
          .arg(AppTheme::withOpacity(colour, 0.14).name(QColor::HexArgb), colour.name())
          .arg(size / 4)
          .arg(std::max(9, size / 3)));
  tile->setAccessibleName(QString());
  return tile;
}

QWidget* pageTitleBar(const QString& title, QPushButton** back, QWidget* parent) {
  kit::TitleBarLook look;
  look.name = QStringLiteral("printing_title_bar");
  look.titleName = QStringLiteral("page_title");
  look.margins = QMargins(12, 8, 16, 8);
  look.speaksTitle = false;
  // Has no parent yet, because kit::titleBar() receives it and places it in the row.
  auto* backButton = textButton(QStringLiteral("\u2190"), AppTheme::onSurface, nullptr);
  backButton->setAccessibleName(QStringLiteral("Back"));
  backButton->setToolTip(QStringLiteral("Back"));
  const kit::TitleBar bar = kit::titleBar(title, look, backButton, {}, parent);
  QFont font = AppTheme::scaled(bar.title->font(), 1.4);
  font.setBold(true);
  bar.title->setFont(font);
  if (back) {
    *back = backButton;
  }
  return bar.widget;
}

namespace {

// Holds a page: asks for all the room there is, so the sheet fills the navigator.
class PageHolder : public QWidget {
 public:
  explicit PageHolder(QWidget* content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  // Deliberately larger than any screen, so that the limits of the sheet and its surroundings
  // decide the size and not the content.
  QSize sizeHint() const override { return {100000, 100000}; }
  // Word-wrapped labels in the content would make the layout report a height that depends on the
  // width, and a parent layout would then use that height instead of the hint above.
  bool hasHeightForWidth() const override { return false; }
};

}  // namespace

// The holder takes over the content, which is destroyed with it. The size limits are raised to
// match the holder's hint, since a smaller maximum would keep the page from filling the space. A
// click outside does not close the page; it has to be left through its own controls.
ModalSheet* openPage(QWidget* context, QWidget* content) {
  ModalSheet::Options options;
  options.maxWidth = 100000;
  options.maxHeight = 100000;
  options.shape = ModalShape::rounded(12);
  options.barrierDismissible = false;
  return ResponsiveModalUtil::open(context, new PageHolder(content), options);
}

}  // namespace printing

// With selectable set, the whole card acts as one button besides Rename and Remove; without it,
// just those two respond. The printer's data is copied into labels and accessible names here, so a
// changed printer needs a new card.
PrinterCard::PrinterCard(PrinterModel printer, bool selectable, QWidget* parent)
    : QFrame(parent), m_printer(std::move(printer)), m_selectable(selectable) {
  setObjectName(QStringLiteral("printer_card"));
  const bool usb = m_printer.connectionType == PrinterConnectionType::usb;
  const QColor colour = usb ? printing::kUsbColour : printing::kNetworkColour;
  // The transparent border reserves the width of the focus ring, so the content does not shift
  // when the card gains focus.
  setStyleSheet(AppTheme::themed(
      QStringLiteral("QFrame#printer_card { background: white; border: 2px solid transparent; border-radius: 10px; }"
                     "QFrame#printer_card:focus { border: 2px solid %primary%; }")));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 8, 10);
  row->setSpacing(12);
  row->addWidget(printing::iconTile(usb ? QStringLiteral("USB") : QStringLiteral("LAN"), colour, 44, this));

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

  m_rename = printing::textButton(QStringLiteral("Rename"), AppTheme::mutedText, this);
  m_rename->setToolTip(QStringLiteral("Rename"));
  m_rename->setAccessibleName(QStringLiteral("Rename ") + m_printer.name);
  m_remove = printing::textButton(QStringLiteral("Remove"), printing::kRemoveColour, this);
  m_remove->setToolTip(QStringLiteral("Remove"));
  m_remove->setAccessibleName(QStringLiteral("Remove ") + m_printer.name);
  row->addWidget(m_rename);
  row->addWidget(m_remove);
  connect(m_rename, &QPushButton::clicked, this, [this] { Q_EMIT renameRequested(m_printer); });
  connect(m_remove, &QPushButton::clicked, this, [this] { Q_EMIT removeRequested(m_printer); });

  // Gives a screen reader the content of the card in one phrase: a USB printer named Kitchen reads
  // "Kitchen, USB", and a network one ends with its address.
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

// Acts on release and only inside the card, so a press can be cancelled by dragging away before
// letting go. Clicks on the labels pass up to the card and count as well, while Rename and Remove
// handle their own.
void PrinterCard::mouseReleaseEvent(QMouseEvent* event) {
  if (m_selectable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Q_EMIT chosen(m_printer);
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

// Key_Return is the main key and Key_Enter the one on the keypad, so both are tested. Other keys,
// and all keys on a card that is not selectable, go on to the base class.
void PrinterCard::keyPressEvent(QKeyEvent* event) {
  if (m_selectable &&
      (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
    Q_EMIT chosen(m_printer);
    return;
  }
  QFrame::keyPressEvent(event);
}

namespace printing {

DashedLine::DashedLine(QWidget* parent) : QWidget(parent) {
  // An odd height puts the one-pixel dash in the exact middle: 9 / 2 is 4, which leaves four rows
  // above and four below.
  setFixedHeight(9);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Fits whole dashes to the width instead of cutting the last one off. A width of 100 gives 16
// dashes with a step of 6.25, and each 3 pixel dash is centred in its step, so the first begins at
// 1.625 and both ends have the same margin.
void DashedLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int count = width() / 6;
  // Widths below 6 give no dash, and the return also prevents a division by zero in the step.
  if (count <= 0) {
    return;
  }
  const double step = static_cast<double>(width()) / count;
  for (int i = 0; i < count; ++i) {
    painter.fillRect(QRectF(i * step + (step - 3) / 2, height() / 2, 3, 1), AppTheme::faintText);
  }
}

// Cells, stretches and alignments are matched by index, so the last two lists need at least as
// many entries as there are cells; at() does not allow an index past the end. Rows given the same
// stretches line up as columns: 2, 1, 1 in a width of 208 leaves 200 after two gaps of 4, so the
// cells get 100, 50 and 50.
void addReceiptRow(QVBoxLayout* layout, QWidget* parent, const QFont& font, const QStringList& cells,
                   const QList<int>& stretches, const QList<Qt::Alignment>& aligns, bool bold) {
  auto* line = new QWidget(parent);
  line->setObjectName(QStringLiteral("receipt_row"));
  auto* rowLayout = new QHBoxLayout(line);
  rowLayout->setContentsMargins(0, 1, 0, 1);
  rowLayout->setSpacing(4);
  for (qsizetype i = 0; i < cells.size(); ++i) {
    auto* cell = new QLabel(cells.at(i), line);
    QFont cellFont = font;
    cellFont.setBold(bold);
    cell->setFont(cellFont);
    // Top alignment keeps short cells level with the first line of a neighbour that wraps.
    cell->setAlignment(aligns.at(i) | Qt::AlignTop);
    cell->setWordWrap(true);
    // The column's width comes from the row's stretch, not from the text; the height follows the
    // width. Setting a policy replaces the height-for-width mark that word wrapping gave the label,
    // so it is set again: without it a label built while the preview is shown keeps one line.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    cell->setSizePolicy(policy);
    rowLayout->addWidget(cell, stretches.at(i));
  }
  layout->addWidget(line);
}

}  // namespace printing

}  // namespace velto

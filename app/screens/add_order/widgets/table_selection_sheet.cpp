/*
 * Shows tables as tappable rows in a bottom sheet and keeps a local selection until the user
 * confirms. open() builds the sheet, its header control and the confirm action and passes them to
 * AppBottomSheet. Taps and the header's clear button change m_localSelected, restyle the rows
 * through refreshRows() and emit selectionChanged(), on which the header swaps its two buttons.
 * confirm() hands the selection to the callback and pops the modal. Rows are built once and
 * restyled in place, using their object names and the tableId property.
 */
#include "screens/add_order/widgets/table_selection_sheet.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "widgets/app_bottom_sheet.h"
#include "widgets/icon_button.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/vertical_scroll_area.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace velto {

namespace {

// The header control: "Clear all" while something is selected, the close button otherwise.
class TableSheetHeader : public QWidget {
 public:
  TableSheetHeader(TableSelectionSheet* sheet, QWidget* parent) : QWidget(parent), m_sheet(sheet) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    LinkButton::Style style;
    style.color = AppTheme::primary;
    style.pixelSize = 14;
    m_clear = new LinkButton(QStringLiteral("Clear all"), style, this);
    m_clear->setObjectName(QStringLiteral("table_clear_all"));
    row->addWidget(m_clear);
    m_close = new IconButton(AppIcon::Close, AppTheme::onSurface, 20, this);
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setFocusPolicy(Qt::StrongFocus);
    a11y::activateOnEnter(m_close);
    row->addWidget(m_close);
    QObject::connect(m_clear, &QAbstractButton::clicked, sheet, &TableSelectionSheet::clearAll);
    // The modal is looked up at click time because open() creates this header without a parent,
    // before the sheet is handed to AppBottomSheet.
    QObject::connect(m_close, &QAbstractButton::clicked, this, [this] {
      if (ModalSheet* modal = ModalSheet::of(this)) {
        modal->pop();
      }
    });
    // The sheet emits after updating its selection, so refresh() reads the new state. The direct
    // call below sets the buttons for the starting selection.
    QObject::connect(sheet, &TableSelectionSheet::selectionChanged, this, &TableSheetHeader::refresh);
    refresh();
  }
  void refresh() {
    // The QPointer turns null once the sheet is destroyed, so a header that outlives it does
    // nothing.
    if (!m_sheet) {
      return;
    }
    const bool any = !m_sheet->localSelected().isEmpty();
    m_clear->setVisible(any);
    m_close->setVisible(!any);
  }

 private:
  QPointer<TableSelectionSheet> m_sheet;
  LinkButton* m_clear;
  IconButton* m_close;
};

}  // namespace

TableSelectionSheet::TableSelectionSheet(QList<PropertyModel> tables, QList<qint64> selectedIds,
                                         QSet<qint64> occupiedIds, ConfirmAction onConfirm, QWidget* parent)
    : QWidget(parent),
      m_tables(std::move(tables)),
      m_localSelected(std::move(selectedIds)),
      m_occupied(std::move(occupiedIds)),
      m_onConfirm(std::move(onConfirm)) {
  setObjectName(QStringLiteral("TableSelectionSheet"));
  setAccessibleName(kTitle);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = verticalScrollArea(this);
  auto* body = new QWidget(scroll);
  body->setObjectName(QStringLiteral("table_sheet_body"));
  body->setProperty("role", QStringLiteral("surfacePanel"));
  m_list = new QVBoxLayout(body);
  m_list->setContentsMargins(24, 16, 24, 8);
  m_list->setSpacing(8);
  // Rows must exist before refreshRows(), which gives them their colours, icons and marks.
  buildRows(body);
  refreshRows();
  scroll->setWidget(body);
  outer->addWidget(scroll);
}

QSize TableSelectionSheet::sizeHint() const {
  // The list is at most 60 % of the window high.
  const int windowHeight = window() && window() != this ? window()->height() : 720;
  const int rows = static_cast<int>(m_tables.size());
  // 24 is the list's top and bottom margin (16 + 8), and 72 is a row of 64 plus the spacing of 8.
  // At a window height of 720 the cap is 432: five tables want 384 and get it, ten want 744 and
  // get 432.
  const int wanted = 24 + rows * 72;
  return {560, std::min(wanted, static_cast<int>(windowHeight * 0.6))};
}

// Toggles one table. The starting selection may hold several ids: from {3, 5}, tapping 5 leaves
// {3}, while tapping 7 gives {7}. Occupied tables are ignored here too, so a direct call cannot
// select them.
void TableSelectionSheet::tapTable(qint64 id) {
  if (m_occupied.contains(id)) {
    return;
  }
  if (m_localSelected.contains(id)) {
    m_localSelected.removeAll(id);
  } else {
    m_localSelected = {id};
  }
  refreshRows();
  Q_EMIT selectionChanged();
}

void TableSelectionSheet::clearAll() {
  m_localSelected.clear();
  refreshRows();
  Q_EMIT selectionChanged();
}

void TableSelectionSheet::confirm() {
  // The callback runs before the pop and receives the selection even when it is empty.
  if (m_onConfirm) {
    m_onConfirm(m_localSelected);
  }
  if (ModalSheet* modal = ModalSheet::of(this)) {
    modal->pop(true);
  }
}

void TableSelectionSheet::buildRows(QWidget* body) {
  for (const PropertyModel& table : m_tables) {
    const bool occupied = m_occupied.contains(table.id);
    auto* row = new OrderTapCard(body);
    row->setObjectName(QStringLiteral("table_row"));
    row->setProperty("tableId", table.id);
    row->setFixedHeight(64);
    row->setAccessibleName(table.name);
    row->setAccessibleDescription(occupied ? QStringLiteral("Occupied")
                                           : QStringLiteral("Capacity: %1 seats").arg(table.capacity));
    // Only free rows can be checked. An occupied row is disabled, so it emits no clicked(), and
    // the opacity effect dims the whole row including its texts.
    row->setCheckable(!occupied);
    if (occupied) {
      row->setEnabled(false);
      auto* fade = new QGraphicsOpacityEffect(row);
      fade->setOpacity(0.5);
      row->setGraphicsEffect(fade);
    }
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 14, 8);
    line->setSpacing(12);
    auto* iconBox = new OrderRoundedBox(row);
    iconBox->setObjectName(QStringLiteral("table_icon_box"));
    iconBox->setFixedSize(40, 40);
    auto* iconRow = new QHBoxLayout(iconBox);
    iconRow->setContentsMargins(10, 10, 10, 10);
    auto* icon = new QLabel(iconBox);
    icon->setObjectName(QStringLiteral("table_icon"));
    icon->setFixedSize(20, 20);
    iconRow->addWidget(icon);
    line->addWidget(iconBox);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* name = new OrderElidedLabel(table.name, row);
    name->setFont(AppTheme::font(15, QFont::DemiBold));
    texts->addWidget(name);
    texts->addWidget(kit::text(QStringLiteral("Capacity: %1 seats").arg(table.capacity), 12, QFont::Normal,
                               AppTheme::mutedText, row));
    line->addLayout(texts, 1);
    // Occupied rows get no table_mark and no click connection, so refreshRows() finds no mark on
    // them and skips that step.
    if (occupied) {
      line->addWidget(kit::text(QStringLiteral("Occupied"), 13, QFont::DemiBold, AppTheme::error, row));
    } else {
      auto* mark = new QLabel(row);
      mark->setObjectName(QStringLiteral("table_mark"));
      mark->setFixedSize(22, 22);
      line->addWidget(mark);
      const qint64 id = table.id;
      connect(row, &QAbstractButton::clicked, this, [this, id] { tapTable(id); });
    }
    m_list->addWidget(row);
    m_rows.append(row);
  }
  m_list->addStretch(1);
}

void TableSelectionSheet::refreshRows() {
  for (OrderTapCard* row : m_rows) {
    const qint64 id = row->property("tableId").toLongLong();
    const bool selected = m_localSelected.contains(id);
    row->setLook(selected ? AppTheme::withOpacity(AppTheme::primary, 0.06) : QColor(Qt::white),
                 selected ? AppTheme::primary : AppTheme::divider, selected ? 1.5 : 1, 12);
    // A checkable button flips its own checked state on a click, before clicked() is emitted; this
    // sets it back to what the selection says.
    if (row->isCheckable()) {
      row->setChecked(selected);
    }
    a11y::setSelected(row, selected);
    if (auto* box = row->findChild<OrderRoundedBox*>(QStringLiteral("table_icon_box"))) {
      box->setLook(selected ? AppTheme::primary : AppTheme::lightGreyFill, Qt::transparent, 0, 8);
    }
    if (auto* icon = row->findChild<QLabel*>(QStringLiteral("table_icon"))) {
      // The 40 by 40 pixels at a device pixel ratio of 2 are painted in 20 by 20 logical units,
      // which keeps the icon sharp on high-density screens.
      QPixmap pixmap(QSize(20, 20) * 2);
      pixmap.setDevicePixelRatio(2);
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      AppIcons::paint(painter, AppIcon::Chair, QRectF(0, 0, 20, 20),
                      selected ? QColor(Qt::white) : AppTheme::mutedText);
      painter.end();
      icon->setPixmap(pixmap);
    }
    if (auto* mark = row->findChild<QLabel*>(QStringLiteral("table_mark"))) {
      if (selected) {
        mark->setPixmap(AppIcons::pixmap(AppIcon::CheckCircle, 22, AppTheme::primary, 2.0));
      } else {
        QPixmap ring(QSize(22, 22) * 2);
        ring.setDevicePixelRatio(2);
        ring.fill(Qt::transparent);
        QPainter painter(&ring);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppTheme::hintText, 1.5));
        // The circle leaves 2 units free on each side of the 22-unit box, so the 1.5 pen, which
        // reaches 0.75 past the outline, is not cut off.
        painter.drawEllipse(QRectF(2, 2, 18, 18));
        painter.end();
        mark->setPixmap(ring);
      }
    }
  }
}

ModalSheet* TableSelectionSheet::open(QWidget* context, QList<PropertyModel> tables, QList<qint64> selectedIds,
                                      QSet<qint64> occupiedIds, ConfirmAction onConfirm) {
  auto* sheet =
      new TableSelectionSheet(std::move(tables), std::move(selectedIds), std::move(occupiedIds), std::move(onConfirm));
  // The guard makes the confirm action do nothing if the sheet is gone when it runs.
  QPointer<TableSelectionSheet> guarded(sheet);
  AppBottomSheet::Options options;
  options.actions = AppBottomSheet::cancelConfirm(QStringLiteral("table"), [guarded] {
    if (guarded) {
      guarded->confirm();
    }
  });
  options.headerAction = new TableSheetHeader(sheet, nullptr);
  return AppBottomSheet::open(sheet, context, kTitle, options);
}

}  // namespace velto

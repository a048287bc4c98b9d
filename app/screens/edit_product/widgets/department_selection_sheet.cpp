/*
 * Offers departments as a two-column grid of radio tiles and reports the chosen short name on
 * Confirm. Tile and radio clicks both store the short name in m_selected and call refresh, which
 * repaints every tile from that one value. Confirm closes the sheet first and then calls the
 * callback.
 */
#include "screens/edit_product/widgets/department_selection_sheet.h"
#include "widgets/kit_text.h"

#include "widgets/catalogue_product_ui.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/sheet_buttons.h"
#include "widgets/tap_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velto {

DepartmentSelectionSheet::DepartmentSelectionSheet(QList<DepartmentTypeModel> departments,
                                                   std::optional<QString> selectedShortName,
                                                   std::function<void(QString)> onSelected, int windowHeight,
                                                   QWidget* parent)
    : QWidget(parent),
      m_departments(std::move(departments)),
      m_selected(std::move(selectedShortName)),
      m_onSelected(std::move(onSelected)) {
  setObjectName(QStringLiteral("DepartmentSelectionSheet"));
  // Half the window's height, but at least 320: a window of 600 gives 320, one of 1000 gives 500.
  setFixedSize(560, std::max(320, int(windowHeight * 0.5)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(16);
  column->addWidget(kit::text(QStringLiteral("Select Department"), 18, QFont::DemiBold, AppTheme::onSurface, this));
  auto* grid = new QGridLayout();
  grid->setSpacing(12);
  for (int i = 0; i < m_departments.size(); ++i) {
    // The short name is both the label and the key that refresh compares, so tiles sharing one
    // would be marked together.
    const QString shortName = m_departments.at(i).shortName;
    OrderTapCard* tile = kit::tapCard(QStringLiteral("department_tile"), this);
    tile->setProperty("shortName", shortName);
    tile->setFixedHeight(56);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 0, 12, 0);
    auto* radio = new QRadioButton(tile);
    // Keyboard focus skips the radio, leaving the tile as the one stop.
    radio->setFocusPolicy(Qt::NoFocus);
    radio->setObjectName(QStringLiteral("radio"));
    row->addWidget(radio);
    auto* label = new OrderElidedLabel(shortName, tile);
    label->setObjectName(QStringLiteral("name"));
    row->addWidget(label, 1);
    tile->setAccessibleName(shortName);
    connect(tile, &QAbstractButton::clicked, this, [this, shortName] {
      m_selected = shortName;
      refresh();
    });
    // The radio takes its own mouse clicks, so it needs the same handler as the tile around it.
    connect(radio, &QAbstractButton::clicked, this, [this, shortName] {
      m_selected = shortName;
      refresh();
    });
    m_tiles.append(tile);
    // Fills row by row: index 3 lands in row 1, column 1.
    grid->addWidget(tile, i / 2, i % 2);
  }
  column->addLayout(grid);
  column->addStretch(1);
  const kit::SheetButtons buttons = kit::sheetButtons(QStringLiteral("Confirm"), QStringLiteral("confirm"), this);
  m_confirm = buttons.confirm;
  m_confirm->setOnPressed([this] {
    // With nothing chosen the press is ignored and the sheet stays open.
    if (!m_selected) {
      return;
    }
    // Choice and callback are copied before the pop, so the call after it reads no member of a
    // sheet that may be closing.
    const QString chosen = *m_selected;
    auto onSelected = m_onSelected;
    if (ModalSheet* sheet = ModalSheet::of(this)) {
      sheet->pop(true);
    }
    if (onSelected) {
      onSelected(chosen);
    }
  });
  column->addLayout(buttons.row);
  // Marks the selection passed in before the first click.
  refresh();
}

void DepartmentSelectionSheet::refresh() {
  for (QWidget* widget : m_tiles) {
    // The cast holds because the constructor puts only OrderTapCard tiles into m_tiles.
    auto* tile = static_cast<OrderTapCard*>(widget);
    const bool selected = m_selected && tile->property("shortName").toString() == *m_selected;
    kit::markChoice(tile, selected, 2, 12);
    // Each radio has its own tile as parent, so Qt's auto-exclusion does not link them; the others
    // are cleared here. setChecked does not emit clicked, so this cannot loop back. The lookups
    // rely on the object names "radio" and "name" set in the constructor.
    tile->findChild<QRadioButton*>(QStringLiteral("radio"))->setChecked(selected);
    auto* label = tile->findChild<QLabel*>(QStringLiteral("name"));
    QFont font = label->font();
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    label->setFont(font);
    AppTheme::setTextColor(label, selected ? AppTheme::primary : AppTheme::onSurface);
    tile->update();
  }
}

}  // namespace velto

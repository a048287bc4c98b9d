/*
 * Lets the user pick one product type from a list and confirm it. The rows and the Next button
 * share m_chosen: a tap on a row sets it and calls refresh(), which marks the rows anew and gives
 * Next its action. choose() wraps the widget for coroutines: it opens the sheet, waits for its
 * result and returns what the callback has stored by then.
 */
#include "screens/product_screen/widgets/product_type_selection_sheet.h"
#include "widgets/kit_text.h"

#include "widgets/catalogue_product_ui.h"
#include "widgets/icon_button.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/sheet_buttons.h"
#include "widgets/tap_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace velto {

ProductTypeSelectionSheet::ProductTypeSelectionSheet(QList<ProductTypeModel> types,
                                                     std::function<void(ProductTypeModel)> onSelected, QWidget* parent)
    : QWidget(parent), m_types(std::move(types)), m_onSelected(std::move(onSelected)) {
  setObjectName(QStringLiteral("ProductTypeSelectionSheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(12);
  auto* header = new QHBoxLayout();
  header->addWidget(kit::text(QStringLiteral("Select Product Type"), 18, QFont::DemiBold, AppTheme::onSurface, this));
  header->addStretch(1);
  auto* close = new IconButton(AppIcon::Close, AppTheme::onSurface, 20, this);
  close->setAccessibleName(QStringLiteral("Close"));
  connect(close, &QAbstractButton::clicked, this, [this] {
    if (ModalSheet* sheet = ModalSheet::of(this)) {
      sheet->pop();
    }
  });
  header->addWidget(close);
  column->addLayout(header);
  column->addWidget(kit::text(QStringLiteral("Choose the type of product you want to create"), 14, QFont::Normal,
                              AppTheme::mutedText, this));
  // With three types i runs 2, 1, 0. The index is signed, so the loop can end at -1; an empty list
  // starts there and adds no row.
  for (qsizetype i = m_types.size() - 1; i >= 0; --i) {
    const ProductTypeModel type = m_types.at(i);
    OrderTapCard* row = kit::tapCard(QStringLiteral("product_type_row"), this);
    // refresh() recognises a row by this property and finds its label by the object name "name",
    // so both must stay in step with it.
    row->setProperty("typeId", type.id);
    row->setFixedHeight(52);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    const QString name = type.name.value_or(QStringLiteral("Unknown Type"));
    auto* label = kit::text(name, 15, QFont::Normal, AppTheme::onSurface, row);
    label->setObjectName(QStringLiteral("name"));
    layout->addWidget(label);
    row->setAccessibleName(name);
    connect(row, &QAbstractButton::clicked, this, [this, type] {
      m_chosen = type;
      refresh();
    });
    m_rows.append(row);
    column->addWidget(row);
  }
  const kit::SheetButtons buttons = kit::sheetButtons(QStringLiteral("Next"), QStringLiteral("next"), this);
  buttons.row->setSpacing(12);
  m_next = buttons.confirm;
  column->addLayout(buttons.row);
  // Nothing is chosen yet, so this first pass leaves the rows unmarked and Next without an action.
  refresh();
}

void ProductTypeSelectionSheet::refresh() {
  for (QWidget* widget : m_rows) {
    // The cast holds because only cards made by kit::tapCard() are put into m_rows.
    auto* row = static_cast<OrderTapCard*>(widget);
    const bool selected = m_chosen && m_chosen->id == row->property("typeId").toLongLong();
    kit::markChoice(row, selected, 2, 12);
    auto* label = row->findChild<QLabel*>(QStringLiteral("name"));
    QFont font = label->font();
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    label->setFont(font);
    row->update();
  }
  if (m_chosen) {
    m_next->setOnPressed([this] {
      // The choice and the callback are copied before the sheet closes, because closing may take
      // this widget along. After pop() only the copies are used.
      const ProductTypeModel chosen = *m_chosen;
      auto onSelected = m_onSelected;
      if (ModalSheet* sheet = ModalSheet::of(this)) {
        sheet->pop(true);
      }
      if (onSelected) {
        onSelected(chosen);
      }
    });
  } else {
    m_next->setOnPressed({});
  }
}

QCoro::Task<std::optional<ProductTypeModel>> ProductTypeSelectionSheet::choose(QWidget* context,
                                                                               QList<ProductTypeModel> types) {
  // Shared by this coroutine and the callback inside the view, so the storage lasts as long as
  // either needs it.
  auto chosen = std::make_shared<std::optional<ProductTypeModel>>();
  auto* view = new ProductTypeSelectionSheet(std::move(types), [chosen](ProductTypeModel type) { *chosen = type; });
  ResponsiveModalUtil::Options options;
  QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(context, view, options);
  co_await ResponsiveModalUtil::awaitResult<bool>(sheet);
  co_return *chosen;
}

}  // namespace velto

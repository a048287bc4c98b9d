/*
 * Builds the whole sheet in the constructor: a small handle bar, a heading and one tappable row
 * per diet type, with the row of the current id tinted and ticked. A tap gives that row's type to
 * the caller's callback and then closes the modal sheet around this widget. The choice itself is
 * not stored, so the rows keep the look they were built with.
 */
#include "screens/edit_product/widgets/diet_type_selection_sheet.h"
#include "widgets/kit_text.h"

#include "widgets/app_icons.h"
#include "widgets/catalogue_product_ui.h"
#include "widgets/order_ui.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/tap_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

DietTypeSelectionSheet::DietTypeSelectionSheet(QList<DietTypeModel> dietTypes, std::optional<qint64> selectedId,
                                               std::function<void(DietTypeModel)> onSelected, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("DietTypeSelectionSheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 10, 20, 20);
  column->setSpacing(8);
  auto* handle = new QWidget(this);
  handle->setFixedSize(40, 4);
  handle->setStyleSheet(AppTheme::themed(QStringLiteral("background: %inputBorder%; border-radius: 2px;")));
  column->addWidget(handle, 0, Qt::AlignHCenter);
  column->addWidget(kit::text(QStringLiteral("Select Type"), 18, QFont::DemiBold, AppTheme::onSurface, this));
  for (const DietTypeModel& diet : dietTypes) {
    const bool selected = selectedId == diet.id;
    OrderTapCard* row = kit::tapCard(QStringLiteral("diet_row"), this);
    row->setLook(selected ? AppTheme::withOpacity(AppTheme::primary, 0.08) : Qt::white,
                 selected ? AppTheme::withOpacity(AppTheme::primary, 0.08) : Qt::white, 0, 10);
    a11y::setSelected(row, selected);
    row->setFixedHeight(46);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 0, 14, 0);
    // A type without a name still gets a row, with empty text.
    const QString name = diet.name.value_or(QString());
    layout->addWidget(kit::text(name, 15, selected ? QFont::DemiBold : QFont::Normal,
                                selected ? AppTheme::primary : AppTheme::onSurface, row),
                      1);
    if (selected) {
      layout->addWidget(AppIcons::label(AppIcon::Check, 18, AppTheme::primary, row));
    }
    row->setAccessibleName(name);
    // The lambda keeps its own copies of the type and the callback, since the loop variable and
    // the constructor's arguments are gone when a row is tapped. The callback runs before the pop,
    // so the caller has the choice before the sheet closes.
    connect(row, &QAbstractButton::clicked, this, [this, diet, onSelected] {
      if (onSelected) {
        onSelected(diet);
      }
      if (ModalSheet* sheet = ModalSheet::of(this)) {
        sheet->pop(true);
      }
    });
    m_rows.append(row);
    column->addWidget(row);
  }
  column->addStretch(1);
}

}  // namespace velto

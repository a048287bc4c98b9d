/*
 * Builds the tappable tile for one menu and opens that menu's products when it is clicked. The two
 * static helpers turn the model's optional fields into an icon name and a line of diet names, and
 * the constructor lays both out beside the menu's name and repeats the text for screen readers.
 */
#include "screens/menus/widgets/product_type_card.h"
#include "widgets/kit_text.h"

#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "widgets/app_icons.h"
#include "widgets/catalogue_product_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

// An empty optional equals neither string, so a menu without a class name gets the box, as does an
// unknown one.
QString ProductTypeCard::iconNameFor(const std::optional<QString>& className) {
  if (className == QStringLiteral("ri-bowl-fill")) {
    return QStringLiteral("cookingPot");
  }
  if (className == QStringLiteral("ri-drinks-2-fill")) {
    return QStringLiteral("cupSoda");
  }
  return QStringLiteral("box");
}

// A missing list gives an empty text. A diet without a name still takes its place: "Veg", none,
// "Vegan" becomes "Veg, , Vegan".
QString ProductTypeCard::dietText(const ProductTypeModel& type) {
  QStringList names;
  for (const DietTypeModel& diet : type.dietTypes.value_or(QList<DietTypeModel>())) {
    names.append(diet.name.value_or(QString()));
  }
  return names.join(QStringLiteral(", "));
}

ProductTypeCard::ProductTypeCard(AppContext& context, ProductTypeModel type, QWidget* parent) : OrderTapCard(parent) {
  setObjectName(QStringLiteral("product_type_card"));
  setLook(Qt::white, AppTheme::divider, 1, 12);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  a11y::activateOnEnter(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(14);
  auto* iconBox = new OrderRoundedBox(this);
  iconBox->setLook(AppTheme::withOpacity(AppTheme::primary, 0.1), AppTheme::withOpacity(AppTheme::primary, 0.1), 0, 8);
  iconBox->setFixedSize(40, 40);
  auto* iconLayout = new QVBoxLayout(iconBox);
  iconLayout->setContentsMargins(0, 0, 0, 0);
  iconLayout->addWidget(catalogue_ui::iconLabel(iconNameFor(type.className), 22, AppTheme::primary, iconBox), 0,
                        Qt::AlignCenter);
  row->addWidget(iconBox);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  const QString name = type.name.value_or(QString());
  texts->addWidget(kit::text(name, 15, QFont::DemiBold, AppTheme::onSurface, this));
  const QString diets = dietText(type);
  // The list decides here, not the text, so a menu without diets gets no empty second line.
  if (type.dietTypes && !type.dietTypes->isEmpty()) {
    auto* subtitle = new OrderElidedLabel(diets, this);
    subtitle->setObjectName(QStringLiteral("diet_types"));
    AppTheme::setTextColor(subtitle, AppTheme::mutedText);
    texts->addWidget(subtitle);
  }
  row->addLayout(texts, 1);
  row->addWidget(AppIcons::label(AppIcon::ChevronRight, 22, AppTheme::mutedText, this));
  setAccessibleName(name);
  setAccessibleDescription(diets);
  // The menu is captured by value and travels with the route, while the context is held by
  // reference and must outlive the card.
  connect(this, &QAbstractButton::clicked, this,
          [&context, type] { context.router.push(QStringLiteral("/menu-products"), type); });
}

}  // namespace velto

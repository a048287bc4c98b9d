/*
 * Shows one variant as a card built once from the model: a header with the name, the diet tag and
 * two round buttons, then a line per pricing. Edit and delete are passed straight to the caller's
 * callbacks, and the card changes nothing itself. The background and border are painted in
 * paintEvent behind the labels, and the button icons are drawn from strokes instead of images.
 */
#include "screens/edit_product/widgets/variant_card.h"
#include "core/utils/money.h"
#include "widgets/kit_text.h"

#include "themes/app_theme.h"
#include "widgets/catalogue_product_ui.h"
#include "widgets/order_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

namespace {

// A round button with a drawn icon: a pencil or a bin on a tenth of the icon's colour.
class RoundAction : public QAbstractButton {
 public:
  // bin chooses between the bin in the error colour and the pencil in the primary colour. The
  // button has no text, so name is what a screen reader has to go by.
  RoundAction(bool bin, QString name, QWidget* parent) : QAbstractButton(parent), m_bin(bin) {
    setAccessibleName(std::move(name));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    a11y::activateOnEnter(this);
    setFixedSize(34, 34);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_bin ? AppTheme::error : AppTheme::primary;
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::withOpacity(color, 0.1));
    painter.drawEllipse(rect());
    QPen pen(color, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = QRectF(rect()).center();
    if (m_bin) {
      // Offsets are from the centre, (17, 17) in a 34 px button: the lid runs from (11, 13) to
      // (23, 13), the handle lies 2 px above it and the body reaches 11 px below it.
      painter.drawLine(c + QPointF(-6, -4), c + QPointF(6, -4));
      painter.drawLine(c + QPointF(-2, -6), c + QPointF(2, -6));
      painter.drawRoundedRect(QRectF(c + QPointF(-4.5, -4), c + QPointF(4.5, 7)), 1.5, 1.5);
    } else {
      painter.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
      painter.drawLine(c + QPointF(3, -7), c + QPointF(7, -3));
      painter.drawLine(c + QPointF(-5, 5), c + QPointF(-6, 6.5));
    }
    if (hasFocus()) {
      a11y::paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0);
    }
  }

 private:
  bool m_bin;
};

}  // namespace

// Takes the first type whose id matches the variant's. A type named Vegan gives VEGAN; a match
// without a name, no match, or a variant without a diet type id gives GENERAL.
QString VariantCard::tagFor(const VariantModel& variant, const QList<DietTypeModel>& dietTypes) {
  for (const DietTypeModel& diet : dietTypes) {
    if (variant.productDietTypeId && diet.id == *variant.productDietTypeId) {
      const QString name = diet.name.value_or(QString());
      return (name.isEmpty() ? QStringLiteral("General") : name).toUpper();
    }
  }
  return QStringLiteral("GENERAL");
}

VariantCard::VariantCard(VariantModel variant, const QList<DietTypeModel>& dietTypes, std::function<void()> onEdit,
                         std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("variant_card"));
  setAccessibleName(variant.name);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(8);
  auto* header = new QHBoxLayout();
  auto* names = new QVBoxLayout();
  names->setSpacing(2);
  auto* name = kit::text(variant.name, 15, QFont::DemiBold, AppTheme::onSurface, this);
  name->setObjectName(QStringLiteral("variant_name"));
  names->addWidget(name);
  auto* tag = kit::text(tagFor(variant, dietTypes), 11, QFont::DemiBold, AppTheme::mutedText, this);
  tag->setObjectName(QStringLiteral("diet_tag"));
  names->addWidget(tag);
  header->addLayout(names, 1);
  m_edit = new RoundAction(false, QStringLiteral("Edit variant ") + variant.name, this);
  m_edit->setObjectName(QStringLiteral("edit_variant"));
  m_delete = new RoundAction(true, QStringLiteral("Delete variant ") + variant.name, this);
  m_delete->setObjectName(QStringLiteral("delete_variant"));
  // Both callbacks are called without a check, so the caller has to pass real functions.
  connect(m_edit, &QAbstractButton::clicked, this, [onEdit = std::move(onEdit)] { onEdit(); });
  connect(m_delete, &QAbstractButton::clicked, this, [onDelete = std::move(onDelete)] { onDelete(); });
  header->addWidget(m_edit);
  header->addWidget(m_delete);
  column->addLayout(header);
  // A variant without pricings shows its header alone.
  const QList<PricingModel> pricings = variant.pricings.value_or(QList<PricingModel>());
  for (const PricingModel& pricing : pricings) {
    auto* row = new QHBoxLayout();
    row->addWidget(kit::text(pricing.name.value_or(QString()), 14, QFont::Normal, AppTheme::mutedText, this));
    row->addStretch(1);
    // Halves up: 99.5 shows 100, 120.4 shows 120.
    const QString amount = money::wholeRupees(pricing.price.value_or(0));
    // A missing currency falls back to NPR: a price of 120.4 without one reads NPR 120, and a
    // missing price counts as 0.
    auto* price = kit::text(pricing.currency.value_or(QStringLiteral("NPR")) + QLatin1Char(' ') + amount, 14,
                            QFont::DemiBold, AppTheme::onSurface, this);
    price->setObjectName(QStringLiteral("pricing_price"));
    row->addWidget(price);
    column->addLayout(row);
  }
}

void VariantCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(AppTheme::divider, 1));
  painter.setBrush(Qt::white);
  // Half a pixel in on each side, the 1 px border lies fully inside the widget and is not clipped.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

}  // namespace velto

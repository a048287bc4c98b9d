/*
 * Lets the user choose quantities for the price lines of one product and turns them into order
 * lines. The constructor seeds m_selection, an ordered list of pricing ids with quantities, from
 * the existing lines, then builds header, body and footer. Plus and minus clicks go through
 * setQuantity(), which edits m_selection and calls refresh() to redraw the cards, the count and
 * the continue button's handler. confirm() passes resultLines(), rebuilt from the product's own
 * data, to the callback.
 */
#include "screens/add_order/widgets/variant_selection_sheet.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/vertical_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

VariantSelectionSheet::VariantSelectionSheet(ProductModel product, QList<OrderItemModel> existingLines,
                                             ConfirmAction onConfirm, QWidget* parent)
    : QWidget(parent),
      m_product(std::move(product)),
      m_onConfirm(std::move(onConfirm)),
      m_selection(initialSelection(existingLines)) {
  // Remembers the ids of existing server lines that have a server item id, so resultLines() can
  // give the same id back for the same pricing. If several such lines share a pricing id, the
  // first one is kept.
  for (const OrderItemModel& line : existingLines) {
    const std::optional<qint64> pricingId = pricingIdOf(line.id);
    if (pricingId && line.isServerLine() && line.serverItemId() && !m_savedLineIds.contains(*pricingId)) {
      m_savedLineIds.insert(*pricingId, line.id);
    }
  }
  setObjectName(QStringLiteral("VariantSelectionSheet"));
  setAccessibleName(m_product.name.value_or(QString()));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = kit::flushColumn(this);
  column->addWidget(buildHeader());
  column->addWidget(kit::divider(this));
  column->addWidget(buildBody(), 1);
  column->addWidget(kit::divider(this));
  column->addWidget(buildFooter());
  // This comes last because it needs the cards, m_selected and m_continue to exist; it also fills
  // the labels that were created empty.
  refresh();
}

// Reads the part after the last underscore, or the whole id without one: "12_345" and "345" both
// give 345. An id whose last part is no number, such as "12_" or "abc", gives no value.
std::optional<qint64> VariantSelectionSheet::pricingIdOf(const QString& lineId) {
  const qsizetype cut = lineId.lastIndexOf(QLatin1Char('_'));
  const QString part = cut >= 0 ? lineId.mid(cut + 1) : lineId;
  bool ok = false;
  const qint64 id = part.toLongLong(&ok);
  if (!ok) {
    return std::nullopt;
  }
  return id;
}

// Merges lines by pricing id and keeps the order of first appearance. Lines "7" with quantity 2
// and "12_7" with quantity 1 become the single entry (7, 3). Lines without a readable pricing id
// are skipped.
QList<QPair<qint64, qint64>> VariantSelectionSheet::initialSelection(const QList<OrderItemModel>& lines) {
  QList<QPair<qint64, qint64>> selection;
  for (const OrderItemModel& line : lines) {
    const std::optional<qint64> pricingId = pricingIdOf(line.id);
    if (!pricingId) {
      continue;
    }
    bool found = false;
    for (auto& entry : selection) {
      if (entry.first == *pricingId) {
        entry.second += line.quantity;
        found = true;
        break;
      }
    }
    if (!found) {
      selection.append({*pricingId, line.quantity});
    }
  }
  // The map never holds a quantity below 1.
  selection.removeIf([](const QPair<qint64, qint64>& entry) { return entry.second < 1; });
  return selection;
}

// An id that is not in the selection counts as 0, since zero quantities are not stored.
qint64 VariantSelectionSheet::quantityOf(qint64 pricingId) const {
  for (const auto& entry : m_selection) {
    if (entry.first == pricingId) {
      return entry.second;
    }
  }
  return 0;
}

// Counts pieces, not price lines: quantities 2 and 3 give 5.
qint64 VariantSelectionSheet::selectedCount() const {
  qint64 total = 0;
  for (const auto& entry : m_selection) {
    total += entry.second;
  }
  return total;
}

// Increment and decrement both change the selection here. A quantity below 1 removes the entry, a
// new id is appended at the end, and a known id keeps its place, which is also its place in
// resultLines().
void VariantSelectionSheet::setQuantity(qint64 pricingId, qint64 quantity) {
  for (qsizetype i = 0; i < m_selection.size(); ++i) {
    if (m_selection[i].first == pricingId) {
      if (quantity < 1) {
        m_selection.removeAt(i);
      } else {
        m_selection[i].second = quantity;
      }
      refresh();
      return;
    }
  }
  if (quantity >= 1) {
    m_selection.append({pricingId, quantity});
  }
  refresh();
}

// An unselected id reads as 0, so the first press adds it with quantity 1.
void VariantSelectionSheet::increment(qint64 pricingId) { setQuantity(pricingId, quantityOf(pricingId) + 1); }

void VariantSelectionSheet::decrement(qint64 pricingId) {
  const qint64 current = quantityOf(pricingId);
  // There is nothing to lower, so the redraw is skipped as well. Going from 1 to 0 removes the
  // entry in setQuantity().
  if (current == 0) {
    return;
  }
  setQuantity(pricingId, current - 1);
}

// Produces lines in selection order, each filled from the product: name and price come from its
// data, not from the existing lines. A selected pricing id that the product does not contain
// yields no line.
QList<OrderItemModel> VariantSelectionSheet::resultLines() const {
  QList<OrderItemModel> lines;
  const QList<VariantModel> variants = m_product.variants.value_or(QList<VariantModel>());
  for (const auto& [pricingId, quantity] : m_selection) {
    for (const VariantModel& variant : variants) {
      for (const PricingModel& pricing : variant.pricings.value_or(QList<PricingModel>())) {
        if (pricing.id != pricingId) {
          continue;
        }
        OrderItemModel line;
        // A remembered server line id is reused; otherwise the pricing id itself becomes the line
        // id, which pricingIdOf() reads back unchanged.
        line.id = m_savedLineIds.value(pricingId, QString::number(pricingId));
        line.productId = m_product.id;
        line.name = m_product.name.value_or(QString());
        // Variant "Large" with pricing "Dine in" becomes "Large - Dine in".
        line.variant = variant.name + QStringLiteral(" - ") + pricing.name.value_or(QString());
        line.price = pricing.price.value_or(0.0);
        line.quantity = quantity;
        lines.append(line);
      }
    }
  }
  return lines;
}

QSize VariantSelectionSheet::sizeHint() const {
  // The opener fixes the height (three quarters of the window).
  return {600, std::max(minimumHeight(), QWidget::sizeHint().height())};
}

QWidget* VariantSelectionSheet::buildHeader() {
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(24, 20, 24, 16);
  row->setSpacing(14);
  auto* image = new OrderProductImage(AppIcon::ImageOff, AppIcon::Image, header);
  image->setFixedBox(60, 60);
  // Without a picture the URL and the accessible name stay unset; first() needs a non-empty list.
  if (m_product.images && !m_product.images->isEmpty()) {
    image->setUrl(m_product.images->first().imageUrl);
    image->setAccessibleName(QStringLiteral("Picture of ") + m_product.name.value_or(QString()));
  }
  row->addWidget(image, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(4);
  auto* name = new OrderElidedLabel(m_product.name.value_or(QString()), header);
  name->setObjectName(QStringLiteral("variant_sheet_title"));
  name->setFont(AppTheme::font(20, QFont::Bold));
  texts->addWidget(name);
  const QString description = m_product.description.value_or(QString());
  auto* about =
      new OrderElidedLabel(description.isEmpty() ? QStringLiteral("No description available") : description, header);
  about->setFont(AppTheme::font(13));
  AppTheme::setTextColor(about, AppTheme::mutedText);
  texts->addWidget(about);
  texts->addStretch(1);
  row->addLayout(texts, 1);
  return header;
}

QWidget* VariantSelectionSheet::buildBody() {
  auto* scroll = verticalScrollArea(this);
  auto* body = new QWidget(scroll);
  body->setObjectName(QStringLiteral("variant_sheet_body"));
  body->setAutoFillBackground(true);
  body->setProperty("role", QStringLiteral("surfacePanel"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 16, 24, 16);
  column->setSpacing(10);
  column->addWidget(kit::text(QStringLiteral("Available Variants"), 15, QFont::DemiBold, AppTheme::onSurface, body));
  const QList<VariantModel> variants = m_product.variants.value_or(QList<VariantModel>());
  // An absent list and an empty one are treated alike: the message is shown and the loop below
  // adds nothing.
  if (variants.isEmpty()) {
    column->addWidget(kit::text(QStringLiteral("No variants available"), 14, QFont::Normal, AppTheme::mutedText, body));
  }
  for (const VariantModel& variant : variants) {
    column->addSpacing(4);
    column->addWidget(kit::text(variant.name, 14, QFont::Bold, AppTheme::onSurface, body));
    const QList<PricingModel> pricings = variant.pricings.value_or(QList<PricingModel>());
    if (pricings.isEmpty()) {
      column->addWidget(kit::text(QStringLiteral("No pricing available"), 13, QFont::Normal, AppTheme::hintText, body));
    }
    for (const PricingModel& pricing : pricings) {
      column->addWidget(buildPricingCard(variant.name, pricing, body));
    }
  }
  column->addStretch(1);
  scroll->setWidget(body);
  return scroll;
}

// Builds a card whose amount and quantity labels start empty. Recording them in m_cards is what
// lets refresh() fill and restyle them.
QWidget* VariantSelectionSheet::buildPricingCard(const QString& variantName, const PricingModel& pricing,
                                                 QWidget* parent) {
  auto* box = new OrderRoundedBox(parent);
  box->setObjectName(QStringLiteral("variant_pricing_card"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(14, 10, 12, 10);
  row->setSpacing(10);
  const QString currency = pricing.currency.value_or(QString());
  const QString pricingName = pricing.name.value_or(QString());
  const double unit = pricing.price.value_or(0.0);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* first = new OrderElidedLabel(
      pricingName + QStringLiteral(" (") + currency + QLatin1Char(' ') + order_ui::wholeAmount(unit) + QLatin1Char(')'),
      box);
  first->setFont(AppTheme::font(13));
  AppTheme::setTextColor(first, AppTheme::mutedText);
  texts->addWidget(first);
  auto* amount = kit::text(QString(), 15, QFont::Bold, AppTheme::onSurface, box);
  texts->addWidget(amount);
  row->addLayout(texts, 1);
  // Price lines of different variants often share a name ("Dine in" of each): the buttons say whose
  // line they change.
  const QString line = pricingName.isEmpty() ? QStringLiteral("price line") : pricingName;
  // Variant "Large" and pricing "Dine in" are spoken as "Large, Dine in"; a blank variant leaves
  // "Dine in", and if the pricing has no name either, "price line" remains.
  const QString spoken = variantName.trimmed().isEmpty() ? line : variantName.trimmed() + QStringLiteral(", ") + line;
  auto* minus = new RoundIconButton(AppIcon::Minus, QStringLiteral("Remove one ") + spoken, 30, box);
  auto* quantity = kit::text(QString(), 15, QFont::Bold, AppTheme::onSurface, box);
  quantity->setMinimumWidth(28);
  quantity->setAlignment(Qt::AlignCenter);
  auto* plus = new RoundIconButton(AppIcon::Plus, QStringLiteral("Add one ") + spoken, 30, box);
  minus->setObjectName(QStringLiteral("variant_minus_%1").arg(pricing.id));
  plus->setObjectName(QStringLiteral("variant_plus_%1").arg(pricing.id));
  row->addWidget(minus);
  row->addWidget(quantity);
  row->addWidget(plus);
  const qint64 id = pricing.id;
  connect(minus, &QAbstractButton::clicked, this, [this, id] { decrement(id); });
  connect(plus, &QAbstractButton::clicked, this, [this, id] { increment(id); });
  m_cards.append(PricingCard{id, pricing, box, amount, quantity, minus});
  return box;
}

QWidget* VariantSelectionSheet::buildFooter() {
  auto* footer = new QWidget(this);
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(24, 14, 24, 18);
  m_selected = kit::text(QString(), 16, QFont::Bold, AppTheme::onSurface, footer);
  m_selected->setObjectName(QStringLiteral("variant_sheet_selected"));
  row->addWidget(m_selected, 1);
  PrimaryButton::Options options;
  options.width = 140;
  options.height = 48;
  m_continue = new PrimaryButton(kContinue, options, footer);
  m_continue->setObjectName(QStringLiteral("variant_sheet_continue"));
  row->addWidget(m_continue);
  return footer;
}

void VariantSelectionSheet::refresh() {
  for (const PricingCard& card : m_cards) {
    const qint64 q = quantityOf(card.pricingId);
    const double unit = card.pricing.price.value_or(0.0);
    const QString currency = card.pricing.currency.value_or(QString());
    // A selected card shows its total and an unselected one the unit price: at 180 each, quantity
    // 3 is formatted from 540 and quantity 0 from 180.
    card.amount->setText(currency + QLatin1Char(' ') + order_ui::wholeAmount(q >= 1 ? unit * q : unit));
    card.quantity->setText(QString::number(q));
    card.quantity->setAccessibleName(QStringLiteral("Quantity %1").arg(q));
    AppTheme::setTextColor(card.quantity, q == 0 ? AppTheme::hintText : AppTheme::onSurface);
    card.minus->setEnabled(q > 0);
    card.box->setLook(q >= 1 ? AppTheme::withOpacity(AppTheme::primary, 0.04) : QColor(Qt::white),
                      q >= 1 ? AppTheme::primary : AppTheme::divider, q >= 1 ? 1.5 : 1.0);
  }
  const qint64 count = selectedCount();
  m_selected->setText(QStringLiteral("Selected (%1)").arg(count));
  // The press handler is set again on each refresh: confirm() with at least one piece selected, an
  // empty handler otherwise.
  if (count >= 1) {
    m_continue->setOnPressed([this] { confirm(); });
  } else {
    m_continue->setOnPressed({});
  }
}

void VariantSelectionSheet::confirm() {
  // The count is tested here too, so a call that does not come from the button cannot confirm an
  // empty choice. Calling a missing callback would throw.
  if (selectedCount() < 1 || !m_onConfirm) {
    return;
  }
  // This method does not close the sheet; it just hands over the lines.
  m_onConfirm(resultLines());
}

}  // namespace velto

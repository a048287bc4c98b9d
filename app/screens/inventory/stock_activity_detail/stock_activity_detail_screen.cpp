#include "screens/inventory/stock_activity_detail/stock_activity_detail_screen.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/stock_activity_bloc/stock_activity_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/utils/date_format.h"
#include "core/utils/money.h"
#include "screens/inventory/inventory_ui.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_loading_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

using inventory_ui::currentBranchId;
using inventory_ui::divider;
using inventory_ui::glyphLabel;
using inventory_ui::kAccent;
using inventory_ui::kBorder;
using inventory_ui::kDark;
using inventory_ui::kGreen;
using inventory_ui::kGrey;
using inventory_ui::kRed;
using inventory_ui::paintBackground;
using inventory_ui::plainNumber;
using inventory_ui::scrollArea;
using inventory_ui::titleBar;

namespace {

QString activityItemName(const std::optional<StockModel>& stock, std::optional<qint64> stockId) {
  if (stock && stock->name) {
    return *stock->name;
  }
  return QStringLiteral("Stock ID: ") + (stockId ? QString::number(*stockId) : QStringLiteral("N/A"));
}

QString optionalNumber(std::optional<double> value) { return value ? plainNumber(*value) : QStringLiteral("N/A"); }

}  // namespace

QList<StockActivityDetailScreen::InfoRow> StockActivityDetailScreen::purchaseRows(const StockInBatchModel& batch) {
  QList<InfoRow> rows;
  rows.append({QStringLiteral("Supplier"), batch.supplierName.value_or(QStringLiteral("N/A"))});
  rows.append({QStringLiteral("Purchased Date"), formatDate(batch.purchasedDate)});
  if (batch.billNumber && !batch.billNumber->isEmpty()) {
    rows.append({QStringLiteral("Bill Number"), *batch.billNumber});
  }
  if (batch.purchaseOrderNumber && !batch.purchaseOrderNumber->isEmpty()) {
    rows.append({QStringLiteral("PO Number"), *batch.purchaseOrderNumber});
  }
  return rows;
}

QList<StockActivityDetailScreen::InfoRow> StockActivityDetailScreen::closingRows(const StockClosingBatchModel& batch) {
  QList<InfoRow> rows;
  rows.append({QStringLiteral("Closing Date"), formatDate(batch.closingDatetime)});
  if (batch.note && !batch.note->isEmpty()) {
    rows.append({QStringLiteral("Note"), *batch.note});
  }
  return rows;
}

StockActivityDetailScreen::StockActivityDetailScreen(AppContext& context, QString type, qint64 id, QWidget* parent)
    : QWidget(parent), m_context(context), m_type(std::move(type)), m_id(id) {
  setObjectName(QStringLiteral("StockActivityDetailScreen"));
  paintBackground(this, QColor(0xF8, 0xF9, 0xFA));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(titleBar(QStringLiteral("Activity Details"), &context, this).widget);
  m_bodyWidget = new QWidget();
  paintBackground(m_bodyWidget, QColor(0xF8, 0xF9, 0xFA));
  m_body = new QVBoxLayout(m_bodyWidget);
  m_body->setContentsMargins(16, 16, 16, 16);
  m_body->setSpacing(12);
  column->addWidget(scrollArea(m_bodyWidget, this), 1);
  m_bloc = &context.providers.read<StockActivityBloc>();
  connect(m_bloc, &BlocBase::stateChanged, this, &StockActivityDetailScreen::render);
  render();
  if (const std::optional<qint64> branch = currentBranchId(context.providers)) {
    m_bloc->add(FetchActivity{.branchId = *branch, .type = m_type, .id = m_id});
  }
}

QWidget* StockActivityDetailScreen::headerCard(const QList<InfoRow>& rows, QWidget* parent) {
  auto* card = new QWidget(parent);
  card->setObjectName(QStringLiteral("activity_header_card"));
  card->setAttribute(Qt::WA_StyledBackground);
  card->setStyleSheet(
      QStringLiteral("#activity_header_card { background: white; border: 1px solid %1; border-radius: 12px; }")
          .arg(kBorder.name()));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);
  for (const InfoRow& row : rows) {
    auto* line = new QHBoxLayout();
    line->addWidget(kit::text(row.label, 14, QFont::Normal, kGrey, card), 1);
    QLabel* value = kit::text(row.value, 14, QFont::Medium, AppTheme::onSurface, card);
    value->setAccessibleName(row.label + QStringLiteral(": ") + row.value);
    line->addWidget(value);
    column->addLayout(line);
  }
  return card;
}

void StockActivityDetailScreen::render() {
  while (QLayoutItem* item = m_body->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  const StockActivityState state = m_bloc ? m_bloc->state() : StockActivityState{};
  if (std::holds_alternative<StockActivityLoading>(state)) {
    m_body->addStretch(1);
    m_body->addWidget(new AppLoadingIndicator(kAccent, 32, 3, m_bodyWidget), 0, Qt::AlignCenter);
    m_body->addStretch(1);
  } else if (const auto* failure = std::get_if<StockActivityFailure>(&state)) {
    m_body->addStretch(1);
    QLabel* message = kit::text(failure->message, 14, QFont::Normal, kRed, m_bodyWidget);
    message->setObjectName(QStringLiteral("activity_error"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    m_body->addWidget(message);
    m_body->addStretch(1);
  } else if (const auto* purchase = std::get_if<StockActivityLoadedPurchase>(&state)) {
    addPurchase(purchase->batch);
  } else if (const auto* closing = std::get_if<StockActivityLoadedClosing>(&state)) {
    addClosing(closing->batch);
  }
}

namespace {

// One item card: icon, name and type, the badge, then the balance lines and the extra lines.
QWidget* activityItemCard(const QString& name, const QString& type, bool added, const QString& quantity,
                          const QString& unit, std::optional<double> before, std::optional<double> after,
                          const QList<std::pair<QString, QString>>& extras, QWidget* parent) {
  const QColor colour = added ? kGreen : kAccent;
  auto* card = new QWidget(parent);
  card->setObjectName(QStringLiteral("activity_item_card"));
  card->setAttribute(Qt::WA_StyledBackground);
  card->setStyleSheet(
      QStringLiteral("#activity_item_card { background: white; border: 1px solid %1; border-radius: 12px; }")
          .arg(kBorder.name()));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);
  auto* head = new QHBoxLayout();
  head->setSpacing(10);
  head->addWidget(glyphLabel(added ? AppIcon::Plus : AppIcon::Minus, 22, colour, card), 0, Qt::AlignTop);
  auto* names = new QVBoxLayout();
  names->setSpacing(2);
  names->addWidget(kit::text(name, 15, QFont::DemiBold, AppTheme::onSurface, card));
  names->addWidget(kit::text(QStringLiteral("Type: ") + type, 12, QFont::Normal, kGrey, card));
  head->addLayout(names, 1);
  const QString badgeText = (added ? QStringLiteral("+") : QStringLiteral("-")) + quantity + QLatin1Char(' ') + unit;
  QLabel* badge = kit::text(badgeText, 13, QFont::Bold, colour, card);
  badge->setObjectName(QStringLiteral("activity_badge"));
  QColor tint = colour;
  tint.setAlphaF(0.12);
  badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;")
                           .arg(colour.name(), tint.name(QColor::HexArgb)));
  head->addWidget(badge, 0, Qt::AlignTop);
  column->addLayout(head);
  column->addWidget(divider(card));
  QStringList spoken{name, QStringLiteral("Type: ") + type, badgeText};
  auto line = [&](const QString& label, const QString& value, const QColor& valueColour) {
    auto* row = new QHBoxLayout();
    row->addWidget(kit::text(label, 13, QFont::Normal, kGrey, card), 1);
    row->addWidget(kit::text(value, 13, QFont::Medium, valueColour, card));
    column->addLayout(row);
    spoken << label + value;
  };
  if (before && after) {
    line(QStringLiteral("Previous Balance: "), plainNumber(*before) + QLatin1Char(' ') + unit, AppTheme::onSurface);
    line(added ? QStringLiteral("Added: ") : QStringLiteral("Consumed: "),
         (added ? QStringLiteral("+ ") : QStringLiteral("- ")) + quantity + QLatin1Char(' ') + unit, colour);
    column->addWidget(divider(card));
    line(QStringLiteral("New Balance: "), plainNumber(*after) + QLatin1Char(' ') + unit, AppTheme::onSurface);
  }
  for (const auto& [label, value] : extras) {
    line(label, value, AppTheme::onSurface);
  }
  card->setAccessibleName(spoken.join(QStringLiteral(", ")));
  return card;
}

}  // namespace

void StockActivityDetailScreen::addPurchase(const StockInBatchModel& batch) {
  m_body->addWidget(headerCard(purchaseRows(batch), m_bodyWidget));
  m_body->addWidget(kit::text(QStringLiteral("Items Added"), 16, QFont::Bold, kDark, m_bodyWidget));
  const QList<StockInItemModel> items = batch.items.value_or(QList<StockInItemModel>{});
  if (items.isEmpty()) {
    m_body->addWidget(kit::text(QStringLiteral("No items in this batch."), 14, QFont::Normal, kGrey, m_bodyWidget));
  }
  for (const StockInItemModel& item : items) {
    const std::optional<double> amount = item.baseValue ? item.baseValue : item.value;
    QList<std::pair<QString, QString>> extras;
    if (item.cost && *item.cost > 0) {
      extras.append({QStringLiteral("Cost: "), money::formatRupees(static_cast<double>(*item.cost))});
    }
    if (item.note && !item.note->isEmpty()) {
      extras.append({QStringLiteral("Note: "), *item.note});
    }
    m_body->addWidget(activityItemCard(
        activityItemName(item.stock, item.stockId),
        item.stockType == StockInItemType::packaged ? QStringLiteral("Via Conversion") : QStringLiteral("Direct"), true,
        optionalNumber(amount), item.baseUnit.value_or(QString()), item.balanceBefore, item.balanceAfter, extras,
        m_bodyWidget));
  }
  m_body->addStretch(1);
}

void StockActivityDetailScreen::addClosing(const StockClosingBatchModel& batch) {
  m_body->addWidget(headerCard(closingRows(batch), m_bodyWidget));
  m_body->addWidget(kit::text(QStringLiteral("Items Closed"), 16, QFont::Bold, kDark, m_bodyWidget));
  const QList<StockClosingItemModel> items = batch.items.value_or(QList<StockClosingItemModel>{});
  if (items.isEmpty()) {
    m_body->addWidget(kit::text(QStringLiteral("No items in this batch."), 14, QFont::Normal, kGrey, m_bodyWidget));
  }
  for (const StockClosingItemModel& item : items) {
    const std::optional<double> consumed = item.consumption ? item.consumption
                                           : item.baseValue ? item.baseValue
                                                            : item.value;
    QList<std::pair<QString, QString>> extras;
    if (item.remark && !item.remark->isEmpty()) {
      extras.append({QStringLiteral("Remark: "), *item.remark});
    }
    m_body->addWidget(activityItemCard(activityItemName(item.stock, item.stockId),
                                       item.stockType == StockClosingItemType::conversion
                                           ? QStringLiteral("Via Conversion")
                                           : QStringLiteral("Direct"),
                                       false, optionalNumber(consumed), item.baseUnit.value_or(QString()),
                                       item.balanceBefore, item.balanceAfter, extras, m_bodyWidget));
  }
  m_body->addStretch(1);
}

}  // namespace velto

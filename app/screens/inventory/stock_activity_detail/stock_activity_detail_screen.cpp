/*
 * Shows one stock activity, either a purchase batch or a closing batch, as a header card followed
 * by a card per item. The constructor has m_page follow the StockActivityBloc with render() and
 * then calls fetch(); render() turns a state into a loading, failure, blank or row view.
 * purchaseView and closingView choose which model fields to show and pass plain texts and numbers
 * to activityItemCard, which does not know the models. A retry from the page runs fetch() again
 * with the same type and id.
 */
#include "screens/inventory/stock_activity_detail/stock_activity_detail_screen.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/stock_activity_bloc/stock_activity_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/utils/date_format.h"
#include "core/utils/money.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_numbers.h"
#include "widgets/list_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

namespace {

// Gives the card a heading even without a stock name: id 7 reads "Stock ID: 7", and a missing id
// reads "Stock ID: N/A".
QString activityItemName(const std::optional<StockModel>& stock, std::optional<qint64> stockId) {
  if (stock && stock->name) {
    return *stock->name;
  }
  return QStringLiteral("Stock ID: ") + (stockId ? QString::number(*stockId) : QStringLiteral("N/A"));
}

QString optionalNumber(std::optional<double> value) { return value ? kit::plainNumber(*value) : QStringLiteral("N/A"); }

}  // namespace

// The supplier and date rows are there for every batch, with "N/A" for a missing supplier, while
// the bill and order numbers get a row only when present and not empty.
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

// Follows the same rule as purchaseRows: the date row is fixed, and an absent or empty note adds
// no row.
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
  kit::paintBackground(this, AppTheme::pageWash);
  auto* column = kit::flushColumn(this);
  column->addWidget(kit::pageTitleBar(QStringLiteral("Activity Details"), &context.router, this).widget);
  m_page = new ListPage(QStringLiteral("activity"), this);
  m_page->setListSpacing(QMargins(16, 16, 16, 16), 12);
  m_page->setListFill(AppTheme::pageWash);
  connect(m_page, &ListPage::retryRequested, this, &StockActivityDetailScreen::fetch);
  column->addWidget(m_page, 1);
  m_bloc = &context.providers.read<StockActivityBloc>();
  // m_page has to exist by now, since render() draws into it. Following comes before fetch(), so
  // the states that the request brings about find a listener.
  m_page->follow(m_bloc.data(), [this](const StockActivityState& state) { render(state); });
  fetch();
}

void StockActivityDetailScreen::fetch() {
  // With no branch selected, no event is added and the page stays as it is. The branch is read
  // afresh on each call, so a retry uses one that was chosen in the meantime.
  if (const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
      branch && m_bloc) {
    m_bloc->add(FetchActivity{.branchId = *branch, .type = m_type, .id = m_id});
  }
}

QWidget* StockActivityDetailScreen::headerCard(const QList<InfoRow>& rows, QWidget* parent) {
  auto* card = new QWidget(parent);
  card->setObjectName(QStringLiteral("activity_header_card"));
  card->setAttribute(Qt::WA_StyledBackground);
  AppTheme::setRole(card, QStringLiteral("card"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);
  for (const InfoRow& row : rows) {
    auto* line = new QHBoxLayout();
    line->addWidget(kit::text(row.label, 14, QFont::Normal, AppTheme::slateText, card), 1);
    QLabel* value = kit::text(row.value, 14, QFont::Medium, AppTheme::onSurface, card);
    // Lets assistive technology read the value together with its label, "Supplier: N/A" rather
    // than a bare "N/A".
    value->setAccessibleName(row.label + QStringLiteral(": ") + row.value);
    line->addWidget(value);
    column->addLayout(line);
  }
  return card;
}

// Builds new row widgets for each loaded state instead of updating earlier ones, so nothing should
// hold on to a card between states. A state other than the four tested leaves the page blank.
void StockActivityDetailScreen::render(const StockActivityState& state) {
  if (std::holds_alternative<StockActivityLoading>(state)) {
    m_page->showLoading();
  } else if (const auto* failure = std::get_if<StockActivityFailure>(&state)) {
    m_page->showFailure(failure->message);
  } else if (const auto* purchase = std::get_if<StockActivityLoadedPurchase>(&state)) {
    m_page->showRows(purchaseView(purchase->batch));
  } else if (const auto* closing = std::get_if<StockActivityLoadedClosing>(&state)) {
    m_page->showRows(closingView(closing->batch));
  } else {
    m_page->showBlank();
  }
}

namespace {

// One item card: icon, name and type, the badge, then the balance lines and the extra lines.
QWidget* activityItemCard(const QString& name, const QString& type, bool added, const QString& quantity,
                          const QString& unit, std::optional<double> before, std::optional<double> after,
                          const QList<std::pair<QString, QString>>& extras, QWidget* parent) {
  // `added` drives the colour, the icon, the sign and the word "Added" or "Consumed" together.
  // `quantity` therefore has to come without a sign: "5" and "kg" give the badge "+5 kg" or "-5
  // kg".
  const QColor colour = added ? AppTheme::statusGood : AppTheme::primary;
  auto* card = new QWidget(parent);
  card->setObjectName(QStringLiteral("activity_item_card"));
  card->setAttribute(Qt::WA_StyledBackground);
  AppTheme::setRole(card, QStringLiteral("card"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);
  auto* head = new QHBoxLayout();
  head->setSpacing(10);
  head->addWidget(kit::glyphLabel(added ? AppIcon::Plus : AppIcon::Minus, 22, colour, card), 0, Qt::AlignTop);
  auto* names = new QVBoxLayout();
  names->setSpacing(2);
  names->addWidget(kit::text(name, 15, QFont::DemiBold, AppTheme::onSurface, card));
  names->addWidget(kit::text(QStringLiteral("Type: ") + type, 12, QFont::Normal, AppTheme::slateText, card));
  head->addLayout(names, 1);
  const QString badgeText = (added ? QStringLiteral("+") : QStringLiteral("-")) + quantity + QLatin1Char(' ') + unit;
  QLabel* badge = kit::text(badgeText, 13, QFont::Bold, colour, card);
  badge->setObjectName(QStringLiteral("activity_badge"));
  // The badge's fill is its text colour at 12% opacity; HexArgb carries that alpha into the style
  // sheet.
  QColor tint = colour;
  tint.setAlphaF(0.12);
  badge->setStyleSheet(
      AppTheme::themed(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;"))
          .arg(colour.name(), tint.name(QColor::HexArgb)));
  head->addWidget(badge, 0, Qt::AlignTop);
  column->addLayout(head);
  column->addWidget(kit::divider(card));
  // Collects the card's texts in reading order. line() appends each row it builds, and the joined
  // list becomes the card's accessible name, for example "Rice, Type: Direct, +5 kg, Note: late".
  // That is why the name is set at the very end, after the extras.
  QStringList spoken{name, QStringLiteral("Type: ") + type, badgeText};
  auto line = [&](const QString& label, const QString& value, const QColor& valueColour) {
    auto* row = new QHBoxLayout();
    row->addWidget(kit::text(label, 13, QFont::Normal, AppTheme::slateText, card), 1);
    row->addWidget(kit::text(value, 13, QFont::Medium, valueColour, card));
    column->addLayout(row);
    spoken << label + value;
  };
  // Needs both balances; with one missing, all three lines are left out and the badge alone tells
  // the change. A balance of 0 counts as present, because the test is on the optional and not on
  // the number. The figures are printed as received and not worked out from `quantity`.
  if (before && after) {
    line(QStringLiteral("Previous Balance: "), kit::plainNumber(*before) + QLatin1Char(' ') + unit,
         AppTheme::onSurface);
    line(added ? QStringLiteral("Added: ") : QStringLiteral("Consumed: "),
         (added ? QStringLiteral("+ ") : QStringLiteral("- ")) + quantity + QLatin1Char(' ') + unit, colour);
    column->addWidget(kit::divider(card));
    line(QStringLiteral("New Balance: "), kit::plainNumber(*after) + QLatin1Char(' ') + unit, AppTheme::onSurface);
  }
  for (const auto& [label, value] : extras) {
    line(label, value, AppTheme::onSurface);
  }
  card->setAccessibleName(spoken.join(QStringLiteral(", ")));
  return card;
}

}  // namespace

QList<QWidget*> StockActivityDetailScreen::purchaseView(const StockInBatchModel& batch) {
  QList<QWidget*> rows;
  rows << headerCard(purchaseRows(batch), m_page->rowParent());
  rows << kit::text(QStringLiteral("Items Added"), 16, QFont::Bold, AppTheme::onSelectedFill, m_page->rowParent());
  // A missing list and an empty one are treated alike: the header card and the heading stay, and
  // one sentence takes the place of the item cards.
  const QList<StockInItemModel> items = batch.items.value_or(QList<StockInItemModel>{});
  if (items.isEmpty()) {
    rows << kit::text(QStringLiteral("No items in this batch."), 14, QFont::Normal, AppTheme::slateText,
                      m_page->rowParent());
  }
  for (const StockInItemModel& item : items) {
    // Presence decides, not size: a baseValue of 0 is shown even when `value` is 12. baseValue
    // goes first because the card prints baseUnit after the number.
    const std::optional<double> amount = item.baseValue ? item.baseValue : item.value;
    QList<std::pair<QString, QString>> extras;
    // A cost of zero gets no line, just like a missing one.
    if (item.cost && *item.cost > 0) {
      extras.append({QStringLiteral("Cost: "), money::formatRupees(static_cast<double>(*item.cost))});
    }
    if (item.note && !item.note->isEmpty()) {
      extras.append({QStringLiteral("Note: "), *item.note});
    }
    rows << activityItemCard(
        activityItemName(item.stock, item.stockId),
        item.stockType == StockInItemType::packaged ? QStringLiteral("Via Conversion") : QStringLiteral("Direct"), true,
        optionalNumber(amount), item.baseUnit.value_or(QString()), item.balanceBefore, item.balanceAfter, extras,
        m_page->rowParent());
  }
  return rows;
}

QList<QWidget*> StockActivityDetailScreen::closingView(const StockClosingBatchModel& batch) {
  QList<QWidget*> rows;
  rows << headerCard(closingRows(batch), m_page->rowParent());
  rows << kit::text(QStringLiteral("Items Closed"), 16, QFont::Bold, AppTheme::onSelectedFill, m_page->rowParent());
  const QList<StockClosingItemModel> items = batch.items.value_or(QList<StockClosingItemModel>{});
  if (items.isEmpty()) {
    rows << kit::text(QStringLiteral("No items in this batch."), 14, QFont::Normal, AppTheme::slateText,
                      m_page->rowParent());
  }
  for (const StockClosingItemModel& item : items) {
    // The first figure present wins. With no consumption, a baseValue of 3 and a value of 1, the
    // card shows 3; a consumption of 0 is shown as zero and does not fall through. When all three
    // are missing, optionalNumber writes "N/A".
    const std::optional<double> consumed = item.consumption ? item.consumption
                                           : item.baseValue ? item.baseValue
                                                            : item.value;
    QList<std::pair<QString, QString>> extras;
    if (item.remark && !item.remark->isEmpty()) {
      extras.append({QStringLiteral("Remark: "), *item.remark});
    }
    // Passes false for `added`, so closing items get the minus icon and sign, and their middle
    // balance line reads "Consumed".
    rows << activityItemCard(activityItemName(item.stock, item.stockId),
                             item.stockType == StockClosingItemType::conversion ? QStringLiteral("Via Conversion")
                                                                                : QStringLiteral("Direct"),
                             false, optionalNumber(consumed), item.baseUnit.value_or(QString()), item.balanceBefore,
                             item.balanceAfter, extras, m_page->rowParent());
  }
  return rows;
}

}  // namespace velto

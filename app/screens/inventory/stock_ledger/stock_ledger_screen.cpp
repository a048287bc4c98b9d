/*
 * Shows one stock item's balance above a timeline of its ledger entries. The constructor builds
 * the title bar and the page, follows the ledger bloc and then asks for the entries; each state
 * the bloc reports goes through render, which switches the page between loading, failure, blank
 * and a newly built body. The balance figure comes from the stock item handed in, while the ledger
 * state supplies the entries and, when it has one, the unit. The chosen display unit is kept in
 * m_baseUnit, outside the body, so it survives a refresh.
 */
#include "screens/inventory/stock_ledger/stock_ledger_screen.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/ledger_bloc/ledger_bloc.h"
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
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The left rail of a ledger row: the line above and below and the circle with a plus or minus.
class LedgerRail : public QWidget {
 public:
  LedgerRail(bool added, bool first, bool last, QWidget* parent)
      : QWidget(parent), m_added(added), m_first(first), m_last(last) {
    // The circle is 32 wide, so this leaves 4 pixels on either side of it.
    setFixedWidth(40);
  }

 protected:
  // The circle fills y 12 to 44. The upper line covers 0 to 12 and the lower one runs from 44 to
  // the bottom edge, however tall the row is, so the lines of neighbouring rows meet when the rows
  // are stacked without a gap. The first row has no upper line and the last no lower one; a single
  // entry has neither.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = m_added ? AppTheme::statusGood : AppTheme::error;
    const qreal x = width() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::inputBorder);
    if (!m_first) {
      painter.drawRect(QRectF(x - 1, 0, 2, 12));
    }
    if (!m_last) {
      painter.drawRect(QRectF(x - 1, 44, 2, height() - 44));
    }
    QColor tint = colour;
    // The disc takes the icon's colour at a tenth of its opacity, so the icon drawn over it in
    // full colour stays readable.
    tint.setAlphaF(0.10);
    painter.setBrush(tint);
    painter.drawEllipse(QRectF(x - 16, 12, 32, 32));
    painter.drawPixmap(QRectF(x - 10, 18, 20, 20).toRect(),
                       AppIcons::pixmap(m_added ? AppIcon::Plus : AppIcon::Minus, 20, colour));
  }

 private:
  bool m_added;
  bool m_first;
  bool m_last;
};

}  // namespace

// Case and dashes are evened out first, so "Stock-In" becomes "stock_in". That text may stand
// anywhere in the type, while "purchase" and "add" must be the whole of it: "manual-stock-in" is
// an addition, "purchase_return" is not. An empty or unknown type therefore counts as a removal,
// in the sign, the colour and the heading alike.
bool StockLedgerScreen::isAddition(const QString& type) {
  const QString kind = type.toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
  return kind == QStringLiteral("purchase") || kind.contains(QStringLiteral("stock_in")) ||
         kind == QStringLiteral("add");
}

// The sign follows from the type alone, not from the sign of the consumption, so consumption is
// expected to be a plain magnitude: 3.5 of type "purchase" gets a plus, the same 3.5 of an unknown
// type a minus.
QString StockLedgerScreen::amountText(const StockLedgerItemModel& entry) {
  return (isAddition(entry.type) ? QStringLiteral("+") : QStringLiteral("-")) + kit::fixed(entry.consumption, 2) +
         QLatin1Char(' ') + entry.unitAbbreviation.value_or(QString());
}

StockLedgerScreen::StockLedgerScreen(AppContext& context, StockModel stock, QWidget* parent)
    : QWidget(parent), m_context(context), m_stock(std::move(stock)) {
  setObjectName(QStringLiteral("StockLedgerScreen"));
  kit::paintBackground(this, Qt::white);
  auto* column = kit::flushColumn(this);
  // From here on the code must read m_stock, since the parameter was moved from in the initializer
  // list. An item with id 12 and no name is titled "Stock #12".
  kit::TitleBar bar = kit::pageTitleBar(m_stock.name.value_or(QStringLiteral("Stock #") + QString::number(m_stock.id)),
                                        &context.router, this);
  QPushButton* refresh = kit::linkButton(QString(), AppTheme::primary, bar.widget,
                                         AppIcons::pixmap(AppIcon::Refresh, 20, AppTheme::primary));
  refresh->setObjectName(QStringLiteral("inventory_refresh"));
  refresh->setAccessibleName(QStringLiteral("Refresh"));
  refresh->setToolTip(QStringLiteral("Refresh"));
  connect(refresh, &QPushButton::clicked, this, &StockLedgerScreen::fetch);
  bar.trailing->addWidget(refresh);
  column->addWidget(bar.widget);
  m_page = new ListPage(QStringLiteral("ledger"), this);
  m_page->setListSpacing(QMargins(16, 16, 16, 16), 0);
  connect(m_page, &ListPage::refreshRequested, this, &StockLedgerScreen::fetch);
  connect(m_page, &ListPage::retryRequested, this, &StockLedgerScreen::fetch);
  column->addWidget(m_page, 1);
  m_ledger = &context.providers.read<LedgerBloc>();
  // The page has to exist before this call, and following comes before the fetch so that the
  // states the fetch brings about reach render.
  m_page->follow(m_ledger.data(), [this](const LedgerState& state) { render(state); });
  fetch();
}

// Serves the first load, the refresh button, the page's refresh and its retry. Without a selected
// branch, or once the bloc is gone, it does nothing and the page keeps what it shows.
void StockLedgerScreen::fetch() {
  if (const std::optional<qint64> branch = m_context.providers.read<BranchBloc>().selectedBranchId();
      branch && m_ledger) {
    m_ledger->add(FetchLedger{.branchId = *branch, .stockId = m_stock.id});
  }
}

// The unit the loaded ledger names wins over the stock item's own balance unit; with neither, the
// result is empty. The state is held in a local because the pointer taken from it must stay valid
// until the return.
QString StockLedgerScreen::ledgerUnit() const {
  const LedgerState state = m_ledger ? m_ledger->state() : LedgerState{};
  if (const auto* loaded = std::get_if<LedgerLoaded>(&state); loaded && loaded->unitAbbreviation) {
    return *loaded->unitAbbreviation;
  }
  return m_stock.balanceUnit.value_or(QString());
}

void StockLedgerScreen::render(const LedgerState& state) {
  // Both pointers lead into the body built for an earlier loaded state. They are cleared before
  // the page changes, so that renderBalance returns early instead of writing to a label that is no
  // longer shown.
  m_balance = nullptr;
  m_switch = nullptr;
  if (std::holds_alternative<LedgerLoading>(state)) {
    m_page->showLoading();
  } else if (const auto* failure = std::get_if<LedgerFailure>(&state)) {
    m_page->showFailure(failure->message);
  } else if (const auto* loaded = std::get_if<LedgerLoaded>(&state)) {
    // The balance card and the timeline scroll as one.
    auto* bodyWidget = new QWidget(m_page->rowParent());
    auto* body = kit::flushColumn(bodyWidget);
    auto* card = new QWidget(bodyWidget);
    card->setObjectName(QStringLiteral("ledger_balance_card"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(AppTheme::themed(QStringLiteral(
        "#ledger_balance_card { background: white; border: 1px solid %divider%; border-radius: 16px; }")));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 16, 16, 16);
    cardColumn->setSpacing(12);
    cardColumn->addWidget(kit::text(QStringLiteral("Balance"), 16, QFont::Medium, AppTheme::slateText, card));
    m_balance = kit::text(QString(), 36, QFont::Bold, AppTheme::primary, card);
    m_balance->setObjectName(QStringLiteral("ledger_balance"));
    cardColumn->addWidget(m_balance);
    const std::optional<MeasurementUnitModel>& unit = m_stock.measurementUnit;
    // An item measured in its base unit has nothing to convert to, so m_switch stays null and
    // renderBalance skips it.
    if (unit && !unit->isBase) {
      m_switch = kit::linkButton(QString(), AppTheme::slateText, card);
      m_switch->setObjectName(QStringLiteral("ledger_switch"));
      m_switch->setFont(AppTheme::font(12));
      // Switching the unit rewrites the two texts in place; it needs no request and no new body.
      connect(m_switch, &QPushButton::clicked, this, [this] {
        m_baseUnit = !m_baseUnit;
        renderBalance();
      });
      cardColumn->addWidget(m_switch, 0, Qt::AlignLeft);
    }
    // Called once the label and the optional button exist, because both start without text and get
    // it here.
    renderBalance();
    body->addWidget(card);
    body->addSpacing(24);
    body->addWidget(
        kit::text(QStringLiteral("Activity Timeline"), 18, QFont::Bold, AppTheme::onSelectedFill, bodyWidget));
    body->addSpacing(16);
    if (loaded->entries.isEmpty()) {
      QLabel* none = kit::text(QStringLiteral("No activity found"), 14, QFont::Normal, AppTheme::slateText, bodyWidget);
      none->setObjectName(QStringLiteral("ledger_empty"));
      none->setAlignment(Qt::AlignCenter);
      body->addSpacing(32);
      body->addWidget(none);
    }
    for (qsizetype i = 0; i < loaded->entries.size(); ++i) {
      const StockLedgerItemModel& entry = loaded->entries.at(i);
      const bool added = isAddition(entry.type);
      auto* row = new QWidget(bodyWidget);
      row->setObjectName(QStringLiteral("ledger_row"));
      auto* rowLayout = kit::flushRow(row, 16);
      rowLayout->addWidget(new LedgerRail(added, i == 0, i == loaded->entries.size() - 1, row));
      auto* content = new QVBoxLayout();
      content->setContentsMargins(0, 12, 0, 16);
      content->setSpacing(6);
      auto* first = new QHBoxLayout();
      const QString heading = added ? QStringLiteral("Stock Added") : QStringLiteral("Stock Removed");
      first->addWidget(kit::text(heading, 16, QFont::Bold, AppTheme::onSelectedFill, row), 1);
      QLabel* amount =
          kit::text(amountText(entry), 16, QFont::Bold, added ? AppTheme::statusGood : AppTheme::error, row);
      amount->setObjectName(QStringLiteral("ledger_amount"));
      first->addWidget(amount);
      content->addLayout(first);
      auto* second = new QHBoxLayout();
      QLabel* reference = kit::text(entry.reference.value_or(QStringLiteral("Manual Update")), 14, QFont::Normal,
                                    AppTheme::slateText, row);
      // With the Ignored policy a long reference does not widen the row; it takes the space that
      // the date leaves over.
      reference->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      second->addWidget(reference, 1);
      const QString date = formatDate(entry.createdAt);
      second->addWidget(kit::text(date, 13, QFont::Normal, AppTheme::slateText, row));
      content->addLayout(second);
      // The row gets one accessible name made of its parts, such as "Stock Added, +3.50 kg, Manual
      // Update" and then the date. The cost joins it below only when it is displayed.
      QString spoken = heading + QStringLiteral(", ") + amountText(entry) + QStringLiteral(", ") + reference->text() +
                       QStringLiteral(", ") + date;
      // A missing cost and a cost of zero are treated alike: no label and nothing spoken.
      if (entry.cost && *entry.cost > 0) {
        const QString cost = QStringLiteral("Cost: ") + money::formatRupees(static_cast<double>(*entry.cost));
        QLabel* costLabel = kit::text(cost, 13, QFont::Medium, AppTheme::slateText, row);
        costLabel->setObjectName(QStringLiteral("ledger_cost"));
        content->addWidget(costLabel);
        spoken += QStringLiteral(", ") + cost;
      }
      rowLayout->addLayout(content, 1);
      row->setAccessibleName(spoken);
      body->addWidget(row);
    }
    m_page->showRows({bodyWidget});
  } else {
    m_page->showBlank();
  }
}

// The stock item's total is taken as an amount in the base unit, and dividing by the multiplier
// gives the item's own unit. With a total of 2500, a multiplier of 1000, ledger unit "g" and item
// unit "kg", the base view has the number 2500 with "g" and offers "Show in kg"; the other view
// has 2.5 with "kg" and offers "Show in g".
void StockLedgerScreen::renderBalance() {
  if (!m_balance) {
    return;
  }
  const std::optional<MeasurementUnitModel>& unit = m_stock.measurementUnit;
  const bool switchable = unit && !unit->isBase;
  // Without a stored multiplier the factor is 1, so switching changes the unit text but not the
  // number.
  const double multiplier = switchable && unit->baseMultiplier ? *unit->baseMultiplier : 1;
  const QString abbreviation = unit ? unit->abbreviation.value_or(QString()) : QString();
  double number = m_stock.balanceTotal;
  QString label = ledgerUnit();
  if (!m_baseUnit && switchable) {
    number = m_stock.balanceTotal / multiplier;
    label = abbreviation;
  }
  m_balance->setText(kit::wholeOrTwo(number) + QLatin1Char(' ') + label);
  m_balance->setAccessibleName(QStringLiteral("Balance ") + m_balance->text());
  if (m_switch) {
    const QString target = m_baseUnit ? abbreviation : ledgerUnit();
    m_switch->setText(QStringLiteral("Show in ") + target);
    m_switch->setAccessibleName(m_switch->text());
  }
}

}  // namespace velto

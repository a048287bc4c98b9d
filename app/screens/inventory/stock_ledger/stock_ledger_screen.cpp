#include "screens/inventory/stock_ledger/stock_ledger_screen.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/ledger_bloc/ledger_bloc.h"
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
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace velto {

using inventory_ui::currentBranchId;
using inventory_ui::fixed;
using inventory_ui::kAccent;
using inventory_ui::kBorder;
using inventory_ui::kDark;
using inventory_ui::kGreen;
using inventory_ui::kGrey;
using inventory_ui::kOutline;
using inventory_ui::kRed;
using inventory_ui::paintBackground;
using inventory_ui::scrollArea;
using inventory_ui::textButton;
using inventory_ui::TitleBar;
using inventory_ui::titleBar;
using inventory_ui::wholeOrTwo;

namespace {

// The left rail of a ledger row: the line above and below and the circle with a plus or minus.
class LedgerRail : public QWidget {
 public:
  LedgerRail(bool added, bool first, bool last, QWidget* parent)
      : QWidget(parent), m_added(added), m_first(first), m_last(last) {
    setFixedWidth(40);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = m_added ? kGreen : kRed;
    const qreal x = width() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kOutline);
    if (!m_first) {
      painter.drawRect(QRectF(x - 1, 0, 2, 12));
    }
    if (!m_last) {
      painter.drawRect(QRectF(x - 1, 44, 2, height() - 44));
    }
    QColor tint = colour;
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

bool StockLedgerScreen::isAddition(const QString& type) {
  const QString kind = type.toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
  return kind == QStringLiteral("purchase") || kind.contains(QStringLiteral("stock_in")) ||
         kind == QStringLiteral("add");
}

QString StockLedgerScreen::amountText(const StockLedgerItemModel& entry) {
  return (isAddition(entry.type) ? QStringLiteral("+") : QStringLiteral("-")) + fixed(entry.consumption, 2) +
         QLatin1Char(' ') + entry.unitAbbreviation.value_or(QString());
}

StockLedgerScreen::StockLedgerScreen(AppContext& context, StockModel stock, QWidget* parent)
    : QWidget(parent), m_context(context), m_stock(std::move(stock)) {
  setObjectName(QStringLiteral("StockLedgerScreen"));
  paintBackground(this, Qt::white);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  TitleBar bar =
      titleBar(m_stock.name.value_or(QStringLiteral("Stock #") + QString::number(m_stock.id)), &context, this);
  QPushButton* refresh = textButton(QString(), kAccent, bar.widget, AppIcons::pixmap(AppIcon::Refresh, 20, kAccent));
  refresh->setObjectName(QStringLiteral("inventory_refresh"));
  refresh->setAccessibleName(QStringLiteral("Refresh"));
  refresh->setToolTip(QStringLiteral("Refresh"));
  connect(refresh, &QPushButton::clicked, this, &StockLedgerScreen::fetch);
  bar.trailing->addWidget(refresh);
  column->addWidget(bar.widget);
  auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
  connect(shortcut, &QShortcut::activated, this, &StockLedgerScreen::fetch);
  m_bodyWidget = new QWidget();
  paintBackground(m_bodyWidget, Qt::white);
  m_body = new QVBoxLayout(m_bodyWidget);
  m_body->setContentsMargins(16, 16, 16, 16);
  m_body->setSpacing(0);
  column->addWidget(scrollArea(m_bodyWidget, this), 1);
  m_ledger = &context.providers.read<LedgerBloc>();
  connect(m_ledger, &BlocBase::stateChanged, this, &StockLedgerScreen::render);
  render();
  fetch();
}

void StockLedgerScreen::fetch() {
  if (const std::optional<qint64> branch = currentBranchId(m_context.providers); branch && m_ledger) {
    m_ledger->add(FetchLedger{.branchId = *branch, .stockId = m_stock.id});
  }
}

QString StockLedgerScreen::ledgerUnit() const {
  const LedgerState state = m_ledger ? m_ledger->state() : LedgerState{};
  if (const auto* loaded = std::get_if<LedgerLoaded>(&state); loaded && loaded->unitAbbreviation) {
    return *loaded->unitAbbreviation;
  }
  return m_stock.balanceUnit.value_or(QString());
}

void StockLedgerScreen::render() {
  while (QLayoutItem* item = m_body->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  m_balance = nullptr;
  m_switch = nullptr;
  const LedgerState state = m_ledger ? m_ledger->state() : LedgerState{};
  if (std::holds_alternative<LedgerLoading>(state)) {
    m_body->addStretch(1);
    m_body->addWidget(new AppLoadingIndicator(kAccent, 32, 3, m_bodyWidget), 0, Qt::AlignCenter);
    m_body->addStretch(1);
  } else if (const auto* failure = std::get_if<LedgerFailure>(&state)) {
    m_body->addStretch(1);
    QLabel* message = kit::text(failure->message, 14, QFont::Normal, kRed, m_bodyWidget);
    message->setObjectName(QStringLiteral("ledger_error"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    m_body->addWidget(message);
    m_body->addStretch(1);
  } else if (const auto* loaded = std::get_if<LedgerLoaded>(&state)) {
    auto* card = new QWidget(m_bodyWidget);
    card->setObjectName(QStringLiteral("ledger_balance_card"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        QStringLiteral("#ledger_balance_card { background: white; border: 1px solid %1; border-radius: 16px; }")
            .arg(kBorder.name()));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 16, 16, 16);
    cardColumn->setSpacing(12);
    cardColumn->addWidget(kit::text(QStringLiteral("Balance"), 16, QFont::Medium, kGrey, card));
    m_balance = kit::text(QString(), 36, QFont::Bold, kAccent, card);
    m_balance->setObjectName(QStringLiteral("ledger_balance"));
    cardColumn->addWidget(m_balance);
    const std::optional<MeasurementUnitModel>& unit = m_stock.measurementUnit;
    if (unit && !unit->isBase) {
      m_switch = textButton(QString(), kGrey, card);
      m_switch->setObjectName(QStringLiteral("ledger_switch"));
      m_switch->setFont(AppTheme::font(12));
      connect(m_switch, &QPushButton::clicked, this, [this] {
        m_baseUnit = !m_baseUnit;
        renderBalance();
      });
      cardColumn->addWidget(m_switch, 0, Qt::AlignLeft);
    }
    renderBalance();
    m_body->addWidget(card);
    m_body->addSpacing(24);
    m_body->addWidget(kit::text(QStringLiteral("Activity Timeline"), 18, QFont::Bold, kDark, m_bodyWidget));
    m_body->addSpacing(16);
    if (loaded->entries.isEmpty()) {
      QLabel* none = kit::text(QStringLiteral("No activity found"), 14, QFont::Normal, kGrey, m_bodyWidget);
      none->setObjectName(QStringLiteral("ledger_empty"));
      none->setAlignment(Qt::AlignCenter);
      m_body->addSpacing(32);
      m_body->addWidget(none);
    }
    for (qsizetype i = 0; i < loaded->entries.size(); ++i) {
      const StockLedgerItemModel& entry = loaded->entries.at(i);
      const bool added = isAddition(entry.type);
      auto* row = new QWidget(m_bodyWidget);
      row->setObjectName(QStringLiteral("ledger_row"));
      auto* rowLayout = new QHBoxLayout(row);
      rowLayout->setContentsMargins(0, 0, 0, 0);
      rowLayout->setSpacing(16);
      rowLayout->addWidget(new LedgerRail(added, i == 0, i == loaded->entries.size() - 1, row));
      auto* content = new QVBoxLayout();
      content->setContentsMargins(0, 12, 0, 16);
      content->setSpacing(6);
      auto* first = new QHBoxLayout();
      const QString heading = added ? QStringLiteral("Stock Added") : QStringLiteral("Stock Removed");
      first->addWidget(kit::text(heading, 16, QFont::Bold, kDark, row), 1);
      QLabel* amount = kit::text(amountText(entry), 16, QFont::Bold, added ? kGreen : kRed, row);
      amount->setObjectName(QStringLiteral("ledger_amount"));
      first->addWidget(amount);
      content->addLayout(first);
      auto* second = new QHBoxLayout();
      QLabel* reference =
          kit::text(entry.reference.value_or(QStringLiteral("Manual Update")), 14, QFont::Normal, kGrey, row);
      reference->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      second->addWidget(reference, 1);
      const QString date = formatDate(entry.createdAt);
      second->addWidget(kit::text(date, 13, QFont::Normal, kGrey, row));
      content->addLayout(second);
      QString spoken = heading + QStringLiteral(", ") + amountText(entry) + QStringLiteral(", ") + reference->text() +
                       QStringLiteral(", ") + date;
      if (entry.cost && *entry.cost > 0) {
        const QString cost = QStringLiteral("Cost: ") + money::formatRupees(static_cast<double>(*entry.cost));
        QLabel* costLabel = kit::text(cost, 13, QFont::Medium, kGrey, row);
        costLabel->setObjectName(QStringLiteral("ledger_cost"));
        content->addWidget(costLabel);
        spoken += QStringLiteral(", ") + cost;
      }
      rowLayout->addLayout(content, 1);
      row->setAccessibleName(spoken);
      m_body->addWidget(row);
    }
    m_body->addStretch(1);
  }
}

void StockLedgerScreen::renderBalance() {
  if (!m_balance) {
    return;
  }
  const std::optional<MeasurementUnitModel>& unit = m_stock.measurementUnit;
  const bool switchable = unit && !unit->isBase;
  const double multiplier = switchable && unit->baseMultiplier ? *unit->baseMultiplier : 1;
  const QString abbreviation = unit ? unit->abbreviation.value_or(QString()) : QString();
  double number = m_stock.balanceTotal;
  QString label = ledgerUnit();
  if (!m_baseUnit && switchable) {
    number = m_stock.balanceTotal / multiplier;
    label = abbreviation;
  }
  m_balance->setText(wholeOrTwo(number) + QLatin1Char(' ') + label);
  m_balance->setAccessibleName(QStringLiteral("Balance ") + m_balance->text());
  if (m_switch) {
    const QString target = m_baseUnit ? abbreviation : ledgerUnit();
    m_switch->setText(QStringLiteral("Show in ") + target);
    m_switch->setAccessibleName(m_switch->text());
  }
}

}  // namespace velto

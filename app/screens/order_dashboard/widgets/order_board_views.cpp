#include "screens/order_dashboard/widgets/order_board_views.h"

#include "core/themes/app_theme.h"
#include "screens/order_dashboard/widgets/order_cards.h"
#include "widgets/app_loading_indicator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <map>

namespace velto {

namespace {

bool keepBySearch(const OrderModel& order, const QString& q) {
  if (order.customerName && order.customerName->toLower().contains(q)) {
    return true;
  }
  if (QString::number(order.id).contains(q)) {
    return true;
  }
  if (order.phoneNumber && order.phoneNumber->toLower().contains(q)) {
    return true;
  }
  return bookedTableNames(order).toLower().contains(q);
}

QScrollArea* makeScrollArea(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

QLabel* centredText(const QString& text, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setFont(AppTheme::font(14));
  AppTheme::setTextColor(label, color);
  return label;
}

}  // namespace

QList<OrderModel> filterDashboardOrders(const QList<OrderModel>& orders, const QString& search,
                                        const QList<qint64>& orderTypeIds, const QList<qint64>& tableIds,
                                        const std::optional<QList<PropertyModel>>& tables) {
  const QString q = search.trimmed().toLower();
  QSet<QString> chosenNames;
  const bool byTable = !tableIds.isEmpty() && tables.has_value();
  if (byTable) {
    for (const PropertyModel& table : *tables) {
      if (tableIds.contains(table.id)) {
        chosenNames.insert(table.name);
      }
    }
  }
  QList<OrderModel> kept;
  kept.reserve(orders.size());
  for (const OrderModel& order : orders) {
    if (!q.isEmpty() && !keepBySearch(order, q)) {
      continue;
    }
    if (!orderTypeIds.isEmpty() && !orderTypeIds.contains(order.orderTypeId)) {
      continue;
    }
    if (byTable) {
      bool match = false;
      if (order.bookingDetails && order.bookingDetails->bookedProperties) {
        for (const OrderBookedProperty& booked : *order.bookingDetails->bookedProperties) {
          if (chosenNames.contains(booked.name.trimmed())) {
            match = true;
            break;
          }
        }
      }
      if (!match) {
        continue;
      }
    }
    kept << order;
  }
  return kept;
}

ConnectivityBanner::ConnectivityBanner(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("connectivity_banner"));
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("#connectivity_banner { background: #B00020; }"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 6, 16, 6);
  auto* icon = new QLabel(QStringLiteral("⚠"), this);
  AppTheme::setTextColor(icon, Qt::white);
  row->addWidget(icon);
  m_label = new QLabel(QStringLiteral("Offline mode. New orders will sync when you are online."), this);
  m_label->setFont(AppTheme::font(13, QFont::Medium));
  AppTheme::setTextColor(m_label, Qt::white);
  row->addWidget(m_label, 1);
  m_failed = new QLabel(this);
  m_failed->setFont(AppTheme::font(13, QFont::Bold));
  AppTheme::setTextColor(m_failed, Qt::white);
  row->addWidget(m_failed);
  setAccessibleName(text());
  hide();
}

void ConnectivityBanner::setState(bool online, int failedRows) {
  // A failed replay is never shown as success: the count stays until the queue sends the rows.
  if (failedRows > 0) {
    m_failed->setText(QString::number(failedRows) + (failedRows == 1
                                                         ? QStringLiteral(" offline order could not be sent.")
                                                         : QStringLiteral(" offline orders could not be sent.")));
    m_failed->show();
  } else {
    m_failed->clear();
    m_failed->hide();
  }
  m_label->setVisible(!online);
  setAccessibleName(text());
  setVisible(!online || failedRows > 0);
}

QString ConnectivityBanner::text() const {
  QStringList parts;
  if (m_label->isVisibleTo(this)) {
    parts << m_label->text();
  }
  if (!m_failed->text().isEmpty()) {
    parts << m_failed->text();
  }
  return parts.join(QLatin1Char(' '));
}

OrderColumn::OrderColumn(const QString& title, const QList<OrderModel>& orders, bool showRemainingTime,
                         const OpenOrderAction& open, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("order_column"));
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("#order_column { background: rgba(255,255,255,0.55); border-radius: 14px; }"));
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 12, 10, 10);
  column->setSpacing(10);
  m_title = new QLabel(title + QStringLiteral(" (") + QString::number(orders.size()) + QStringLiteral(")"), this);
  m_title->setFont(AppTheme::font(15, QFont::Bold));
  column->addWidget(m_title);
  if (orders.isEmpty()) {
    column->addStretch(1);
    column->addWidget(
        centredText(QStringLiteral("No ") + title.toLower() + QStringLiteral(" orders"), AppTheme::mutedText, this));
    column->addStretch(1);
    return;
  }
  QScrollArea* scroll = makeScrollArea(this);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget();
  auto* list = new QVBoxLayout(body);
  list->setContentsMargins(0, 8, 2, 0);
  list->setSpacing(12);
  for (const OrderModel& order : orders) {
    auto* card = new OrderCard(order, false, showRemainingTime, true, body);
    QObject::connect(card, &QAbstractButton::clicked, card, [open, card] { open(card->order()); });
    list->addWidget(card);
    ++m_cards;
  }
  list->addStretch(1);
  scroll->setWidget(body);
  column->addWidget(scroll, 1);
}

QString OrderColumn::title() const { return m_title->text(); }

OrderStatusBoard::OrderStatusBoard(OpenOrderAction open, QWidget* parent) : QWidget(parent), m_open(std::move(open)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_scroll = makeScrollArea(this);
  m_scroll->setObjectName(QStringLiteral("status_columns"));
  m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(m_scroll);
}

void OrderStatusBoard::setOrders(const QList<OrderModel>& orders, bool showPaymentPending, bool loading) {
  const int offset = m_scroll->horizontalScrollBar()->value();
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(OrderColumn::kGap);
  struct Spec {
    QString title;
    OrderStatus status;
    bool remaining;
  };
  QList<Spec> specs;
  if (showPaymentPending) {
    specs << Spec{QStringLiteral("Pending"), OrderStatus::pending, true}
          << Spec{QStringLiteral("Payment Pending"), OrderStatus::paymentPending, true};
  }
  specs << Spec{QStringLiteral("Confirmed (Todo)"), OrderStatus::confirmed, true}
        << Spec{QStringLiteral("In Progress"), OrderStatus::inProgress, true}
        << Spec{QStringLiteral("Completed"), OrderStatus::completed, false}
        << Spec{QStringLiteral("Cancelled"), OrderStatus::cancelled, false};
  if (loading) {
    // The placeholder: the same columns, each with a title bar and three grey cards.
    for (const Spec& spec : specs) {
      auto* placeholder = new QWidget(row);
      placeholder->setObjectName(QStringLiteral("order_shimmer"));
      placeholder->setAttribute(Qt::WA_StyledBackground, true);
      placeholder->setStyleSheet(
          QStringLiteral("#order_shimmer { background: rgba(255,255,255,0.4); border-radius: 14px; }"
                         "QWidget#bar { background: rgba(255,255,255,0.75); border-radius: 8px; }"));
      placeholder->setFixedWidth(OrderColumn::kWidth);
      auto* boxes = new QVBoxLayout(placeholder);
      boxes->setContentsMargins(10, 12, 10, 10);
      boxes->setSpacing(12);
      for (int i = 0; i < 4; ++i) {
        auto* bar = new QWidget(placeholder);
        bar->setObjectName(QStringLiteral("bar"));
        bar->setFixedHeight(i == 0 ? 22 : OrderCard::kHeight);
        boxes->addWidget(bar);
      }
      boxes->addStretch(1);
      placeholder->setAccessibleName(spec.title + QStringLiteral(" loading"));
      layout->addWidget(placeholder);
    }
  } else {
    std::map<OrderStatus, QList<OrderModel>> parts;
    for (const OrderModel& order : orders) {
      parts[order.status] << order;
    }
    for (const Spec& spec : specs) {
      layout->addWidget(new OrderColumn(spec.title, parts[spec.status], spec.remaining, m_open, row));
    }
  }
  layout->addStretch(1);
  m_scroll->setWidget(row);  // deletes the previous row
  m_row = row;
  m_scroll->horizontalScrollBar()->setValue(offset);
}

QList<OrderColumn*> OrderStatusBoard::columns() const {
  return m_row ? m_row->findChildren<OrderColumn*>(Qt::FindDirectChildrenOnly) : QList<OrderColumn*>{};
}

namespace {

class TableDashboardCard : public QWidget {
 public:
  TableDashboardCard(const PropertyModel& table, const QList<OrderModel>& active, int completed, int cancelled,
                     const OpenOrderAction& open, QWidget* parent)
      : QWidget(parent) {
    setObjectName(QStringLiteral("table_card"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#table_card { background: rgba(40,30,90,0.55); border-radius: 16px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* name = new QLabel(table.name, this);
    name->setFont(AppTheme::font(18, QFont::Bold));
    AppTheme::setTextColor(name, Qt::white);
    column->addWidget(name);
    QScrollArea* scroll = makeScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    for (const OrderModel& order : active) {
      auto* card = new MinimalOrderCard(order, body);
      QObject::connect(card, &QAbstractButton::clicked, card, [open, card] { open(card->order()); });
      list->addWidget(card);
    }
    list->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    if (completed > 0 || cancelled > 0) {
      QStringList parts;
      if (completed > 0) {
        parts << QStringLiteral("<span style='color:#81C784'>completed ") + QString::number(completed) +
                     QStringLiteral("</span>");
      }
      if (cancelled > 0) {
        parts << QStringLiteral("<span style='color:#EF9A9A'>cancelled ") + QString::number(cancelled) +
                     QStringLiteral("</span>");
      }
      auto* counts = new QLabel(parts.join(QStringLiteral("&nbsp;&nbsp;")), this);
      counts->setFont(AppTheme::font(12, QFont::DemiBold));
      column->addWidget(counts);
    }
    setAccessibleName(table.name);
  }
};

}  // namespace

ByTableDashboardView::ByTableDashboardView(OpenOrderAction open, QWidget* parent)
    : QWidget(parent), m_open(std::move(open)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_scroll = makeScrollArea(this);
  m_scroll->setObjectName(QStringLiteral("table_grid"));
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  column->addWidget(m_scroll);
}

void ByTableDashboardView::setData(const QList<OrderModel>& orders, const std::optional<QList<PropertyModel>>& tables,
                                   const QString& tableError, bool tablesLoading) {
  m_cards.clear();
  m_shown.clear();
  m_columns = 0;
  auto* page = new QWidget();
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(16, 16, 16, 16);
  if (!tableError.isEmpty()) {
    pageLayout->addWidget(centredText(tableError, Qt::white, page));
  } else if (tablesLoading) {
    pageLayout->addWidget(new AppLoadingIndicator(Qt::white, 24, 3, page), 0, Qt::AlignCenter);
  } else {
    const QList<PropertyModel> loaded = tables.value_or(QList<PropertyModel>{});
    QHash<qint64, QList<OrderModel>> active;
    QHash<qint64, int> completed;
    QHash<qint64, int> cancelled;
    for (const OrderModel& order : orders) {
      if (!order.bookingDetails || !order.bookingDetails->bookedProperties) {
        continue;
      }
      for (const OrderBookedProperty& booked : *order.bookingDetails->bookedProperties) {
        switch (order.status) {
          case OrderStatus::completed:
            ++completed[booked.id];
            break;
          case OrderStatus::cancelled:
            ++cancelled[booked.id];
            break;
          default:
            active[booked.id] << order;
        }
      }
    }
    for (const PropertyModel& table : loaded) {
      const auto found = active.constFind(table.id);
      if (found == active.cend() || found->isEmpty()) {
        continue;
      }
      auto* card =
          new TableDashboardCard(table, *found, completed.value(table.id), cancelled.value(table.id), m_open, page);
      m_cards << card;
      m_shown << table.name;
    }
    if (m_cards.isEmpty()) {
      pageLayout->addWidget(
          centredText(QStringLiteral("No tables with active orders. Add an order to see it here."), Qt::white, page));
    } else {
      m_grid = new QWidget(page);
      new QGridLayout(m_grid);
      pageLayout->addWidget(m_grid);
      pageLayout->addStretch(1);
    }
  }
  m_scroll->setWidget(page);
  if (m_cards.isEmpty()) {
    m_grid = nullptr;
  }
  relayout();
}

void ByTableDashboardView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void ByTableDashboardView::relayout() {
  if (!m_grid || m_cards.isEmpty()) {
    return;
  }
  const bool narrow = window()->width() <= 600;
  const int spacing = narrow ? 4 : 16;
  const double ratio = narrow ? 0.88 : 0.8;
  const int available = std::max(200, m_scroll->viewport()->width() - 32);
  const int columns = std::max(1, (available + spacing) / (300 + spacing));
  auto* grid = static_cast<QGridLayout*>(m_grid->layout());
  const int cellWidth = (available - spacing * (columns - 1)) / columns;
  const int cellHeight = static_cast<int>(cellWidth / ratio);
  if (columns != m_columns) {
    for (QWidget* card : m_cards) {
      grid->removeWidget(card);
    }
    for (int i = 0; i < m_cards.size(); ++i) {
      grid->addWidget(m_cards[i], i / columns, i % columns);
    }
    m_columns = columns;
  }
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(spacing);
  for (QWidget* card : m_cards) {
    card->setFixedSize(cellWidth, cellHeight);
  }
}

}  // namespace velto

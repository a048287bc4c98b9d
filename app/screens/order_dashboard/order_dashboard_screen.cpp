#include "screens/order_dashboard/order_dashboard_screen.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "blocs/property_bloc/property_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/themes/app_theme.h"
#include "widgets/app_bar_actions.h"
#include "widgets/primary_button.h"
#include "widgets/router/app_router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace velto {

OrderDashboardScreen::OrderDashboardScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("OrderDashboardScreen"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0xF7, 0xF7, 0xFA));
  setPalette(palette);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 12, 20, 12);
  auto* bar = new QHBoxLayout();
  auto* titles = new QVBoxLayout();
  titles->setSpacing(2);
  auto* title = new QLabel(kTitle, this);
  title->setFont(AppTheme::font(22, QFont::Bold));
  titles->addWidget(title);
  m_branch = new QLabel(this);
  m_branch->setObjectName(QStringLiteral("orders_branch"));
  m_branch->setFont(AppTheme::font(13));
  AppTheme::setTextColor(m_branch, AppTheme::mutedText);
  titles->addWidget(m_branch);
  bar->addLayout(titles);
  bar->addStretch(1);
  // A new order of the branch's first order type.
  PrimaryButton::Options addOptions;
  addOptions.width = 150;
  addOptions.height = 40;
  m_addOrder = new PrimaryButton(QStringLiteral("Add Order"), addOptions, this);
  m_addOrder->setObjectName(QStringLiteral("orders_add_order"));
  bar->addWidget(m_addOrder);
  bar->addWidget(new AppBarActions(context, true, false, this));
  column->addLayout(bar);
  column->addStretch(1);

  if (m_context.providers.contains<BranchBloc>()) {
    m_branches = &m_context.providers.read<BranchBloc>();
    connect(m_branches, &BlocBase::stateChanged, this, &OrderDashboardScreen::follow);
    if (std::holds_alternative<BranchInitial>(m_branches->state())) {
      m_branches->add(FetchBranches{});
    }
  }
  if (m_context.providers.contains<ProductSetupBloc>()) {
    m_setup = &m_context.providers.read<ProductSetupBloc>();
    connect(m_setup, &BlocBase::stateChanged, this, &OrderDashboardScreen::follow);
  }
  // Navigating away while the router is still placing this page is left to the event loop.
  QTimer::singleShot(0, this, &OrderDashboardScreen::follow);
}

QString OrderDashboardScreen::branchText() const { return m_branch->text(); }

void OrderDashboardScreen::follow() {
  if (!m_branches || m_left) {
    return;
  }
  const auto* loaded = std::get_if<BranchLoaded>(&m_branches->state());
  if (!loaded) {
    m_branch->clear();
    return;
  }
  // A list being refreshed (after a branch was created or deleted) is judged once it is back.
  if (loaded->isRefreshing) {
    return;
  }
  if (loaded->branches.isEmpty()) {
    m_left = true;
    m_context.router.go(QStringLiteral("/welcome"));
  } else if (!loaded->selectedBranch) {
    m_left = true;
    m_context.router.go(QStringLiteral("/select-branch"));
  } else {
    m_branch->setText(loaded->selectedBranch->name.value_or(QString()));
    followOrderTypes(loaded->selectedBranch->id);
  }
}

void OrderDashboardScreen::followOrderTypes(qint64 branchId) {
  if (!m_setup) {
    return;
  }
  if (m_setupBranch != branchId) {
    m_setupBranch = branchId;
    m_setup->add(FetchSetupData{branchId, std::nullopt});
    // The tables the new order's table sheet offers.
    if (m_context.providers.contains<PropertyBloc>()) {
      m_context.providers.read<PropertyBloc>().add(FetchProperties{branchId});
    }
  }
  const auto* setup = std::get_if<ProductSetupLoaded>(&m_setup->state());
  if (!setup || setup->orderTypes.isEmpty()) {
    m_addOrder->setOnPressed({});
    return;
  }
  const OrderTypeModel first = setup->orderTypes.first();
  m_addOrder->setOnPressed([this, first] { m_context.router.push(QStringLiteral("/add-order"), first); });
}

}  // namespace velto

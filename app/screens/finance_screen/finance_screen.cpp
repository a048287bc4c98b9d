/*
 * Stacks a title bar, a tab strip and a body that holds one register at a time. The strip's index
 * is the only input: each change runs showTab(), which discards the old register and builds the
 * one chosen.
 */
#include "screens/finance_screen/finance_screen.h"

#include "screens/finance_screen/sales_register_tab.h"
#include "screens/finance_screen/sales_return_register_tab.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_bar_actions.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_parts.h"
#include "widgets/kit_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

namespace velto {

FinanceScreen::FinanceScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("FinanceScreen"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", QStringLiteral("surfacePanel"));
  auto* layout = kit::flushColumn(this);

  const kit::TitleBar bar = kit::panelTitleBar(kTitle, QStringLiteral("finance_title"), this);
  bar.trailing->addWidget(new AppBarActions(context, true, false, bar.widget));
  layout->addWidget(bar.widget);

  m_tabs = kit::tabStrip(QStringLiteral("finance_tabs"), QStringLiteral("Finance registers"), this);
  m_tabs->addTab(QStringLiteral("Sales Invoice"));
  m_tabs->addTab(QStringLiteral("Sales Return"));
  auto* tabRow = new QHBoxLayout();
  tabRow->setContentsMargins(16, 0, 16, 0);
  tabRow->addWidget(m_tabs);
  tabRow->addStretch(1);
  layout->addLayout(tabRow);

  m_body = new QVBoxLayout();
  m_body->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(m_body, 1);
  connect(m_tabs, &QTabBar::currentChanged, this, &FinanceScreen::showTab);
  // Adding the first tab already emitted currentChanged, before the connection and m_body existed,
  // so the first register is built by hand.
  showTab(0);
}

void FinanceScreen::showTab(int index) {
  if (m_current) {
    m_body->removeWidget(m_current);
    m_current->hide();
    // Deletion waits for the event loop, so the old register is first taken out of the layout and
    // hidden; otherwise it would briefly share the body with the new one.
    m_current->deleteLater();
    m_current = nullptr;
  }
  // Follows the order of the addTab() calls; an index other than 1 gives the sales register.
  if (index == 1) {
    m_current = new SalesReturnRegisterTab(m_context, this);
  } else {
    m_current = new SalesRegisterTab(m_context, this);
  }
  m_body->addWidget(m_current, 1);
  m_current->show();
  a11y::orderTabsAsTree(this);
}

}  // namespace velto

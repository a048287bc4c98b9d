/*
 * Lists credit notes with amounts shown unsigned, and floats a create button over the tab's lower
 * right corner. The button's visibility follows the role and the POS mode, and its position
 * follows the tab's size. Pressing it starts a coroutine that opens the creation screen and waits
 * for its result; a made note causes a new fetch, and any other result leads to a check whether
 * the creation is still running, whose outcome is then followed through the shared bloc.
 */
#include "screens/finance_screen/sales_return_register_tab.h"

#include "blocs/rbac_bloc/rbac_bloc.h"
#include "blocs/sales_return_create_bloc/sales_return_create_bloc.h"
#include "core/bloc/optional_provider.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/pos_mode_service.h"
#include "core/utils/detach.h"
#include "screens/finance_screen/create_sales_return_screen.h"
#include "themes/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/custom_snackbar.h"
#include "widgets/primary_button.h"

#include <cmath>

namespace velto {

namespace {

RegisterTab::Setup salesReturnSetup() {
  const QColor red = AppTheme::alert;
  const QColor orange = AppTheme::onPendingContainer;
  RegisterTab::Setup setup;
  setup.countTitle = QStringLiteral("Total Returns");
  setup.amountTitle = QStringLiteral("Total Amount");
  setup.countIcon = AppIcons::pixmap(AppIcon::History, 24, red);
  setup.amountIcon = AppIcons::pixmap(AppIcon::Finance, 24, orange);
  setup.countAccent = red;
  setup.amountAccent = orange;
  setup.table.name = QStringLiteral("Sales returns");
  setup.table.emptyTitle = SalesReturnRegisterTab::kEmptyTitle;
  setup.table.absoluteAmounts = true;
  setup.exportBaseName = QStringLiteral("sales_return");
  setup.adjustmentType = QStringLiteral("sales_return");
  return setup;
}

}  // namespace

SalesReturnRegisterTab::SalesReturnRegisterTab(AppContext& context, QWidget* parent)
    : BillRegisterTab(context, salesReturnSetup(), context.providers.read<SalesReturnBloc>(), &shownReturns, parent) {
  setObjectName(QStringLiteral("SalesReturnRegisterTab"));
  // The service is optional: without it m_posMode stays null, which refreshCreateButton() treats
  // as not being in POS mode.
  if (context.providers.contains<PosModeService>()) {
    m_posMode = &context.providers.read<PosModeService>();
    connect(m_posMode, &PosModeService::isPosModeChanged, this, &SalesReturnRegisterTab::refreshCreateButton);
  }
  m_rbac = followIfProvided<RbacBloc>(context.providers, this, &SalesReturnRegisterTab::refreshCreateButton);
  PrimaryButton::Options options;
  options.width = 180;
  options.height = 48;
  options.onPressed = [this] { detach(openCreation()); };
  m_create = new PrimaryButton(QStringLiteral("+  ") + kCreateLabel, options, this);
  m_create->setObjectName(QStringLiteral("finance_create_return"));
  m_create->setAccessibleName(kCreateLabel);
  render();
  // Must come after the button is created, since refreshCreateButton() uses m_create without a
  // null check.
  refreshCreateButton();
}

// Credit notes can carry negative totals, so -241 counts as 241.
double SalesReturnRegisterTab::amountOf(const BillSummaryModel& row) const { return std::abs(row.grandTotal); }

void SalesReturnRegisterTab::refreshCreateButton() {
  bool allowed = false;
  if (m_rbac) {
    // In any state other than RbacSuccess the permission is unknown and the button stays hidden.
    if (const auto* role = std::get_if<RbacSuccess>(&m_rbac->state())) {
      allowed = role->billingPermissions.contains(AppBillingPermission::createSalesReturn);
    }
  }
  const bool posMode = m_posMode && m_posMode->isPosMode();
  m_create->setVisible(allowed && !posMode);
  placeCreateButton();
}

void SalesReturnRegisterTab::resizeEvent(QResizeEvent* event) {
  RegisterTab::resizeEvent(event);
  placeCreateButton();
}

void SalesReturnRegisterTab::placeCreateButton() {
  const QSize size = m_create->sizeHint();
  // The button is in no layout, so it is placed by hand 16 pixels from both edges, again on each
  // resize. In an 800 by 600 tab, a 180 by 48 button goes to (604, 536).
  m_create->setGeometry(width() - size.width() - 16, height() - size.height() - 16, size.width(), size.height());
  m_create->raise();
}

QCoro::Task<> SalesReturnRegisterTab::openCreation() {
  // Taken before the wait, because the tab may be destroyed while the other screen is open; the
  // guard is tested before any member is used again.
  const AwaitGuard guard = m_awaits.guard();
  const std::any result = co_await m_context.router.pushForResult(QStringLiteral("/create-sales-return"));
  // The tab lives while it is shown (the finance screen builds it anew for each visit).
  if (!guard) {
    co_return;
  }
  // The pointer form of any_cast gives null for an empty result or another type instead of
  // throwing, so plain back navigation falls through to the check below.
  const bool* made = std::any_cast<bool>(&result);
  if (made && *made) {
    fetch();
    co_return;
  }
  followUnfinishedCreation();
}

void SalesReturnRegisterTab::followUnfinishedCreation() {
  // The user came back while the credit note was still being made: its outcome is told here, where
  // the note belongs, and a note made is listed, so that nobody makes it a second time.
  SalesReturnCreateBloc* creator = readIfProvided<SalesReturnCreateBloc>(m_context.providers);
  if (!creator || !std::holds_alternative<SalesReturnCreateLoading>(creator->state())) {
    return;
  }
  // Drops the connection of an earlier visit, so that one outcome is not announced twice.
  disconnect(m_creation);
  m_creation = connect(creator, &BlocBase::stateChanged, this, [this, creator] {
    if (std::holds_alternative<SalesReturnCreateLoading>(creator->state())) {
      return;
    }
    // One outcome ends the following. A result other than success shows no message here and
    // fetches nothing.
    disconnect(m_creation);
    if (std::holds_alternative<SalesReturnCreateSuccess>(creator->state())) {
      CustomSnackbar::show(&m_context.snackbarHost, CreateSalesReturnScreen::kSucceeded, SnackbarType::success);
      fetch();
    }
  });
}

}  // namespace velto

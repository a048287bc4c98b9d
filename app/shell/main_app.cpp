#include "shell/main_app.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/bill_history_bloc/bill_history_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/category_bloc/category_bloc.h"
#include "blocs/conversion_mutation_bloc/conversion_mutation_bloc.h"
#include "blocs/draft_bloc/draft_bloc.h"
#include "blocs/export_bloc/export_bloc.h"
#include "blocs/ledger_bloc/ledger_bloc.h"
#include "blocs/member_bloc/member_bloc.h"
#include "blocs/notification_bloc/notification_bloc.h"
#include "blocs/order_bloc/order_bloc.h"
#include "blocs/order_history_bloc/order_history_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "blocs/sales_invoice_bloc/sales_invoice_bloc.h"
#include "blocs/sales_return_bloc/sales_return_bloc.h"
#include "blocs/socket_bloc/socket_bloc.h"
#include "blocs/stock_activity_bloc/stock_activity_bloc.h"
#include "blocs/stock_bloc/stock_bloc.h"
#include "blocs/stock_closing_bloc/stock_closing_bloc.h"
#include "blocs/stock_detail_bloc/stock_detail_bloc.h"
#include "blocs/stock_in_bloc/stock_in_bloc.h"
#include "blocs/stock_mutation_bloc/stock_mutation_bloc.h"
#include "blocs/stock_timeline_bloc/stock_timeline_bloc.h"
#include "core/logging/log_categories.h"
#include "core/network/graphql_service.h"
#include "core/services/notification_service.h"
#include "core/services/pos_mode_service.h"
#include "core/utils/detach.h"
#include "engine/messenger.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"
#include "shell/app_screens.h"
#include "shell/bloc_provider.h"
#include "shell/live_notifications.h"
#include "shell/repository_provider.h"
#include "shell/router/app_router.h"
#include "widgets/custom_snackbar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace velto {

namespace {

QCoro::Task<> completed() { co_return; }

}  // namespace

void MainApp::appProviderLists(Providers& providers, const InstanceProvider& record) {
  appRepoProvider(providers, record);
  appBlocProvider(providers, record);
}

MainApp::MainApp(const InstanceProvider& instanceProvider, engine::Messenger* messenger, ProviderLists lists,
                 QWidget* parent)
    : QWidget(parent), m_instanceProvider(instanceProvider), m_providers(&m_platform) {
  setObjectName(QStringLiteral("MainApp"));
  if (messenger) {
    m_platform.addValue<engine::Messenger>(*messenger);
  }
  // 1–2. The repositories and services, then the state holders, each created on first lookup.
  lists(m_providers, m_instanceProvider);

  // 3.1 Session expiry signs out the staff member in POS mode and the user otherwise.
  const AwaitGuard guard = m_awaits.guard();
  m_instanceProvider.graphQLService.setOnSessionExpired([this, guard]() -> QCoro::Task<> {
    if (!guard) {
      return completed();
    }
    return onSessionExpired();
  });

  // 3.2 The router over the three state holders; looking them up starts the sign-in check and
  // the POS-session check before the first frame.
  AuthBloc& auth = m_providers.read<AuthBloc>();
  PosModeService& posMode = m_providers.read<PosModeService>();
  PosSessionBloc& session = m_providers.read<PosSessionBloc>();
  m_router = &AppRouter::createRouter(auth, posMode, session, m_providers, *this, this, registerAppScreens);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_router->view());

  // Live notifications: banners over this window while a user is signed in.
  m_liveNotifications = new LiveNotifications(*this, m_providers, *m_router, this);
  // 3.4 The application-wide listeners: authentication, POS session, branch.
  connect(&auth, &BlocBase::stateChanged, this, &MainApp::onAuthState);
  connect(&session, &BlocBase::stateChanged, this, &MainApp::onPosSessionState);
  connect(&m_providers.read<BranchBloc>(), &BlocBase::stateChanged, this, &MainApp::onBranchState);
  // A bulk export's outcome is announced wherever the user is.
  ExportBloc& exports = m_providers.read<ExportBloc>();
  connect(&exports, &BlocBase::stateChanged, this, [this, &exports] {
    whenOrNull(
        exports.state(),
        [this](const QString&) {
          CustomSnackbar::show(this, QStringLiteral("Report sent to your email successfully!"), SnackbarType::success);
        },
        [this](const QString& error) {
          CustomSnackbar::show(this, QStringLiteral("Failed to send report: ") + error, SnackbarType::error);
        });
  });

  // A click that no control handles takes the keyboard focus away.
  qApp->installEventFilter(this);
}

MainApp::~MainApp() {
  qApp->removeEventFilter(this);
  // The GraphQL client outlives the root view; it must not call back into it.
  m_instanceProvider.graphQLService.setOnSessionExpired({});
}

void MainApp::onAuthState() {
  const AuthState state = m_providers.read<AuthBloc>().state();
  if (const auto* authenticated = std::get_if<AuthenticationAuthenticated>(&state)) {
    m_providers.read<SocketBloc>().add(SocketConnect{});
    if (m_providers.contains<NotificationService>()) {
      m_providers.read<NotificationService>().setSignedIn(true);
    }
    if (const std::optional<UserModel>& user = authenticated->authData.user) {
      if (m_rolePerson && *m_rolePerson != user->id) {
        // Another person signed in on this terminal: the previous person's rights and data go at once.
        clearRole();
        forgetPersonData();
      }
      m_rolePerson = user->id;
      const BranchState branchState = m_providers.read<BranchBloc>().state();
      if (const auto* loaded = std::get_if<BranchLoaded>(&branchState); loaded && loaded->selectedBranch) {
        requestRole(loaded->selectedBranch->id);
      }
    }
  } else if (std::holds_alternative<AuthenticationUnauthenticated>(state)) {
    m_rolePerson.reset();
    clearRole();
    if (m_providers.contains<NotificationService>()) {
      m_providers.read<NotificationService>().setSignedIn(false);
    }
    m_providers.read<SocketBloc>().add(SocketDisconnect{});
    forgetPersonData();
  }
}

void MainApp::forgetPersonData() {
  // The order and catalogue holders forget their last branch, so the next person loads afresh.
  m_providers.read<OrderBloc>().clearLastBranchId();
  m_providers.read<OrderHistoryBloc>().clearLastBranchId();
  m_providers.read<ProductBloc>().clearLastBranchId();
  m_providers.read<ProductSetupBloc>().clearLastBranchId();
  m_providers.read<CategoryBloc>().clearLastBranchId();
  m_providers.read<DraftBloc>().clearLastBranchId();
  m_providers.read<NotificationBloc>().clearLastBranchId();
  // The next person may see another business's stock: none of this one's is kept.
  resetInventory();
  // Nor another business's bills and credit notes.
  clearRegisters();
  // The next person may work for another business: no billing profile answer is kept.
  m_providers.read<BranchBillingProfileRepo>().clearCache();
  // Nor anything of the branch's team.
  resetIfCreated<MemberBloc>();
}

void MainApp::onPosSessionState() {
  const PosSessionState state = m_providers.read<PosSessionBloc>().state();
  if (const auto* active = std::get_if<PosSessionActive>(&state)) {
    AuthBloc& auth = m_providers.read<AuthBloc>();
    const std::optional<AuthModel> current = authenticatedData(auth.state());
    const bool alreadySignedIn = current && current->user && current->user->id == active->staffUser.id;
    if (!alreadySignedIn) {
      AuthModel authData;
      authData.accessToken = kPosActiveMarker;
      authData.user = active->staffUser;
      auth.add(UserLoggedIn{authData});
    }
    const BranchState branchState = m_providers.read<BranchBloc>().state();
    if (const auto* loaded = std::get_if<BranchLoaded>(&branchState); loaded && loaded->selectedBranch) {
      requestRole(loaded->selectedBranch->id);
    }
  } else if (std::holds_alternative<PosSessionNoSession>(state)) {
    detach(restoreOwnerSession(), QStringLiteral("MainApp.restoreOwnerSession"));
  }
}

QCoro::Task<> MainApp::restoreOwnerSession() {
  const AwaitGuard guard = m_awaits.guard();
  AuthRepo& authRepo = m_providers.read<AuthRepo>();
  std::optional<QString> token;
  try {
    token = co_await authRepo.getAccessToken();
  } catch (const std::exception& error) {
    qCWarning(lcMainApp) << "reading the stored session failed:" << error.what();
  }
  if (!guard) {
    co_return;
  }
  const bool hasSession = token && !token->isEmpty();
  std::optional<UserModel> user;
  if (hasSession) {
    try {
      user = co_await authRepo.getMe();
    } catch (const std::exception& error) {
      // The repository answers with none rather than failing; an unreadable cache counts as none.
      qCWarning(lcMainApp) << "restoring the owner's session found no user:" << error.what();
    }
    if (!guard) {
      co_return;
    }
  }
  AuthBloc& auth = m_providers.read<AuthBloc>();
  if (user) {
    AuthModel authData;
    authData.accessToken = kAdminRestoredMarker;
    authData.user = *user;
    auth.add(UserLoggedIn{authData});
  } else if (hasSession || std::holds_alternative<AuthenticationAuthenticated>(auth.state())) {
    auth.add(UserLoggedOut{});
  }
  // Otherwise no session is stored and nobody is signed in: there is nothing to ask the server and
  // nothing to sign out; the start-up check reaches the signed-out state by itself.
  m_providers.read<PosModeService>().togglePosMode(false);
}

void MainApp::requestRole(qint64 branchId) {
  if (m_roleBranchId == branchId) {
    return;  // asked already; the state holder keeps it fresh
  }
  m_roleBranchId = branchId;
  m_providers.read<RbacBloc>().add(FetchRole{branchId});
}

void MainApp::clearRole() {
  m_roleBranchId.reset();
  m_providers.read<RbacBloc>().add(ClearRole{});
}

void MainApp::onBranchState() {
  const BranchState state = m_providers.read<BranchBloc>().state();
  if (std::holds_alternative<BranchLoading>(state)) {
    return;  // the list is on its way; what it selects decides
  }
  const auto* loaded = std::get_if<BranchLoaded>(&state);
  if (loaded && loaded->isRefreshing) {
    return;  // the same selection while the list is fetched again
  }
  if (!loaded || !loaded->selectedBranch) {
    clearRole();
    return;
  }
  const qint64 branchId = loaded->selectedBranch->id;
  if (m_lastBranchId && *m_lastBranchId != branchId) {
    // The finance registers and bill history forget the other branch's rows.
    clearRegisters();
    qCDebug(lcMainApp) << "current branch changed from" << *m_lastBranchId << "to" << branchId;
    m_providers.read<BranchBillingProfileRepo>().clearCache();
    resetInventory();
    resetIfCreated<MemberBloc>();
  }
  m_lastBranchId = branchId;
  requestRole(branchId);
}

void MainApp::clearRegisters() {
  if (m_providers.isCreated<BillHistoryBloc>()) {
    m_providers.read<BillHistoryBloc>().add(ClearBillHistory{});
  }
  if (m_providers.isCreated<SalesInvoiceBloc>()) {
    m_providers.read<SalesInvoiceBloc>().add(ClearSalesInvoices{});
  }
  if (m_providers.isCreated<SalesReturnBloc>()) {
    m_providers.read<SalesReturnBloc>().add(ClearSalesReturns{});
  }
}

template <typename B>
void MainApp::resetIfCreated() {
  if (m_providers.isCreated<B>()) {
    m_providers.read<B>().reset();
  }
}

void MainApp::resetInventory() {
  // The branch's stock, movements and the last outcome of a change; the measurement units are the
  // same for every branch and stay.
  resetIfCreated<StockBloc>();
  resetIfCreated<StockDetailBloc>();
  resetIfCreated<StockMutationBloc>();
  resetIfCreated<ConversionMutationBloc>();
  resetIfCreated<StockInBloc>();
  resetIfCreated<StockClosingBloc>();
  resetIfCreated<StockTimelineBloc>();
  resetIfCreated<StockActivityBloc>();
  resetIfCreated<LedgerBloc>();
}

QCoro::Task<> MainApp::onSessionExpired() {
  AuthBloc& auth = m_providers.read<AuthBloc>();
  if (std::holds_alternative<AuthenticationUnauthenticated>(auth.state())) {
    return completed();
  }
  // In POS mode only the staff member is signed out; the terminal stays locked for the next one.
  if (m_providers.read<PosModeService>().isPosMode()) {
    m_providers.read<PosSessionBloc>().add(LogoutStaff{});
    return completed();
  }
  auth.add(UserLoggedOut{});
  return completed();
}

bool MainApp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    auto* target = static_cast<QWidget*>(watched);
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != target && isAncestorOf(target) && isAncestorOf(focused) &&
        !(target->focusPolicy() & Qt::ClickFocus) && !qobject_cast<QAbstractButton*>(target)) {
      focused->clearFocus();
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace velto

/*
 * Runs the dialogs and page changes behind POS mode, the profile sheet, branch creation and the
 * billing promotion. Switching POS mode on passes several gates: a current branch, a billing
 * profile, an active stored device, then the password dialog, whose callback stores the flag and
 * goes to the staff login. A missing or inactive device leads to a device page first, after which
 * the stored device is read again. The waiting steps are detached coroutines that check a guard or
 * a QPointer before they go on; they hold the context as a raw pointer, so it must outlive them.
 */
#include "shell/pos_flows.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/services/pos_mode_service.h"
#include "core/services/storage_service.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "models/billing_device_model/billing_device_model.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"
#include "screens/branch_settings/billing_promotion.h"
#include "screens/pos/admin_verify_password_dialog.h"
#include "screens/profile/profile_screen.h"
#include "shell/router/app_router.h"
#include "themes/app_theme.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_snackbar.h"
#include "widgets/list_page.h"
#include "widgets/promo_banner_dialog.h"
#include "widgets/responsive_modal_util.h"

#include <QVBoxLayout>

namespace velto {

namespace {

// The sheet cannot be dismissed by clicking outside it, so the caller has to close it on each path
// that goes on or returns.
ModalSheet* openProgress(QWidget* from) {
  QWidget* content = kit::spinnerView(nullptr);
  content->setObjectName(QStringLiteral("PosModeProgress"));
  content->layout()->setContentsMargins(32, 32, 32, 32);
  ModalSheet::Options options;
  options.maxWidth = 120;
  options.shape = ModalShape::rounded(AppTheme::dialogRadius);
  options.barrierDismissible = false;
  return ResponsiveModalUtil::open(from, content, options, /*useRootNavigator=*/true);
}

// Gives no value when the branch holder is not provided, its list is not loaded, or nothing is
// selected; callers treat these cases alike.
std::optional<qint64> currentBranchId(AppContext& context) {
  if (!context.providers.contains<BranchBloc>()) {
    return std::nullopt;
  }
  if (const auto* loaded = std::get_if<BranchLoaded>(&context.providers.read<BranchBloc>().state());
      loaded && loaded->selectedBranch) {
    return loaded->selectedBranch->id;
  }
  return std::nullopt;
}

}  // namespace

PosFlows::PosFlows(QObject* parent) : ShellFlows(parent) {}

// The branch id is read once here and passed along, so a branch switch during the waits does not
// change which branch is checked.
void PosFlows::enablePosMode(AppContext& context, QWidget* from) {
  const std::optional<qint64> branchId = currentBranchId(context);
  if (!branchId) {
    return;  // no current branch: nothing to switch on for
  }
  detach(runEnablePosMode(&context, QPointer<QWidget>(from), *branchId), QStringLiteral("PosFlows.enablePosMode"));
}

void PosFlows::showBillingProfileRequired(AppContext& context, QWidget* from, qint64 branchId) {
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Billing Profile Required");
  options.message = QStringLiteral("You must set up your branch billing profile before enabling POS mode.");
  options.confirmText = QStringLiteral("Set Up Now");
  Navigator* router = &context.router;
  // The confirm callback must exist before the dialog does, so it shares this holder, which is
  // filled once open() returns. The QPointer inside turns null if the dialog is destroyed first.
  auto holder = std::make_shared<QPointer<AppConfirmDialog>>();
  options.onConfirm = [holder, router, branchId] {
    if (*holder) {
      if (ModalSheet* sheet = ModalSheet::of(*holder)) {
        sheet->pop(true);
      }
    }
    // The sheet is popped before this push, so the set-up page does not open beneath a dialog that
    // is still showing.
    router->push(QStringLiteral("/setup-branch-billing-profile"), static_cast<int>(branchId));
  };
  *holder = AppConfirmDialog::open(from, options);
  (*holder)->setObjectName(QStringLiteral("BillingProfileRequiredDialog"));
}

// Works through the gates in order and stops at the first that fails. With a profile and a device
// whose status is "pending", for example, it skips the profile dialog, fails the status test and
// opens "POS Device Not Ready" with a confirm button that leads to "/devices".
QCoro::Task<> PosFlows::runEnablePosMode(AppContext* context, QPointer<QWidget> from, qint64 branchId) {
  const AwaitGuard guard = m_awaits.guard();
  QPointer<ModalSheet> progress = openProgress(from);
  const auto closeProgress = [&progress] {
    if (progress) {
      progress->pop();
    }
  };
  // A failure from either read is kept rather than handled in the catch, so the progress sheet is
  // closed and the guard checked before anything is shown.
  std::exception_ptr failure;
  bool hasProfile = false;
  std::optional<BillingDeviceModel> device;
  bool deviceRead = false;
  try {
    // The repository answers "no profile" for a branch the server has none for; every other
    // failure comes through as it is.
    hasProfile =
        (co_await context->providers.read<BranchBillingProfileRepo>().getBranchBillingProfile(branchId)).has_value();
    if (hasProfile && guard) {
      // The spinner covers only the profile request; it is closed before the stored device is
      // read.
      closeProgress();
      if (!from) {
        co_return;
      }
      device = co_await context->providers.read<BillingDeviceRepo>().getLocalDevice(branchId);
      deviceRead = true;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  closeProgress();
  // The wait may have outlasted this object or the opening widget. The dialogs below need that
  // widget as their opener, so the flow ends silently, even when a failure was caught.
  if (!guard || !from) {
    co_return;
  }
  if (failure) {
    if (classifyError(failure).kind == ErrorKind::Network) {
      CustomSnackbar::show(&context->snackbarHost, kNetworkError, SnackbarType::error);
    } else {
      // Something else went wrong (the server, an unreadable answer or stored record): that is
      // what the owner is told, not that a profile is missing.
      CustomSnackbar::show(&context->snackbarHost, ErrorHandler::formatError(failure), SnackbarType::error);
    }
    co_return;
  }
  if (!hasProfile) {
    showBillingProfileRequired(*context, from, branchId);
    co_return;
  }
  if (!deviceRead) {
    co_return;
  }
  // The status is compared without regard to case, so "ACTIVE" and "Active" both pass. Any other
  // status, an empty one included, counts as not ready.
  if (device && device->status.toLower() == QLatin1String("active")) {
    showVerify(*context, from);
    co_return;
  }
  AppConfirmDialog::Options options;
  if (!device) {
    options.title = QStringLiteral("POS Device Required");
    options.message = QStringLiteral("You must set up a POS device before enabling POS mode.");
    options.confirmText = QStringLiteral("Set Up Now");
  } else {
    options.title = QStringLiteral("POS Device Not Ready");
    options.message = QStringLiteral("This terminal is registered as \"") + device->status +
                      QStringLiteral("\". Activate or refresh the device before entering POS mode.");
    options.confirmText = QStringLiteral("Manage Devices");
  }
  const bool hasDevice = device.has_value();
  auto holder = std::make_shared<QPointer<AppConfirmDialog>>();
  options.onConfirm = [this, guard, holder, context, branchId, hasDevice] {
    if (*holder) {
      if (ModalSheet* sheet = ModalSheet::of(*holder)) {
        sheet->pop(true);
      }
    }
    // The dialog can outlive this object. A confirmation after that still closes the sheet but
    // starts no follow-up, which would need the object's members.
    if (guard) {
      detach(deviceFollowUp(context, branchId, hasDevice), QStringLiteral("PosFlows.deviceFollowUp"));
    }
  };
  *holder = AppConfirmDialog::open(from, options);
  (*holder)->setObjectName(hasDevice ? QStringLiteral("PosDeviceNotReadyDialog")
                                     : QStringLiteral("PosDeviceRequiredDialog"));
}

// Waits for the device page to finish, then decides from the stored device instead of the page's
// result. Leaving the page without activating a device therefore just ends the flow without a
// message.
QCoro::Task<> PosFlows::deviceFollowUp(AppContext* context, qint64 branchId, bool hasDevice) {
  const AwaitGuard guard = m_awaits.guard();
  // The shell's flows run over the application's router, whose shell page they look into.
  QPointer<AppRouter> router(qobject_cast<AppRouter*>(&context->router));
  co_await context->router.pushForResult(hasDevice ? QStringLiteral("/devices") : QStringLiteral("/device-gate"),
                                         static_cast<int>(branchId));
  if (!guard || !router) {
    co_return;
  }
  QPointer<QWidget> shell = router->shellNavigatorWidget();
  // The password dialog opens over the shell page, so the flow stops if the user has ended up
  // somewhere that page is not visible.
  if (!shell || !shell->isVisible()) {
    co_return;
  }
  std::optional<BillingDeviceModel> device;
  try {
    device = co_await context->providers.read<BillingDeviceRepo>().getLocalDevice(branchId);
  } catch (const std::exception& error) {
    // An unreadable record is only logged; the device stays empty and fails the active test below,
    // as if none were stored.
    qCInfo(lcPosSession) << "the stored billing device is not readable:" << ErrorHandler::typeName(error);
  }
  // Reading the device is another wait, so the checks made before it are repeated.
  if (!guard || !shell || !shell->isVisible()) {
    co_return;
  }
  if (device && device->status.toLower() == QLatin1String("active")) {
    showVerify(*context, shell);
  }
}

// The dialog keeps the callback beyond this call, so it captures the guard and a QPointer to the
// opener instead of relying on either still being there.
void PosFlows::showVerify(AppContext& context, QWidget* from) {
  const AwaitGuard guard = m_awaits.guard();
  QPointer<QWidget> opener(from);
  AppContext* ctx = &context;
  AdminVerifyPasswordDialog::open(context, from, [this, guard, ctx, opener] {
    if (guard) {
      detach(switchOn(ctx, opener), QStringLiteral("PosFlows.switchOn"));
    }
  });
}

// Stores the flag first and changes the running mode only if that succeeded, so a failed write
// leaves the running mode as it was. It uses no members of this object after the wait; the opener
// alone decides whether to continue.
QCoro::Task<> PosFlows::switchOn(AppContext* context, QPointer<QWidget> opener) {
  // Not stored, POS mode stays off (a restart would not find it on): the owner is told so.
  std::optional<QString> refused;
  try {
    co_await context->providers.read<StorageService>().setPosModeActive(true);
  } catch (const std::exception& error) {
    qCInfo(lcPosSession) << "switching POS mode on failed: the flag was not stored:" << ErrorHandler::typeName(error);
    refused = ErrorHandler::formatError(error);
  }
  if (!opener) {
    co_return;
  }
  if (refused) {
    CustomSnackbar::show(&context->snackbarHost, *refused, SnackbarType::error);
    co_return;
  }
  // The mode changes and the session check is queued before navigating, because the router's
  // redirect is built over both holders and should see POS mode on when it judges the staff login
  // page.
  context->providers.read<PosModeService>().togglePosMode(true);
  context->providers.read<PosSessionBloc>().add(CheckSession{});
  context->router.go(QStringLiteral("/pos-staff-login"));
}

void PosFlows::openProfile(AppContext& context, QWidget* from) {
  // The screen takes its close callback in its constructor, before its own pointer is known, so
  // the callback looks the screen up through this holder and finds the enclosing sheet only when
  // it runs.
  auto holder = std::make_shared<QPointer<QWidget>>();
  auto* screen = new ProfileScreen(context, [holder] {
    if (*holder) {
      if (ModalSheet* sheet = ModalSheet::of(*holder)) {
        sheet->pop();
      }
    }
  });
  *holder = screen;
  ModalSheet::Options options;
  options.maxWidth = 600;
  options.maxHeight = 800;
  ResponsiveModalUtil::open(from, screen, options, /*useRootNavigator=*/true);
}

void PosFlows::startBranchCreation(AppContext& context, QWidget*) {
  // Branch creation starts from the branch list, where the type is chosen.
  context.router.push(QStringLiteral("/select-branch"));
}

// Opens the banner directly, without a branch; considerBillingPromotion instead hands the branch
// id to BillingPromotion.
void PosFlows::showBillingPromotion(AppContext& context, QWidget* from) { PromoBannerDialog::show(from, context); }

void PosFlows::considerBillingPromotion(AppContext& context, QWidget* screen, qint64 branchId) {
  BillingPromotion::maybeShow(screen, context, branchId);
}

}  // namespace velto

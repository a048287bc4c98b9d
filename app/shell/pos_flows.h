#pragma once

#include "core/utils/await_guard.h"
#include "widgets/shell_sources.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QPointer>

#include <optional>

namespace velto {

class ModalSheet;

// The account flows the shell opens: switching POS mode on from the drawer (billing profile,
// billing device and the owner's password, in that order) and the profile screen from the app
// bar's avatar.
class PosFlows : public ShellFlows {
  Q_OBJECT
 public:
  static inline const QString kNetworkError = QStringLiteral("Network error. Please check your connection.");

  explicit PosFlows(QObject* parent = nullptr);

  void enablePosMode(AppContext& context, QWidget* from) override;
  void openProfile(AppContext& context, QWidget* from) override;
  void startBranchCreation(AppContext& context, QWidget* from) override;
  void showBillingPromotion(AppContext& context, QWidget* from) override;
  void considerBillingPromotion(AppContext& context, QWidget* screen, qint64 branchId) override;

 private:
  QCoro::Task<> runEnablePosMode(AppContext* context, QPointer<QWidget> from, qint64 branchId);
  QCoro::Task<> deviceFollowUp(AppContext* context, qint64 branchId, bool hasDevice);
  QCoro::Task<> switchOn(AppContext* context, QPointer<QWidget> opener);
  void showVerify(AppContext& context, QWidget* from);
  void showBillingProfileRequired(AppContext& context, QWidget* from, qint64 branchId);
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto

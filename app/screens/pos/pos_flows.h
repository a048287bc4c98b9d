#pragma once

#include "widgets/shell_sources.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QPointer>

#include <functional>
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

  // Whether the branch has a billing profile: true, false (none, or the server reports none), or
  // a failure. The application's billing-profile repository answers it where there is one.
  using ProfileCheck = std::function<QCoro::Task<bool>(AppContext& context, qint64 branchId)>;

  explicit PosFlows(QObject* parent = nullptr);

  void setProfileCheck(ProfileCheck check) { m_profileCheck = std::move(check); }

  void enablePosMode(AppContext& context, QWidget* from) override;
  void openProfile(AppContext& context, QWidget* from) override;
  void startBranchCreation(AppContext& context, QWidget* from) override;
  void showBillingPromotion(AppContext& context, QWidget* from) override;

  // The default check over the billing-device repository's profile query: an answer without a
  // profile, or a failure naming a missing profile, count as none.
  static QCoro::Task<bool> profileThroughDeviceRepo(AppContext& context, qint64 branchId);

 private:
  QCoro::Task<> runEnablePosMode(AppContext* context, QPointer<QWidget> from, qint64 branchId);
  QCoro::Task<> deviceFollowUp(AppContext* context, qint64 branchId, bool hasDevice);
  QCoro::Task<> switchOn(AppContext* context, QPointer<QWidget> opener);
  void showVerify(AppContext& context, QWidget* from);
  void showBillingProfileRequired(AppContext& context, QWidget* from, qint64 branchId);

  ProfileCheck m_profileCheck;
};

}  // namespace velto

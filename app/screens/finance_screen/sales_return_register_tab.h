#pragma once

#include "blocs/sales_return_bloc/sales_return_bloc.h"
#include "core/utils/await_guard.h"
#include "screens/finance_screen/register_tab.h"

#include <qcoro/qcorotask.h>

namespace velto {

class PosModeService;
class PrimaryButton;
class RbacBloc;

// The "Sales Return" tab: the branch's credit notes for the chosen range (cancelled ones too),
// "Total Returns" and "Total Amount" over their absolute amounts, copy of an ID, the export dialog,
// and "Create Return" (outside POS mode, for a role that may create sales returns).
class SalesReturnRegisterTab : public BillRegisterTab<SalesReturnBloc> {
  Q_OBJECT
 public:
  static inline const QString kEmptyTitle = QStringLiteral("No sales returns found");
  static inline const QString kCreateLabel = QStringLiteral("Create Return");

  explicit SalesReturnRegisterTab(AppContext& context, QWidget* parent = nullptr);

  PrimaryButton* createButton() const { return m_create; }
  // Opens the creation screen and fetches again when it closes with a credit note made, or when
  // the note it was still making when the user came back is made.
  QCoro::Task<> openCreation();

 protected:
  double amountOf(const BillSummaryModel& row) const override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refreshCreateButton();
  void placeCreateButton();
  void followUnfinishedCreation();

  PosModeService* m_posMode = nullptr;
  RbacBloc* m_rbac = nullptr;
  PrimaryButton* m_create = nullptr;
  QMetaObject::Connection m_creation;
  AwaitScope m_awaits;
};

}  // namespace velto

#pragma once

#include "blocs/sales_return_create_bloc/sales_return_create_event.h"
#include "blocs/sales_return_create_bloc/sales_return_create_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

namespace velto {

class SalesReturnRepo;

// Sends one credit note to the server: loading, then the created credit note or a sentence for the
// user. The state stays until the next submission.
class SalesReturnCreateBloc : public Bloc<SalesReturnCreateEvent, SalesReturnCreateState> {
 public:
  static inline const QString kCreateFailed = QStringLiteral("Failed to create sales return");

  explicit SalesReturnCreateBloc(SalesReturnRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onSubmitSalesReturn(SubmitSalesReturn event);

  SalesReturnRepo& m_repo;
  AwaitScope m_awaits;
};

}  // namespace velto

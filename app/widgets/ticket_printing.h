#pragma once

#include "models/bill_model/bill_model.h"
#include "models/order_detail_model/order_detail_model.h"
#include "models/order_payment_record_model/order_payment_record_model.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QWidget;

namespace velto {

struct AppContext;

// The ticket sheet of an order as the order-details screens open it: the order slip, the customer
// bill (with a bill while POS mode is on) and the department tickets, each choice opening its
// preview. The printing screens serve it; the shell registers it in the providers.
class TicketPrinting : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Opens the sheet over `from`. `payments` are those the screen's payments state holder holds;
  // nothing is reported back.
  virtual QCoro::Task<> showTicketSheet(QWidget* from, AppContext& app, std::optional<QString> description,
                                        OrderDetailModel order, double totalAmount, std::optional<BillModel> bill,
                                        QList<OrderPaymentRecordModel> payments) = 0;
};

}  // namespace velto

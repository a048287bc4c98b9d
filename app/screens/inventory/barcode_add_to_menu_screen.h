#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include "core/utils/await_guard.h"

namespace velto {

struct AppContext;
class OrderTapCard;

// "/inventory/barcode-add-to-menu": how a scanned item is added to the menu — linking it to an
// existing product (not offered yet) or creating a new product in the product editor.
class BarcodeAddToMenuScreen : public QWidget {
  Q_OBJECT
 public:
  BarcodeAddToMenuScreen(AppContext& context, QString barcode, QWidget* parent = nullptr);
  QString barcode() const { return m_barcode; }
  OrderTapCard* linkOption() const { return m_link; }
  OrderTapCard* createOption() const { return m_create; }

 private:
  QCoro::Task<> showLinkDialog();
  QCoro::Task<> createProduct();

  AppContext& m_context;
  QString m_barcode;
  OrderTapCard* m_link = nullptr;
  OrderTapCard* m_create = nullptr;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto

#include "blocs/branch_bloc/branch_state.h"
#include "blocs/branch_detail_bloc/branch_detail_event.h"
#include "blocs/branch_detail_bloc/branch_detail_state.h"
#include "blocs/category_bloc/category_state.h"
#include "blocs/category_image_bloc/category_image_bloc.h"
#include "blocs/checkout_bloc/checkout_state.h"
#include "blocs/collection_bloc/collection_bloc.h"
#include "blocs/collection_detail_bloc/collection_detail_bloc.h"
#include "blocs/draft_bloc/draft_state.h"
#include "blocs/ledger_bloc/ledger_state.h"
#include "blocs/order_bill_bloc/order_bill_state.h"
#include "blocs/order_bloc/order_state.h"
#include "blocs/order_detail_bloc/order_detail_state.h"
#include "blocs/order_history_bloc/order_history_event.h"
#include "blocs/order_history_bloc/order_history_state.h"
#include "blocs/order_payment_bloc/order_payment_state.h"
#include "blocs/product_bloc/product_state.h"
#include "blocs/product_detail_bloc/product_detail_state.h"
#include "blocs/product_setup_bloc/product_setup_state.h"
#include "blocs/property_bloc/property_bloc.h"
#include "blocs/rbac_bloc/rbac_state.h"
#include "blocs/reset_password_bloc/reset_password_event.h"
#include "blocs/reset_password_bloc/reset_password_state.h"
#include "blocs/sales_invoice_bloc/sales_invoice_state.h"
#include "blocs/sales_return_bloc/sales_return_event.h"
#include "blocs/signup_bloc/signup_state.h"
#include "blocs/stock_closing_bloc/stock_closing_state.h"
#include "blocs/stock_in_bloc/stock_in_state.h"
#include "support/test_registry.h"

#include <QTest>

using namespace velto;

// The diagnostic texts of the events and states that carry nothing but their name or one sentence,
// and of their neighbours in the same family, which keep texts of their own.
class BlocTextsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void texts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString sentence = QStringLiteral("Failed to fetch");
    const auto row = [](const char* name, const QString& text, const char* expected) {
      QTest::newRow(name) << text << QString::fromUtf8(expected);
    };
    // Families whose other members are written out in a visit.
    row("category initial", toString(CategoryState{CategoryInitial{}}), "CategoryState.initial()");
    row("category error", toString(CategoryState{CategoryError{sentence}}),
        "CategoryState.error(message: Failed to fetch)");
    row("category image loading", toString(CategoryImageState{CategoryImageLoading{}}), "CategoryImageState.loading()");
    row("category image event", toString(CategoryImageEvent{FetchImages{}}), "CategoryImageEvent.fetchImages()");
    row("icon event", toString(IconEvent{FetchIcons{}}), "IconEvent.fetchIcons()");
    row("icon error", toString(IconState{IconError{sentence}}), "IconState.error(message: Failed to fetch)");
    row("collection success", toString(CollectionState{CollectionSuccess{sentence}}),
        "CollectionState.success(message: Failed to fetch)");
    row("collection loaded", toString(CollectionState{CollectionLoaded{{}, true}}),
        "CollectionState.loaded(collections: [], isRefreshing: true)");
    row("collection detail deleted", toString(CollectionDetailState{collection_detail::DeleteSuccess{}}),
        "CollectionDetailState.deleteSuccess()");
    row("collection detail error", toString(CollectionDetailState{collection_detail::Error{sentence}}),
        "CollectionDetailState.error(message: Failed to fetch)");
    row("draft initial", toString(DraftState{DraftInitial{}}), "DraftState.initial()");
    row("product detail success", toString(ProductDetailState{ProductDetailSuccess{sentence}}),
        "ProductDetailState.success(message: Failed to fetch)");
    row("product setup error", toString(ProductSetupState{ProductSetupError{sentence}}),
        "ProductSetupState.error(message: Failed to fetch)");
    row("property types event", toString(PropertyEvent{FetchPropertyTypes{}}), "PropertyEvent.fetchPropertyTypes()");
    row("property success", toString(PropertyState{PropertySuccess{sentence}}),
        "PropertyState.success(message: Failed to fetch)");
    row("leave reset", toString(ResetPasswordEvent{LeaveReset{}}), "ResetPasswordEvent.leaveReset()");
    row("otp success", toString(ResetPasswordState{OTPSuccess{}}), "ResetPasswordState.otpSuccess()");
    row("resend success", toString(ResetPasswordState{ResetResendSuccess{}}), "ResetPasswordState.resendSuccess()");
    row("signup loading", toString(SignupState{SignupLoading{}}), "SignupState.loading()");
    // Families whose other members are written out type by type.
    row("branch initial", toString(BranchState{BranchInitial{}}), "BranchState.initial()");
    row("branch loading", toString(BranchState{BranchLoading{}}), "BranchState.loading()");
    row("branch error", toString(BranchState{BranchError{sentence}}), "BranchState.error(error: Failed to fetch)");
    row("branch metadata event", toString(BranchDetailEvent{FetchMetadata{}}), "BranchDetailEvent.fetchMetadata()");
    row("branch delete event", toString(BranchDetailEvent{DeleteBranch{7}}), "BranchDetailEvent.deleteBranch(id: 7)");
    row("branch detail success", toString(BranchDetailState{BranchDetailSuccess{sentence}}),
        "BranchDetailState.success(message: Failed to fetch)");
    row("checkout processing", toString(CheckoutState{CheckoutProcessing{}}), "CheckoutState.processing()");
    row("checkout error", toString(CheckoutState{CheckoutError{sentence}}),
        "CheckoutState.error(message: Failed to fetch)");
    row("order bill initial", toString(OrderBillState{OrderBillInitial{}}), "OrderBillState.initial()");
    row("order bill loading", toString(OrderBillState{OrderBillLoading{}}), "OrderBillState.loading()");
    row("order initial", toString(OrderState{OrderInitial{}}), "OrderState.initial()");
    row("order loading", toString(OrderState{OrderLoading{}}), "OrderState.loading()");
    row("order error", toString(OrderState{OrderError{sentence}}), "OrderState.error(message: Failed to fetch)");
    row("order detail initial", toString(OrderDetailState{OrderDetailInitial{}}), "OrderDetailState.initial()");
    row("order detail creating", toString(OrderDetailState{OrderCreating{}}), "OrderDetailState.creating()");
    row("order history more", toString(OrderHistoryEvent{LoadMoreOrderHistory{}}), "OrderHistoryEvent.loadMore()");
    row("order history loading", toString(OrderHistoryState{OrderHistoryLoading{}}), "OrderHistoryState.loading()");
    row("order history error", toString(OrderHistoryState{OrderHistoryError{sentence}}),
        "OrderHistoryState.error(message: Failed to fetch)");
    row("order payment initial", toString(OrderPaymentState{OrderPaymentInitial{}}), "OrderPaymentState.initial()");
    row("product initial", toString(ProductState{ProductInitial{}}), "ProductState.initial()");
    row("product success", toString(ProductState{ProductSuccess{sentence}}),
        "ProductState.success(message: Failed to fetch)");
    row("product failure", toString(ProductState{ProductFailure{sentence}}),
        "ProductState.failure(message: Failed to fetch)");
    row("rbac loading", toString(RbacState{RbacLoading{}}), "RbacState.loading()");
    row("rbac error", toString(RbacState{RbacError{sentence}}), "RbacState.error(message: Failed to fetch)");
    // Families whose members each give their own.
    row("stock in success", toString(StockInState{StockInSuccess{QStringLiteral("Done"), 12}}),
        "StockInState.success(message: Done, id: 12)");
    row("stock closing submitting", toString(StockClosingState{StockClosingSubmitting{}}),
        "StockClosingState.submitting()");
    row("ledger failure", toString(LedgerState{LedgerFailure{sentence}}),
        "LedgerState.failure(message: Failed to fetch)");
    row("sales invoice initial", SalesInvoiceInitial{}.toString(), "SalesInvoiceState.initial()");
    row("sales return clear", ClearSalesReturns{}.toString(), "SalesReturnEvent.clear()");
  }
  void texts() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
  }

  // A holder signals only a state that differs: two markers of one family differ, and a sentence
  // state equals another of its kind with the same sentence only.
  void markersCompare() {
    QVERIFY(OrderState{OrderLoading{}} == OrderState{OrderLoading{}});
    QVERIFY(OrderState{OrderLoading{}} != OrderState{OrderInitial{}});
    QVERIFY(OrderState{OrderError{QStringLiteral("a")}} == OrderState{OrderError{QStringLiteral("a")}});
    QVERIFY(OrderState{OrderError{QStringLiteral("a")}} != OrderState{OrderError{QStringLiteral("b")}});
  }
};

VELTO_TEST_CLASS(BlocTextsTest);

#include "bloc_texts_test.moc"

#pragma once

#include "blocs/bill_history_bloc/bill_history_state.h"
#include "core/utils/await_guard.h"
#include "models/bill_model/billing_inputs.h"

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace velto {

class BillHistoryBloc;
class BillSummaryCard;
class BranchBloc;
class ListPage;
class PrimaryButton;
struct AppContext;

// "/bill-history": the current branch's bills page by page, filtered by a date range and a status,
// each opening in the customer bill preview (where it can be printed again).
class BillHistoryScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Bill History");
  static inline const QString kRecentBills = QStringLiteral("Recent Bills");
  static inline const QString kNoBills = QStringLiteral("No bills found for the selected range.");
  static inline const QString kErrorTitle = QStringLiteral("Oops! Something went wrong");
  static inline const QString kProfileTitle = QStringLiteral("Business Profile Not Set Up");
  static inline const QString kProfileText =
      QStringLiteral("Looks like you haven't set up your business tax profile yet. Set it up to start issuing bills.");
  static inline const QString kLoadMoreFailed = QStringLiteral("Failed to load more bills: ");
  static inline const QString kNoBillDetails = QStringLiteral("Could not fetch bill details.");
  static inline const QString kBillFetchFailed = QStringLiteral("Error fetching bill: ");
  static constexpr qint64 kPageSize = 20;
  static constexpr int kLoadMoreDistance = 200;

  // What the shown body is.
  enum class Body { Loading, Rows, Empty, Error, Profile };

  explicit BillHistoryScreen(AppContext& context, QWidget* parent = nullptr);
  ~BillHistoryScreen() override;

  // The status items in order: shown text and the status sent (none for "All").
  static const QList<std::pair<QString, std::optional<QString>>>& statusItems();
  // "Recent Bills", or both ends "MMM d" joined by " - ".
  static QString dateFieldText(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
  // What a failed first page shows, by the failure's kind: the connection sentence when no answer
  // arrived, the invalid-response sentence for an unreadable answer or the status 502 or 404, else
  // the failure's own message.
  static QString formatErrorMessage(const BillHistoryError& error);
  // The first page with these filters.
  static GetBillsInput firstPageInput(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end,
                                      const std::optional<QString>& status);

  void fetchBills();
  void applyRange(const QDateTime& start, const QDateTime& end);
  void resetRange();
  void selectStatus(int index);
  // Opens the date-range sheet.
  void selectDateRange();
  // Fetches the tapped bill and opens it in the preview.
  QCoro::Task<> handleBillTap(BillSummaryModel row);

  Body body() const { return m_body; }
  QPushButton* dateField() const { return m_dateField; }
  QComboBox* statusPicker() const { return m_status; }
  ListPage* listPage() const { return m_list; }
  PrimaryButton* tryAgainButton() const { return m_tryAgain; }
  QList<BillSummaryCard*> cards() const;
  bool hasProgressRow() const;
  bool isFetchingBill() const { return m_fetchingBill; }
  QString errorText() const;

 private:
  void render();
  void onBranchState();
  void onScroll();
  void setFetchingBill(bool fetching);

  AppContext& m_context;
  BillHistoryBloc& m_bloc;
  BranchBloc& m_branches;
  std::optional<QDateTime> m_start;
  std::optional<QDateTime> m_end;
  std::optional<QString> m_statusFilter;
  bool m_fetchingBill = false;
  Body m_body = Body::Loading;
  QPushButton* m_dateField = nullptr;
  QComboBox* m_status = nullptr;
  ListPage* m_list = nullptr;
  QWidget* m_noBills = nullptr;
  QWidget* m_errorView = nullptr;
  QWidget* m_profileView = nullptr;
  QLabel* m_errorText = nullptr;
  PrimaryButton* m_tryAgain = nullptr;
  QWidget* m_progressRow = nullptr;
  std::optional<BillHistoryState> m_lastState;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto

#pragma once

#include "models/bill_model/bill_summary_model.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QTableWidget;
class QToolButton;

namespace velto {

class ListPage;

// The bill table of the finance registers: "SN", "ID" (with a copy button), "Status", "Discount",
// "Grand Total", "Date", "Customer Name", "Sync Status"; a spinner while the first rows load, the
// header over an empty state when there are none, and a load that failed with nothing to show.
class RegisterTable : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString name;        // what assistive technology calls the table ("Sales invoices")
    QString emptyTitle;  // "No sales invoices found"
    // Amounts as their absolute values (credit notes carry negative ones).
    bool absoluteAmounts = false;
    // Called with the id when its copy button is pressed (after the id is on the clipboard).
    std::function<void(qint64 id)> onCopied;
  };

  static inline const QStringList kColumns{"SN",          "ID",   "Status",        "Discount",
                                           "Grand Total", "Date", "Customer Name", "Sync Status"};
  static inline const QString kEmptyHint = QStringLiteral("Try adjusting your date filters");

  explicit RegisterTable(Options options, QWidget* parent = nullptr);

  // The rows on show, in the order given.
  void setRows(const QList<BillSummaryModel>& rows);
  // A spinner in place of the table (loading with no rows to keep).
  void setSpinner(bool spinning);
  // The failure's sentence and "Try Again" in place of the table (a load failed with no rows to
  // keep); setSpinner(false) or setRows brings the table back.
  void showFailure(const QString& message);

  // "Jan 5, 2025, 3:07 PM" in the machine's zone; empty for an empty or unreadable time.
  static QString dateText(const QString& createdAt);
  // "Rs. 12.50", or "-" for a zero discount.
  static QString discountText(double amount);

  QTableWidget* table() const { return m_table; }
  bool showsSpinner() const;
  bool showsEmptyState() const;
  // The text of a cell on show (the ID column gives the id).
  QString cellText(int row, int column) const;
  QToolButton* copyButton(int row) const;

 Q_SIGNALS:
  // "Try Again" was pressed on the failure.
  void retryRequested();

 private:
  void copy(qint64 id);

  Options m_options;
  ListPage* m_pages = nullptr;
  QWidget* m_tablePage = nullptr;
  QTableWidget* m_table = nullptr;
  QWidget* m_empty = nullptr;
  QList<BillSummaryModel> m_rows;
};

}  // namespace velto

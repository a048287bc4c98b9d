#pragma once

#include "models/activity_log_model/activity_log_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velto {

class ActivityLogBloc;
class BranchBloc;
class ListPage;
struct AppContext;

// The billing activity log of the current branch for one fiscal year, grouped by day, with its
// export.
class ActivityLogScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Activity Log");

  explicit ActivityLogScreen(AppContext& context, QWidget* parent = nullptr);

  // BILL_CREATED and CREATED_BILL read "Created Bill": a verb at either end goes first.
  static QString formatAction(const QString& action);
  // "now", "5m ago", "3h ago", "2d ago", or "MMM d" from 30 days on.
  static QString formatRelativeTime(const QDateTime& now, const QDateTime& time);
  // "Today", "Yesterday" or "Earlier" for the local day of `time` seen at `now`.
  static QString sectionOf(const QDateTime& now, const QDateTime& time);
  // An entry's local time (an unreadable text counts as `now`).
  static QDateTime entryTime(const QString& createdAt, const QDateTime& now);

  QString selectedFiscalYear() const { return m_selectedFiscalYear; }
  void selectFiscalYear(const QString& label);
  QPushButton* exportButton() const { return m_export; }
  QComboBox* fiscalYearPicker() const { return m_picker; }

  void fetchLogs();
  void exportActivityLog();

 private:
  void render();
  QWidget* logCard(const BillAuditEntry& entry, const QDateTime& now, QWidget* parent);

  AppContext& m_context;
  ActivityLogBloc& m_bloc;
  BranchBloc& m_branches;
  QString m_selectedFiscalYear;
  QStringList m_fiscalYears;
  QComboBox* m_picker = nullptr;
  QPushButton* m_export = nullptr;
  ListPage* m_page = nullptr;
  QLabel* m_errorText = nullptr;
  QScrollArea* m_entries = nullptr;
  QVBoxLayout* m_list = nullptr;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
};

}  // namespace velto

#pragma once

#include "models/schedule_row_model/schedule_row_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QTableWidget;

namespace velto {

class BranchBloc;
class ListPage;
class PrimaryButton;
class ScheduleBloc;
struct AppContext;
struct ExportOptions;

// "/materialized-view": the branch's Annex 5 schedule of one fiscal year as one wide table, and its
// export ("Schedule 5" workbook, or the server's e-mail).
class MaterializedViewScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Annex 5 Materialized View");
  static inline const QString kBaseFileName = QStringLiteral("annex_5_materialized_view");
  static inline const QString kEmptyTitle = QStringLiteral("No materialized views found");
  static inline const QString kEmptyText = QStringLiteral("Try adjusting your fiscal year filter");
  static inline const QString kErrorTitle = QStringLiteral("Oops, something went wrong!");
  static inline const QString kProfileTitle = QStringLiteral("Business Profile Not Set Up");
  static inline const QString kProfileText =
      QStringLiteral("Looks like you haven't set up your business tax profile yet. Set it up to start issuing bills.");

  enum class Body { Loading, Table, Error, Profile };

  explicit MaterializedViewScreen(AppContext& context, QWidget* parent = nullptr);

  // The 22 column titles and which of them are numbers (aligned right).
  static const QStringList& columnTitles();
  static bool isNumericColumn(int column);
  // The 22 cells of a row as shown.
  static QStringList cellTexts(const ScheduleRowModel& row);
  // "-" for none or "", "MMM d, yyyy h:mm a" in local time, or the text unchanged when unreadable.
  static QString formatDateTime(const std::optional<QString>& text);

  QString selectedFiscalYear() const { return m_selectedFiscalYear; }
  QStringList fiscalYears() const { return m_fiscalYears; }
  void selectFiscalYear(const QString& label);
  void fetchSchedule();
  // What the export dialog is opened with (the rows of the current state).
  ExportOptions exportOptions() const;
  void exportSchedule5();

  Body body() const { return m_body; }
  PrimaryButton* exportButton() const { return m_export; }
  QComboBox* fiscalYearPicker() const { return m_picker; }
  QTableWidget* table() const { return m_table; }
  bool showsEmptyState() const;
  QString errorText() const;

 private:
  void render();

  AppContext& m_context;
  ScheduleBloc& m_bloc;
  BranchBloc& m_branches;
  QStringList m_fiscalYears;
  QString m_selectedFiscalYear;
  Body m_body = Body::Loading;
  PrimaryButton* m_export = nullptr;
  QComboBox* m_picker = nullptr;
  ListPage* m_area = nullptr;
  QWidget* m_tablePage = nullptr;
  QTableWidget* m_table = nullptr;
  QWidget* m_emptyPanel = nullptr;
  QLabel* m_errorText = nullptr;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
};

}  // namespace velto

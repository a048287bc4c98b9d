/*
 * Shows the audit entries of the selected branch and fiscal year and offers them for export. The
 * constructor builds the widgets and connects render to the bloc; the first show, a new fiscal
 * year and a retry all go through fetchLogs, which only adds an event. The answer comes back as a
 * state change, and render picks the failure, loading, empty or list view from it. The list is
 * built anew each time entries are shown. The time helpers take the current time as an argument,
 * so one render pass dates its cards from the same instant.
 */
#include "screens/activity_log_screen/activity_log_screen.h"

#include "blocs/activity_log_bloc/activity_log_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/export_bloc/bulk_export_hand_over.h"
#include "blocs/export_bloc/export_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/utils/app_exception.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "core/utils/time_helper.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/export_options_sheet/export_options_sheet.h"
#include "widgets/export_options_sheet/workbook_layouts.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/list_page.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

namespace {

// The words are in lower case because formatAction lowers each part before it looks here; both
// spellings of "cancelled" are listed.
const QStringList kActivityVerbs{"created",  "cancelled", "canceled",  "updated",  "deleted", "printed",
                                 "sent",     "received",  "voided",    "refunded", "paid",    "settled",
                                 "approved", "rejected",  "submitted", "verified", "edited"};

// Raises the first letter only and leaves the rest, which formatAction has already lowered.
QString capitalisedActivityPart(const QString& part) {
  return part.isEmpty() ? part : part.left(1).toUpper() + part.mid(1);
}

// The colour is written as #rrggbb, so transparency in it is not kept.
QLabel* activityLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->setStyleSheet(AppTheme::themed(QStringLiteral("color: %1;")).arg(color.name()));
  return label;
}

QFrame* activityDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  AppTheme::setRole(line, QStringLiteral("divider"));
  return line;
}

// Moves the widgets into a new page, which then owns them; callers may therefore pass widgets
// without a parent. The equal stretches above and below hold the column in the vertical middle.
QWidget* activityCentred(QWidget* parent, const QList<QWidget*>& widgets) {
  auto* page = new QWidget(parent);
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  for (QWidget* widget : widgets) {
    widget->setParent(page);
    column->addWidget(widget, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
  return page;
}

// The fixed US English locale keeps month names and AM/PM the same whatever the system language
// is.
QString activityEnglish(const QDateTime& time, const QString& pattern) {
  return QLocale(QLocale::English, QLocale::UnitedStates).toString(time, pattern);
}

}  // namespace

// SALES_RETURN_CREATED is split into "sales", "return", "created"; the last part is a known verb,
// so it moves to the front and the result is "Created Sales Return". The last part is tested
// before the first, so a verb at the end wins when both ends are verbs. Without a verb at either
// end the order stays as it is.
QString ActivityLogScreen::formatAction(const QString& action) {
  if (action.isEmpty()) {
    return action;
  }
  // Splitting keeps empty parts, and the verb test sees them: BILL_CREATED_ ends in an empty part,
  // so no verb is moved and it reads "Bill Created".
  QStringList parts = action.split(QLatin1Char('_'));
  for (QString& part : parts) {
    part = part.toLower();
  }
  const auto joined = [](const QStringList& words) {
    QStringList shown;
    for (const QString& word : words) {
      if (!word.isEmpty()) {  // an empty part (two "_" in a row) shows nothing
        shown.append(capitalisedActivityPart(word));
      }
    }
    return shown.join(QLatin1Char(' '));
  };
  if (parts.size() >= 2) {
    if (kActivityVerbs.contains(parts.last())) {
      return joined(QStringList{parts.last()} + parts.mid(0, parts.size() - 1));
    }
    if (kActivityVerbs.contains(parts.first())) {
      return joined(parts);
    }
  }
  return joined(parts);
}

// Whole-number division rounds down: 3599 seconds give "59m ago", 5400 give "1h ago", and one
// second short of 30 days gives "29d ago". A time after `now` has a negative distance and reads
// "now".
QString ActivityLogScreen::formatRelativeTime(const QDateTime& now, const QDateTime& time) {
  const qint64 seconds = time.secsTo(now);
  if (seconds < 60) {
    return QStringLiteral("now");
  }
  if (seconds < 3600) {
    return QStringLiteral("%1m ago").arg(seconds / 60);
  }
  if (seconds < 86400) {
    return QStringLiteral("%1h ago").arg(seconds / 3600);
  }
  if (seconds < 30 * 86400) {
    return QStringLiteral("%1d ago").arg(seconds / 86400);
  }
  return activityEnglish(time.toLocalTime(), QStringLiteral("MMM d"));
}

// Compares calendar days, not elapsed hours: at 00:30 an entry from 23:50 is 40 minutes old and
// still belongs to "Yesterday". A day that matches neither date, even a later one, falls under
// "Earlier".
QString ActivityLogScreen::sectionOf(const QDateTime& now, const QDateTime& time) {
  const QDate day = time.toLocalTime().date();
  const QDateTime localNow = now.toLocalTime();
  if (day == localNow.date()) {
    return QStringLiteral("Today");
  }
  if (day == localNow.addSecs(-24 * 3600).date()) {
    return QStringLiteral("Yesterday");
  }
  return QStringLiteral("Earlier");
}

// A text with a UTC mark or an offset is converted to local time; one without is taken as local
// already. An unreadable text makes the card read "now" under "Today".
QDateTime ActivityLogScreen::entryTime(const QString& createdAt, const QDateTime& now) {
  const QDateTime read = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
  return read.isValid() ? read.toLocalTime() : now.toLocalTime();
}

ActivityLogScreen::ActivityLogScreen(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_bloc(context.providers.read<ActivityLogBloc>()),
      m_branches(context.providers.read<BranchBloc>()),
      m_selectedFiscalYear(TimeHelper::getCurrentNepaliFiscalYear()),
      m_fiscalYears(TimeHelper::getRecentFiscalYears()) {
  setObjectName(QStringLiteral("ActivityLogScreen"));
  // The first load is tied to the first show, so building the screen does not request the logs by
  // itself.
  kit::onFirstShow(this, [this] { fetchLogs(); });
  setAttribute(Qt::WA_StyledBackground);
  AppTheme::setRole(this, QStringLiteral("page"));
  auto* layout = kit::flushColumn(this);

  layout->addWidget(kit::panelTitleBar(kTitle, QStringLiteral("activity_log_title"), this).widget);
  layout->addWidget(activityDivider(this));

  auto* filters = new QWidget(this);
  auto* filterRow = new QHBoxLayout(filters);
  filterRow->setContentsMargins(20, 10, 20, 10);
  filterRow->setSpacing(12);
  filterRow->addStretch(1);
  m_export = new QPushButton(QStringLiteral("Export"), filters);
  m_export->setObjectName(QStringLiteral("activity_log_export"));
  m_export->setAccessibleName(QStringLiteral("Export"));
  m_export->setIcon(AppIcons::icon(AppIcon::ArrowForward, AppTheme::primary, 18));
  m_export->setCursor(Qt::PointingHandCursor);
  a11y::activateOnEnter(m_export);
  m_export->setMinimumHeight(36);
  m_export->setStyleSheet(
      AppTheme::themed(QStringLiteral("QPushButton { border: 1px solid %primary%; border-radius: 8px; padding: 0 14px;"
                                      " color: %primary%; background: white; }"
                                      "QPushButton:disabled { border-color: %disabledText%; color: %disabledText%; }"
                                      "QPushButton:focus { border: 2px solid %primary%; }")));
  connect(m_export, &QPushButton::clicked, this, &ActivityLogScreen::exportActivityLog);
  filterRow->addWidget(m_export);
  m_picker = new QComboBox(filters);
  m_picker->setObjectName(QStringLiteral("activity_log_fiscal_year"));
  m_picker->setAccessibleName(QStringLiteral("Fiscal year"));
  m_picker->addItems(m_fiscalYears);
  // The items must be added first, because a combo box that is not editable can select only a text
  // it already holds.
  m_picker->setCurrentText(m_selectedFiscalYear);
  m_picker->setMinimumHeight(36);
  m_picker->setMinimumWidth(120);
  // textActivated is emitted for a user's choice only, so setting the text from code, here or in
  // selectFiscalYear, does not trigger another load.
  connect(m_picker, &QComboBox::textActivated, this, &ActivityLogScreen::selectFiscalYear);
  filterRow->addWidget(m_picker);
  layout->addWidget(filters);
  layout->addWidget(activityDivider(this));

  m_page = new ListPage(QStringLiteral("activity_log"), this);
  layout->addWidget(m_page, 1);

  // The labels start without a parent; activityCentred gives them one when it builds the failure
  // page.
  QLabel* errorIcon = AppIcons::label(AppIcons::pixmap(AppIcon::Error, 48, AppTheme::error), 48, nullptr);
  QLabel* errorTitle = activityLabel(QStringLiteral("Failed to Load Logs"), AppTheme::font(18, QFont::Bold),
                                     AppTheme::onSurface, nullptr);
  m_errorText = activityLabel(QString(), AppTheme::font(14), AppTheme::mutedText, nullptr);
  m_errorText->setObjectName(QStringLiteral("activity_log_error"));
  auto* retry = new QPushButton(QStringLiteral("Try Again"), m_page);
  retry->setObjectName(QStringLiteral("activity_log_retry"));
  retry->setAccessibleName(QStringLiteral("Try Again"));
  retry->setCursor(Qt::PointingHandCursor);
  a11y::activateOnEnter(retry);
  m_page->setFailureContent(activityCentred(m_page, {errorIcon, errorTitle, m_errorText, retry}), m_errorText, retry);

  QLabel* emptyIcon = AppIcons::label(AppIcons::pixmap(AppIcon::History, 48, AppTheme::mutedText), 48, nullptr);
  QLabel* emptyTitle =
      activityLabel(QStringLiteral("No activity found"), AppTheme::font(18, QFont::Bold), AppTheme::onSurface, nullptr);
  emptyTitle->setObjectName(QStringLiteral("activity_log_empty"));
  QLabel* emptyText = activityLabel(QStringLiteral("No activities found for the selected fiscal year"),
                                    AppTheme::font(14), AppTheme::mutedText, nullptr);
  m_page->setEmptyContent(activityCentred(m_page, {emptyIcon, emptyTitle, emptyText}));
  // A retry reads the branch and the fiscal year again, so it loads what is selected at that
  // moment, not what failed earlier.
  connect(m_page, &ListPage::retryRequested, this, &ActivityLogScreen::fetchLogs);

  auto* scroll = new QScrollArea(m_page);
  scroll->setObjectName(QStringLiteral("activity_log_list"));
  scroll->setWidgetResizable(true);
  // The entries are read-only: the keyboard scrolls them from the list, which is read as a list and
  // shows its edge while it has the keyboard (the theme draws it as the area's frame).
  scroll->setFrameShape(QFrame::StyledPanel);
  scroll->setAccessibleName(QStringLiteral("Activity entries"));
  AppTheme::setRole(scroll, QStringLiteral("readingList"));
  a11y::describe(scroll, QAccessible::List);
  m_entries = scroll;
  m_page->setContent(scroll);

  connect(&m_bloc, &BlocBase::stateChanged, this, &ActivityLogScreen::render);
  // The connection reports later changes only, so the present state is drawn once here. This must
  // stay last, because render uses the export button, the page and the scroll area created above.
  render();
}

// Without a selected branch no event is added and the screen keeps what it shows.
void ActivityLogScreen::fetchLogs() {
  if (const std::optional<qint64> branchId = m_branches.selectedBranchId()) {
    m_bloc.add(FetchLogs{*branchId, m_selectedFiscalYear});
  }
}

// Choosing the year that is already selected does nothing, so it does not reload the list; the
// retry button is the way to load the same year again.
void ActivityLogScreen::selectFiscalYear(const QString& label) {
  if (label == m_selectedFiscalYear) {
    return;
  }
  m_selectedFiscalYear = label;
  // Keeps the picker in step when this is called from code and not by the picker itself.
  m_picker->setCurrentText(label);
  fetchLogs();
}

// Builds one card of two rows: the action with its time, then the user with an optional detail. An
// entry without a user name is credited to "System".
QWidget* ActivityLogScreen::logCard(const BillAuditEntry& entry, const QDateTime& now, QWidget* parent) {
  const QDateTime time = entryTime(entry.createdAt, now);
  auto* card = new QFrame(parent);
  card->setObjectName(QStringLiteral("activity_log_card"));
  AppTheme::setRole(card, QStringLiteral("card"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(14, 10, 14, 10);
  column->setSpacing(4);
  const QString action = formatAction(entry.action);
  const QString when = QStringLiteral("(") + formatRelativeTime(now, time) + QStringLiteral(") ") +
                       activityEnglish(time, QStringLiteral("MMMM d, yyyy, h:mm AP"));
  auto* first = new QHBoxLayout();
  first->addWidget(activityLabel(action, AppTheme::font(14, QFont::Bold), AppTheme::onSurface, card), 1);
  first->addWidget(activityLabel(when, AppTheme::font(12), AppTheme::mutedText, card));
  column->addLayout(first);
  const QString by = QStringLiteral("By ") + entry.userDisplayName.value_or(QStringLiteral("System"));
  QString detail;
  // A total comes before the invoice number. Its presence is tested and not its amount, so a total
  // of 0 is shown too. An invoice number of blanks only is left out.
  if (entry.grandTotal) {
    detail = money::formatRupees(*entry.grandTotal);
  } else if (entry.invoiceNumber && !entry.invoiceNumber->trimmed().isEmpty()) {
    detail = QStringLiteral("#") + *entry.invoiceNumber;
  }
  auto* second = new QHBoxLayout();
  second->addWidget(activityLabel(by, AppTheme::font(13), AppTheme::mutedText, card), 1);
  if (!detail.isEmpty()) {
    second->addWidget(activityLabel(detail, AppTheme::font(13, QFont::DemiBold), AppTheme::onSurface, card));
  }
  column->addLayout(second);
  // Joins the texts of both rows, so that assistive technology can read the card as one item.
  card->setAccessibleName(action + QStringLiteral(", ") + when + QStringLiteral(", ") + by +
                          (detail.isEmpty() ? QString() : QStringLiteral(", ") + detail));
  return card;
}

void ActivityLogScreen::render() {
  const ActivityLogState& state = m_bloc.state();
  const auto* success = std::get_if<ActivityLogSuccess>(&state);
  // Set before the early returns, so each state updates the button: it is enabled only while a
  // list with entries is loaded.
  m_export->setEnabled(success && !success->logs.isEmpty());
  if (const auto* error = std::get_if<ActivityLogError>(&state)) {
    m_page->showFailure(error->error);
    return;
  }
  // Any state that is neither a success nor an error is shown as loading, including one that
  // precedes the first request.
  if (!success) {
    m_page->showLoading();
    return;
  }
  if (success->logs.isEmpty()) {
    m_page->showEmpty();
    return;
  }
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 12, 20, 20);
  column->setSpacing(8);
  // Read once for the whole pass; otherwise an entry near midnight could be tested against two
  // different days and match no section, or two.
  const QDateTime now = Clock::current().now().toLocalTime();
  // The outer loop fixes the order of the sections, while entries within a section keep the order
  // of the state. sectionOf gives one name per entry, so each entry gets a single card.
  for (const QString& section : {QStringLiteral("Today"), QStringLiteral("Yesterday"), QStringLiteral("Earlier")}) {
    bool headed = false;
    for (const BillAuditEntry& entry : success->logs) {
      if (sectionOf(now, entryTime(entry.createdAt, now)) != section) {
        continue;
      }
      // The heading waits for the first matching entry, so a section without entries shows no
      // heading.
      if (!headed) {
        QLabel* header = activityLabel(section, AppTheme::font(13, QFont::DemiBold), AppTheme::mutedText, content);
        header->setObjectName(QStringLiteral("activity_log_section"));
        column->addWidget(header);
        headed = true;
      }
      column->addWidget(logCard(entry, now, content));
    }
  }
  // Takes up the spare height, so that a few cards stay at the top and are not spread out.
  column->addStretch(1);
  // The scroll area takes ownership of the new content and deletes the widget it held, so the
  // cards of the last pass go with it and must not be kept elsewhere.
  m_entries->setWidget(content);
  m_page->showContent();
}

void ActivityLogScreen::exportActivityLog() {
  const std::optional<qint64> branchId = m_branches.selectedBranchId();
  if (!branchId) {
    return;
  }
  const auto* success = std::get_if<ActivityLogSuccess>(&m_bloc.state());
  // A copy of the loaded entries, so the export writes the list as it was when the sheet was
  // opened, even if the bloc moves on to another state meanwhile.
  const QList<BillAuditEntry> entries = success ? success->logs : QList<BillAuditEntry>();
  const QString fiscalYear = m_selectedFiscalYear;
  ExportOptions options;
  options.baseFileName = QStringLiteral("activity_log");
  options.fiscalYear = fiscalYear;
  options.reportType = ExportReportType::activityLog;
  options.recordCount = QString::number(entries.size()) + QStringLiteral(" records");
  // Captured by value, because the callback runs after this method has returned. The year is held
  // along with the entries, so a later choice in the picker does not mislabel them.
  options.onExportCurrentView = [entries, fiscalYear](const QString&, const QString& path,
                                                      const ExcelProgress& progress) {
    writeActivityLogsXlsx(path, entries, fiscalYear, progress);
  };
  options.onBulkExport = bulkExportHandOver(m_branches, m_context.providers.read<ExportBloc>());
  ExportOptionsSheet::open(this, &m_context.snackbarHost, std::move(options));
}

}  // namespace velto

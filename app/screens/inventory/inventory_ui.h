#pragma once

// What the inventory screens share: their colours, how they write numbers and dates, the current
// branch, and a few plain building blocks (title bar, texts, text buttons, icons, empty states).

#include "themes/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/list_page.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace velto {

struct AppContext;
class Providers;

namespace inventory_ui {

// The theme's roles under the names the inventory screens use.
inline const QColor& kAccent = AppTheme::primary;       // actions, selections, highlighted cards
inline const QColor& kDark = AppTheme::onSelectedFill;  // headings and values
inline const QColor& kRed = AppTheme::error;            // errors, destructive actions, stock taken out
inline const QColor& kGreen = AppTheme::statusGood;     // stock added
inline const QColor& kGrey = AppTheme::slateText;       // secondary texts and icons
inline const QColor& kLightGrey = AppTheme::hoverFill;  // icon squares, filled fields
inline const QColor& kBorder = AppTheme::divider;       // card borders and dividers
inline const QColor& kOutline = AppTheme::inputBorder;  // plain card outlines

// `value` with exactly `decimals` digits after the point, rounded half away from zero on the exact
// stored value, without grouping ("12.50", "3", "-0.13"). Negative zero prints without its sign.
QString fixed(double value, int decimals);
// No decimals when the number is whole, else two ("12", "12.50").
QString wholeOrTwo(double value);
// The shortest decimal that reads back as the same number, with ".0" on whole numbers ("3.0", "2.5").
QString plainNumber(double value);
// A decimal number as typed: optional sign, digits with at most one point (".5" and "5." too),
// white space around it; none for anything else (letters, a comma, an exponent, inf, nan).
std::optional<double> parseDecimal(const QString& text);

// The largest quantity the server keeps for a line, a package's content or what one packaging or
// unit of an item holds, and the largest cost its 32-bit field takes.
inline constexpr double kMaxQuantity = 1e9;
inline constexpr qint64 kMaxCost = 2147483647;
inline const QString kQuantityLimitMessage = QStringLiteral("Enter at most 1,000,000,000");
inline const QString kCostLimitMessage = QStringLiteral("Enter at most 2,147,483,647");

// The dashboard's date of a server timestamp: "Today", "Yesterday", "3 days ago" under a week,
// else the local "d MMM" (5 Mar); "" for an empty text; an unreadable text as it came.
QString shortRelativeDate(const QString& text, const QDateTime& now);
// "Last updated N minutes ago" / "N hours ago" / "N days ago", or "Last updated unknown".
QString lastUpdatedText(const std::optional<QString>& updatedAt, const QDateTime& now);
// The day label of a local date: "Today", "Yesterday", else "14 March 2025".
QString dayHeader(const QDateTime& date, const QDateTime& now);
// "N hours ago" or "N mins ago" within the day, else the local clock time "HH:mm".
QString relativeTime(const QDateTime& date, const QDateTime& now);

// The id of the branch selected now, or none (no branch loaded or none chosen).
std::optional<qint64> currentBranchId(Providers& providers);

// The "state" of a field-like button that opens a choice: "empty" until something is chosen, and
// "error" while it shows an error ("empty error" for both).
QString pickerState(bool chosen, bool failed);
// A 1 px horizontal line, and one in the accent colour.
QWidget* divider(QWidget* parent);
QWidget* accentDivider(QWidget* parent);
// A borderless button in `color` reading `label`, with an optional icon before it; Enter presses it.
QPushButton* textButton(const QString& label, const QColor& color, QWidget* parent, const QPixmap& icon = {});
void paintBackground(QWidget* widget, const QColor& color);

// A label showing `mark` at `size` logical pixels, read by assistive technology as a picture.
QLabel* glyphLabel(AppIcon mark, int size, const QColor& color, QWidget* parent);

// The bar over a screen (the kit's): an optional back button that pops the route, the title, and
// room for actions at the right.
using TitleBar = kit::TitleBar;
TitleBar titleBar(const QString& title, AppContext* popWith, QWidget* parent);

// A scroll area over `content` that lets it take the full width.
QScrollArea* scrollArea(QWidget* content, QWidget* parent);

// The centred empty state: an icon in a light grey circle, a title, a line, and optionally a
// filled button with a plus.
struct EmptyState {
  QWidget* widget = nullptr;
  QPushButton* button = nullptr;
};
EmptyState emptyState(const QString& title, const QString& line, const QString& buttonText,
                      std::function<void()> onPressed, QWidget* parent);

// A filled accent button (white text, radius 12) for the forms' bottom bars and empty states.
QPushButton* filledButton(const QString& label, QWidget* parent, const QPixmap& icon = {});

// The pages of a batch form (stock-in, closing): loading, an empty state that offers to create a
// stock item, and the form itself with its title bar, the "Items" header with "Add Item", the rows
// (with a line while there are none) and a bottom bar with "Next". `namePrefix` names the form's
// controls ("stock_in" gives "stock_in_add_item", "stock_in_no_rows", "stock_in_next").
struct BatchFormTexts {
  QString emptyTitle;
  QString emptyLine;
  QString formTitle;
  QString namePrefix;
};
struct BatchFormPages {
  QStackedWidget* pages = nullptr;
  QWidget* loadingPage = nullptr;
  QWidget* emptyPage = nullptr;
  QWidget* formPage = nullptr;
  QPushButton* createStock = nullptr;
  QWidget* rowsWidget = nullptr;
  QVBoxLayout* rows = nullptr;
  QLabel* noRows = nullptr;
  QPushButton* addItem = nullptr;
  QWidget* bottomBar = nullptr;
  QPushButton* next = nullptr;
};
BatchFormPages batchFormPages(QWidget* screen, AppContext& context, const BatchFormTexts& texts,
                              std::function<void()> onCreateStock);

// A labelled choice of records by id: the label above a drop-down with a hint while nothing is
// chosen, and a red message under it after a failed check.
class ChoiceField : public QWidget {
  Q_OBJECT
 public:
  ChoiceField(const QString& label, const QString& hint, QWidget* parent = nullptr);
  // Entries as (label, id); the chosen id stays chosen when it is among them.
  void setEntries(const QList<std::pair<QString, qint64>>& entries);
  void setHint(const QString& hint);
  std::optional<qint64> currentId() const;
  void setCurrentId(std::optional<qint64> id);
  // Shows `message` under the field (none clears it).
  void setError(const std::optional<QString>& message);
  std::optional<QString> error() const { return m_error; }
  QComboBox* comboBox() const { return m_combo; }

 Q_SIGNALS:
  void chosen(qint64 id);

 private:
  QComboBox* m_combo;
  QLabel* m_message;
  std::optional<QString> m_error;
  bool m_filling = false;
};

}  // namespace inventory_ui
}  // namespace velto

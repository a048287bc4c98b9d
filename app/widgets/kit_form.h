#pragma once

// The kit's plain blocks of a form page: its title bar with a back button, dividers, text and filled
// buttons, a labelled choice of records, the centred empty state, and the column of rows a batch
// form gathers (stock-in, closing).

#include "widgets/app_icons.h"
#include "widgets/list_page.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velto {

class Navigator;

namespace kit {

// The "state" of a field-like button that opens a choice: "empty" until something is chosen, and
// "error" while it shows an error ("empty error" for both).
QString pickerState(bool chosen, bool failed);
// A field-like button that opens a search to pick a record from (a stock item): `label` above it and
// a search mark at its right end; Enter presses it. The caller adds both to its column.
struct PickerField {
  QLabel* label = nullptr;
  QPushButton* button = nullptr;
};
PickerField pickerField(const QString& label, QWidget* parent);
// A 1 px horizontal line, and one in the accent colour.
QWidget* divider(QWidget* parent);
QWidget* accentDivider(QWidget* parent);
// A borderless button in `color` reading `label`, with an optional icon before it; Enter presses it.
QPushButton* linkButton(const QString& label, const QColor& color, QWidget* parent, const QPixmap& icon = {});
void paintBackground(QWidget* widget, const QColor& color);

// A label showing `mark` at `size` logical pixels, read by assistive technology as a picture.
QLabel* glyphLabel(AppIcon mark, int size, const QColor& color, QWidget* parent);

// The bar over a page ("page_title_bar"): a back button ("page_back") that pops `popWith` when one
// is given, the title ("page_title"), and room for actions at the right.
TitleBar pageTitleBar(const QString& title, Navigator* popWith, QWidget* parent);

// The bar over a section's main panel (finance, reports, the bill history): the title (`titleName`)
// in 20 px bold, 56 px high, with room for the app bar's actions at the right.
TitleBar panelTitleBar(const QString& title, const QString& titleName, QWidget* parent);

// Runs `run` once, on the turn of the event loop after `widget` is first shown: a screen that asks
// for its data only when it is seen. Nothing runs once the widget is gone.
void onFirstShow(QWidget* widget, std::function<void()> run);

// After a refused submission: the first field under `root` that shows an error, in Tab order (a text
// field, a date field, a choice, a marked control), gets the keyboard and is scrolled into view, so that the keyboard
// and a screen reader are where the form must be mended (the error is read with the field). Returns
// the control given the keyboard; null when no field under `root` shows an error.
QWidget* focusFirstError(QWidget* root);

// For a Tab stop the kit does not build a field around (a bare drop-down with its own message line):
// marks `control` as showing `message` as its error, or none. The error is read with the control, and
// focusFirstError counts it as a field in error.
void markFieldError(QWidget* control, const std::optional<QString>& message);

// A scroll area over `content` that lets it take the full width.
QScrollArea* scrollArea(QWidget* content, QWidget* parent);

// The centred empty state ("empty_state"): an icon in a light grey circle, a title, a line, and
// optionally a filled button with a plus ("empty_action").
struct EmptyState {
  QWidget* widget = nullptr;
  QPushButton* button = nullptr;
};
EmptyState emptyState(const QString& title, const QString& line, const QString& buttonText,
                      std::function<void()> onPressed, QWidget* parent);

// A filled accent button (white text, radius 12) for the forms' bottom bars and empty states.
QPushButton* filledButton(const QString& label, QWidget* parent, const QPixmap& icon = {});

// The rows of a batch form (a page's content): the "Items" header with "Add Item", the rows (with a
// line while there are none) in a scroll area, and a bottom bar with "Next". `namePrefix` names the
// controls ("stock_in" gives "stock_in_add_item", "stock_in_no_rows", "stock_in_next").
struct ItemRows {
  QWidget* widget = nullptr;
  QWidget* rowsWidget = nullptr;
  QVBoxLayout* rows = nullptr;
  QLabel* noRows = nullptr;
  QPushButton* addItem = nullptr;
  QWidget* bottomBar = nullptr;
  QPushButton* next = nullptr;
};
ItemRows itemRows(const QString& namePrefix, QWidget* parent);

// The whole page of a batch form, laid out on `screen`: the title bar (back pops `popWith`) over a
// ListPage named `namePrefix` that shows loading, a failure with Retry (runs `onRetry`), the empty
// state (for a form with nothing to gather rows of: `emptyHeading`, `emptyLine` and a button reading
// `emptyAction` that runs `onEmptyAction`) or the rows. The bar reads `emptyTitle` over the empty
// state and `formTitle` over the rest.
struct RowsFormTexts {
  QString emptyTitle;
  QString formTitle;
  QString emptyHeading;
  QString emptyLine;
  QString emptyAction;
  QString namePrefix;
};
class RowsForm {
 public:
  RowsForm(QWidget* screen, Navigator* popWith, const RowsFormTexts& texts, std::function<void()> onEmptyAction,
           std::function<void()> onRetry);

  // Shows loading, else the failure's message, else the empty state when there is nothing to pick
  // from, else the rows (the line under the header while there are no rows, the bottom bar while
  // there are).
  void show(bool loading, const std::optional<QString>& failure, bool nothingToPick, bool hasRows);

  ListPage* page() const { return m_page; }
  const ItemRows& rows() const { return m_rows; }
  QPushButton* emptyAction() const { return m_emptyAction; }

 private:
  RowsFormTexts m_texts;
  TitleBar m_bar;
  ListPage* m_page;
  ItemRows m_rows;
  QPushButton* m_emptyAction;
};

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

}  // namespace kit
}  // namespace velto

#pragma once

// The category screens' helpers (labels, icons, the connectivity check, the branch kind) serve here too.
#include "widgets/catalogue_ui.h"

#include "widgets/custom_snackbar.h"

#include <qcoro/qcorotask.h>
#include <QAbstractButton>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace velto {

struct AppContext;
enum class AppPermission;

// Small pieces shared by the product screens: the title bar, messages, the connectivity check,
// POS mode and prices (what they read of the branch and the role: blocs/catalogue_reads.h).
namespace catalogue_ui {

// A bar with an optional back arrow, the title and the widgets given for its right end.
QWidget* titleBar(const QString& title, std::function<void()> onBack, std::vector<QWidget*> trailing, QWidget* parent);
// A label in the middle of the area it is given (empty states, errors).
QWidget* centredMessage(const QString& message, const QColor& color, QWidget* parent);

// The frame of a list page of the catalogue: the page wash behind a column with `bar` on top. What
// goes between the bar and the list is added to the column before the list (`addScrolledList`).
QVBoxLayout* pageColumn(QWidget* page, QWidget* bar);
// The scrolled list that fills the rest of the page's column.
QScrollArea* addScrolledList(QVBoxLayout* column, const QString& objectName, QWidget* page);
// Shows `content` in the list; the content it replaces is deleted later.
void replaceListContent(QScrollArea* list, QWidget* content);
// A column of cards in `list`, named `objectName`, with the lists' margins; the cards go into the
// layout given back (its parent widget holds them), followed by a stretch.
QVBoxLayout* cardColumn(QScrollArea* list, const QString& objectName, int spacing);

void snack(AppContext& context, const QString& message, SnackbarType type = SnackbarType::info);

bool isPosMode();

// A price with no decimal places, rounded to the nearest whole number, halves away from zero.
QString wholePrice(double price);

}  // namespace catalogue_ui

// A round three-dot button that opens a menu of entries below itself; each entry has a value
// passed to `chosen`. Enter and Space open the menu; the menu is driven by the keyboard.
class ActionMenuButton : public QAbstractButton {
  Q_OBJECT
 public:
  struct Entry {
    QString text;
    QString value;
    bool destructive = false;
  };
  ActionMenuButton(bool vertical, std::vector<Entry> entries, QWidget* parent = nullptr);
  const std::vector<Entry>& entries() const { return m_entries; }
  QSize sizeHint() const override { return {36, 36}; }
  // The menu while it is open.
  QMenu* openMenu() const { return m_menu; }

 Q_SIGNALS:
  void chosen(const QString& value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showMenu();

  bool m_vertical;
  std::vector<Entry> m_entries;
  QPointer<QMenu> m_menu;
};

}  // namespace velto

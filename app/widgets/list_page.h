#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QMargins>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace velto {

class AppLoadingIndicator;
class PrimaryButton;

namespace kit {

// How a screen's title bar is laid out. Every bar has the same parts (an optional back button, the
// title, room for trailing actions); screens differ only in these measures and names.
struct TitleBarLook {
  QString name;       // the bar's object name
  QString titleName;  // the title's object name; empty leaves it unnamed
  int height = 0;     // a fixed height; 0 lets the content decide
  QMargins margins{16, 8, 16, 8};
  int spacing = 8;  // between the parts; -1 keeps the style's spacing
  int trailingSpacing = 8;
  QFont titleFont;
  // The title's colour; none leaves the label in the palette's text colour.
  std::optional<QColor> titleColor;
  bool speaksTitle = true;         // the title's text is also its accessible name
  bool centredTitle = false;       // centred: a box as wide as the back button (if any) balances it on the right
  bool titleTakesRoom = true;      // the title takes the free width; else a stretch follows it (see below)
  bool stretchAfterTitle = false;  // with titleTakesRoom off: the free width goes between title and actions
  std::optional<QColor> fill;      // a painted background
  QString role;                    // a theme role ("topBar") for a styled background
  bool divider = false;            // a 1 px divider under the bar
  // Off: a bar without a title (a back button or actions only); the free width stands where it would.
  bool titled = true;
  // A second, smaller line under the title (a branch's name, say); the bar's `subtitle` holds it.
  bool subtitled = false;
  QFont subtitleFont;
  QColor subtitleColor;
};

// The parts of a title bar. `row` holds them all (back, title, trailing); `trailing` is for the
// actions at the right end.
struct TitleBar {
  QWidget* widget = nullptr;
  QHBoxLayout* row = nullptr;
  QAbstractButton* back = nullptr;
  QLabel* title = nullptr;     // none without TitleBarLook::titled
  QLabel* subtitle = nullptr;  // with TitleBarLook::subtitled only
  QHBoxLayout* trailing = nullptr;
};

// The title bar of a screen: `back` (made in the screen's own look, or none for a bar without one)
// comes first and runs `onBack` when pressed (when given); then the title and the trailing room.
TitleBar titleBar(const QString& title, const TitleBarLook& look, QAbstractButton* back, std::function<void()> onBack,
                  QWidget* parent);

// The look of a plain page's bar: `height` pixels high, the title bold at `titleSize` pixels in the
// text colour (not spoken apart from the label's own text), the style's spacing between the parts.
TitleBarLook pageBarLook(const QString& name, int height, const QMargins& margins, int titleSize);

// A back button for a title bar: the left chevron on a flat tool button (its icon `iconSize` pixels
// square, or the style's size at 0), named "Back"; Enter presses it as Space does.
QToolButton* chevronBack(const QString& name, int iconSize = 0);

// How the kit's spinner view looks: the spinner's width and stroke, the words under it and where it
// stands.
struct SpinnerLook {
  int size = 32;
  qreal strokeWidth = 3;
  // A muted line centred under the spinner (the step being waited for, "Checking device status...").
  QString caption;
  // The spinner stands this many pixels below the view's top (a column that scrolls); none centres it.
  std::optional<int> top;
  // The view's margins; none keeps the style's. No margins make a view as high as its spinner, for a
  // column that sizes to its content (a sheet's list).
  std::optional<QMargins> margins;
  // The spinner's colour; none takes the theme's primary colour.
  std::optional<QColor> color;
};

// The one spinner view of the kit: by default a spinner 32 pixels wide in the theme's primary colour,
// centred in the view, for a page, a sheet or a dialog that waits; a screen reader calls it
// `spokenName`.
QWidget* spinnerView(QWidget* parent, const QString& spokenName = QString(), const SpinnerLook& look = {});

// Before a view is hidden or replaced by another: whether the keyboard is on it or inside it. It is
// let go of then, so that hiding the view sends it nowhere else (to the next control of the window).
bool letGoOfKeyboard(QWidget* leaving);

// The first control inside `view` that Tab reaches from `from` (shown, enabled, taking Tab, no proxy
// for another); none when it holds no such control.
QWidget* firstTabStop(QWidget* view, QWidget* from);

// After the change: the keyboard goes to the first control of `view` that Tab reaches from `holder`,
// else to `holder` (the view itself, or the page around it), which a screen reader then reads as
// what `view` shows.
void giveKeyboard(QWidget* view, QWidget* holder);

}  // namespace kit

// The kit's page: the part of a screen below its title bar (kit::titleBar) and search. It shows one
// of six views: blank (nothing asked yet), loading (a spinner), the list (a scrolled column of
// rows), empty (the caller's empty content), failure (the message and a Retry button) and content
// (one widget of the caller's, for a page that is not a list: a form, a record's details). F5
// inside the page's parent (the screen) asks for a refresh, and a floating action (an add button) is
// kept in the lower right corner above the views. The page knows no state holder by name: follow()
// binds it to one, and the screen's render function shows each state in it.
//
// When a change of view (or of the notice shown) hides the control that has the keyboard, the
// keyboard goes to the first control of what the page shows now, else to the page itself, which a
// screen reader then reads as what it shows ("No bills found for the selected range."). It never
// goes to another part of the window, and never stays on a hidden control.
class ListPage : public QWidget {
  Q_OBJECT
 public:
  enum class View { Blank, Loading, List, Empty, Failure, Content };

  // `name` prefixes the object names of the parts ("<name>_scroll", "<name>_error", "<name>_retry").
  explicit ListPage(const QString& name, QWidget* parent = nullptr);

  // What the empty view shows; the page takes it over. Centred content fills the view; top-aligned
  // content stands where the first row would, inside the list's margins. A page with several empty
  // notices (nothing found, a failure, a set-up missing) is given each and shows one with
  // showEmpty(content).
  void setEmptyContent(QWidget* content, Qt::Alignment alignment = Qt::AlignCenter);
  // What the content view shows; the page takes it over. A page that shows one of several (a form
  // or a record's details) is given each and shows one with showContent(content).
  void setContent(QWidget* content);
  // A widget (the add button or its permission gate) kept in the lower right corner, 24 pixels in.
  void setFloatingAction(QWidget* action);
  // The margins and spacing of the list's column.
  void setListSpacing(const QMargins& margins, int spacing);
  // The colour under the rows (white unless set; transparent leaves the page's own colour).
  void setListFill(const QColor& colour);
  // What a screen reader says of the loading view's spinner ("Issuing the bill").
  void setLoadingName(const QString& name);
  // The colour of the loading view's spinner (the theme's primary colour unless set).
  void setLoadingColor(const QColor& colour);
  // How the loading view's spinner looks and where it stands (kit::spinnerView of that look), for a
  // page whose spinner is not the default one: smaller, in another colour, near the top. It makes the
  // loading view anew: set it before any loading content.
  void setLoadingLook(const kit::SpinnerLook& look);
  // What the loading view shows in place of the spinner (a scan's own picture and words); the page
  // takes it over.
  void setLoadingContent(QWidget* content);
  // What the blank view shows (a page's word before its first fetch); the page takes it over.
  void setBlankContent(QWidget* content);
  // What the failure view shows in place of the message over Retry (a notice with an icon and a
  // title, say); the page takes it over. `message`, when given, shows the failure's message;
  // `retry`, when given, asks for the fetch again as Retry does.
  void setFailureContent(QWidget* content, QLabel* message = nullptr, QAbstractButton* retry = nullptr);
  // The words of the failure view's Retry button ("Try Again").
  void setRetryText(const QString& text);

  void showBlank();
  void showLoading();
  // The empty view, without touching the rows.
  void showEmpty();
  // The empty view with only `content` of what it was given (setEmptyContent) shown, without
  // touching the rows. A page that also drops its rows chooses the notice first and then calls
  // showRows({}), so that the view shows with its notice already chosen.
  void showEmpty(QWidget* content);
  void showFailure(const QString& message);
  // Replaces the rows (made with rowParent() as parent) and shows the list, or the empty view when
  // there are none.
  void showRows(const QList<QWidget*>& rows);
  void showContent();
  // The content view with only `content` of what it was given (setContent) shown.
  void showContent(QWidget* content);

  // Binds the page to a state holder: `render` gets the holder's state now and after every change,
  // and shows it in the page (showLoading, showFailure, showRows or showContent).
  template <typename Holder, typename Render>
  void follow(Holder* holder, Render render) {
    auto update = [holder, render] { render(holder->state()); };
    connect(holder, &Holder::stateChanged, this, update);
    update();
  }

  // Gives the keyboard to the page: to the first control of the view it shows, else to the page
  // itself, read as what it shows. For a screen that shows the page again in place of a view of its
  // own that had the keyboard (a failure notice whose "Try Again" was pressed).
  void takeKeyboard();

  View view() const { return m_view; }
  QWidget* rowParent() const { return m_rows; }
  QList<QWidget*> rows() const;
  // The failure's message while the failure shows, else empty.
  QString failureText() const;
  PrimaryButton* retryButton() const { return m_retry; }
  QScrollArea* scrollArea() const { return m_scroll; }

 Q_SIGNALS:
  // Retry was pressed on the failure view.
  void retryRequested();
  // F5 was pressed inside the page's parent.
  void refreshRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void switchTo(View view, QWidget* page);
  // The row that has the keyboard: its place (-1 when the keyboard is on none), its spoken name,
  // the name of the control on it, and whether that control is the row itself.
  struct KeyboardRow {
    qsizetype place = -1;
    QString rowName;
    QString controlName;
    bool onRow = false;
  };
  KeyboardRow rowWithKeyboard() const;
  // Shows `content` and hides the other widgets given to `column`.
  void showOnly(QLayout* column, QWidget* content);
  // Before a change that hides `hiding`: whether the keyboard is on one of them (or inside one) or
  // on the page itself. It is let go of then, so that hiding them sends it nowhere else.
  bool letGoOfKeyboard(const QList<QWidget*>& hiding);

  void placeAction();
  int actionRoom() const;
  void keepClearOfAction(QWidget* focused);

  View m_view = View::Blank;
  QStackedWidget* m_stack;
  QWidget* m_blank;
  QVBoxLayout* m_blankColumn = nullptr;
  QWidget* m_loading;
  AppLoadingIndicator* m_spinner;
  QScrollArea* m_scroll;
  QWidget* m_rows;
  QVBoxLayout* m_rowColumn;
  QWidget* m_empty;
  QVBoxLayout* m_emptyColumn;
  bool m_emptyOnTop = false;
  QWidget* m_content;
  QVBoxLayout* m_contentColumn;
  QWidget* m_failure;
  QLabel* m_message;
  PrimaryButton* m_retry;
  QWidget* m_failureContent = nullptr;  // the caller's failure view, when set
  QLabel* m_failureMessage = nullptr;   // where that view shows the message
  QWidget* m_action = nullptr;
  QMargins m_listMargins{16, 12, 16, 96};  // the floating action covers none of the last row
  QMetaObject::Connection m_focusWatch;
  // The row the keyboard was on when another view took the list's place; showRows gives it back.
  KeyboardRow m_heldRow;
};

}  // namespace velto

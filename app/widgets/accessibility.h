#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QColor>
#include <QRectF>
#include <QString>

#include <functional>

class QAbstractItemView;
class QAction;
class QLabel;
class QMenu;
class QModelIndex;
class QPainter;
class QWidget;

namespace velto {

// Keyboard and assistive-technology access for the kit. Every interactive widget takes focus in
// tab order, shows it, acts on Enter/Space and tells the desktop's accessibility interface its
// name, role and state. Standard Qt controls do most of this themselves; the helpers here cover
// the kit's custom-painted widgets:
//
//   a11y::describe(widget, QAccessible::Link);   // the kit's interface with this role
//   a11y::activateOnEnter(button);                // Enter/Return click it (Space already does)
//   a11y::labelField(label, lineEdit);             // the visible label names the field
//   a11y::setExpanded(header, true);              // expandable, expanded/collapsed
//   a11y::setSelected(tile, true);                // the current entry of a list
//   a11y::announce(snackbar);                     // alert: read the name out now
//   a11y::paintFocusRing(painter, rect, radius);  // the kit's one focus ring
namespace a11y {

// Gives `widget` the kit's accessible interface with `role`. Its name is the widget's
// accessibleName, else (buttons) the button's text as drawn: "&" is read as "&", never as a
// mnemonic marker. Buttons get "press" (and "toggle" when checkable) actions and their checked
// state; setSelected/setExpanded add those states. QAccessible::NoRole leaves actions out (a
// row that only decorates the control inside it).
void describe(QWidget* widget, QAccessible::Role role);

// A picture: named by `name` when it means something (a branch's logo, a product's picture); with
// no name it is decoration and hidden from assistive technology. A kit interface with the role
// QAccessible::Graphic and no accessible name is always hidden.
void setPicture(QWidget* widget, const QString& name = QString());

// Enter and Return click the button, as Space does.
void activateOnEnter(QAbstractButton* button);

// For a control that Tab reaches and a click does not focus by itself (its focus policy is Tab
// only, so that a click leaves no ring behind): a press of the left button gives it the keyboard,
// so that a sheet, dialog or page it opens gives the keyboard back to it, not to the control that
// had it before the click. Call once, from the control's constructor; a disabled control stays
// without the keyboard, and the press still reaches the control's own handling.
void takeKeyboardOnPress(QWidget* control);

// For a custom-painted control that is no button (a date field): Enter, Return and Space run
// `action`, and the kit's interface offers it as "press". Use with describe().
void setActivation(QWidget* widget, std::function<void()> action);

// A list view whose rows a click or Enter opens: assistive technology reads it as a list of items,
// each named by its Qt::AccessibleTextRole (else its display text), and each item's "press" action
// runs `open` on its row (instead of the "toggle" of a selection no one uses).
void describeItemView(QAbstractItemView* view, std::function<void(const QModelIndex& index)> open);

// A table whose cells may hold widgets (a row's "Copy" button set as a cell widget): assistive
// technology reads its column titles (while its header shows), then its cells row by row, each by
// its Qt::AccessibleTextRole (else its display text) under its column's title, and a cell that
// holds a widget as that widget, with the controls in it. As with any table it can ask for the rows
// and columns, the cell at a row and column, each cell's row, column and column title, and the
// selection. Describe each cell widget with describe(widget, QAccessible::Cell).
void describeControlTable(QAbstractItemView* view);

// Makes `label` a read-only text field the keyboard reaches (a Tab stop with `policy`): read as a
// read-only text with its name (accessibleName, else its buddy label) and the text it shows as its
// value, so that a label named after what it shows ("Currency") is read with it ("NPR"). Use it
// for every label a user reaches with Tab to read a value.
void readOnlyText(QLabel* label, Qt::FocusPolicy policy = Qt::TabFocus);
// Reads a read-only editor (a line edit showing its text) or such a label as a read-only text from
// now on, whatever Qt made of it before. The kit's text fields call it for their read-only editors.
void readAsReadOnly(QWidget* widget);

// Sets the button's text without a mnemonic: "&" stays a literal "&" (drawn and read) and no Alt
// shortcut is taken.
void setLiteralText(QAbstractButton* button, const QString& text);

// `label` names `field` (its buddy); a trailing required marker (" *") is read as "required".
void labelField(QLabel* label, QWidget* field);
QString nameFromLabel(const QString& visibleLabel);

// States the kit's interface reports (and announces when they change).
void setSelected(QWidget* widget, bool selected);
void setExpanded(QWidget* widget, bool expanded);
bool isSelected(const QWidget* widget);
// Whether the widget is one of a list's entries that can be the selected one (setSelected was
// called on it), selected or not.
bool isSelectable(const QWidget* widget);

// Tells assistive technology that the widget's name changed and that it is an alert to be read
// out now (the snackbar).
void announce(QWidget* widget);
// Tells it the widget's name changed (a badge's count).
void nameChanged(QWidget* widget);

// Hears every event the kit sends, before Qt passes it on to the desktop's accessibility
// interface (which takes events only while assistive technology runs). For tests and
// diagnostics; gives back the listener it replaces.
using EventListener = std::function<void(QAccessibleEvent* event)>;
EventListener setEventListener(EventListener listener);

// Puts the Tab order of everything under `root` into reading order (children in order, depth
// first), whatever order the widgets were created or moved in. For views that build their
// controls again (the drawer, a sheet's rows).
void orderTabsAsTree(QWidget* root);

// The icon a field shows for an action that does nothing (a search field's magnifier): decoration,
// hidden from assistive technology (Qt draws it as an unnamed button).
void hideActionIcon(QAction* action);

// Opens `menu` under `opener` as the kit's menus open: named `name` for assistive technology, the
// keyboard on its first item (as after a press of Down), and with see-through corners round its
// rounded panel (a popup window paints them black otherwise). Escape closes it and the keyboard is
// back on `opener`. The second press of a double click on `opener` leaves it open.
void popUpMenu(QMenu* menu, QWidget* opener, const QString& name);

// The name of a row's menu button: whose actions it holds ("Actions for Momo House"), so that a
// screen reader tells the rows of a list apart.
inline QString actionsFor(const QString& whose) { return QStringLiteral("Actions for ") + whose; }

// Whether a control that gets the keyboard for `reason` shows its focus ring: always when a key
// moved the keyboard there (Tab, Shift+Tab, a shortcut), never after a click on it; when the program
// moved it (Enter on "Try Again" that leads on to the next control, a sheet that closes), only when
// the application's last input was a key rather than a press of the mouse or a touch.
bool showsFocusRing(Qt::FocusReason reason);
// Starts noting whether the application's last input was a key (once per application; the kit's
// controls that decide on their ring call it as they are made).
void noteLastInput();

// The kit's keyboard focus ring: a 2-pixel rounded outline inside `rect`.
void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color = QColor());
QColor focusRingColor();

}  // namespace a11y

// A focusable text link: a button that looks like a link ("Log in", "Sign up", "Privacy policy").
// Tab reaches it, the focus ring shows, Enter or Space follows it, and it reads as a link.
class LinkButton : public QAbstractButton {
  Q_OBJECT
 public:
  struct Style {
    QColor color;
    int pixelSize = 14;
    bool bold = true;
    bool underline = false;  // always; otherwise only under the mouse
  };
  LinkButton(const QString& text, Style style, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Style m_style;
};

// A card or row that acts as one button (the branch card, the branch selector, a selection cell):
// it draws the style-sheet background of its object name like a frame would, its child widgets
// stay where a layout puts them, and it takes focus and acts like any button. One that Tab reaches
// takes the keyboard when it is pressed with the mouse too, so that a sheet or dialog it opens gives
// the keyboard back to it (not to the control that had it before the click).
class TapArea : public QAbstractButton {
  Q_OBJECT
 public:
  explicit TapArea(QWidget* parent = nullptr);
  void setFocusRingRadius(qreal radius) { m_ringRadius = radius; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Draws the background; the focus ring follows.
  virtual void paintBackground(QPainter& painter);

 private:
  qreal m_ringRadius = 10;
};

}  // namespace velto

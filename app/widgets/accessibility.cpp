#include "widgets/accessibility.h"

#include "core/utils/clock.h"
#include "themes/app_theme.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <algorithm>

namespace velto {

namespace {

constexpr char kRoleProperty[] = "veltoA11yRole";
constexpr char kSelectedProperty[] = "veltoA11ySelected";
constexpr char kExpandedProperty[] = "veltoA11yExpanded";
constexpr char kControlTableProperty[] = "veltoA11yControlTable";
constexpr char kReadOnlyTextProperty[] = "veltoA11yReadOnlyText";
const QString kRequiredMarker = QStringLiteral("*");

// Roles of controls a user acts on: they offer "press" (or "toggle") and are read as one object,
// without the labels and pictures they are drawn from.
bool isControlRole(QAccessible::Role role) {
  switch (role) {
    case QAccessible::PushButton:
    case QAccessible::Link:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ListItem:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
      return true;
    default:
      return false;
  }
}

// What a non-button control does on Enter, Return, Space or the "press" action.
class Activation : public QObject {
 public:
  Activation(QWidget* widget, std::function<void()> action) : QObject(widget), m_action(std::move(action)) {
    setObjectName(QStringLiteral("a11yActivation"));
    widget->installEventFilter(this);
  }
  void run() {
    if (m_action) {
      m_action();
    }
  }
  static Activation* of(const QObject* widget) {
    return widget ? widget->findChild<Activation*>(QStringLiteral("a11yActivation"), Qt::FindDirectChildrenOnly)
                  : nullptr;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || watched != parent()) {
      return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool activates = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
    if (!activates || modifiers != Qt::NoModifier) {
      return false;
    }
    if (!key->isAutoRepeat()) {
      run();  // may delete the widget: nothing after this touches it
    }
    return true;
  }

 private:
  std::function<void()> m_action;
};

// The described table whose viewport `widget` is shown on (a cell's widget); none for any other.
QAbstractItemView* controlTableOf(const QWidget* widget) {
  QWidget* viewport = widget ? widget->parentWidget() : nullptr;
  auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
  return view && view->viewport() == viewport && view->property(kControlTableProperty).toBool() ? view : nullptr;
}

// The cell of `view` that holds `widget`; invalid when it holds none.
QModelIndex controlTableCellOf(QAbstractItemView* view, const QWidget* widget) {
  QAbstractItemModel* model = view ? view->model() : nullptr;
  if (!model) {
    return {};
  }
  const QModelIndex root = view->rootIndex();
  for (int row = 0; row < model->rowCount(root); ++row) {
    for (int column = 0; column < model->columnCount(root); ++column) {
      const QModelIndex cell = model->index(row, column, root);
      if (view->indexWidget(cell) == widget) {
        return cell;
      }
    }
  }
  return {};
}

// The title of a described table's column, as its header shows it; none when the header is hidden.
// Defined with the table's interface below.
QList<QAccessibleInterface*> controlTableColumnHeader(QAbstractItemView* view, int column);

// A cell of a described table as a table's cell: its row, its column, its column's title and
// whether it is selected. `cellTable()` and `cellIndex()` say which cell it is (an invalid index for
// none).
class DescribedTableCell : public QAccessibleTableCellInterface {
 public:
  bool isSelected() const override {
    QAbstractItemView* view = cellTable();
    return view && view->selectionModel() && view->selectionModel()->isSelected(cellIndex());
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override {
    return controlTableColumnHeader(cellTable(), cellIndex().column());
  }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return cellIndex().column(); }
  int rowIndex() const override { return cellIndex().row(); }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override {
    QAbstractItemView* view = cellTable();
    return view ? QAccessible::queryAccessibleInterface(view) : nullptr;
  }

 protected:
  virtual QAbstractItemView* cellTable() const = 0;
  virtual QModelIndex cellIndex() const = 0;
};

// The kit's interface: role from the widget's property, the name as drawn, button actions, and the
// selected and expanded states. A widget shown in a cell of a described table is also that cell:
// it tells its row, its column and its column's title.
class KitAccessible : public QAccessibleWidget, public DescribedTableCell {
 public:
  explicit KitAccessible(QWidget* widget)
      : QAccessibleWidget(widget, static_cast<QAccessible::Role>(widget->property(kRoleProperty).toInt())) {}

  QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(object()); }
  Activation* activation() const { return Activation::of(object()); }

  // A widget shown in a cell of a described table is one of the table's children (its parent
  // widget, the view's viewport, has no reading of its own there).
  QAccessibleInterface* parent() const override {
    if (QAbstractItemView* view = controlTableOf(widget())) {
      return QAccessible::queryAccessibleInterface(view);
    }
    return QAccessibleWidget::parent();
  }

  // The cell it is shown in, as the table reads it.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableCellInterface) {
      return cellIndex().isValid() ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }
    return QAccessibleWidget::interface_cast(type);
  }
  QAbstractItemView* cellTable() const override { return controlTableOf(widget()); }
  QModelIndex cellIndex() const override { return controlTableCellOf(cellTable(), widget()); }
  bool isControl() const { return (button() || activation()) && isControlRole(role()); }

  QAccessible::Role role() const override {
    return static_cast<QAccessible::Role>(widget()->property(kRoleProperty).toInt());
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      QString name = widget()->accessibleName();
      if (name.isEmpty() && button()) {
        name = button()->text();
      }
      if (!name.isEmpty()) {
        return name;
      }
    }
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (QAbstractButton* b = button()) {
      if (b->isCheckable()) {
        state.checkable = true;
        state.checked = b->isChecked();
      }
      state.pressed = b->isDown();
    }
    const QVariant selected = widget()->property(kSelectedProperty);
    if (selected.isValid()) {
      state.selectable = true;
      state.selected = selected.toBool();
    }
    if (role() == QAccessible::Graphic && widget()->accessibleName().isEmpty()) {
      state.invisible = true;  // decoration: nothing for assistive technology to read
    }
    const QVariant expanded = widget()->property(kExpandedProperty);
    if (expanded.isValid()) {
      state.expandable = true;
      state.expanded = expanded.toBool();
      state.collapsed = !expanded.toBool();
    }
    return state;
  }

  // A control is one object for assistive technology; what it is drawn from stays out of the tree,
  // unless it holds controls of its own (a card with buttons on it).
  bool isFlat() const { return isControl() && !holdsControls(widget()); }
  static bool holdsControls(const QWidget* parent) {
    for (const QWidget* child : parent->findChildren<QWidget*>()) {
      if ((child->focusPolicy() & Qt::TabFocus) && !child->isWindow()) {
        return true;
      }
    }
    return false;
  }
  int childCount() const override { return isFlat() ? 0 : QAccessibleWidget::childCount(); }
  QAccessibleInterface* child(int index) const override { return isFlat() ? nullptr : QAccessibleWidget::child(index); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return isFlat() ? -1 : QAccessibleWidget::indexOfChild(child);
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    return isFlat() ? nullptr : QAccessibleWidget::childAt(x, y);
  }

  QStringList actionNames() const override {
    QStringList names;
    if (isControl() && widget()->isEnabled()) {
      names << (button() && button()->isCheckable() ? toggleAction() : pressAction());
    }
    names << QAccessibleWidget::actionNames();
    return names;
  }

  void doAction(const QString& action) override {
    if (isControl() && widget()->isEnabled() && (action == pressAction() || action == toggleAction())) {
      if (QAbstractButton* b = button()) {
        b->click();
      } else {
        activation()->run();
      }
      return;
    }
    QAccessibleWidget::doAction(action);
  }

  QStringList keyBindingsForAction(const QString& action) const override {
    if (isControl() && (action == pressAction() || action == toggleAction())) {
      return {QKeySequence(Qt::Key_Space).toString(), QKeySequence(Qt::Key_Return).toString()};
    }
    return QAccessibleWidget::keyBindingsForAction(action);
  }
};

constexpr char kItemViewProperty[] = "veltoA11yItemView";

// What a row of a described item view does when pressed.
class ItemOpener : public QObject {
 public:
  ItemOpener(QAbstractItemView* view, std::function<void(const QModelIndex&)> open)
      : QObject(view), m_open(std::move(open)) {
    setObjectName(QStringLiteral("a11yItemOpener"));
  }
  void run(const QModelIndex& index) const {
    if (m_open) {
      m_open(index);
    }
  }
  static const ItemOpener* of(const QObject* view) {
    return view ? view->findChild<ItemOpener*>(QStringLiteral("a11yItemOpener"), Qt::FindDirectChildrenOnly) : nullptr;
  }

 private:
  std::function<void(const QModelIndex&)> m_open;
};

// A child that is no object of its own (a view's row, a bar's tab): it has no children, is read in
// the window of the widget it belongs to, and offers the "press" action. Once its widget or what it
// stands for is gone it is invalid: no text, no place, the invalid state.
class WidgetPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    QWidget* widget = owner();
    return widget ? widget->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }

  QString text(QAccessible::Text t) const override { return isValid() ? partText(t) : QString(); }
  QRect rect() const override {
    if (!isValid()) {
      return {};
    }
    const QRect shown = partRect();
    return QRect(surface()->mapToGlobal(shown.topLeft()), shown.size());
  }
  QAccessible::State state() const override {
    if (!isValid()) {
      QAccessible::State gone;
      gone.invalid = true;
      return gone;
    }
    return partState();
  }

 protected:
  // The widget the part belongs to; none once it is gone.
  virtual QWidget* owner() const = 0;
  // Asked only while the part is valid: the widget it is drawn on, its place there, its text and
  // its state.
  virtual QWidget* surface() const { return owner(); }
  virtual QRect partRect() const = 0;
  virtual QString partText(QAccessible::Text t) const = 0;
  virtual QAccessible::State partState() const = 0;
};

// A part of an item view that stands for one index of its model (a row, a cell), drawn on the
// view's viewport.
class ItemPartAccessible : public WidgetPartAccessible {
 public:
  ItemPartAccessible(QAbstractItemView* view, const QModelIndex& index) : m_view(view), m_index(index) {}

  QModelIndex index() const { return m_index; }
  bool isValid() const override { return m_view && m_index.isValid(); }

 protected:
  QAbstractItemView* view() const { return m_view.data(); }
  QWidget* owner() const override { return m_view.data(); }
  QWidget* surface() const override { return m_view->viewport(); }
  QRect partRect() const override { return m_view->visualRect(m_index); }
  // Its Qt::AccessibleTextRole, else its display text.
  QString itemName() const {
    const QString name = m_index.data(Qt::AccessibleTextRole).toString();
    return name.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : name;
  }
  // Hidden with the view; off screen while scrolled out of the viewport.
  void addVisibility(QAccessible::State& state) const {
    state.invisible = !m_view->isVisible();
    state.offscreen = !m_view->viewport()->rect().intersects(m_view->visualRect(m_index));
  }

 private:
  QPointer<QAbstractItemView> m_view;
  QPersistentModelIndex m_index;
};

// One row of a described item view: a list item with the "press" action.
class ItemRowAccessible : public ItemPartAccessible {
 public:
  using ItemPartAccessible::ItemPartAccessible;

  QAccessible::Role role() const override { return QAccessible::ListItem; }

  void doAction(const QString& action) override {
    if (action != pressAction() || !isValid()) {
      return;
    }
    QAbstractItemView* shown = view();
    shown->setCurrentIndex(index());
    if (const ItemOpener* opener = ItemOpener::of(shown)) {
      opener->run(index());  // may rebuild or delete the view
    }
  }
  QStringList keyBindingsForAction(const QString& action) const override {
    return action == pressAction() ? QStringList{QKeySequence(Qt::Key_Return).toString()} : QStringList();
  }

 protected:
  QString partText(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      return itemName();
    }
    return t == QAccessible::Description ? index().data(Qt::AccessibleDescriptionRole).toString() : QString();
  }
  QAccessible::State partState() const override {
    QAccessible::State state;
    state.focusable = true;
    state.selectable = true;
    state.focused = view()->hasFocus() && view()->currentIndex() == index();
    state.selected = view()->selectionModel() && view()->selectionModel()->isSelected(index());
    addVisibility(state);
    return state;
  }
};

// The interfaces an interface makes for children that are no objects of their own (a view's rows,
// a bar's tabs), registered with Qt by child index. One is given again while it still stands for
// its child; all go with their owner.
class ChildInterfaces {
 public:
  ChildInterfaces() = default;
  ~ChildInterfaces() {
    for (QAccessible::Id id : std::as_const(m_ids)) {
      QAccessible::deleteAccessibleInterface(id);
    }
  }
  ChildInterfaces(const ChildInterfaces&) = delete;
  ChildInterfaces& operator=(const ChildInterfaces&) = delete;

  // The interface kept for `index` while `current` holds for it, else a new one from `make`.
  template <typename Child, typename Current, typename Make>
  Child* at(int index, Current current, Make make) {
    if (const auto found = m_ids.constFind(index); found != m_ids.constEnd()) {
      auto* kept = static_cast<Child*>(QAccessible::accessibleInterface(*found));
      if (kept && current(*kept)) {
        return kept;
      }
      if (kept) {
        QAccessible::deleteAccessibleInterface(*found);
      }
      m_ids.remove(index);
    }
    Child* made = make();
    m_ids.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
  }

 private:
  QHash<int, QAccessible::Id> m_ids;
};

// A described item view: a list whose children are its rows (first column).
class ItemViewAccessible : public QAccessibleWidget {
 public:
  explicit ItemViewAccessible(QAbstractItemView* view) : QAccessibleWidget(view, QAccessible::List) {}

  QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }
  QModelIndex rowIndex(int row) const {
    QAbstractItemModel* model = view()->model();
    return model ? model->index(row, 0, view()->rootIndex()) : QModelIndex();
  }

  int childCount() const override {
    QAbstractItemModel* model = view()->model();
    return model ? model->rowCount(view()->rootIndex()) : 0;
  }
  QAccessibleInterface* child(int index) const override {
    const QModelIndex wanted = rowIndex(index);
    if (!wanted.isValid()) {
      return nullptr;
    }
    return m_rows.at<ItemRowAccessible>(
        index, [&wanted](const ItemRowAccessible& row) { return row.isValid() && row.index() == wanted; },
        [this, &wanted] { return new ItemRowAccessible(view(), wanted); });
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child && child->role() == QAccessible::ListItem && !child->object()) {
      const QModelIndex index = static_cast<const ItemRowAccessible*>(child)->index();
      return index.isValid() ? index.row() : -1;
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(local);
    return index.isValid() ? child(index.row()) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = view()->currentIndex();
    return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
  }

 private:
  mutable ChildInterfaces m_rows;
};

// A cell of a described table that holds no widget: read as its text, under its column's title; it
// tells its row, its column and its column's title as a table's cell does.
class TableCellAccessible : public ItemPartAccessible, public DescribedTableCell {
 public:
  using ItemPartAccessible::ItemPartAccessible;

  QAccessible::Role role() const override { return QAccessible::Cell; }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableCellInterface) {
      return static_cast<QAccessibleTableCellInterface*>(this);
    }
    return ItemPartAccessible::interface_cast(type);
  }
  // Text to read, nothing to do.
  QStringList actionNames() const override { return {}; }
  void doAction(const QString&) override {}
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 protected:
  QAbstractItemView* cellTable() const override { return view(); }
  QModelIndex cellIndex() const override { return isValid() ? index() : QModelIndex(); }
  QString partText(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      return itemName();
    }
    return t == QAccessible::Description ? index().model()->headerData(index().column(), Qt::Horizontal).toString()
                                         : QString();
  }
  QAccessible::State partState() const override {
    QAccessible::State state;
    state.readOnly = true;
    // The cell the keyboard is on while the table has it (the arrows move it).
    state.focused = view()->hasFocus() && view()->currentIndex() == index();
    if (view()->selectionMode() != QAbstractItemView::NoSelection) {
      state.selectable = true;
      state.selected = isSelected();
    }
    addVisibility(state);
    return state;
  }
};

// The header a described table shows over its columns; none when it is hidden (or the view is no
// table).
QHeaderView* shownColumnHeader(const QAbstractItemView* view) {
  const auto* table = qobject_cast<const QTableView*>(view);
  QHeaderView* header = table ? table->horizontalHeader() : nullptr;
  return header && !header->isHidden() ? header : nullptr;
}

// The title of a described table's column, drawn in its header: read as the column's title.
class ColumnHeaderAccessible : public WidgetPartAccessible {
 public:
  ColumnHeaderAccessible(QAbstractItemView* view, int column) : m_view(view), m_column(column) {}

  int column() const { return m_column; }
  bool isValid() const override {
    return m_view && m_view->model() && shownColumnHeader(m_view) &&
           m_column < m_view->model()->columnCount(m_view->rootIndex());
  }
  QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
  // Read, not pressed (the kit's tables sort nothing).
  QStringList actionNames() const override { return {}; }
  void doAction(const QString&) override {}
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 protected:
  QWidget* owner() const override { return m_view.data(); }
  QWidget* surface() const override { return shownColumnHeader(m_view); }
  QRect partRect() const override {
    QHeaderView* header = shownColumnHeader(m_view);
    return QRect(header->sectionViewportPosition(m_column), 0, header->sectionSize(m_column), header->height());
  }
  QString partText(QAccessible::Text t) const override {
    if (t != QAccessible::Name) {
      return QString();
    }
    const QString name = m_view->model()->headerData(m_column, Qt::Horizontal, Qt::AccessibleTextRole).toString();
    return name.isEmpty() ? m_view->model()->headerData(m_column, Qt::Horizontal).toString() : name;
  }
  QAccessible::State partState() const override {
    QAccessible::State state;
    state.readOnly = true;
    QHeaderView* header = shownColumnHeader(m_view);
    state.invisible = !header->isVisible();
    state.offscreen = !header->rect().intersects(partRect());
    return state;
  }

 private:
  QPointer<QAbstractItemView> m_view;
  int m_column;
};

// A described table: its column titles (while its header shows), then its cells row by row; a cell
// that holds a widget is read as that widget, with the controls in it (Qt's own reading of a table
// leaves cell widgets out of the tree, so a screen reader would never find them). As a table it
// tells its rows, its columns, the cell at a row and column and its selection, as Qt's own does.
class ControlTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit ControlTableAccessible(QAbstractItemView* view) : QAccessibleWidget(view, QAccessible::Table) {}

  QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }
  QAbstractItemModel* model() const { return view()->model(); }
  int columns() const { return model() ? model()->columnCount(view()->rootIndex()) : 0; }
  int rows() const { return model() ? model()->rowCount(view()->rootIndex()) : 0; }
  // The children before the cells: the column titles while the header shows.
  int headerChildren() const { return shownColumnHeader(view()) ? columns() : 0; }
  QModelIndex cell(int index) const {
    const int width = columns();
    const int place = index - headerChildren();
    if (place < 0 || width == 0) {
      return {};
    }
    return model()->index(place / width, place % width, view()->rootIndex());
  }
  // The child index of a cell: its row's cells come after those of the rows above it.
  int childIndex(const QModelIndex& cell) const {
    return cell.isValid() ? headerChildren() + cell.row() * columns() + cell.column() : -1;
  }
  QAccessibleInterface* columnHeader(int column) const {
    if (column < 0 || column >= headerChildren()) {
      return nullptr;
    }
    return m_headers.at<ColumnHeaderAccessible>(
        column, [](const ColumnHeaderAccessible& header) { return header.isValid(); },
        [this, column] { return new ColumnHeaderAccessible(view(), column); });
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) {
      return static_cast<QAccessibleTableInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  int childCount() const override { return headerChildren() + rows() * columns(); }
  QAccessibleInterface* child(int index) const override {
    if (index >= 0 && index < headerChildren()) {
      return columnHeader(index);
    }
    const QModelIndex wanted = cell(index);
    if (!wanted.isValid()) {
      return nullptr;
    }
    if (QWidget* shown = view()->indexWidget(wanted)) {
      return QAccessible::queryAccessibleInterface(shown);
    }
    return m_cells.at<TableCellAccessible>(
        index, [&wanted](const TableCellAccessible& cell) { return cell.isValid() && cell.index() == wanted; },
        [this, &wanted] { return new TableCellAccessible(view(), wanted); });
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) {
      return -1;
    }
    if (child->object()) {
      auto* shown = qobject_cast<QWidget*>(child->object());
      return shown && controlTableOf(shown) == view() ? childIndex(controlTableCellOf(view(), shown)) : -1;
    }
    if (child->parent() != this) {
      return -1;
    }
    if (child->role() == QAccessible::ColumnHeader) {
      const int column = static_cast<const ColumnHeaderAccessible*>(child)->column();
      return column < headerChildren() ? column : -1;
    }
    if (child->role() == QAccessible::Cell) {
      return childIndex(static_cast<const TableCellAccessible*>(child)->index());
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    if (QHeaderView* header = shownColumnHeader(view())) {
      const QPoint local = header->mapFromGlobal(QPoint(x, y));
      if (header->rect().contains(local)) {
        return columnHeader(header->logicalIndexAt(local));
      }
    }
    const int index = childIndex(view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y))));
    return index >= 0 ? child(index) : nullptr;
  }
  // The current cell while the table has the keyboard.
  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = view()->currentIndex();
    return view()->hasFocus() && current.isValid() ? child(childIndex(current)) : nullptr;
  }

  // The table as a table.
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (!model() || column < 0 || column >= columns()) {
      return nullptr;
    }
    return child(childIndex(model()->index(row, column, view()->rootIndex())));
  }
  int columnCount() const override { return columns(); }
  int rowCount() const override { return rows(); }
  QString columnDescription(int column) const override {
    return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
  }
  QString rowDescription(int row) const override {
    return model() ? model()->headerData(row, Qt::Vertical).toString() : QString();
  }

  QItemSelectionModel* selection() const { return view()->selectionModel(); }
  int selectedCellCount() const override { return selection() ? int(selection()->selectedIndexes().size()) : 0; }
  int selectedColumnCount() const override { return int(selectedColumns().size()); }
  int selectedRowCount() const override { return int(selectedRows().size()); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    if (selection()) {
      for (const QModelIndex& index : selection()->selectedIndexes()) {
        if (QAccessibleInterface* selected = child(childIndex(index))) {
          cells << selected;
        }
      }
    }
    return cells;
  }
  QList<int> selectedColumns() const override {
    QList<int> columns;
    if (selection()) {
      for (const QModelIndex& index : selection()->selectedColumns(0)) {
        columns << index.column();
      }
    }
    return columns;
  }
  QList<int> selectedRows() const override {
    QList<int> rows;
    if (selection()) {
      for (const QModelIndex& index : selection()->selectedRows(0)) {
        rows << index.row();
      }
    }
    return rows;
  }
  bool isColumnSelected(int column) const override {
    return selection() && selection()->isColumnSelected(column, view()->rootIndex());
  }
  bool isRowSelected(int row) const override {
    return selection() && selection()->isRowSelected(row, view()->rootIndex());
  }
  bool selectRow(int row) override { return select(row, Qt::Horizontal); }
  bool selectColumn(int column) override { return select(column, Qt::Vertical); }
  bool unselectRow(int row) override { return unselect(row, Qt::Horizontal); }
  bool unselectColumn(int column) override { return unselect(column, Qt::Vertical); }
  // The children are found again on every question (a cell kept stands for its index while it is
  // valid): nothing to update.
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

 private:
  // A row (Qt::Horizontal) or a column (Qt::Vertical) of cells, by its number.
  QModelIndex lineStart(int line, Qt::Orientation orientation) const {
    if (!model()) {
      return {};
    }
    return orientation == Qt::Horizontal ? model()->index(line, 0, view()->rootIndex())
                                         : model()->index(0, line, view()->rootIndex());
  }
  bool lineSelected(int line, Qt::Orientation orientation) const {
    return orientation == Qt::Horizontal ? isRowSelected(line) : isColumnSelected(line);
  }
  int selectedLines(Qt::Orientation orientation) const {
    return orientation == Qt::Horizontal ? selectedRowCount() : selectedColumnCount();
  }
  static QItemSelectionModel::SelectionFlags whole(Qt::Orientation orientation) {
    return orientation == Qt::Horizontal ? QItemSelectionModel::Rows : QItemSelectionModel::Columns;
  }

  // Selects a whole row or column as the view's selection mode allows, as a user could.
  bool select(int line, Qt::Orientation orientation) {
    const QModelIndex start = lineStart(line, orientation);
    const auto across =
        orientation == Qt::Horizontal ? QAbstractItemView::SelectColumns : QAbstractItemView::SelectRows;
    const auto along = orientation == Qt::Horizontal ? QAbstractItemView::SelectRows : QAbstractItemView::SelectColumns;
    const int width = orientation == Qt::Horizontal ? columnCount() : rowCount();
    if (!selection() || !start.isValid() || view()->selectionBehavior() == across) {
      return false;
    }
    switch (view()->selectionMode()) {
      case QAbstractItemView::NoSelection:
        return false;
      case QAbstractItemView::SingleSelection:
        if (view()->selectionBehavior() != along && width > 1) {
          return false;
        }
        view()->clearSelection();
        break;
      case QAbstractItemView::ContiguousSelection:
        if ((line == 0 || !lineSelected(line - 1, orientation)) && !lineSelected(line + 1, orientation)) {
          view()->clearSelection();
        }
        break;
      default:
        break;
    }
    selection()->select(start, QItemSelectionModel::Select | whole(orientation));
    return true;
  }
  // Unselects a whole row or column as the view's selection mode allows: a single or contiguous
  // selection keeps its last line; a contiguous one loses the lines after the one unselected too.
  bool unselect(int line, Qt::Orientation orientation) {
    const QModelIndex start = lineStart(line, orientation);
    if (!selection() || !start.isValid()) {
      return false;
    }
    QItemSelection lines(start, start);
    switch (view()->selectionMode()) {
      case QAbstractItemView::SingleSelection:
        if (selectedLines(orientation) == 1) {
          return false;
        }
        break;
      case QAbstractItemView::ContiguousSelection: {
        if (selectedLines(orientation) == 1) {
          return false;
        }
        if ((line == 0 || lineSelected(line - 1, orientation)) && lineSelected(line + 1, orientation)) {
          const int last = (orientation == Qt::Horizontal ? rowCount() : columnCount()) - 1;
          lines = QItemSelection(start, lineStart(last, orientation));
        }
        break;
      }
      default:
        break;
    }
    selection()->select(lines, QItemSelectionModel::Deselect | whole(orientation));
    return true;
  }

  mutable ChildInterfaces m_headers;
  mutable ChildInterfaces m_cells;
};

QList<QAccessibleInterface*> controlTableColumnHeader(QAbstractItemView* view, int column) {
  auto* table = view ? dynamic_cast<ControlTableAccessible*>(QAccessible::queryAccessibleInterface(view)) : nullptr;
  QAccessibleInterface* header = table ? table->columnHeader(column) : nullptr;
  return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>();
}

// A drop-down as the kit reads it: named by its label (its accessible name), its choice read as its
// value. (Qt's own interface on Linux reads the choice as the name, so a field labelled "Country"
// is read as "Nepal".) "press" opens the list; the list and an editable box's text are its children.
class ChoiceAccessible : public QAccessibleWidget {
 public:
  explicit ChoiceAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}
  QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value || (t == QAccessible::Name && widget()->accessibleName().isEmpty())) {
      return combo()->isEditable() && combo()->lineEdit() ? combo()->lineEdit()->text() : combo()->currentText();
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = combo()->isEditable();
    return state;
  }

  int childCount() const override { return combo()->isEditable() && combo()->lineEdit() ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == 0) {
      return QAccessible::queryAccessibleInterface(combo()->view());
    }
    if (index == 1 && combo()->isEditable() && combo()->lineEdit()) {
      return QAccessible::queryAccessibleInterface(combo()->lineEdit());
    }
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) {
      return -1;
    }
    if (child->object() == combo()->view()) {
      return 0;
    }
    return combo()->lineEdit() && child->object() == combo()->lineEdit() ? 1 : -1;
  }

  QStringList actionNames() const override {
    QStringList names;
    if (widget()->isEnabled()) {
      names << pressAction() << showMenuAction();
    }
    return names + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if ((action == pressAction() || action == showMenuAction()) && widget()->isEnabled()) {
      combo()->showPopup();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

// One tab of a tab bar: a page tab, selected while it is the current one and focused only while
// the bar has the keyboard (Qt's own reading calls the current tab focused wherever the keyboard
// is, so a screen reader would hear of it from every other control).
class TabAccessible : public WidgetPartAccessible {
 public:
  TabAccessible(QTabBar* bar, int index) : m_bar(bar), m_index(index) {}

  int tabIndex() const { return m_index; }
  bool isValid() const override { return m_bar && m_index >= 0 && m_index < m_bar->count(); }

  QAccessible::Role role() const override { return QAccessible::PageTab; }
  void doAction(const QString& action) override {
    if (action == pressAction() && isValid() && m_bar->isTabEnabled(m_index)) {
      m_bar->setCurrentIndex(m_index);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 protected:
  QWidget* owner() const override { return m_bar.data(); }
  QRect partRect() const override { return m_bar->tabRect(m_index); }
  QString partText(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      QString name = m_bar->tabText(m_index);
      name.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
      name.remove(QLatin1Char('&'));
      name.replace(QStringLiteral("\x01"), QStringLiteral("&"));
      return name;
    }
    return t == QAccessible::Description ? m_bar->tabToolTip(m_index) : QString();
  }
  QAccessible::State partState() const override {
    QAccessible::State state;
    const bool current = m_bar->currentIndex() == m_index;
    state.focusable = true;
    state.selectable = true;
    state.selected = current;
    state.focused = current && m_bar->hasFocus();
    state.disabled = !m_bar->isTabEnabled(m_index);
    state.invisible = !m_bar->isVisible() || m_bar->tabRect(m_index).isEmpty();
    return state;
  }

 private:
  QPointer<QTabBar> m_bar;
  int m_index;
};

// A tab bar: a page tab list whose children are its tabs.
class TabBarAccessible : public QAccessibleWidget {
 public:
  explicit TabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}

  QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }
  int childCount() const override { return bar()->count(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= bar()->count()) {
      return nullptr;
    }
    return m_tabs.at<TabAccessible>(
        index, [](const TabAccessible&) { return true; }, [this, index] { return new TabAccessible(bar(), index); });
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child && child->role() == QAccessible::PageTab && !child->object() && child->parent() == this) {
      return static_cast<const TabAccessible*>(child)->tabIndex();
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const int index = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
    return index >= 0 ? child(index) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    return bar()->hasFocus() && bar()->currentIndex() >= 0 ? child(bar()->currentIndex()) : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    // Read as its current tab, as Qt reads it; a name of its own ("Order views") is its description.
    if (t == QAccessible::Name && bar()->currentIndex() >= 0) {
      QAccessibleInterface* current = child(bar()->currentIndex());
      return current ? current->text(QAccessible::Name) : QString();
    }
    if (t == QAccessible::Description && !widget()->accessibleName().isEmpty()) {
      return widget()->accessibleName();
    }
    return QAccessibleWidget::text(t);
  }

 private:
  mutable ChildInterfaces m_tabs;
};

// The application as assistive technology reads it: its windows and, unlike Qt's own reading
// (which leaves every popup out), the menu on show, so that a screen reader walking the windows
// finds the menu, its name and its items.
class ApplicationAccessible : public QAccessibleApplication {
 public:
  static QList<QWidget*> openMenus() {
    QList<QWidget*> menus;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->isVisible() && qobject_cast<QMenu*>(top)) {
        menus << top;
      }
    }
    return menus;
  }
  int childCount() const override { return QAccessibleApplication::childCount() + int(openMenus().size()); }
  QAccessibleInterface* child(int index) const override {
    const int windows = QAccessibleApplication::childCount();
    if (index < windows) {
      return QAccessibleApplication::child(index);
    }
    const QList<QWidget*> menus = openMenus();
    return index - windows < menus.size() ? QAccessible::queryAccessibleInterface(menus.at(index - windows)) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const int window = QAccessibleApplication::indexOfChild(child);
    if (window >= 0 || !child) {
      return window;
    }
    const qsizetype menu = openMenus().indexOf(qobject_cast<QWidget*>(child->object()));
    return menu < 0 ? -1 : QAccessibleApplication::childCount() + int(menu);
  }
};

// The surface a scroll area shows its content on (a multi-line field's text, a list's entries, a
// document): part of the area, which has the name and takes the keyboard. The surface hands the
// keyboard to the area, so Qt finds it focused whenever the area is and reads it as a second,
// unnamed object that has the focus too.
class ScrolledSurfaceAccessible : public QAccessibleWidget {
 public:
  explicit ScrolledSurfaceAccessible(QWidget* surface) : QAccessibleWidget(surface, QAccessible::Client) {}
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (widget()->focusProxy()) {
      state.focused = false;
      state.focusable = false;
    }
    return state;
  }
};

bool isScrolledSurface(const QObject* object) {
  if (!object || !object->isWidgetType() || object->objectName() != QLatin1String("qt_scrollarea_viewport")) {
    return false;
  }
  const auto* area = qobject_cast<const QAbstractScrollArea*>(object->parent());
  return area && area->viewport() == object;
}

// Read-only text a user reaches with the keyboard, read as a read-only text field: its name, the
// text it shows as its value and through the text interface (which a screen reader reads a field
// by), and "read only" without "editable". Qt reads a label by its name alone, so a label named after
// what it shows ("Currency") would be read without the text it shows ("NPR"); and it reads a
// read-only line edit as editable too, which a screen reader takes for a field to type in.
class ReadOnlyTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ReadOnlyTextAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) {
      return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) {
      return shown();
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.editable = false;
    state.selectableText = true;
    return state;
  }

  int selectionCount() const override {
    int start = 0;
    int end = 0;
    selection(0, &start, &end);
    return end > start ? 1 : 0;
  }
  void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
  QString text(int startOffset, int endOffset) const override {
    const QString all = shown();
    const int size = static_cast<int>(all.size());
    startOffset = std::clamp(startOffset, 0, size);
    endOffset = endOffset < 0 ? size : std::clamp(endOffset, startOffset, size);
    return all.mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(shown().size()); }
  QRect characterRect(int) const override { return QRect(); }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = std::clamp(offset, 0, characterCount());
    *endOffset = characterCount();
    return QString();
  }

 protected:
  virtual QString shown() const = 0;
};

// A label made a read-only text field by readOnlyText() (a value shown in a field's box).
class ReadOnlyLabelAccessible : public ReadOnlyTextAccessible {
 public:
  explicit ReadOnlyLabelAccessible(QLabel* label) : ReadOnlyTextAccessible(label) {}
  QLabel* label() const { return static_cast<QLabel*>(widget()); }

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && label()->hasSelectedText()) {
      *startOffset = label()->selectionStart();
      *endOffset = *startOffset + static_cast<int>(label()->selectedText().size());
    }
  }
  void removeSelection(int) override { label()->setSelection(0, 0); }
  void setSelection(int, int startOffset, int endOffset) override {
    label()->setSelection(startOffset, std::max(0, endOffset - startOffset));
  }
  int cursorPosition() const override {
    int start = 0;
    int end = 0;
    selection(0, &start, &end);
    return end;
  }
  void setCursorPosition(int) override {}
  int offsetAtPoint(const QPoint&) const override { return -1; }

 protected:
  QString shown() const override {
    const QString text = label()->text();
    const bool rich =
        label()->textFormat() == Qt::RichText || (label()->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
  }
};

// A read-only line edit that shows its text (not a password's dots).
class ReadOnlyLineAccessible : public ReadOnlyTextAccessible {
 public:
  explicit ReadOnlyLineAccessible(QLineEdit* line) : ReadOnlyTextAccessible(line) {}
  QLineEdit* line() const { return static_cast<QLineEdit*>(widget()); }

  QString text(QAccessible::Text t) const override {
    QString text = ReadOnlyTextAccessible::text(t);
    if (t == QAccessible::Description && text.isEmpty()) {
      text = line()->placeholderText();  // as Qt reads a line edit
    }
    return text;
  }
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && line()->hasSelectedText()) {
      *startOffset = line()->selectionStart();
      *endOffset = line()->selectionEnd();
    }
  }
  void removeSelection(int) override { line()->deselect(); }
  void setSelection(int, int startOffset, int endOffset) override {
    line()->setSelection(startOffset, std::max(0, endOffset - startOffset));
  }
  int cursorPosition() const override { return line()->cursorPosition(); }
  void setCursorPosition(int position) override { line()->setCursorPosition(position); }
  int offsetAtPoint(const QPoint& point) const override {
    return line()->cursorPositionAt(line()->mapFromGlobal(point));
  }

 protected:
  QString shown() const override { return line()->text(); }
};

bool isReadOnlyTextStop(const QObject* object) {
  if (const auto* line = qobject_cast<const QLineEdit*>(object)) {
    return line->isReadOnly() && line->echoMode() == QLineEdit::Normal;
  }
  // A label only when made one by readOnlyText(): Qt has often made its reading before it became
  // a Tab stop (its name or text set first), so its flags at the look-up say little.
  return qobject_cast<const QLabel*>(object) && object->property(kReadOnlyTextProperty).toBool();
}

QAccessibleInterface* kitFactory(const QString&, QObject* object) {
  if (object && object == qApp) {
    return new ApplicationAccessible();
  }
  if (auto* bar = qobject_cast<QTabBar*>(object)) {
    return new TabBarAccessible(bar);
  }
  if (isScrolledSurface(object)) {
    return new ScrolledSurfaceAccessible(static_cast<QWidget*>(object));
  }
  if (auto* combo = qobject_cast<QComboBox*>(object)) {
    return new ChoiceAccessible(combo);
  }
  if (isReadOnlyTextStop(object)) {
    if (auto* line = qobject_cast<QLineEdit*>(object)) {
      return new ReadOnlyLineAccessible(line);
    }
    return new ReadOnlyLabelAccessible(static_cast<QLabel*>(object));
  }
  if (object && object->isWidgetType() && object->property(kControlTableProperty).toBool()) {
    if (auto* view = qobject_cast<QAbstractItemView*>(object)) {
      return new ControlTableAccessible(view);
    }
  }
  if (object && object->isWidgetType() && object->property(kItemViewProperty).toBool()) {
    if (auto* view = qobject_cast<QAbstractItemView*>(object)) {
      return new ItemViewAccessible(view);
    }
  }
  if (!object || !object->isWidgetType() || !object->property(kRoleProperty).isValid()) {
    return nullptr;
  }
  return new KitAccessible(static_cast<QWidget*>(object));
}

// Qt makes and keeps a reading as soon as an object sends its first accessibility event (setText,
// setAccessibleName in a constructor, a property changed while assistive technology listens): one
// that is not the kit's `Kit` is dropped, so that the next look-up gets the kit's.
template <typename Kit>
void replaceReading(QObject* object) {
  QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(object);
  if (existing && !dynamic_cast<Kit*>(existing)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
  }
}

void installFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(kitFactory);
    // The application's reading may have been made before (the desktop asks for it first): made
    // again from here on, with its menus.
    if (qApp) {
      replaceReading<ApplicationAccessible>(qApp);
    }
    return true;
  }();
  Q_UNUSED(installed);
}

// Enter and Return click the button they are pressed on.
class EnterActivation : public QObject {
 public:
  using QObject::QObject;
  static EnterActivation* shared() {
    static EnterActivation* filter = new EnterActivation();
    return filter;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) {
      return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || modifiers != Qt::NoModifier) {
      return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->isEnabled()) {
      return false;
    }
    if (!key->isAutoRepeat()) {  // holding the key acts once
      button->click();
    }
    return true;
  }
};

// A press of the left button gives the (enabled) control it lands on the keyboard, when Tab can
// reach it. It only watches: the press goes on to the control's own handling.
class KeyboardOnPress : public QObject {
 public:
  using QObject::QObject;
  static KeyboardOnPress* shared() {
    static KeyboardOnPress* filter = new KeyboardOnPress();
    return filter;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A double click's second press comes as a double-click event; the control is pressed by it too.
    if ((event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) ||
        !watched->isWidgetType()) {
      return false;
    }
    auto* control = static_cast<QWidget*>(watched);
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    // A disabled control takes no press (and Qt gives it no keyboard either).
    if (control->isEnabled() && (control->focusPolicy() & Qt::TabFocus) && mouse->button() == Qt::LeftButton &&
        !control->hasFocus()) {
      control->setFocus(Qt::MouseFocusReason);
    }
    return false;
  }
};

// Keeps a menu open through the second press of the double click that opened it. The window system
// gives that press to the open menu, outside its panel (it lands on the opener), and a menu closes
// on a press outside: a double click on "…" would show nothing. A press there once the double
// click's time is over closes the menu as before.
class MenuOpeningPressFilter : public QObject {
 public:
  static inline const QString kName = QStringLiteral("menu_opening_press_filter");

  explicit MenuOpeningPressFilter(QMenu* menu) : QObject(menu) {
    setObjectName(kName);
    menu->installEventFilter(this);
  }
  void opened(QWidget* opener) {
    m_opener = opener;
    m_openedAt = Clock::current().nowMs();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease) {
      return false;
    }
    auto* menu = qobject_cast<QMenu*>(watched);
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (!menu || !m_opener || menu->rect().contains(mouse->position().toPoint())) {
      return false;
    }
    const qint64 since = Clock::current().nowMs() - m_openedAt;
    const bool sameDoubleClick = since >= 0 && since <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const QRect opener(m_opener->mapToGlobal(QPoint(0, 0)), m_opener->size());
    return sameDoubleClick && opener.contains(mouse->globalPosition().toPoint());
  }

 private:
  QPointer<QWidget> m_opener;
  qint64 m_openedAt = 0;
};

void collectTabStops(QWidget* parent, QList<QWidget*>& stops) {
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isWindow()) {
      continue;
    }
    if (widget->focusPolicy() & Qt::TabFocus) {
      stops << widget;
    }
    collectTabStops(widget, stops);
  }
}

a11y::EventListener& eventListener() {
  static a11y::EventListener listener;
  return listener;
}

void send(QAccessibleEvent* event) {
  if (eventListener()) {
    eventListener()(event);
  }
  QAccessible::updateAccessibility(event);
}

void sendStateChange(QWidget* widget, QAccessible::State changed) {
  QAccessibleStateChangeEvent event(widget, changed);
  send(&event);
}

}  // namespace

namespace a11y {

void describe(QWidget* widget, QAccessible::Role role) {
  if (!widget) {
    return;
  }
  installFactory();
  const bool had = widget->property(kRoleProperty).isValid();
  widget->setProperty(kRoleProperty, static_cast<int>(role));
  if (!had) {
    replaceReading<KitAccessible>(widget);
  }
}

void readAsReadOnly(QWidget* widget) {
  if (!widget) {
    return;
  }
  installFactory();
  replaceReading<ReadOnlyTextAccessible>(widget);
}

void readOnlyText(QLabel* label, Qt::FocusPolicy policy) {
  if (!label) {
    return;
  }
  label->setProperty(kReadOnlyTextProperty, true);
  // The keyboard selects; the policy comes after the flags, which set one of their own.
  label->setTextInteractionFlags(label->textInteractionFlags() | Qt::TextSelectableByKeyboard);
  label->setFocusPolicy(policy);
  readAsReadOnly(label);
}

void describeItemView(QAbstractItemView* view, std::function<void(const QModelIndex& index)> open) {
  if (!view) {
    return;
  }
  installFactory();
  delete ItemOpener::of(view);
  new ItemOpener(view, std::move(open));
  if (!view->property(kItemViewProperty).toBool()) {
    view->setProperty(kItemViewProperty, true);
    // An interface Qt made before (a table of cells with "toggle") gives way to the kit's.
    replaceReading<ItemViewAccessible>(view);
  }
}

void describeControlTable(QAbstractItemView* view) {
  if (!view || view->property(kControlTableProperty).toBool()) {
    return;
  }
  installFactory();
  view->setProperty(kControlTableProperty, true);
  // An interface Qt made before (cells only) gives way to the kit's.
  replaceReading<ControlTableAccessible>(view);
}

void setActivation(QWidget* widget, std::function<void()> action) {
  if (!widget) {
    return;
  }
  delete Activation::of(widget);
  new Activation(widget, std::move(action));
}

void setPicture(QWidget* widget, const QString& name) {
  if (!widget) {
    return;
  }
  describe(widget, QAccessible::Graphic);
  widget->setAccessibleName(name);
}

void activateOnEnter(QAbstractButton* button) {
  if (button) {
    button->installEventFilter(EnterActivation::shared());
  }
}

void setLiteralText(QAbstractButton* button, const QString& text) {
  if (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button) || qobject_cast<QCheckBox*>(button) ||
      qobject_cast<QRadioButton*>(button)) {
    // The style draws these with their mnemonic: "&&" draws (and reads) as one "&".
    QString escaped = text;
    button->setText(escaped.replace(QLatin1Char('&'), QStringLiteral("&&")));
    button->setShortcut(QKeySequence());
    return;
  }
  button->setText(text);
  // setText takes the character after "&" as an Alt shortcut ("Finance & Reports": Alt+Space).
  button->setShortcut(QKeySequence());
  if (text.contains(QLatin1Char('&')) && !button->property(kRoleProperty).isValid()) {
    // Qt's own button interface would drop the "&" from the name.
    button->setAccessibleName(text);
  }
}

QString nameFromLabel(const QString& visibleLabel) {
  QString name = visibleLabel.trimmed();
  if (name.endsWith(kRequiredMarker)) {
    name.chop(kRequiredMarker.size());
    name = name.trimmed();
  }
  return name;
}

void labelField(QLabel* label, QWidget* field) {
  if (!label || !field) {
    return;
  }
  label->setBuddy(field);
  const QString visible = label->text().trimmed();
  field->setAccessibleName(nameFromLabel(visible));
  if (visible.endsWith(kRequiredMarker) && field->accessibleDescription().isEmpty()) {
    field->setAccessibleDescription(QStringLiteral("required"));
  }
}

void setSelected(QWidget* widget, bool selected) {
  const QVariant before = widget->property(kSelectedProperty);
  widget->setProperty(kSelectedProperty, selected);
  if (before.isValid() && before.toBool() != selected) {
    QAccessible::State changed;
    changed.selected = true;
    sendStateChange(widget, changed);
  }
}

bool isSelected(const QWidget* widget) { return widget && widget->property(kSelectedProperty).toBool(); }

void takeKeyboardOnPress(QWidget* control) {
  if (control) {
    control->installEventFilter(KeyboardOnPress::shared());
  }
}

bool isSelectable(const QWidget* widget) { return widget && widget->property(kSelectedProperty).isValid(); }

void setExpanded(QWidget* widget, bool expanded) {
  const QVariant before = widget->property(kExpandedProperty);
  widget->setProperty(kExpandedProperty, expanded);
  if (before.isValid() && before.toBool() != expanded) {
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    sendStateChange(widget, changed);
  }
}

void nameChanged(QWidget* widget) {
  QAccessibleEvent event(widget, QAccessible::NameChanged);
  send(&event);
}

void announce(QWidget* widget) {
  nameChanged(widget);
  QAccessibleEvent alert(widget, QAccessible::Alert);
  send(&alert);
}

EventListener setEventListener(EventListener listener) {
  EventListener previous = std::move(eventListener());
  eventListener() = std::move(listener);
  return previous;
}

void hideActionIcon(QAction* action) {
  // The action belongs to the field as well as to the icon button drawn inside it: only the button
  // is decoration, the field itself stays a field.
  for (QObject* shown : action->associatedObjects()) {
    auto* widget = qobject_cast<QWidget*>(shown);
    if (widget && qobject_cast<QLineEdit*>(widget->parentWidget())) {
      setPicture(widget);
    }
  }
}

void popUpMenu(QMenu* menu, QWidget* opener, const QString& name) {
  installFactory();  // the application's reading lists the menu
  menu->setTitle(name);
  menu->setAccessibleName(name);
  if (!menu->testAttribute(Qt::WA_WState_Created)) {
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    menu->setAttribute(Qt::WA_TranslucentBackground);
  }
  QAction* first = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
      first = action;
      break;
    }
  }
  auto* openingPress = static_cast<MenuOpeningPressFilter*>(
      menu->findChild<QObject*>(MenuOpeningPressFilter::kName, Qt::FindDirectChildrenOnly));
  if (!openingPress) {
    openingPress = new MenuOpeningPressFilter(menu);
  }
  openingPress->opened(opener);
  menu->popup(opener->mapToGlobal(QPoint(0, opener->height())), first);
  if (first) {
    menu->setActiveAction(first);
  }
}

void orderTabsAsTree(QWidget* root) {
  QList<QWidget*> stops;
  collectTabStops(root, stops);
  for (qsizetype i = 1; i < stops.size(); ++i) {
    QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
  }
}

namespace {

// Notes, for the whole application, whether its last input was a key or a press of the mouse (or a
// touch, or a pen).
class LastInputWatch : public QObject {
 public:
  using QObject::QObject;
  bool byKey() const { return m_byKey; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        m_byKey = true;
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        m_byKey = false;
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool m_byKey = false;
};

QPointer<LastInputWatch>& lastInputWatch() {
  static QPointer<LastInputWatch> watch;
  return watch;
}

}  // namespace

void noteLastInput() {
  if (!lastInputWatch() && qApp) {
    auto* watch = new LastInputWatch(qApp);
    qApp->installEventFilter(watch);
    lastInputWatch() = watch;
  }
}

bool showsFocusRing(Qt::FocusReason reason) {
  switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
      return true;
    case Qt::MouseFocusReason:
      return false;
    default:
      return lastInputWatch() && lastInputWatch()->byKey();
  }
}

QColor focusRingColor() { return AppTheme::primary; }

void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color.isValid() ? color : focusRingColor(), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), std::max<qreal>(0, radius - 1), std::max<qreal>(0, radius - 1));
  painter.restore();
}

}  // namespace a11y

// ---------------------------------------------------------------------------------------------
// LinkButton

LinkButton::LinkButton(const QString& text, Style style, QWidget* parent) : QAbstractButton(parent), m_style(style) {
  a11y::setLiteralText(this, text);
  setCursor(Qt::PointingHandCursor);
  // Keyboard users reach it with Tab; a click gives it the keyboard too (what it opens gives it back).
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  QFont font = AppTheme::font(m_style.pixelSize, m_style.bold ? QFont::Bold : QFont::Normal);
  font.setPixelSize(m_style.pixelSize);
  setFont(font);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  a11y::describe(this, QAccessible::Link);
  a11y::activateOnEnter(this);
  a11y::takeKeyboardOnPress(this);
}

QSize LinkButton::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(text()) + 8, metrics.height() + 8};
}

void LinkButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont drawn = font();
  drawn.setUnderline(m_style.underline || underMouse());
  painter.setFont(drawn);
  painter.setPen(m_style.color.isValid() ? m_style.color : AppTheme::primary);
  painter.drawText(rect(), Qt::AlignCenter, text());
  if (hasFocus()) {
    a11y::paintFocusRing(painter, rect(), 4);
  }
}

// ---------------------------------------------------------------------------------------------
// TapArea

TapArea::TapArea(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  a11y::describe(this, QAccessible::PushButton);
  a11y::activateOnEnter(this);
  a11y::takeKeyboardOnPress(this);
}

QSize TapArea::sizeHint() const { return layout() ? layout()->totalSizeHint() : QSize(40, 40); }

QSize TapArea::minimumSizeHint() const { return layout() ? layout()->totalMinimumSize() : QSize(0, 0); }

void TapArea::paintBackground(QPainter& painter) {
  QStyleOption option;
  option.initFrom(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void TapArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintBackground(painter);
  if (hasFocus()) {
    a11y::paintFocusRing(painter, rect(), m_ringRadius);
  }
}

}  // namespace velto

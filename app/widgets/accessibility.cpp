#include "widgets/accessibility.h"

#include "core/themes/app_theme.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace velto {

namespace {

constexpr char kRoleProperty[] = "veltoA11yRole";
constexpr char kSelectedProperty[] = "veltoA11ySelected";
constexpr char kExpandedProperty[] = "veltoA11yExpanded";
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

// The kit's interface: role from the widget's property, the name as drawn, button actions, and the
// selected and expanded states.
class KitAccessible : public QAccessibleWidget {
 public:
  explicit KitAccessible(QWidget* widget)
      : QAccessibleWidget(widget, static_cast<QAccessible::Role>(widget->property(kRoleProperty).toInt())) {}

  QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(object()); }
  Activation* activation() const { return Activation::of(object()); }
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
    const QVariant expanded = widget()->property(kExpandedProperty);
    if (expanded.isValid()) {
      state.expandable = true;
      state.expanded = expanded.toBool();
      state.collapsed = !expanded.toBool();
    }
    return state;
  }

  // A control is one object for assistive technology; what it is drawn from stays out of the tree.
  int childCount() const override { return isControl() ? 0 : QAccessibleWidget::childCount(); }
  QAccessibleInterface* child(int index) const override {
    return isControl() ? nullptr : QAccessibleWidget::child(index);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return isControl() ? -1 : QAccessibleWidget::indexOfChild(child);
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    return isControl() ? nullptr : QAccessibleWidget::childAt(x, y);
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

QAccessibleInterface* kitFactory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType() || !object->property(kRoleProperty).isValid()) {
    return nullptr;
  }
  return new KitAccessible(static_cast<QWidget*>(object));
}

void installFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(kitFactory);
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
    // Qt makes and keeps an interface as soon as a widget sends its first accessibility event
    // (setText, setAccessibleName in a constructor): drop one that is not the kit's, so that the
    // next look-up gets it.
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(widget);
    if (existing && !dynamic_cast<KitAccessible*>(existing)) {
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    }
  }
}

void setActivation(QWidget* widget, std::function<void()> action) {
  if (!widget) {
    return;
  }
  delete Activation::of(widget);
  new Activation(widget, std::move(action));
}

void activateOnEnter(QAbstractButton* button) {
  if (button) {
    button->installEventFilter(EnterActivation::shared());
  }
}

void setLiteralText(QAbstractButton* button, const QString& text) {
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

void orderTabsAsTree(QWidget* root) {
  QList<QWidget*> stops;
  collectTabStops(root, stops);
  for (qsizetype i = 1; i < stops.size(); ++i) {
    QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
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
  // Keyboard users reach it with Tab; a click follows the link without leaving a ring behind.
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  QFont font = AppTheme::font(m_style.pixelSize, m_style.bold ? QFont::Bold : QFont::Normal);
  font.setPixelSize(m_style.pixelSize);
  setFont(font);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  a11y::describe(this, QAccessible::Link);
  a11y::activateOnEnter(this);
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

#include "shell/responsive_layout.h"

#include "shell/app_drawer.h"
#include "themes/app_theme.h"
#include "widgets/kit_layout.h"
#include "widgets/responsive_modal_util.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>

namespace velto {

namespace {
// The widget the keys go to: the application's focus, else the window's own (a window that is not
// the active one still hands its keys to the control that last had the focus there).
QWidget* layoutKeyboardWidget(const QWidget* inside) {
  if (QWidget* focused = QApplication::focusWidget()) {
    return focused;
  }
  return inside->window() ? inside->window()->focusWidget() : nullptr;
}
}  // namespace

ResponsiveLayout::ResponsiveLayout(AppContext& context, QWidget* child, std::function<QString()> matchedLocation,
                                   QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("ResponsiveLayout"));
  auto* row = kit::flushRow(this);

  m_drawer = new AppDrawer(context, std::move(matchedLocation), this);
  m_drawer->setFixedWidth(kDrawerWidth);
  row->addWidget(m_drawer);

  auto* divider = new QFrame(this);
  divider->setObjectName(QStringLiteral("ResponsiveLayoutDivider"));
  divider->setFixedWidth(1);
  divider->setProperty("role", QStringLiteral("divider"));
  row->addWidget(divider);

  m_content = new QWidget(this);
  m_content->setObjectName(kContentKey);
  auto* contentLayout = kit::flushColumn(m_content);
  if (child) {
    contentLayout->addWidget(child);
  }
  row->addWidget(m_content, 1);

  for (const QKeySequence& keys : {QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)}) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &ResponsiveLayout::switchPane);
  }
  m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { remember(now); });
}

// The focus moves while the children go: no longer heard from here.
ResponsiveLayout::~ResponsiveLayout() { disconnect(m_focusWatch); }

void ResponsiveLayout::remember(QWidget* now) {
  if (!now || ModalSheet::of(now)) {
    return;
  }
  if (m_drawer->isAncestorOf(now)) {
    m_lastInDrawer = now;
  } else if (m_content->isAncestorOf(now)) {
    m_lastInContent = now;
  }
}

QList<QWidget*> ResponsiveLayout::tabStops(QWidget* pane) const {
  const auto isStop = [pane](QWidget* widget) {
    return widget && pane->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && !ModalSheet::of(widget);
  };
  // The focus chain's order (screens arrange it), then whatever the chain misses in reading order.
  QList<QWidget*> stops;
  QWidget* at = pane->nextInFocusChain();
  for (int guard = 0; at && at != pane && guard < 20000; ++guard, at = at->nextInFocusChain()) {
    if (isStop(at) && !stops.contains(at)) {
      stops << at;
    }
  }
  for (QWidget* widget : pane->findChildren<QWidget*>()) {
    if (isStop(widget) && !stops.contains(widget)) {
      stops << widget;
    }
  }
  return stops;
}

// One ring: the drawer's controls, then the content's.
bool ResponsiveLayout::focusNextPrevChild(bool next) {
  QWidget* focused = layoutKeyboardWidget(this);
  if (!focused || !isAncestorOf(focused) || ModalSheet::of(focused)) {
    return QWidget::focusNextPrevChild(next);
  }
  const QList<QWidget*> ring = tabStops(m_drawer) + tabStops(m_content);
  if (ring.isEmpty()) {
    return QWidget::focusNextPrevChild(next);
  }
  const qsizetype at = ring.indexOf(focused);
  qsizetype to = 0;
  if (at < 0) {
    to = next ? 0 : ring.size() - 1;
  } else {
    to = (at + (next ? 1 : ring.size() - 1)) % ring.size();
  }
  ring.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void ResponsiveLayout::keyPressEvent(QKeyEvent* event) {
  // F6 also where the shortcut is not heard (a window the platform has not made the active one).
  if (event->key() == Qt::Key_F6 && (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
    event->accept();
    switchPane();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ResponsiveLayout::switchPane() {
  QWidget* focused = layoutKeyboardWidget(this);
  if (focused && ModalSheet::of(focused)) {
    return;  // a sheet keeps the keyboard until it closes
  }
  const bool inDrawer = focused && m_drawer->isAncestorOf(focused);
  QWidget* pane = inDrawer ? m_content : m_drawer;
  QWidget* target = inDrawer ? m_lastInContent.data() : m_lastInDrawer.data();
  const QList<QWidget*> stops = tabStops(pane);
  if (!target || !stops.contains(target)) {
    target = nullptr;
    if (!inDrawer) {
      target = m_drawer->tile(m_drawer->selectedLabel());
    }
    if (!target || !stops.contains(target)) {
      target = stops.isEmpty() ? nullptr : stops.first();
    }
  }
  if (target) {
    target->setFocus(Qt::ShortcutFocusReason);
  }
}

}  // namespace velto

/*
 * Assembles the product list pages and runs the three-dot menu button. A page is built from the
 * top down: the bar goes into the page's column, then the scrolled list that takes the remaining
 * height, and later the list's content is swapped as a whole. The menu button keeps its entries
 * and builds a new popup from them on each click; the user's choice leaves through the `chosen`
 * signal.
 */
#include "widgets/catalogue_product_ui.h"
#include "core/utils/money.h"

#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/services/connectivity_guard.h"
#include "core/services/connectivity_service.h"
#include "core/services/pos_mode_service.h"
#include "core/utils/icon_helper.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/icon_button.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"
#include "widgets/vertical_scroll_area.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <cmath>

// The drawings of category and menu icons live in a resource file of their own.

namespace velto::catalogue_ui {

QWidget* titleBar(const QString& title, std::function<void()> onBack, std::vector<QWidget*> trailing, QWidget* parent) {
  kit::TitleBarLook look;
  look.name = QStringLiteral("title_bar");
  look.titleName = QStringLiteral("title");
  look.height = 56;
  // `onBack` is tested here and below before it is moved into the bar, as a moved-from function
  // can no longer tell whether there was an arrow. Without the arrow the left margin grows from 4
  // to 16 px.
  look.margins = QMargins(onBack ? 4 : 16, 0, 12, 0);
  look.titleFont = AppTheme::font(20, QFont::DemiBold);
  look.titleColor = AppTheme::onSurface;
  look.titleTakesRoom = false;
  look.stretchAfterTitle = true;
  look.trailingSpacing = -1;
  IconButton* back = nullptr;
  if (onBack) {
    back = new IconButton(AppIcon::ChevronLeft, AppTheme::onSurface, 24);
    back->setObjectName(QStringLiteral("back_button"));
    back->setAccessibleName(QStringLiteral("Back"));
  }
  const kit::TitleBar bar = kit::titleBar(title, look, back, std::move(onBack), parent);
  for (QWidget* widget : trailing) {
    // From here the bar owns the widget and deletes it along with itself.
    widget->setParent(bar.widget);
    bar.trailing->addWidget(widget);
  }
  return bar.widget;
}

QWidget* centredMessage(const QString& message, const QColor& color, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  auto* label = kit::text(message, 15, QFont::Normal, color, box);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setObjectName(QStringLiteral("message"));
  column->addStretch(1);
  column->addWidget(label);
  column->addStretch(1);
  return box;
}

QVBoxLayout* pageColumn(QWidget* page, QWidget* bar) {
  kit::paintBackground(page, AppTheme::pageWash);
  auto* column = kit::flushColumn(page);
  column->addWidget(bar);
  return column;
}

QScrollArea* addScrolledList(QVBoxLayout* column, const QString& objectName, QWidget* page) {
  auto* list = framelessScrollArea(page);
  list->setObjectName(objectName);
  // With no fill of its own, the viewport does not cover the wash painted on the page.
  list->viewport()->setAutoFillBackground(false);
  column->addWidget(list, 1);
  return list;
}

void replaceListContent(QScrollArea* list, QWidget* content) {
  // Taken out first because setWidget() deletes the widget it replaces at once. The old content
  // may hold the very button whose click led here, so it is deleted only when control is back in
  // the event loop. On the first call there is nothing to take and `old` is null.
  QWidget* old = list->takeWidget();
  list->setWidget(content);
  if (old) {
    old->deleteLater();
  }
}

// The new widget is only a child of `list` at this point. It becomes the scrolled content when the
// caller passes the layout's parent widget to replaceListContent(). The closing stretch is also
// left to the caller, since it has to come after the last card.
QVBoxLayout* cardColumn(QScrollArea* list, const QString& objectName, int spacing) {
  auto* rows = new QWidget(list);
  rows->setObjectName(objectName);
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(16, 12, 16, 16);
  column->setSpacing(spacing);
  return column;
}

void snack(AppContext& context, const QString& message, SnackbarType type) {
  CustomSnackbar::show(&context.snackbarHost, message, type);
}

bool isPosMode() { return PosModeService::instance().isPosMode(); }

QString wholePrice(double price) { return money::wholeRupees(price); }

}  // namespace velto::catalogue_ui

namespace velto {

ActionMenuButton::ActionMenuButton(bool vertical, std::vector<Entry> entries, QWidget* parent)
    : QAbstractButton(parent), m_vertical(vertical), m_entries(std::move(entries)) {
  setObjectName(QStringLiteral("actions_menu"));
  setAccessibleName(QStringLiteral("More actions"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  a11y::describe(this, QAccessible::ButtonMenu);
  a11y::activateOnEnter(this);
  connect(this, &QAbstractButton::clicked, this, &ActionMenuButton::showMenu);
}

// The popup deletes itself on closing, and `m_menu`, a QPointer, then turns null by itself, so
// openMenu() needs no reset.
void ActionMenuButton::showMenu() {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(QStringLiteral("actions_menu_popup"));
  for (const Entry& entry : m_entries) {
    QAction* action = menu->addAction(entry.text);
    // The value travels with the action, so the handler below reads it back without looking up the
    // entry.
    action->setData(entry.value);
    action->setObjectName(entry.value);
  }
  if (m_entries.size() > 0 && m_entries.back().destructive) {
    menu->setStyleSheet(AppTheme::themed(QStringLiteral("QMenu::item:last { color: %error%; }")));
  }
  connect(menu, &QMenu::triggered, this, [this](QAction* action) { Q_EMIT chosen(action->data().toString()); });
  m_menu = menu;
  a11y::popUpMenu(menu, this, accessibleName());
}

void ActionMenuButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (underMouse() || hasFocus()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::withOpacity(AppTheme::onSurface, 0.08));
    painter.drawEllipse(rect().adjusted(2, 2, -2, -2));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(AppTheme::onSurface);
  // Taken from a QRectF for the exact middle: 18 for a side of 36, where the integer
  // QRect::center() gives 17.
  const QPointF centre = QRectF(rect()).center();
  for (int i = -1; i <= 1; ++i) {
    // Centres at -5, 0 and +5 px with a radius of 2 make a row 14 px long.
    const QPointF dot = m_vertical ? centre + QPointF(0, i * 5.0) : centre + QPointF(i * 5.0, 0);
    painter.drawEllipse(dot, 2.0, 2.0);
  }
  if (hasFocus()) {
    a11y::paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0);
  }
}

}  // namespace velto

#include "widgets/list_page.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_text.h"
#include "widgets/primary_button.h"
#include "widgets/vertical_scroll_area.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace velto {

namespace kit {

TitleBar titleBar(const QString& title, const TitleBarLook& look, QAbstractButton* back, std::function<void()> onBack,
                  QWidget* parent) {
  TitleBar bar;
  bar.widget = new QWidget(parent);
  bar.widget->setObjectName(look.name);
  if (look.height > 0) {
    bar.widget->setFixedHeight(look.height);
  }
  if (look.fill) {
    kit::paintBackground(bar.widget, *look.fill);
  }
  if (!look.role.isEmpty()) {
    bar.widget->setAttribute(Qt::WA_StyledBackground, true);
    bar.widget->setProperty("role", look.role);
  }
  bar.row = new QHBoxLayout();
  bar.row->setContentsMargins(look.margins);
  if (look.spacing >= 0) {
    bar.row->setSpacing(look.spacing);
  }
  if (look.divider) {
    auto* column = kit::flushColumn(bar.widget);
    column->addLayout(bar.row);
    auto* line = new QWidget(bar.widget);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setRole(line, QStringLiteral("divider"));
    column->addWidget(line);
  } else {
    bar.widget->setLayout(bar.row);
  }

  if (back) {
    bar.back = back;
    back->setParent(bar.widget);
    if (onBack) {
      QObject::connect(back, &QAbstractButton::clicked, bar.widget, [onBack = std::move(onBack)] { onBack(); });
    }
    bar.row->addWidget(back);
  }
  if (!look.titled) {
    bar.row->addStretch(1);
  } else {
    bar.title = look.titleColor ? kit::text(title, look.titleFont, *look.titleColor, bar.widget)
                                : new QLabel(title, bar.widget);
    if (!look.titleColor) {
      bar.title->setTextFormat(Qt::PlainText);
      bar.title->setFont(look.titleFont);
    }
    if (!look.titleName.isEmpty()) {
      bar.title->setObjectName(look.titleName);
    }
    if (look.speaksTitle) {
      bar.title->setAccessibleName(title);
    }
    if (look.centredTitle) {
      bar.title->setAlignment(Qt::AlignCenter);
    }
    if (look.subtitled) {
      auto* titles = new QVBoxLayout();
      titles->setSpacing(0);
      titles->addWidget(bar.title);
      bar.subtitle = kit::text(QString(), look.subtitleFont, look.subtitleColor, bar.widget);
      titles->addWidget(bar.subtitle);
      bar.row->addLayout(titles, look.titleTakesRoom ? 1 : 0);
    } else {
      bar.row->addWidget(bar.title, look.titleTakesRoom ? 1 : 0);
    }
    if (!look.titleTakesRoom && look.stretchAfterTitle) {
      bar.row->addStretch(1);
    }
  }
  bar.trailing = new QHBoxLayout();
  bar.trailing->setSpacing(look.trailingSpacing);
  bar.row->addLayout(bar.trailing);
  if (look.centredTitle && back) {
    // The balance stays as wide as the back button, so a back button hidden for a while (a page
    // that cannot go back) keeps its room and the title stays centred.
    QSizePolicy policy = back->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    back->setSizePolicy(policy);
    auto* balance = new QWidget(bar.widget);
    balance->setFixedSize(back->sizeHint());
    bar.row->addWidget(balance);
  }
  return bar;
}

TitleBarLook pageBarLook(const QString& name, int height, const QMargins& margins, int titleSize) {
  TitleBarLook look;
  look.name = name;
  look.height = height;
  look.margins = margins;
  look.spacing = -1;
  look.titleFont = AppTheme::font(titleSize, QFont::Bold);
  look.titleColor = AppTheme::onSurface;
  look.speaksTitle = false;
  return look;
}

QToolButton* chevronBack(const QString& name, int iconSize) {
  auto* back = new QToolButton();
  back->setObjectName(name);
  back->setIcon(AppIcons::icon(AppIcon::ChevronLeft, AppTheme::onSurface));
  if (iconSize > 0) {
    back->setIconSize(QSize(iconSize, iconSize));
  }
  back->setAutoRaise(true);
  back->setFocusPolicy(Qt::StrongFocus);
  back->setAccessibleName(QStringLiteral("Back"));
  a11y::activateOnEnter(back);
  return back;
}

QWidget* spinnerView(QWidget* parent, const QString& spokenName, const SpinnerLook& look) {
  auto* view = new QWidget(parent);
  auto* column = new QVBoxLayout(view);
  if (look.margins) {
    column->setContentsMargins(*look.margins);
  }
  auto* spinner = new AppLoadingIndicator(look.color.value_or(AppTheme::primary), look.size, look.strokeWidth, view);
  if (!spokenName.isEmpty()) {
    spinner->setAccessibleName(spokenName);
  }
  const bool alone = !look.top && look.caption.isEmpty();
  if (look.top) {
    column->addSpacing(*look.top);
  } else if (!alone) {
    column->addStretch(1);
  }
  column->addWidget(spinner, 0, alone ? Qt::AlignCenter : Qt::AlignHCenter);
  if (!look.caption.isEmpty()) {
    QLabel* caption = kit::text(look.caption, AppTheme::font(14), AppTheme::mutedText, view);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
  }
  if (!alone) {
    column->addStretch(1);
  }
  return view;
}

namespace {

// What a screen reader reads of `view`: the texts of its words and named parts that show, one
// sentence after another; "Loading…" for a spinner without a name.
QString listPageSpokenView(QWidget* view) {
  QStringList parts;
  bool spinner = false;
  for (QWidget* part : view->findChildren<QWidget*>()) {
    if (!part->isVisible()) {
      continue;
    }
    spinner = spinner || qobject_cast<AppLoadingIndicator*>(part);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(part);
    const QString text = node ? node->text(QAccessible::Name).simplified() : QString();
    if (!text.isEmpty() && !parts.contains(text)) {
      parts << text;
    }
  }
  if (parts.isEmpty() && spinner) {
    return QStringLiteral("Loading…");
  }
  QString spoken;
  for (const QString& part : std::as_const(parts)) {
    if (!spoken.isEmpty()) {
      spoken += spoken.back().isPunct() ? QStringLiteral(" ") : QStringLiteral(". ");  // a stop between
    }
    spoken += part;
  }
  return spoken;
}

}  // namespace

bool letGoOfKeyboard(QWidget* leaving) {
  QWidget* focused = QApplication::focusWidget();
  if (!leaving || !focused || (focused != leaving && !leaving->isAncestorOf(focused))) {
    return false;
  }
  focused->clearFocus();
  return true;
}

QWidget* firstTabStop(QWidget* view, QWidget* from) {
  QWidget* at = from->nextInFocusChain();
  for (int guard = 0; at && at != from && guard < 20000; ++guard, at = at->nextInFocusChain()) {
    if (view->isAncestorOf(at) && (at->focusPolicy() & Qt::TabFocus) && at->isVisible() && at->isEnabled() &&
        !at->focusProxy()) {
      return at;
    }
  }
  return nullptr;
}

void giveKeyboard(QWidget* view, QWidget* holder) {
  if (QWidget* first = firstTabStop(view, holder)) {
    first->setFocus(Qt::OtherFocusReason);
    return;
  }
  // None: the holder, named first, so that the move says what shows.
  holder->setAccessibleName(listPageSpokenView(view));
  holder->setFocus(Qt::OtherFocusReason);
}

}  // namespace kit

namespace {
constexpr int kListPageActionInset = 24;  // the floating action from the page's corner
}  // namespace

namespace {

// The surface under the rows. It paints its own fill: a palette set in code is put back to the one
// the style sheet saw when a screen is polished again (moved into the navigator, say).
class RowSurface : public QWidget {
 public:
  explicit RowSurface(QWidget* parent) : QWidget(parent) {}
  void setFill(const QColor& colour) {
    m_fill = colour;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), m_fill);
  }

 private:
  QColor m_fill = Qt::white;
};

// Places the list page's floating action again whenever it is shown or changes size.
class ActionPlacer : public QObject {
 public:
  ActionPlacer(QObject* parent, std::function<void()> place) : QObject(parent), m_place(std::move(place)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Resize) {
      m_place();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> m_place;
};

// Whether Tab can bring the keyboard to the widget once its row is shown (rows not shown yet count;
// a widget hidden on purpose does not).
bool listPageTakesKeyboard(QWidget* widget) {
  const bool hiddenOnPurpose = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
  return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !hiddenOnPurpose;
}

// What a screen reader reads for the widget (its accessible name, or a button's text).
QString listPageSpokenName(QWidget* widget) {
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
  return node ? node->text(QAccessible::Name) : QString();
}

// The widget (a row, or a control on one) that takes the keyboard and reads `name`.
QWidget* listPageNamedControl(const QList<QWidget*>& rows, const QString& name) {
  if (name.isEmpty()) {
    return nullptr;
  }
  for (QWidget* row : rows) {
    QList<QWidget*> candidates{row};
    candidates << row->findChildren<QWidget*>();
    for (QWidget* candidate : candidates) {
      if (listPageTakesKeyboard(candidate) && listPageSpokenName(candidate) == name) {
        return candidate;
      }
    }
  }
  return nullptr;
}

// The row's first control that takes the keyboard, the row itself coming last.
QWidget* listPageFirstControl(QWidget* row) {
  for (QWidget* child : row->findChildren<QWidget*>()) {
    if (listPageTakesKeyboard(child)) {
      return child;
    }
  }
  return listPageTakesKeyboard(row) ? row : nullptr;
}

}  // namespace

ListPage::ListPage(const QString& name, QWidget* parent) : QWidget(parent) {
  setObjectName(name + QStringLiteral("_page"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_stack = new QStackedWidget(this);
  column->addWidget(m_stack);

  m_blank = new QWidget(m_stack);
  m_stack->addWidget(m_blank);

  m_loading = kit::spinnerView(m_stack);
  m_loading->setObjectName(name + QStringLiteral("_loading"));
  m_spinner = m_loading->findChild<AppLoadingIndicator*>();
  m_stack->addWidget(m_loading);

  m_scroll = framelessScrollArea(m_stack);
  m_scroll->setObjectName(name + QStringLiteral("_scroll"));
  m_rows = new RowSurface(m_scroll);
  m_rowColumn = new QVBoxLayout(m_rows);
  m_rowColumn->setContentsMargins(m_listMargins);
  m_rowColumn->setSpacing(12);
  m_rowColumn->addStretch(1);
  m_scroll->setWidget(m_rows);
  m_stack->addWidget(m_scroll);

  m_empty = new QWidget(m_stack);
  m_emptyColumn = new QVBoxLayout(m_empty);
  m_stack->addWidget(m_empty);

  m_content = new QWidget(m_stack);
  m_contentColumn = new QVBoxLayout(m_content);
  m_contentColumn->setContentsMargins(0, 0, 0, 0);
  m_stack->addWidget(m_content);

  m_failure = new QWidget(m_stack);
  auto* failure = new QVBoxLayout(m_failure);
  failure->setContentsMargins(24, 24, 24, 24);
  failure->addStretch(1);
  m_message = kit::text(QString(), 15, QFont::Normal, AppTheme::error, m_failure);
  m_message->setObjectName(name + QStringLiteral("_error"));
  m_message->setWordWrap(true);
  m_message->setAlignment(Qt::AlignCenter);
  failure->addWidget(m_message);  // the page's width: a long message wraps and shows whole
  PrimaryButton::Options retry;
  retry.width = 120;
  retry.height = 40;
  retry.onPressed = [this] { Q_EMIT retryRequested(); };
  m_retry = new PrimaryButton(QStringLiteral("Retry"), retry, m_failure);
  m_retry->setObjectName(name + QStringLiteral("_retry"));
  failure->addWidget(m_retry, 0, Qt::AlignHCenter);
  failure->addStretch(1);
  m_stack->addWidget(m_failure);

  // F5 anywhere in the screen the page is part of (its search field too), not only in the list.
  auto* refreshKey = new QShortcut(QKeySequence::Refresh, parent ? parent : this);
  refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(refreshKey, &QShortcut::activated, this, &ListPage::refreshRequested);
  m_stack->setCurrentWidget(m_blank);
}

void ListPage::setEmptyContent(QWidget* content, Qt::Alignment alignment) {
  content->setParent(m_empty);
  const int count = m_emptyColumn->count();
  if (count > 0 && m_emptyColumn->itemAt(count - 1)->spacerItem()) {
    m_emptyColumn->insertWidget(count - 1, content);  // top-aligned: above the stretch already there
    return;
  }
  m_emptyColumn->addWidget(content);
  m_emptyOnTop = alignment.testFlag(Qt::AlignTop);
  if (m_emptyOnTop) {
    m_emptyColumn->setContentsMargins(m_listMargins.left(), m_listMargins.top(), m_listMargins.right(), 0);
    m_emptyColumn->addStretch(1);
  }
}

void ListPage::setContent(QWidget* content) {
  content->setParent(m_content);
  m_contentColumn->addWidget(content);
}

void ListPage::setFloatingAction(QWidget* action) {
  m_action = action;
  action->setParent(this);
  action->installEventFilter(new ActionPlacer(action, [this] { placeAction(); }));
  placeAction();
  if (!m_focusWatch) {
    m_focusWatch =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepClearOfAction(now); });
  }
}

void ListPage::setListSpacing(const QMargins& margins, int spacing) {
  m_listMargins = margins;
  m_rowColumn->setSpacing(spacing);
  if (m_emptyOnTop) {
    m_emptyColumn->setContentsMargins(margins.left(), margins.top(), margins.right(), 0);
  }
  placeAction();
}

void ListPage::setListFill(const QColor& colour) { static_cast<RowSurface*>(m_rows)->setFill(colour); }

void ListPage::setLoadingName(const QString& name) { m_spinner->setAccessibleName(name); }

void ListPage::setLoadingColor(const QColor& colour) { m_spinner->setColor(colour); }

void ListPage::setLoadingLook(const kit::SpinnerLook& look) {
  QWidget* view = kit::spinnerView(m_stack, m_spinner->accessibleName(), look);
  view->setObjectName(m_loading->objectName());
  m_stack->insertWidget(m_stack->indexOf(m_loading), view);
  if (m_view == View::Loading) {
    m_stack->setCurrentWidget(view);
  }
  delete m_loading;
  m_loading = view;
  m_spinner = view->findChild<AppLoadingIndicator*>();
}

void ListPage::setLoadingContent(QWidget* content) {
  m_spinner->hide();
  content->setParent(m_loading);
  m_loading->layout()->addWidget(content);
}

void ListPage::setBlankContent(QWidget* content) {
  if (!m_blankColumn) {
    m_blankColumn = new QVBoxLayout(m_blank);
    m_blankColumn->setContentsMargins(0, 0, 0, 0);
  }
  content->setParent(m_blank);
  m_blankColumn->addWidget(content);
}

void ListPage::setFailureContent(QWidget* content, QLabel* message, QAbstractButton* retry) {
  content->setParent(m_stack);
  m_stack->addWidget(content);
  m_failureContent = content;
  m_failureMessage = message;
  if (m_view == View::Failure) {
    switchTo(View::Failure, content);
  }
  if (retry) {
    connect(retry, &QAbstractButton::clicked, this, &ListPage::retryRequested);
  }
}

void ListPage::setRetryText(const QString& text) { m_retry->setText(text); }

void ListPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeAction();
}

int ListPage::actionRoom() const {
  return m_action && !m_action->isHidden() ? m_action->height() + 2 * kListPageActionInset : 0;
}

void ListPage::placeAction() {
  // Room under the last row for the floating action, so that no row has to end under it.
  QMargins margins = m_listMargins;
  margins.setBottom(std::max(margins.bottom(), actionRoom()));
  if (m_rowColumn->contentsMargins() != margins) {
    m_rowColumn->setContentsMargins(margins);
  }
  if (m_action) {
    m_action->move(width() - m_action->width() - kListPageActionInset,
                   height() - m_action->height() - kListPageActionInset);
    m_action->raise();
  }
}

void ListPage::keepClearOfAction(QWidget* focused) {
  // A control the keyboard reaches is scrolled up out of the strip the floating action covers.
  if (!focused || !m_rows->isAncestorOf(focused) || actionRoom() == 0 || m_view != View::List) {
    return;
  }
  scrollAbove(m_scroll, focused, m_scroll->viewport()->height() - actionRoom());
}

void ListPage::focusInEvent(QFocusEvent* event) {
  // Back from another window or a menu (the view may have changed meanwhile): read as what it shows
  // now. A view with nothing to read (the blank moment before the rows) keeps the name it had.
  const QString spoken = kit::listPageSpokenView(m_stack->currentWidget());
  if (!spoken.isEmpty() && spoken != accessibleName()) {
    setAccessibleName(spoken);
  }
  QWidget::focusInEvent(event);
}

void ListPage::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // Read as what it shows only while it has the keyboard. The keyboard that goes to another window
  // or into a menu comes back to the page: the page stays named till then.
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
    setAccessibleName(QString());
  }
}

bool ListPage::letGoOfKeyboard(const QList<QWidget*>& hiding) {
  if (kit::letGoOfKeyboard(hasFocus() ? this : nullptr)) {
    return true;
  }
  return std::any_of(hiding.begin(), hiding.end(), [](QWidget* part) { return kit::letGoOfKeyboard(part); });
}

void ListPage::takeKeyboard() { kit::giveKeyboard(m_stack->currentWidget(), this); }

void ListPage::switchTo(View view, QWidget* page) {
  m_view = view;
  QWidget* leaving = m_stack->currentWidget();
  if (leaving == page) {
    return;
  }
  if (leaving == m_scroll) {
    m_heldRow = rowWithKeyboard();
  }
  // The keyboard may wait on the page itself (through the spinner of a list read again): it is let go
  // of only once the new view shows. A view with nothing to read (the blank one, a moment before the
  // rows) leaves it there, named as it was ("Loading…"): named after that view, the page would be
  // read as nothing.
  const bool onPage = hasFocus();
  const bool keyboard = onPage || letGoOfKeyboard({leaving});
  m_stack->setCurrentWidget(page);
  if (onPage && !kit::firstTabStop(page, this) && kit::listPageSpokenView(page).isEmpty()) {
    return;
  }
  if (keyboard) {
    kit::letGoOfKeyboard(onPage ? this : nullptr);
    takeKeyboard();
  }
}

void ListPage::showBlank() { switchTo(View::Blank, m_blank); }

void ListPage::showLoading() { switchTo(View::Loading, m_loading); }

void ListPage::showContent() { switchTo(View::Content, m_content); }

void ListPage::showContent(QWidget* content) {
  showOnly(m_contentColumn, content);
  showContent();
}

void ListPage::showEmpty() { switchTo(View::Empty, m_empty); }

void ListPage::showEmpty(QWidget* content) {
  showOnly(m_emptyColumn, content);
  showEmpty();
}

void ListPage::showOnly(QLayout* column, QWidget* content) {
  QList<QWidget*> others;
  bool changes = content->isHidden();
  for (int i = 0; i < column->count(); ++i) {
    if (QWidget* given = column->itemAt(i)->widget(); given && given != content) {
      others << given;
      changes = changes || given->isVisible();
    }
  }
  // The keyboard moves only with a change of what shows now; a view that is not shown keeps it out.
  const bool keyboard = changes && column->parentWidget() == m_stack->currentWidget() && letGoOfKeyboard(others);
  for (QWidget* other : std::as_const(others)) {
    other->hide();
  }
  content->show();
  if (keyboard) {
    takeKeyboard();
  }
}

void ListPage::showFailure(const QString& message) {
  m_message->setText(message);
  if (m_failureMessage) {
    m_failureMessage->setText(message);
  }
  switchTo(View::Failure, m_failureContent ? m_failureContent : m_failure);
}

ListPage::KeyboardRow ListPage::rowWithKeyboard() const {
  // Where the keyboard is, when it is on a row: that row's place, its name and the name of the
  // control on it (the row itself or one of its buttons).
  KeyboardRow at;
  const QList<QWidget*> shown = rows();
  QWidget* focused = QApplication::focusWidget();
  if (!focused || !m_rows->isAncestorOf(focused)) {
    return at;
  }
  for (qsizetype i = 0; i < shown.size(); ++i) {
    if (shown.at(i) == focused || shown.at(i)->isAncestorOf(focused)) {
      at.place = i;
    }
  }
  if (at.place >= 0) {
    at.rowName = listPageSpokenName(shown.at(at.place));
    at.controlName = listPageSpokenName(focused);
    at.onRow = shown.at(at.place) == focused;
  }
  return at;
}

void ListPage::showRows(const QList<QWidget*>& rows) {
  const QList<QWidget*> old = this->rows();
  KeyboardRow kept = rowWithKeyboard();
  // The keyboard waited on the page while a passing view showed (the spinner of a list read again
  // after a change): it goes back to the row it left, among the new ones.
  if (kept.place < 0 && hasFocus()) {
    kept = m_heldRow;
  }
  m_heldRow = {};
  const qsizetype focusedRow = kept.place;
  const QString& rowName = kept.rowName;
  const QString& controlName = kept.controlName;

  while (m_rowColumn->count() > 1) {
    delete m_rowColumn->takeAt(0);
  }
  // The rows that go are hidden before the list shows again: shown with it, one of them would be
  // given the keyboard, and hiding it after would send the keyboard out of the page. The keyboard on
  // one of them is let go of first, and given below to the new rows or to the page.
  bool keyboardOnOld = false;
  for (QWidget* row : old) {
    if (!rows.contains(row)) {
      keyboardOnOld = kit::letGoOfKeyboard(row) || keyboardOnOld;
      row->hide();
      row->deleteLater();
    }
  }
  int at = 0;
  for (QWidget* row : rows) {
    m_rowColumn->insertWidget(at++, row);
  }
  if (rows.isEmpty()) {
    switchTo(View::Empty, m_empty);
  } else {
    switchTo(View::List, m_scroll);
  }

  // The keyboard goes to the same control on the same row of the new ones.
  if (focusedRow >= 0 && !rows.isEmpty()) {
    // The row: the one of the same name; else the one row holding a control of the focused one's
    // name (controls of every row may share a name, "Member actions"); else the one at its place.
    QWidget* row = nullptr;
    QList<QWidget*> holding;
    for (QWidget* candidate : rows) {
      if (!row && !rowName.isEmpty() && listPageSpokenName(candidate) == rowName) {
        row = candidate;
      }
      if (listPageNamedControl({candidate}, controlName)) {
        holding << candidate;
      }
    }
    if (!row && holding.size() == 1) {
      row = holding.constFirst();
    }
    if (!row) {
      row = rows.at(std::min(focusedRow, rows.size() - 1));
    }
    QWidget* target = listPageNamedControl({row}, controlName);
    if (!target) {
      target = kept.onRow && listPageTakesKeyboard(row) ? row : listPageFirstControl(row);
    }
    if (target) {
      for (QWidget* up = target; up && up != m_rows; up = up->parentWidget()) {
        up->show();
      }
      target->setFocus(Qt::OtherFocusReason);
      m_scroll->ensureWidgetVisible(target);
    }
  }
  // No such control (or no rows): the first control of what shows now, else the page read as it. The
  // new rows show at once for that (the layout would show them only at the next turn).
  if (keyboardOnOld && !QApplication::focusWidget()) {
    for (QWidget* row : rows) {
      if (!(row->isHidden() && row->testAttribute(Qt::WA_WState_ExplicitShowHide))) {
        row->show();
      }
    }
    takeKeyboard();
  }
}

QList<QWidget*> ListPage::rows() const {
  QList<QWidget*> shown;
  for (int i = 0; i < m_rowColumn->count() - 1; ++i) {
    if (QWidget* row = m_rowColumn->itemAt(i)->widget()) {
      shown.append(row);
    }
  }
  return shown;
}

QString ListPage::failureText() const { return m_view == View::Failure ? m_message->text() : QString(); }

}  // namespace velto

#include "widgets/responsive_modal_util.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/kit_layout.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr char kNavigatorProperty[] = "veltoNavigator";
constexpr int kInsetX = 40;  // free space kept around the panel
constexpr int kInsetY = 24;
constexpr int kMinWidth = 280;

QPainterPath shapePath(const QRectF& r, const ModalShape& s) {
  QPainterPath path;
  path.moveTo(r.left() + s.topLeft, r.top());
  path.lineTo(r.right() - s.topRight, r.top());
  path.arcTo(QRectF(r.right() - 2 * s.topRight, r.top(), 2 * s.topRight, 2 * s.topRight), 90, -90);
  path.lineTo(r.right(), r.bottom() - s.bottomRight);
  path.arcTo(
      QRectF(r.right() - 2 * s.bottomRight, r.bottom() - 2 * s.bottomRight, 2 * s.bottomRight, 2 * s.bottomRight), 0,
      -90);
  path.lineTo(r.left() + s.bottomLeft, r.bottom());
  path.arcTo(QRectF(r.left(), r.bottom() - 2 * s.bottomLeft, 2 * s.bottomLeft, 2 * s.bottomLeft), 270, -90);
  path.lineTo(r.left(), r.top() + s.topLeft);
  path.arcTo(QRectF(r.left(), r.top(), 2 * s.topLeft, 2 * s.topLeft), 180, -90);
  path.closeSubpath();
  return path;
}

// The panel's surface: painted with the sheet's colour and outline.
class ModalPanel : public QWidget {
 public:
  ModalPanel(const ModalSheet::Options* options, QWidget* parent) : QWidget(parent), m_options(options) {
    setObjectName(QStringLiteral("modalPanel"));
    kit::flushColumn(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (m_options->backgroundColor.alpha() == 0) {
      return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shapePath(QRectF(rect()), m_options->shape), m_options->backgroundColor);
  }

 private:
  const ModalSheet::Options* m_options;
};

// A stacked widget shows assistive technology its pages only: a sheet over one is placed beside it,
// in its parent, so that it is in the tree.
QWidget* sheetParentFor(QWidget* host) {
  if (qobject_cast<QStackedWidget*>(host) && host->parentWidget()) {
    return host->parentWidget();
  }
  return host;
}

// A field to type into: where a sheet's keyboard goes first.
bool isSheetTypingField(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// The widget a sheet covers, kept beside the sheet.
class SheetHost : public QObject {
 public:
  SheetHost(QWidget* host, QObject* sheet) : QObject(sheet), widget(host) {
    setObjectName(QStringLiteral("modalSheetHost"));
  }
  static QWidget* of(const QWidget* sheet) {
    auto* found = sheet->findChild<SheetHost*>(QStringLiteral("modalSheetHost"), Qt::FindDirectChildrenOnly);
    return found ? found->widget.data() : nullptr;
  }
  QPointer<QWidget> widget;
};

}  // namespace

ModalSheet::ModalSheet(QWidget* host, Options options) : QDialog(sheetParentFor(host)), m_options(std::move(options)) {
  new SheetHost(host, this);
  setWindowFlags(Qt::Widget);
  setObjectName(QStringLiteral("modalSheet"));
  setAttribute(Qt::WA_StyledBackground, false);
  setAutoFillBackground(false);
  m_panel = new ModalPanel(&m_options, this);
  a11y::describe(this, QAccessible::Dialog);
  if (host) {
    host->installEventFilter(this);
    setGeometry(QRect(host->mapTo(parentWidget(), QPoint(0, 0)), host->size()));
    if (host != parentWidget()) {
      // Goes with the widget it covers, as a child of it would.
      connect(host, &QObject::destroyed, this, [this] {
        hide();
        deleteLater();
      });
    }
  }
}

void ModalSheet::setContent(QWidget* content) {
  if (m_content) {
    m_content->deleteLater();
  }
  m_content = content;
  if (content) {
    m_panel->layout()->addWidget(content);
    // Content that changes its size while open (an error shown under a field) is laid out again.
    content->installEventFilter(this);
  }
  relayout();
}

void ModalSheet::relayout() {
  QWidget* host = SheetHost::of(this);
  if (host && parentWidget()) {
    setGeometry(QRect(host->mapTo(parentWidget(), QPoint(0, 0)), host->size()));
  }
  const int availableWidth = std::max(0, width() - 2 * kInsetX);
  const int availableHeight = std::max(0, height() - 2 * kInsetY);
  const int widthLimit = std::min({m_options.maxWidth, availableWidth});
  int panelWidth = widthLimit;
  int panelHeight = 0;
  if (m_content) {
    const QSizePolicy policy = m_content->sizePolicy();
    const QSize hint = m_content->sizeHint().expandedTo(m_content->minimumSizeHint());
    if (!(policy.horizontalPolicy() & QSizePolicy::ExpandFlag)) {
      panelWidth = std::clamp(hint.width(), std::min(kMinWidth, widthLimit), widthLimit);
    }
    panelWidth = std::min(panelWidth, m_content->maximumWidth());
    // Never narrower than the content can be laid out (its own minimum width included), or its
    // right part would be cut: within the room there is.
    if (QLayout* layout = m_panel->layout()) {
      panelWidth = std::max(panelWidth, std::min(layout->minimumSize().width(), availableWidth));
    }
    panelHeight = m_content->hasHeightForWidth() ? m_content->heightForWidth(panelWidth) : hint.height();
    if (panelHeight < 0) {
      panelHeight = hint.height();
    }
    // A content given a height of its own (a picker sheet's panel) keeps it when words it wraps ask
    // for less: what it centres in that height would stand below the panel's edge.
    panelHeight = std::max(panelHeight, m_content->minimumHeight());
    panelHeight = std::min({panelHeight, m_content->maximumHeight(), m_options.maxHeight, availableHeight});
  }
  m_panel->setGeometry((width() - panelWidth) / 2, (height() - panelHeight) / 2, panelWidth, panelHeight);
  update();
  // Choices drawn after the sheet opened (they were loading): the keyboard, still on the header
  // action the sheet gave it for want of them, goes to the chosen one (else the first).
  if (isVisible() && m_placedFocus && QApplication::focusWidget() == m_placedFocus) {
    focusFirstControl();
  }
}

ModalSheet* ModalSheet::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* sheet = qobject_cast<ModalSheet*>(const_cast<QWidget*>(w))) {
      return sheet;
    }
  }
  return nullptr;
}

void ModalSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::scrim);
}

void ModalSheet::mousePressEvent(QMouseEvent* event) {
  m_doubleClick.pressed(event);
  if (m_options.barrierDismissible && !m_panel->geometry().contains(event->position().toPoint())) {
    pop();
    return;
  }
  QDialog::mousePressEvent(event);
}

void ModalSheet::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!m_doubleClick.continuesPress(event)) {
    event->accept();
    return;
  }
  QDialog::mouseDoubleClickEvent(event);
}

bool ModalSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched && watched == SheetHost::of(this) && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    relayout();
  } else if (watched && watched == m_content && event->type() == QEvent::LayoutRequest && isVisible()) {
    QMetaObject::invokeMethod(this, &ModalSheet::relayout, Qt::QueuedConnection);
  }
  return QDialog::eventFilter(watched, event);
}

QString ModalSheet::title() const {
  if (!accessibleName().isEmpty()) {
    return accessibleName();
  }
  if (!m_content) {
    return {};
  }
  if (!m_content->windowTitle().isEmpty()) {
    return m_content->windowTitle();
  }
  if (!m_content->accessibleName().isEmpty()) {
    return m_content->accessibleName();
  }
  // A sheet that draws its own header: the title label it shows, else its first text (the heading).
  for (const QString& name : {QStringLiteral("sheetTitle"), QStringLiteral("title"), QStringLiteral("page_title")}) {
    if (auto* label = m_content->findChild<QLabel*>(name); label && !label->text().isEmpty()) {
      return label->text();
    }
  }
  for (const QLabel* label : m_content->findChildren<QLabel*>()) {
    if (!label->text().trimmed().isEmpty() && label->pixmap().isNull()) {
      return label->text().trimmed();
    }
  }
  return {};
}

QList<QWidget*> ModalSheet::tabStops() const {
  const auto isStop = [this](QWidget* widget) {
    return widget != m_panel && m_panel->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
  };
  // The focus chain's order (screens arrange it), then whatever the chain misses in reading order.
  QList<QWidget*> stops;
  QWidget* at = m_panel->nextInFocusChain();
  for (int guard = 0; at && at != m_panel && guard < 10000; ++guard, at = at->nextInFocusChain()) {
    if (isStop(at) && !stops.contains(at)) {
      stops << at;
    }
  }
  for (QWidget* widget : m_panel->findChildren<QWidget*>()) {
    if (isStop(widget) && !stops.contains(widget)) {
      stops << widget;
    }
  }
  return stops;
}

void ModalSheet::focusFirstControl() {
  const QList<QWidget*> stops = tabStops();
  QWidget* first = nullptr;
  // A field to type into first; else, in a sheet of choices, the chosen one (else the first choice),
  // not a header action before them ("Close", "Clear all"); else the first control that does not
  // just close the sheet.
  for (QWidget* stop : stops) {
    if (isSheetTypingField(stop)) {
      first = stop;
      break;
    }
  }
  QWidget* firstChoice = nullptr;
  for (qsizetype i = 0; !first && i < stops.size(); ++i) {
    if (a11y::isSelected(stops.at(i))) {
      first = stops.at(i);
    } else if (!firstChoice && a11y::isSelectable(stops.at(i))) {
      firstChoice = stops.at(i);
    }
  }
  if (!first) {
    first = firstChoice;
  }
  for (qsizetype i = 0; !first && i < stops.size(); ++i) {
    if (stops.at(i)->objectName() != QStringLiteral("closeButton")) {
      first = stops.at(i);
    }
  }
  if (!first && !stops.isEmpty()) {
    first = stops.first();
  }
  (first ? first : m_panel)->setFocus(Qt::TabFocusReason);
  m_placedFocus = first && !a11y::isSelectable(first) && !isSheetTypingField(first) ? first : nullptr;
}

void ModalSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  raise();
  relayout();
  if (!m_opener) {
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != this && !isAncestorOf(focused)) {
      m_opener = focused;
      m_openerParent = focused->parentWidget();
      m_openerName = focused->objectName();
    }
  }
  const QString name = title();
  if (!name.isEmpty()) {
    setAccessibleName(name);
    setWindowTitle(name);
  }
  QWidget* wanted = focusWidget();
  if (wanted && m_panel->isAncestorOf(wanted) && wanted->isVisible() && wanted->isEnabled()) {
    wanted->setFocus(Qt::OtherFocusReason);
  } else {
    focusFirstControl();
  }
}

void ModalSheet::hideEvent(QHideEvent* event) {
  // Back to the widget that opened the sheet, before Qt moves the focus on along the window's chain.
  QWidget* focused = QApplication::focusWidget();
  QWidget* opener = openerToFocus();
  if (opener && (!focused || isAncestorOf(focused))) {
    opener->setFocus(Qt::OtherFocusReason);
  }
  QDialog::hideEvent(event);
}

QWidget* ModalSheet::openerToFocus() const {
  const auto canFocus = [](const QWidget* widget) { return widget && widget->isVisible() && widget->isEnabled(); };
  if (canFocus(m_opener)) {
    return m_opener;
  }
  // The screen built its content again while the sheet was open: the old opener is deleted (or
  // hidden, waiting for deletion) and a new widget of the same name stands in its place.
  if (!m_openerParent || m_openerName.isEmpty()) {
    return nullptr;
  }
  for (QWidget* candidate : m_openerParent->findChildren<QWidget*>(m_openerName, Qt::FindDirectChildrenOnly)) {
    if (candidate != m_opener && canFocus(candidate)) {
      return candidate;
    }
  }
  return nullptr;
}

// Tab and Shift+Tab cycle through the sheet's controls and never leave it while it shows.
bool ModalSheet::focusNextPrevChild(bool next) {
  if (!isVisible()) {
    return QDialog::focusNextPrevChild(next);
  }
  m_placedFocus = nullptr;  // the user moves the keyboard from here on
  const QList<QWidget*> stops = tabStops();
  if (stops.isEmpty()) {
    return true;
  }
  const qsizetype at = stops.indexOf(QApplication::focusWidget());
  qsizetype to = 0;
  if (at < 0) {
    to = next ? 0 : stops.size() - 1;
  } else {
    to = (at + (next ? 1 : stops.size() - 1)) % stops.size();
  }
  stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void ResponsiveModalUtil::setNavigatorHost(QWidget* widget, bool isNavigator) {
  widget->setProperty(kNavigatorProperty, isNavigator);
}

QWidget* ResponsiveModalUtil::navigatorFor(QWidget* context) {
  for (QWidget* w = context; w; w = w->parentWidget()) {
    if (w->property(kNavigatorProperty).toBool()) {
      return w;
    }
    if (w->isWindow()) {
      return w;
    }
  }
  return context;
}

int ModalSheet::closeSheetsOf(QWidget* page) {
  if (!page) {
    return 0;
  }
  QList<QPointer<ModalSheet>> open;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    for (ModalSheet* sheet : top->findChildren<ModalSheet*>()) {
      if (sheet->isVisible()) {
        open << sheet;
      }
    }
  }
  // Sheets of the page first, then sheets opened from those, until none is left to add.
  QList<QPointer<ModalSheet>> closing;
  const auto inside = [](QWidget* container, QWidget* widget) {
    return widget && (widget == container || container->isAncestorOf(widget));
  };
  for (bool added = true; added;) {
    added = false;
    for (const QPointer<ModalSheet>& sheet : open) {
      if (!sheet || closing.contains(sheet)) {
        continue;
      }
      bool owned = inside(page, sheet->owner());
      for (const QPointer<ModalSheet>& outer : closing) {
        owned = owned || (outer && inside(outer, sheet->owner()));
      }
      if (owned) {
        closing << sheet;
        added = true;
      }
    }
  }
  int closed = 0;
  // The last opened first, so that each gives the focus back to what is still there.
  for (qsizetype i = closing.size() - 1; i >= 0; --i) {
    if (closing.at(i) && closing.at(i)->isVisible()) {
      closing.at(i)->pop();
      ++closed;
    }
  }
  return closed;
}

ModalSheet* ResponsiveModalUtil::open(QWidget* context, QWidget* content, Options options, bool useRootNavigator) {
  QWidget* host = useRootNavigator && context ? context->window() : navigatorFor(context);
  auto* sheet = new ModalSheet(host, std::move(options));
  sheet->setOwner(context);
  sheet->setContent(content);
  QObject::connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
  // A child overlay: the barrier makes it modal, so it is shown rather than opened as a window.
  sheet->show();
  return sheet;
}

}  // namespace velto

#include "widgets/responsive_modal_util.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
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
  path.arcTo(QRectF(r.right() - 2 * s.bottomRight, r.bottom() - 2 * s.bottomRight, 2 * s.bottomRight, 2 * s.bottomRight),
             0, -90);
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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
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

}  // namespace

ModalSheet::ModalSheet(QWidget* host, Options options) : QDialog(host), m_options(std::move(options)) {
  setWindowFlags(Qt::Widget);
  setObjectName(QStringLiteral("modalSheet"));
  setAttribute(Qt::WA_StyledBackground, false);
  setAutoFillBackground(false);
  m_panel = new ModalPanel(&m_options, this);
  if (host) {
    host->installEventFilter(this);
    setGeometry(host->rect());
  }
}

ModalSheet::~ModalSheet() {
  m_destroying = true;
  if (isVisible()) {
    // A host that goes away takes its open sheets with it: their awaiting callers resume empty.
    m_result.reset();
    Q_EMIT finished(QDialog::Rejected);
  }
}

void ModalSheet::setContent(QWidget* content) {
  if (m_content) {
    m_content->deleteLater();
  }
  m_content = content;
  if (content) {
    m_panel->layout()->addWidget(content);
  }
  relayout();
}

void ModalSheet::relayout() {
  if (QWidget* host = parentWidget()) {
    setGeometry(host->rect());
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
    panelHeight = m_content->hasHeightForWidth() ? m_content->heightForWidth(panelWidth) : hint.height();
    if (panelHeight < 0) {
      panelHeight = hint.height();
    }
    panelHeight = std::min({panelHeight, m_content->maximumHeight(), m_options.maxHeight, availableHeight});
  }
  m_panel->setGeometry((width() - panelWidth) / 2, (height() - panelHeight) / 2, panelWidth, panelHeight);
  update();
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
  painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * 0.54)));
}

void ModalSheet::mousePressEvent(QMouseEvent* event) {
  if (m_options.barrierDismissible && !m_panel->geometry().contains(event->position().toPoint())) {
    pop();
    return;
  }
  QDialog::mousePressEvent(event);
}

bool ModalSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    relayout();
  }
  return QDialog::eventFilter(watched, event);
}

void ModalSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  raise();
  relayout();
  if (!m_panel->isAncestorOf(focusWidget())) {
    m_panel->setFocus();
  }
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

ModalSheet* ResponsiveModalUtil::open(QWidget* context, QWidget* content, Options options, bool useRootNavigator) {
  QWidget* host = useRootNavigator && context ? context->window() : navigatorFor(context);
  auto* sheet = new ModalSheet(host, std::move(options));
  sheet->setContent(content);
  QObject::connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
  sheet->open();
  return sheet;
}

}  // namespace velto

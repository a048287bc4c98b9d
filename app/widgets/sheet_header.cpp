/*
 * Builds the top parts of sheets: text and close buttons, the white rounded panel, and a header
 * that puts a handle, a title and such buttons together. A close button stores no sheet; it finds
 * its ModalSheet when clicked and pops it without a value, which ends the dialog as rejected. The
 * text button gets no click handler here, so its user connects one.
 */
#include "widgets/sheet_header.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/icon_button.h"
#include "widgets/kit_layout.h"
#include "widgets/responsive_modal_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

class DragHandle : public QWidget {
 public:
  explicit DragHandle(QWidget* parent) : QWidget(parent) {
    setFixedSize(40, 4);
    a11y::setPicture(this);  // decoration
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::inputBorder);
    // The radius of 2 is half the height of 4, so both ends come out as half circles.
    painter.drawRoundedRect(rect(), 2, 2);
  }
};

}  // namespace

QPushButton* sheetTextButton(const QString& text, const QColor& color, QWidget* parent) {
  auto* button = new QPushButton(parent);
  a11y::setLiteralText(button, text);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::TabFocus);
  button->setFont(AppTheme::font(14, QFont::DemiBold));
  // With focus, the 2px border takes the place of 2px of padding on each side (6 = 4 + 2, 10 = 8 +
  // 2), so the button keeps its size.
  button->setStyleSheet(
      AppTheme::themed(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                      " padding: 6px 10px; border-radius: 8px; }"
                                      "QPushButton:hover { background: %2; }"
                                      "QPushButton:focus { border: 2px solid %3; padding: 4px 8px; }"))
          .arg(color.name(), AppTheme::withOpacity(color, 0.08).name(QColor::HexArgb), a11y::focusRingColor().name()));
  a11y::activateOnEnter(button);
  return button;
}

IconButton* sheetCloseButton(QWidget* parent) {
  auto* button = new IconButton(AppIcon::Close, AppTheme::onSurface, 20, parent);
  button->setObjectName(QStringLiteral("closeButton"));
  QObject::connect(button, &IconButton::clicked, button, [button] {
    // Outside a sheet the lookup gives nullptr and the click does nothing.
    if (ModalSheet* sheet = ModalSheet::of(button)) {
      sheet->pop();
    }
  });
  return button;
}

QPushButton* dialogCloseButton(QWidget* body) {
  auto* close = new QPushButton(body);
  close->setIcon(AppIcons::icon(AppIcon::Close, AppTheme::onSurface, 20));
  close->setFlat(true);
  close->setAccessibleName(QStringLiteral("Close"));
  a11y::activateOnEnter(close);
  QObject::connect(close, &QPushButton::clicked, body, [body] { ModalSheet::of(body)->pop(); });
  return close;
}

// Call it from the widget's own paintEvent, since it opens a painter on the widget. The corners
// outside the arcs stay unpainted.
void paintSheetPanel(QWidget* widget) {
  QPainter painter(widget);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF r = widget->rect();
  const qreal radius = AppTheme::sheetRadius;
  QPainterPath path;
  path.moveTo(r.left(), r.bottom());
  path.lineTo(r.left(), r.top() + radius);
  // Angles count anticlockwise from three o'clock, so a sweep of -90 from 180 runs clockwise from
  // the left edge to the top. The box is two radii wide, so the arc starts where the line before
  // it ended.
  path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
  path.lineTo(r.right() - radius, r.top());
  path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
  path.lineTo(r.right(), r.bottom());
  path.closeSubpath();
  painter.fillPath(path, Qt::white);
}

SheetHeader::SheetHeader(const Options& options, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("sheetHeader"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* layout = kit::flushColumn(this);
  layout->addWidget(new DragHandle(this), 0, Qt::AlignHCenter);
  layout->addSpacing(options.handleGap);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(options.rowMargins);
  row->setSpacing(options.rowSpacing);
  m_title = new QLabel(options.title, this);
  m_title->setObjectName(QStringLiteral("sheetTitle"));
  m_title->setFont(AppTheme::font(options.titleSize, QFont::Bold));
  row->addWidget(m_title, 1);
  // Without action text m_action stays nullptr, so callers of actionButton() must check it.
  if (!options.actionText.isEmpty()) {
    m_action = sheetTextButton(options.actionText, options.actionColor, this);
    row->addWidget(m_action);
  }
  m_close = sheetCloseButton(this);
  row->addWidget(m_close);
  layout->addLayout(row);
}

}  // namespace velto

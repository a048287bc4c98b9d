/*
 * Makes the widgets shared by the catalogue screens, paints their icons, cards and pictures, and
 * guards their submissions. A screen is a column with the title bar on top and a list or a
 * scrolled form below. The connectivity check is a coroutine during which the screen may be
 * closed, so the screen is held by a QPointer and tested again after each wait. Pictures leave the
 * loading to a RemoteImage, whose changes cause a repaint that picks the picture, the spinner or a
 * glyph.
 */
#include "widgets/catalogue_ui.h"

#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/services/connectivity_guard.h"
#include "core/services/connectivity_service.h"
#include "core/services/pos_mode_service.h"
#include "core/utils/detach.h"
#include "core/utils/icon_helper.h"
#include "themes/app_theme.h"
#include "widgets/app_bar_actions.h"
#include "widgets/app_icons.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_parts.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"
#include "widgets/open_when_online.h"
#include "widgets/permission_gate.h"
#include "widgets/primary_button.h"
#include "widgets/remote_image.h"
#include "widgets/vertical_scroll_area.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto::catalogue_ui {

// Renders the drawing and then replaces its colours with `color`, keeping only its shape. When the
// glyph's file is missing or cannot be read, the result is a fully transparent pixmap of the same
// size, so callers need no special case.
QPixmap iconPixmap(const std::optional<QString>& iconName, int size, const QColor& color) {
  const IconGlyph glyph = IconHelper::getIconByName(iconName);
  QSvgRenderer svg;
  if (QFile::exists(glyph.resourcePath())) {
    svg.load(glyph.resourcePath());
  }
  const qreal ratio = 2.0;
  // Twice the pixels for sharpness on dense screens: size 24 gives 48x48 pixels. The ratio is set
  // before the painter opens, so the drawing below still uses coordinates from 0 to 24.
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  if (svg.isValid()) {
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(0, 0, size, size));
    // SourceIn keeps the fill only where the drawing is already opaque, in proportion to its
    // alpha. The order matters: filling before the drawing is rendered would leave nothing to
    // tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, size, size), color);
  }
  return pixmap;
}

QLabel* iconLabel(const std::optional<QString>& iconName, int size, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFixedSize(size, size);
  label->setPixmap(iconPixmap(iconName, size, color));
  label->setAccessibleName(iconName.value_or(QString()));
  return label;
}

void paintWhite(QWidget* widget) { kit::paintBackground(widget, Qt::white); }

QWidget* divider(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  kit::paintBackground(line, AppTheme::divider);
  return line;
}

namespace {

QToolButton* catalogueFlatButton(const QString& name, QWidget* parent, int size) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setCursor(Qt::PointingHandCursor);
  button->setAccessibleName(name);
  button->setToolTip(name);
  button->setIconSize(QSize(size, size));
  // Leaves 8 px around the icon on each side: an icon of 20 gives a button of 36.
  button->setFixedSize(size + 16, size + 16);
  a11y::activateOnEnter(button);
  return button;
}

}  // namespace

QToolButton* glyphButton(AppIcon glyph, const QString& name, QWidget* parent, int size) {
  QToolButton* button = catalogueFlatButton(name, parent, size);
  button->setIcon(AppIcons::icon(glyph, AppTheme::onSurface, size));
  return button;
}

FormPage formPage(QWidget* screen, const QString& title, std::function<void()> onBack) {
  FormPage page;
  page.column = kit::flushColumn(screen);
  const TitleBar bar = titleBar(title, true, screen);
  // The bar was made with its arrow, so `bar.back` is not null. `onBack` is run without a test and
  // must hold a function. With `screen` as the context, the connection ends when the screen is
  // destroyed.
  QObject::connect(bar.back, &QToolButton::clicked, screen, [onBack = std::move(onBack)] { onBack(); });
  page.column->addWidget(bar.widget);
  page.column->addWidget(divider(screen));
  auto* scroll = framelessScrollArea(screen);
  page.form = new QWidget(scroll);
  paintWhite(page.form);
  scroll->setWidget(page.form);
  // The form takes all the spare height, so whatever the screen adds to `page.column` afterwards
  // stays below it and does not scroll.
  page.column->addWidget(scroll, 1);
  page.fields = new QVBoxLayout(page.form);
  page.fields->setContentsMargins(24, 20, 24, 24);
  page.fields->setSpacing(16);
  return page;
}

TitleBar titleBar(const QString& title, bool withBack, QWidget* parent) {
  kit::TitleBarLook look;
  look.name = QStringLiteral("catalogue_title_bar");
  look.titleName = QStringLiteral("title_text");
  look.height = 56;
  look.margins = QMargins(withBack ? 8 : 20, 0, 16, 0);
  look.titleFont = AppTheme::font(20, QFont::Bold);
  look.titleColor = AppTheme::onSurface;
  look.trailingSpacing = 4;
  QToolButton* back = nullptr;
  if (withBack) {
    back = glyphButton(AppIcon::ChevronLeft, QStringLiteral("Back"), nullptr, 22);
    back->setObjectName(QStringLiteral("title_back"));
  }
  // The empty callback leaves the arrow without an action; the caller connects to `back` itself,
  // as formPage() does. Without `withBack` that pointer is null.
  const kit::TitleBar made = kit::titleBar(title, look, back, {}, parent);
  return TitleBar{.widget = made.widget, .back = back, .title = made.title, .trailing = made.trailing};
}

ListColumn listColumn(QWidget* screen, AppContext& context, const QString& title, bool withBack) {
  auto* column = kit::flushColumn(screen);
  TitleBar bar = titleBar(title, withBack, screen);
  bar.trailing->addWidget(new AppBarActions(context, true, false, bar.widget));
  column->addWidget(bar.widget);
  return ListColumn{.column = column, .bar = bar};
}

QToolButton* addButton(const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QStringLiteral("add_button"));
  button->setFixedSize(56, 56);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setCursor(Qt::PointingHandCursor);
  button->setAccessibleName(name);
  button->setToolTip(name);
  button->setIcon(QIcon(AppIcons::pixmap(AppIcon::Plus, 26, Qt::white)));
  button->setIconSize(QSize(26, 26));
  // The radius of 28 is half of the fixed 56 px side, which makes the button a circle; the two
  // must change together.
  button->setStyleSheet(
      AppTheme::themed(QStringLiteral("QToolButton { background: %primary%; border: none; border-radius: 28px; }"
                                      "QToolButton:focus { border: 3px solid %onSurface%; }")));
  a11y::activateOnEnter(button);
  return button;
}

void CatalogueCard::paintBackground(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(AppTheme::divider, 1));
  painter.setBrush(Qt::white);
  // A 1 px pen is centred on its path, so the half-pixel inset puts the border on whole pixels and
  // keeps it from being cut at the widget's edge.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// The message starts empty; the caller sets its text through `message` when there is a failure to
// show. The equal stretches above and below keep the label and the button in the middle.
RetryPage retryPage(const QColor& messageColor, int retryWidth, std::function<void()> onRetry, QWidget* parent) {
  RetryPage failure;
  failure.page = new QWidget(parent);
  auto* column = new QVBoxLayout(failure.page);
  column->addStretch(1);
  failure.message = kit::text(QString(), 15, QFont::Normal, messageColor, failure.page);
  failure.message->setWordWrap(true);
  failure.message->setAlignment(Qt::AlignCenter);
  column->addWidget(failure.message, 0, Qt::AlignHCenter);
  PrimaryButton::Options retry;
  retry.width = retryWidth;
  retry.height = 40;
  retry.onPressed = std::move(onRetry);
  failure.retry = new PrimaryButton(QStringLiteral("Retry"), retry, failure.page);
  column->addWidget(failure.retry, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return failure;
}

FloatingAdd floatingAddButton(const QString& name, AppPermission permission, PermissionSource& rights, ListPage* page,
                              AppContext& context, QWidget* screen, const QString& route) {
  FloatingAdd add;
  add.button = addButton(name, page);
  // `context` is captured by reference and must outlive `screen`, whose destruction ends the
  // connection.
  QObject::connect(add.button, &QToolButton::clicked, screen, [&context, screen, route] {
    detach(kit::openWhenOnline(context, screen, route), screen->objectName() + QStringLiteral(".add"));
  });
  add.gate = new PermissionGate(rights, permission, add.button, page);
  add.gate->setFixedSize(56, 56);
  // The signal connected below reports only later changes, so the present mode has to be applied
  // by hand. POS mode hides the whole gate, whatever the user's rights.
  add.gate->setVisible(!PosModeService::instance().isPosMode());
  page->setFloatingAction(add.gate);
  // The gate is also the context object, so the handler cannot run with a pointer to a deleted
  // gate.
  QObject::connect(&PosModeService::instance(), &PosModeService::isPosModeChanged, add.gate,
                   [gate = add.gate](bool on) { gate->setVisible(!on); });
  return add;
}

// `screen` is passed by value so that the coroutine keeps its own QPointer, which turns null if
// the widget is destroyed during the wait. `context` is a plain reference and has to outlive the
// check.
QCoro::Task<bool> online(AppContext& context, QPointer<QWidget> screen) {
  const bool up = co_await kit::connected(context, QPointer<QObject>(screen.data()));
  // A screen closed or hidden while the check ran goes no further.
  co_return up&& screen&& ConnectivityGuard::isShown(screen);
}

QCoro::Task<SubmissionGate::Attempt> submitWhenOnline(AppContext& context, QPointer<QWidget> screen,
                                                      QPointer<SubmissionGate> gate) {
  // The attempt is taken before the wait, not after it, so a second press while the check is still
  // running is refused and the form is not sent twice.
  SubmissionGate::Attempt attempt(gate.data());
  if (!attempt) {
    co_return SubmissionGate::Attempt(nullptr);
  }
  const bool isOnline = co_await online(context, screen);
  // Returning here destroys `attempt`, which ends it and lets the user submit again. The pointer
  // is tested before isVisible(), as the screen may be gone by now.
  if (!isOnline || !screen || !screen->isVisible()) {
    co_return SubmissionGate::Attempt(nullptr);
  }
  // Moved out, not ended: the submission stays under way for as long as the caller keeps the
  // attempt.
  co_return std::move(attempt);
}

void snackbar(AppContext& context, const QString& message, SnackbarType type) {
  CustomSnackbar::show(&context.snackbarHost, message, type);
}

// ---- Picture

Picture::Picture(AppIcon placeholder, QWidget* parent)
    : QWidget(parent), m_placeholder(placeholder), m_image(new RemoteImage(this)) {
  // The empty qOverload picks the update() that takes no arguments, as QWidget has several.
  connect(m_image, &RemoteImage::changed, this, qOverload<>(&QWidget::update));
}

void Picture::setPlaceholder(AppIcon glyph, const QColor& color) {
  m_placeholder = glyph;
  m_placeholderColor = color;
  update();
}

void Picture::setUrl(const std::optional<QString>& url) { m_image->setUrl(url.value_or(QString())); }

void Picture::setFile(const QString& path) { m_image->setFile(path); }

bool Picture::hasPicture() const { return m_image->hasPicture(); }

bool Picture::isLoading() const { return m_image->isLoading(); }

bool Picture::failed() const { return m_image->failed(); }

// paintRounded() gives back a box only when there is no picture to show; the rest fills that box
// with the spinner or a glyph.
void Picture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const std::optional<QRectF> empty =
      m_image->paintRounded(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius);
  if (!empty) {
    return;
  }
  const QRectF box = *empty;
  // Half of the shorter side, at most 40 px: a 60x100 box gets a glyph of 30, a 200x200 box one of
  // 40.
  const qreal side = std::min<qreal>(40, std::min(box.width(), box.height()) * 0.5);
  const QRectF iconRect(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
  if (m_image->isLoading()) {
    painter.setPen(QPen(AppTheme::primary, 2, Qt::SolidLine, Qt::RoundCap));
    const qreal d = std::min<qreal>(18, side);
    // QPainter counts angles in sixteenths of a degree. The arc starts at twelve o'clock and runs
    // 270 degrees clockwise, leaving the upper left quarter open.
    painter.drawArc(QRectF(box.center().x() - d / 2, box.center().y() - d / 2, d, d), 90 * 16, -270 * 16);
    return;
  }
  // Loading has already returned above, so what remains is a failed picture or none at all; both
  // glyphs take the placeholder's colour.
  AppIcons::paint(painter, m_image->failed() ? AppIcon::ImageOff : m_placeholder, iconRect, m_placeholderColor);
}

}  // namespace velto::catalogue_ui

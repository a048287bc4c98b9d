/*
 * Builds a confirmation dialog from one set of options and turns its buttons into a result. show
 * opens the dialog in a modal sheet and waits; a press goes to confirmTapped or cancelTapped,
 * which either runs the caller's handler or pops the sheet with true or false, and the popped
 * value resumes show. m_options stays in use after construction, as it holds the handlers and the
 * loading flag that blocks both answers while it is set.
 */
#include "widgets/app_confirm_dialog.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/kit_layout.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

class IconCircle : public QWidget {
 public:
  IconCircle(AppIcon icon, QColor color, QWidget* parent) : QWidget(parent), m_icon(icon), m_color(color) {
    setFixedSize(64, 64);
    a11y::setPicture(this);  // decoration beside the title
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::withOpacity(m_color, 0.1));
    painter.drawEllipse(rect());
    // 18 + 28 + 18 = 64, which centres the icon in the circle.
    AppIcons::paint(painter, m_icon, QRectF(18, 18, 28, 28), m_color);
  }

 private:
  AppIcon m_icon;
  QColor m_color;
};

}  // namespace

AppConfirmDialog::AppConfirmDialog(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
  setObjectName(QStringLiteral("appConfirmDialog"));
  setWindowTitle(m_options.title);
  setMaximumWidth(kMaxWidth);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 28, 24, 24);
  layout->setSpacing(0);

  // The icon shares the confirm button's colour, so one setting changes both.
  if (m_options.icon) {
    auto* circle = new IconCircle(*m_options.icon, m_options.confirmColor, this);
    layout->addWidget(circle, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
  }
  auto* title = new QLabel(m_options.title, this);
  title->setObjectName(QStringLiteral("title"));
  title->setFont(AppTheme::font(18, QFont::Bold));
  title->setAlignment(Qt::AlignHCenter);
  title->setWordWrap(true);
  layout->addWidget(title);
  if (!m_options.message.isEmpty()) {
    layout->addSpacing(10);
    auto* message = new QLabel(m_options.message, this);
    message->setObjectName(QStringLiteral("message"));
    message->setFont(AppTheme::font(14));
    message->setAlignment(Qt::AlignHCenter);
    message->setWordWrap(true);
    AppTheme::setTextColor(message, AppTheme::mutedText);
    layout->addWidget(message);
  }
  if (m_options.content) {
    layout->addSpacing(16);
    // The dialog becomes the owner of the content and deletes it with itself, so a caller must not
    // use that widget once the dialog is gone.
    m_options.content->setParent(this);
    layout->addWidget(m_options.content);
  }
  // With neither button there is no row, and all three pointers stay null. With one button hidden
  // just its own pointer does, which is why setLoading checks each.
  if (m_options.showCancel || m_options.showConfirm) {
    layout->addSpacing(24);
    m_buttonRow = new QWidget(this);
    m_buttonRow->setObjectName(QStringLiteral("buttonRow"));
    auto* row = kit::flushRow(m_buttonRow, 12);
    if (m_options.showCancel) {
      m_cancel = new QPushButton(m_buttonRow);
      a11y::setLiteralText(m_cancel, m_options.cancelText);
      m_cancel->setObjectName(QStringLiteral("cancelButton"));
      m_cancel->setCursor(Qt::PointingHandCursor);
      m_cancel->setFixedHeight(44);
      m_cancel->setFont(AppTheme::font(14, QFont::DemiBold));
      m_cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      m_cancel->setStyleSheet(AppTheme::themed(
          QStringLiteral("QPushButton { background: white; color: %onSurface%; border: 1px solid %inputBorder%;"
                         " border-radius: 10px; padding: 0 12px; }"
                         "QPushButton:hover { background: %pageFill%; }"
                         "QPushButton:pressed { background: %neutralFill%; }")));
      connect(m_cancel, &QPushButton::clicked, this, &AppConfirmDialog::cancelTapped);
      row->addWidget(m_cancel, 1);
    }
    if (m_options.showConfirm) {
      PrimaryButton::Options buttonOptions;
      buttonOptions.height = 44;
      buttonOptions.backgroundColor = m_options.confirmColor;
      buttonOptions.isLoading = m_options.isLoading;
      // The button is a descendant of the dialog and is deleted with it, so the captured pointer
      // holds for as long as the button can be pressed.
      buttonOptions.onPressed = [this] { confirmTapped(); };
      m_confirm = new PrimaryButton(m_options.confirmText, buttonOptions, m_buttonRow);
      m_confirm->setObjectName(QStringLiteral("confirmButton"));
      m_confirm->setFont(AppTheme::font(14, QFont::DemiBold));
      row->addWidget(m_confirm, 1);
    }
    layout->addWidget(m_buttonRow);
  }
  // The confirm button already has the flag from its options; this call is what also disables
  // Cancel when the dialog starts out loading.
  setLoading(m_options.isLoading);
}

void AppConfirmDialog::setLoading(bool loading) {
  // The tap handlers check this stored flag, so a press that still arrives during loading is
  // dropped there, whatever the buttons look like.
  m_options.isLoading = loading;
  if (m_confirm) {
    m_confirm->setLoading(loading);
  }
  if (m_cancel) {
    m_cancel->setEnabled(!loading);
  }
}

void AppConfirmDialog::confirmTapped() {
  if (m_options.isLoading) {
    return;
  }
  // A handler replaces the default closing. The dialog stays open after onConfirm unless the
  // handler closes it, so it can show the loading state while work goes on.
  if (m_options.onConfirm) {
    m_options.onConfirm();
  } else if (ModalSheet* sheet = ModalSheet::of(this)) {
    sheet->pop(true);
  }
}

void AppConfirmDialog::cancelTapped() {
  if (m_options.isLoading) {
    return;
  }
  // The same rule as for confirm, with false as the default answer. False means that Cancel was
  // pressed, and so differs from the empty result of a dismissed dialog.
  if (m_options.onCancel) {
    m_options.onCancel();
  } else if (ModalSheet* sheet = ModalSheet::of(this)) {
    sheet->pop(false);
  }
}

AppConfirmDialog* AppConfirmDialog::open(QWidget* context, Options options) {
  // Made without a parent and handed to the sheet below. The width limit goes to the sheet as well
  // as to the dialog, so the two agree.
  auto* dialog = new AppConfirmDialog(std::move(options));
  ModalSheet::Options sheetOptions;
  sheetOptions.maxWidth = kMaxWidth;
  sheetOptions.shape = ModalShape::rounded(AppTheme::dialogRadius);
  ResponsiveModalUtil::open(context, dialog, sheetOptions, /*useRootNavigator=*/true);
  return dialog;
}

QCoro::Task<std::optional<bool>> AppConfirmDialog::show(QWidget* context, Options options) {
  AppConfirmDialog* dialog = open(context, std::move(options));
  // The sheet is found from the dialog right after opening, before this coroutine can be
  // suspended. An empty optional and false are different answers, so callers must check for a
  // value before they read it.
  co_return co_await ResponsiveModalUtil::awaitResult<bool>(ModalSheet::of(dialog));
}

}  // namespace velto

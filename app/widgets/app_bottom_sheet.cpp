/*
 * Lays out the body of a modal as a column of header, divider, child and optional action row, with
 * its height capped. open builds this body and hands it to ResponsiveModalUtil, and cancelConfirm
 * prepares a pair of buttons that can be passed in as actions. The full title is kept apart from
 * the label's text, because the label is cut from it again on each resize.
 */
#include "widgets/app_bottom_sheet.h"

#include "themes/app_theme.h"
#include "widgets/icon_button.h"
#include "widgets/kit_layout.h"
#include "widgets/primary_button.h"
#include "widgets/sheet_header.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

AppBottomSheet::AppBottomSheet(QWidget* child, QString title, Options options, int windowHeight, QWidget* parent)
    : QWidget(parent), m_child(child), m_fullTitle(std::move(title)) {
  setObjectName(QStringLiteral("appBottomSheet"));
  setWindowTitle(m_fullTitle);  // the sheet's name for assistive technology (the label may be cut short)
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Without a maxHeight, a window 1000 px high gives 700. The cap is stored as the widget's
  // maximum height, where sizeHint reads it back.
  setMaximumHeight(options.maxHeight.value_or(qRound(windowHeight * 0.7)));
  auto* layout = kit::flushColumn(this);

  auto* header = new QWidget(this);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(24, 14, 14, 14);
  headerRow->setSpacing(8);
  m_title = new QLabel(m_fullTitle, header);
  m_title->setObjectName(QStringLiteral("sheetTitle"));
  m_title->setFont(AppTheme::font(18, QFont::Bold));
  // The ignored width keeps a long title from forcing the sheet wider and lets the label shrink
  // below its text. It also means that setting a shorter text doesn't change the width the label
  // is given.
  m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  headerRow->addWidget(m_title, 1);
  m_title->installEventFilter(this);
  // A caller's header action takes the place of the close button, and closeButton then returns
  // null.
  if (options.headerAction) {
    options.headerAction->setParent(header);
    headerRow->addWidget(options.headerAction);
  } else {
    m_close = sheetCloseButton(header);
    headerRow->addWidget(m_close);
  }
  layout->addWidget(header);

  auto* divider = new QFrame(this);
  divider->setFixedHeight(1);
  divider->setProperty("role", QStringLiteral("divider"));
  layout->addWidget(divider);

  if (child) {
    child->setParent(this);
    layout->addWidget(child, 1);
  }
  if (!options.actions.isEmpty()) {
    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("actionsRow"));
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(24, 12, 24, 20);
    row->setSpacing(12);
    row->addStretch(1);
    for (QWidget* action : options.actions) {
      // Buttons made without a parent, as in cancelConfirm, gain their owner here and are deleted
      // with the sheet.
      action->setParent(actions);
      row->addWidget(action);
    }
    layout->addWidget(actions);
  }
}

QSize AppBottomSheet::sizeHint() const {
  QSize hint = QWidget::sizeHint();
  hint.setHeight(std::min(hint.height(), maximumHeight()));
  return hint;
}

void AppBottomSheet::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  elideTitle();
}

// The title is cut to the width its row gives it, which the layout settles after the sheet's own
// resize: it is cut again whenever the label itself changes size.
bool AppBottomSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_title && event->type() == QEvent::Resize) {
    elideTitle();
  }
  return QWidget::eventFilter(watched, event);
}

void AppBottomSheet::elideTitle() {
  // Cut from m_fullTitle and not from the text shown, so a title shortened in a narrow sheet grows
  // back when the sheet widens.
  m_title->setText(m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, std::max(0, m_title->width())));
}

ModalSheet* AppBottomSheet::open(QWidget* child, QWidget* context, QString title, Options options) {
  QWidget* window = context ? context->window() : nullptr;
  // With no context there is no window to measure; 720 stands in, which caps the sheet at 504
  // unless maxHeight is set.
  auto* body = new AppBottomSheet(child, std::move(title), std::move(options), window ? window->height() : 720);
  ResponsiveModalUtil::Options sheetOptions;
  sheetOptions.backgroundColor = Qt::white;
  sheetOptions.shape = ModalShape::topRounded(AppTheme::sheetRadius);
  return ResponsiveModalUtil::open(context, body, sheetOptions);
}

QList<QWidget*> AppBottomSheet::cancelConfirm(const QString& name, std::function<void()> onConfirm) {
  PrimaryButton::Options cancelOptions;
  cancelOptions.width = 150;
  cancelOptions.backgroundColor = AppTheme::lightGreyFill;
  cancelOptions.textColor = AppTheme::onSurface;
  auto* cancel = new PrimaryButton(QStringLiteral("Cancel"), cancelOptions);
  cancel->setObjectName(name + QStringLiteral("_cancel"));
  // The sheet is looked up at the press, since the button isn't in one yet while it is being made.
  cancel->setOnPressed([cancel] {
    if (ModalSheet* modal = ModalSheet::of(cancel)) {
      modal->pop();
    }
  });
  PrimaryButton::Options confirmOptions;
  confirmOptions.width = 150;
  // No closing is added here: onConfirm has to close the sheet itself if it should go.
  confirmOptions.onPressed = std::move(onConfirm);
  auto* confirm = new PrimaryButton(QStringLiteral("Confirm"), confirmOptions);
  confirm->setObjectName(name + QStringLiteral("_confirm"));
  return {cancel, confirm};
}

}  // namespace velto

/*
 * Builds the form with the reminder and description fields and hosts it in a bottom sheet whose
 * header shows the total. open() creates the form and routes the sheet's confirm button to
 * confirm(), which passes both texts to the stored action and then pops the modal around the form.
 * A flag in the form lets that happen once.
 */
#include "screens/add_order/widgets/order_confirmation_sheet.h"
#include "widgets/kit_text.h"

#include "widgets/app_bottom_sheet.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

OrderConfirmationSheet::OrderConfirmationSheet(ConfirmAction onConfirm, QWidget* parent)
    : QWidget(parent), m_onConfirm(std::move(onConfirm)) {
  setObjectName(QStringLiteral("OrderConfirmationSheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 18, 24, 8);
  column->setSpacing(10);
  auto* remindRow = new QHBoxLayout();
  remindRow->setSpacing(10);
  auto* before = kit::text(QStringLiteral("Remind me in"), 15, QFont::Medium, AppTheme::onSurface, this);
  remindRow->addWidget(before);
  m_remind = new QLineEdit(QStringLiteral("5"), this);
  m_remind->setObjectName(QStringLiteral("order_remind_minutes"));
  m_remind->setPlaceholderText(QStringLiteral("5"));
  m_remind->setAccessibleName(QStringLiteral("Remind me in, minutes"));
  m_remind->setAlignment(Qt::AlignCenter);
  m_remind->setFont(AppTheme::font(15, QFont::Bold));
  m_remind->setFixedSize(72, 40);
  // Only a hint for on-screen keyboards: it does not restrict typed text, so the confirm action
  // can receive an empty or non-numeric string.
  m_remind->setInputMethodHints(Qt::ImhDigitsOnly);
  m_remind->setProperty("role", QStringLiteral("boxField"));
  remindRow->addWidget(m_remind);
  remindRow->addWidget(kit::text(QStringLiteral("minutes"), 15, QFont::Medium, AppTheme::onSurface, this));
  remindRow->addStretch(1);
  column->addLayout(remindRow);
  column->addSpacing(6);
  auto* label = kit::text(QStringLiteral("Description (Optional)"), 14, QFont::DemiBold, AppTheme::onSurface, this);
  column->addWidget(label);
  m_description = new QPlainTextEdit(this);
  m_description->setObjectName(QStringLiteral("order_description"));
  m_description->setPlaceholderText(QStringLiteral("Enter order description"));
  // Tab moves on to the next control instead of inserting a tab character.
  m_description->setTabChangesFocus(true);
  // Must come before the height is computed, because the font metrics follow the font; a line
  // spacing of 20 gives 4 * 20 + 24 = 104.
  m_description->setFont(AppTheme::font(14));
  m_description->setProperty("role", QStringLiteral("boxField"));
  // Up to four lines show.
  m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 4 + 24);
  a11y::labelField(label, m_description);
  column->addWidget(m_description);
}

void OrderConfirmationSheet::confirm() {
  // One confirmation per sheet: a second tap while the sheet is closing does nothing.
  if (m_confirmed) {
    return;
  }
  // Set before the action runs, so a confirm() call made from within the action also returns
  // early.
  m_confirmed = true;
  // The action reads the fields before the modal is popped; an empty action still closes the
  // sheet.
  if (m_onConfirm) {
    m_onConfirm(m_remind->text(), m_description->toPlainText());
  }
  if (ModalSheet* modal = ModalSheet::of(this)) {
    modal->pop(true);
  }
}

ModalSheet* OrderConfirmationSheet::open(QWidget* context, qint64 itemCount, double total, ConfirmAction onConfirm) {
  auto* sheet = new OrderConfirmationSheet(std::move(onConfirm));
  // The button's callback is held by the modal, not by the form, so it tracks the form weakly and
  // does nothing once the form is gone.
  QPointer<OrderConfirmationSheet> guarded(sheet);
  auto* amount = kit::text(order_ui::npr(total), 18, QFont::Bold, AppTheme::primary, nullptr);
  amount->setObjectName(QStringLiteral("order_confirm_total"));
  QWidget* window = context ? context->window() : nullptr;
  AppBottomSheet::Options options;
  options.actions = AppBottomSheet::cancelConfirm(QStringLiteral("order"), [guarded] {
    if (guarded) {
      guarded->confirm();
    }
  });
  options.headerAction = amount;
  // A window 1000 high allows 850; without a context, the assumed 720 gives 612.
  options.maxHeight = qRound((window ? window->height() : 720) * 0.85);
  return AppBottomSheet::open(sheet, context, QStringLiteral("Items (%1)").arg(itemCount), options);
}

}  // namespace velto

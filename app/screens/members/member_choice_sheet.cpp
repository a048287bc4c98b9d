/*
 * Shows a list of options as checkable rows and returns the user's choice from a bottom sheet. The
 * working choice lives in m_chosen: press() and clearAll() change it, then sync() redraws the rows
 * from it. show() wraps the body in a sheet with its buttons, and the caller sees the choice only
 * if the action button is pressed.
 */
#include "screens/members/member_choice_sheet.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_bottom_sheet.h"
#include "widgets/icon_button.h"
#include "widgets/kit_layout.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/sheet_header.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

// Creates one row per option in the same order, so that m_rows[i] belongs to m_options[i]; sync()
// relies on this.
MemberChoiceSheet::MemberChoiceSheet(QStringList options, QStringList chosen, bool multiple, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_chosen(std::move(chosen)), m_multiple(multiple) {
  setObjectName(QStringLiteral("MemberChoiceSheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 12, 24, 8);
  column->setSpacing(8);
  for (const QString& option : std::as_const(m_options)) {
    auto* row = new QPushButton(this);
    row->setObjectName(QStringLiteral("member_choice_row"));
    a11y::setLiteralText(row, option);
    row->setCheckable(true);
    row->setMinimumHeight(44);
    row->setCursor(Qt::PointingHandCursor);
    row->setFont(AppTheme::font(15));
    AppTheme::setRole(row, QStringLiteral("choiceRow"));
    a11y::activateOnEnter(row);
    // The option is captured by value, as the loop's reference would not outlive the constructor.
    connect(row, &QPushButton::clicked, this, [this, option] { press(option); });
    column->addWidget(row);
    m_rows << row;
  }
  column->addStretch(1);
  sync();
}

// With several choices allowed, the order of pressing is kept: from [B], pressing A gives [B, A],
// and pressing B then gives [A].
void MemberChoiceSheet::press(const QString& option) {
  if (!m_multiple) {
    m_chosen = QStringList{option};
  } else if (m_chosen.contains(option)) {
    m_chosen.removeAll(option);
  } else {
    m_chosen << option;
  }
  // Also needed when the choice did not change: a click on the chosen row of a single choice
  // unchecks it in Qt, and this checks it again.
  sync();
}

void MemberChoiceSheet::clearAll() {
  m_chosen.clear();
  sync();
}

void MemberChoiceSheet::sync() {
  for (qsizetype i = 0; i < m_rows.size(); ++i) {
    const QString& option = m_options[i];
    bool selected = false;
    for (const QString& chosen : std::as_const(m_chosen)) {
      // Ignores case, so a given choice "admin" marks the option "Admin".
      selected = selected || chosen.compare(option, Qt::CaseInsensitive) == 0;
    }
    QPushButton* row = m_rows[i];
    row->setChecked(selected);
    a11y::setLiteralText(row, selected ? option + QStringLiteral("  \u2713") : option);
    // Keeps the check mark out of the name; the selection is reported separately below.
    row->setAccessibleName(option);
    a11y::setSelected(row, selected);
  }
}

// The parameters are taken by value because a coroutine can outlive the caller's temporaries once
// it suspends.
QCoro::Task<std::optional<QStringList>> MemberChoiceSheet::show(QWidget* context, QString title, QStringList options,
                                                                QStringList chosen, bool multiple,
                                                                QString actionLabel) {
  auto* body = new MemberChoiceSheet(std::move(options), std::move(chosen), multiple);
  QPointer<MemberChoiceSheet> guarded(body);
  AppBottomSheetOptions sheetOptions;
  if (multiple) {
    auto* header = new QWidget();
    auto* headerRow = kit::flushRow(header, 4);
    QPushButton* clear = sheetTextButton(QStringLiteral("Clear All"), AppTheme::error, header);
    clear->setObjectName(QStringLiteral("member_choice_clear"));
    // With body as the receiver, the connection ends when the body is destroyed.
    QObject::connect(clear, &QPushButton::clicked, body, [body] { body->clearAll(); });
    headerRow->addWidget(clear);
    headerRow->addWidget(sheetCloseButton(header));
    sheetOptions.headerAction = header;
  }
  auto* cancel = new QPushButton();
  cancel->setObjectName(QStringLiteral("member_choice_cancel"));
  a11y::setLiteralText(cancel, QStringLiteral("Cancel"));
  cancel->setMinimumSize(120, AppTheme::buttonHeight);
  cancel->setCursor(Qt::PointingHandCursor);
  cancel->setStyleSheet(AppTheme::themed(
      QStringLiteral("QPushButton { border: 1px solid %inputBorder%; border-radius: 10px; background: white;"
                     " color: %onSurface%; } QPushButton:focus { border: 2px solid %primary%; }")));
  a11y::activateOnEnter(cancel);
  QObject::connect(cancel, &QPushButton::clicked, body, [body] {
    if (ModalSheet* sheet = ModalSheet::of(body)) {
      // Popped without a value, so the awaiting caller gets nothing and keeps its old choice.
      sheet->pop();
    }
  });
  PrimaryButton::Options actionOptions;
  actionOptions.width = 140;
  // A plain callback is not disconnected when the body goes, so it checks a QPointer instead.
  actionOptions.onPressed = [guarded] {
    if (guarded) {
      if (ModalSheet* sheet = ModalSheet::of(guarded)) {
        sheet->pop(guarded->chosen());
      }
    }
  };
  auto* action = new PrimaryButton(actionLabel, actionOptions);
  action->setObjectName(QStringLiteral("member_choice_apply"));
  sheetOptions.actions = {cancel, action};
  co_return co_await AppBottomSheet::show<QStringList>(body, context, std::move(title), sheetOptions);
}

}  // namespace velto

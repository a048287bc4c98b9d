/*
 * Builds a form's bottom bar and returns its submit button, which belongs to `screen`.
 */
#include "widgets/form_submit_bar.h"

#include "widgets/catalogue_ui.h"
#include "widgets/primary_button.h"
#include "widgets/submission_gate.h"

#include <QVBoxLayout>

namespace velto::kit {

PrimaryButton* formSubmitBar(QVBoxLayout* column, QWidget* screen, const QString& text, const QString& name,
                             std::function<void()> onPressed, SubmissionGate* gate) {
  // Has no parent until addLayout() hands it to `column`.
  auto* bottom = new QVBoxLayout();
  bottom->setContentsMargins(24, 12, 24, 20);
  PrimaryButton::Options options;
  options.onPressed = std::move(onPressed);
  auto* button = new PrimaryButton(text, options, screen);
  button->setObjectName(name);
  // `gate` is used without a check, so it must not be null.
  gate->drive(button);
  bottom->addWidget(button);
  column->addWidget(catalogue_ui::divider(screen));
  column->addLayout(bottom);
  return button;
}

}  // namespace velto::kit

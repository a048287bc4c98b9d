#pragma once

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

namespace velto {

class PrimaryButton;
class SubmissionGate;

namespace kit {

// The bar under a catalogue form (see catalogue_ui::formPage): a divider over the full-width submit
// button reading `text` and named `name`, 24 pixels in from the sides, 12 below the divider and 20
// above the bottom. A press runs `onPressed`; `gate` drives the button while a submission runs.
// Added to `column`, the screen's own column.
PrimaryButton* formSubmitBar(QVBoxLayout* column, QWidget* screen, const QString& text, const QString& name,
                             std::function<void()> onPressed, SubmissionGate* gate);

}  // namespace kit
}  // namespace velto

#include "widgets/pos_ui.h"
#include "widgets/kit_form.h"
#include "widgets/primary_button.h"

#include <QVBoxLayout>

namespace velto::pos_ui {

void paintWhite(QWidget* widget) { kit::paintBackground(widget, Qt::white); }

std::optional<QString> requirePassword(const QString& text) {
  if (text.isEmpty()) {
    return QStringLiteral("Password is required");
  }
  return std::nullopt;
}

PrimaryButton* primary(const QString& label, std::function<void()> onPressed, QWidget* parent,
                       std::optional<int> width) {
  PrimaryButton::Options options;
  options.onPressed = std::move(onPressed);
  options.width = width;
  return new PrimaryButton(label, options, parent);
}

}  // namespace velto::pos_ui

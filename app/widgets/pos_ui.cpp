#include "widgets/pos_ui.h"
#include "widgets/primary_button.h"

#include "widgets/app_loading_indicator.h"

#include <QVBoxLayout>

namespace velto::pos_ui {

void paintWhite(QWidget* widget) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::white);
  widget->setPalette(palette);
}

QWidget* spinnerPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  paintWhite(page);
  auto* column = new QVBoxLayout(page);
  column->addWidget(new AppLoadingIndicator(AppTheme::primary, 32, 3, page), 0, Qt::AlignCenter);
  return page;
}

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

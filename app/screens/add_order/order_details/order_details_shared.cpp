/*
 * Turns field text into amounts, builds the small styled controls and answers whether billing
 * actions are permitted. The functions keep no state between calls, so they can be called in any
 * order. The builders create each widget under the given parent, which then owns it, and return it
 * with no click handler connected. Colours come from AppTheme or from the caller.
 */
#include "screens/add_order/order_details/order_details_shared.h"

#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/utils/money.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <cmath>

namespace velto::orderdetails {

double discountAmount(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(value) ? money::roundToCents(value) : 0;
}

// Unlike discountAmount, does not round to cents.
double decimal(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok ? value : 0;
}

QString npr(double value) { return QStringLiteral("NPR ") + money::formatAmount(value); }

// A round glyph button of the order lines; it names roles, and the theme gives the colours.
const QString kDetailsIconButtonSheet = QStringLiteral(
    "QPushButton { border: none; border-radius: 18px; font-size: 16px; }"
    "QPushButton:hover { background: %hoverFill%; }"
    "QPushButton:focus { border: 2px solid %primary%; }");

QPushButton* iconButton(AppIcon icon, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setIcon(AppIcons::icon(icon, AppTheme::onSurface, 20));
  button->setIconSize(QSize(20, 20));
  // Half of 36 is the sheet's 18px radius, which makes the hover fill a circle.
  button->setFixedSize(36, 36);
  // The button has no text, so the name is what assistive technology reads.
  button->setAccessibleName(name);
  button->setToolTip(name);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(AppTheme::themed(kDetailsIconButtonSheet));
  a11y::activateOnEnter(button);
  return button;
}

QPushButton* link(const QString& text, const QColor& colour, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  // The theme's role names are resolved first; arg then puts the one colour into both %1 places.
  button->setStyleSheet(
      AppTheme::themed(QStringLiteral("QPushButton { color: %1; font-weight: bold; border: none; padding: 2px 4px; }"
                                      "QPushButton:focus { border: 1px solid %1; border-radius: 4px; }"))
          .arg(colour.name()));
  a11y::activateOnEnter(button);
  return button;
}

QPushButton* primaryButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setMinimumHeight(44);
  button->setMinimumWidth(160);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(AppTheme::themed(QStringLiteral(
      "QPushButton { background: %primary%; color: white; font-weight: bold; border-radius: 8px; padding: 0 18px; }"
      "QPushButton:disabled { background: %disabledFill%; color: %disabledText%; }"
      "QPushButton:focus { border: 2px solid %focusRing%; }")));
  a11y::activateOnEnter(button);
  return button;
}

QLabel* chip(const QString& text, const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // HexArgb keeps the alpha of the 14% tint, which plain name() would drop.
  label->setStyleSheet(
      AppTheme::themed(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 10px; "
                                      "font-weight: bold;"))
          .arg(colour.name(), AppTheme::withOpacity(colour, 0.14).name(QColor::HexArgb)));
  // Decided only here: a caller that later changes the text must also update the visibility.
  label->setVisible(!text.isEmpty());
  return label;
}

// Denies by default: without an RbacBloc, or while its state is anything but RbacSuccess, the
// answer is false. It reflects the state at the time of the call, so ask again after that state
// changes.
bool hasBillingPermission(AppContext& context, bool create) {
  if (!context.providers.contains<RbacBloc>()) {
    return false;
  }
  const auto* success = std::get_if<RbacSuccess>(&context.providers.read<RbacBloc>().state());
  return success && success->billingPermissions.contains(create ? AppBillingPermission::createBill
                                                                : AppBillingPermission::printBill);
}

}  // namespace velto::orderdetails

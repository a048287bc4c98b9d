#pragma once

#include "models/order_item_model/order_item_model.h"
#include "widgets/app_icons.h"

#include <QColor>
#include <QString>

class QLabel;
class QLayout;
class QPushButton;
class QWidget;

namespace velto {

struct AppContext;

// What the order-details screen's files (its layouts, flows and bottom bar) and its footer share.
namespace orderdetails {

// The discount a field holds: rupees with paisa (rounded to the paisa), 0 when empty or not a number.
double discountAmount(const QString& text);
double decimal(const QString& text);
// "NPR " and the amount rounded to whole rupees.
QString npr(double value);
bool hasBillingPermission(AppContext& context, bool create);

QPushButton* iconButton(AppIcon icon, const QString& name, QWidget* parent);
QPushButton* link(const QString& text, const QColor& colour, QWidget* parent);
QPushButton* primaryButton(const QString& text, QWidget* parent);
QLabel* chip(const QString& text, const QColor& colour, QWidget* parent);

}  // namespace orderdetails
}  // namespace velto

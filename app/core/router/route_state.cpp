/*
 * Reads the values of a route's ":name" segments and throws NavigationArgumentError when one is
 * absent or is no number.
 */
#include "core/router/route_state.h"

#include <QRegularExpression>

namespace velto {

QString RouteState::pathParameter(const QString& name) const {
  const auto it = pathParameters.constFind(name);
  if (it == pathParameters.constEnd()) {
    throw NavigationArgumentError("the page " + location.toStdString() + " has no path segment " + name.toStdString());
  }
  return *it;
}

int RouteState::intPathParameter(const QString& name) const {
  // toInt alone ignores surrounding spaces; the pattern refuses " 12".
  static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
  const QString text = pathParameter(name);
  bool ok = false;
  // ok stays false when the pattern fails and turns false on overflow, so "12a" and "99999999999"
  // both throw.
  const int value = decimal.match(text).hasMatch() ? text.toInt(&ok, 10) : 0;
  if (!ok) {
    throw NavigationArgumentError("the path segment " + name.toStdString() + " of " + location.toStdString() +
                                  " is not a number");
  }
  return value;
}

}  // namespace velto

#pragma once

#include <QHash>
#include <QString>

#include <any>
#include <map>
#include <optional>
#include <stdexcept>
#include <typeinfo>

namespace velto {

// The navigation argument of a route that takes several values: text keys to values of any kind.
using ArgumentMap = std::map<QString, std::any>;

// A route's navigation argument is missing or of another kind (or a path segment does not parse).
// Thrown while a screen is built; the router then shows the error view in the screen's place.
class NavigationArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the router stands when it builds a screen: the matched location, the route's path pattern,
// the values of the pattern's ":name" segments and the one navigation argument (possibly empty).
struct RouteState {
  QString location;
  QString path;
  QHash<QString, QString> pathParameters;
  std::any extra;

  // The argument, which must be present and of kind T.
  template <typename T>
  const T& argument() const {
    if (!extra.has_value()) {
      throw NavigationArgumentError("the page " + location.toStdString() + " needs a navigation argument");
    }
    const T* value = std::any_cast<T>(&extra);
    if (!value) {
      throw NavigationArgumentError("the navigation argument of " + location.toStdString() + " is of the wrong kind");
    }
    return *value;
  }

  // The argument when present (it must then be of kind T), otherwise nothing.
  template <typename T>
  std::optional<T> optionalArgument() const {
    if (!extra.has_value()) {
      return std::nullopt;
    }
    return argument<T>();
  }

  // Whether an argument of kind T is given.
  template <typename T>
  bool hasArgument() const {
    return std::any_cast<T>(&extra) != nullptr;
  }

  // A path segment as text, and one parsed as a decimal integer.
  QString pathParameter(const QString& name) const;
  int intPathParameter(const QString& name) const;
};

// Entries of an ArgumentMap: a required one must be present and of kind T; an optional one may be
// absent (or hold nothing) but must be of kind T when present.
template <typename T>
const T& requiredEntry(const ArgumentMap& map, const QString& key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->second.has_value()) {
    throw NavigationArgumentError("the navigation argument lacks \"" + key.toStdString() + "\"");
  }
  const T* value = std::any_cast<T>(&it->second);
  if (!value) {
    throw NavigationArgumentError("the navigation argument's \"" + key.toStdString() + "\" is of the wrong kind");
  }
  return *value;
}

template <typename T>
std::optional<T> optionalEntry(const ArgumentMap& map, const QString& key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->second.has_value()) {
    return std::nullopt;
  }
  return requiredEntry<T>(map, key);
}

}  // namespace velto

/*
 * Turns free-form icon names into glyph records through one fixed table of names and code points.
 * A lookup first brings the name into the spelling of the table keys, then searches the table, and
 * falls back to a default glyph when nothing matches. The glyph carries the table's own key rather
 * than the caller's text, because its drawing's resource path is built from that name.
 */
#include "core/utils/icon_helper.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace velto {

namespace {

// Built on the first call and constant from then on, so the iterators that getIconByName takes
// from it stay valid.
const QHash<QString, char32_t>& table() {
  static const QHash<QString, char32_t> glyphs{
      {QStringLiteral("apple"), 0xE34E},        {QStringLiteral("banana"), 0xE34F},
      {QStringLiteral("bean"), 0xE38F},         {QStringLiteral("beanOff"), 0xE390},
      {QStringLiteral("beef"), 0xE3A5},         {QStringLiteral("beer"), 0xE2CF},
      {QStringLiteral("beerOff"), 0xE5D9},      {QStringLiteral("cake"), 0xE344},
      {QStringLiteral("cakeSlice"), 0xE4B9},    {QStringLiteral("candy"), 0xE391},
      {QStringLiteral("candyCane"), 0xE4BA},    {QStringLiteral("candyOff"), 0xE392},
      {QStringLiteral("carrot"), 0xE25A},       {QStringLiteral("chefHat"), 0xE2AC},
      {QStringLiteral("cherry"), 0xE350},       {QStringLiteral("citrus"), 0xE375},
      {QStringLiteral("coffee"), 0xE096},       {QStringLiteral("cookie"), 0xE26B},
      {QStringLiteral("cookingPot"), 0xE584},   {QStringLiteral("croissant"), 0xE2AE},
      {QStringLiteral("cupSoda"), 0xE2D1},      {QStringLiteral("dessert"), 0xE4BB},
      {QStringLiteral("donut"), 0xE4BC},        {QStringLiteral("drumstick"), 0xE25B},
      {QStringLiteral("egg"), 0xE25D},          {QStringLiteral("eggFried"), 0xE351},
      {QStringLiteral("eggOff"), 0xE395},       {QStringLiteral("glassWater"), 0xE2D5},
      {QStringLiteral("grape"), 0xE352},        {QStringLiteral("iceCreamBowl"), 0xE3A7},
      {QStringLiteral("iceCreamCone"), 0xE353}, {QStringLiteral("lollipop"), 0xE4BD},
      {QStringLiteral("martini"), 0xE2E3},      {QStringLiteral("milk"), 0xE399},
      {QStringLiteral("milkOff"), 0xE39A},      {QStringLiteral("pizza"), 0xE354},
      {QStringLiteral("popcorn"), 0xE4BE},      {QStringLiteral("salad"), 0xE3A8},
      {QStringLiteral("sandwich"), 0xE3A9},     {QStringLiteral("soup"), 0xE3AA},
      {QStringLiteral("utensils"), 0xE2F6},     {QStringLiteral("utensilsCrossed"), 0xE2F7},
      {QStringLiteral("wheat"), 0xE39E},        {QStringLiteral("wheatOff"), 0xE39F},
      {QStringLiteral("wine"), 0xE2F8},         {QStringLiteral("wineOff"), 0xE3A0},
  };
  return glyphs;
}

IconGlyph glyphFor(const QString& name, char32_t codePoint) {
  // Positional initialisation: the values must follow the field order of IconGlyph.
  return IconGlyph{IconHelper::kFontFamily, codePoint, name, false};
}

}  // namespace

QString IconGlyph::resourcePath() const { return QStringLiteral(":/velto/icons/catalogue/%1.svg").arg(name); }

// The name "default" is no table key, so names() does not list it, yet resourcePath() still gives
// ":/velto/icons/catalogue/default.svg" for it.
IconGlyph IconHelper::defaultGlyph() { return glyphFor(QStringLiteral("default"), kDefaultCodePoint); }

QString IconHelper::toLowerCamelCase(const QString& text) {
  if (text.isEmpty()) {
    return text;
  }
  static const QRegularExpression separators(QStringLiteral("[\\s\\-_]+"));
  const QStringList parts = text.split(separators);
  // With no separator only the first letter changes, so inner capitals survive: "IceCreamBowl"
  // becomes "iceCreamBowl". With separators they are lost: "iceCream-bowl" becomes "icecreamBowl".
  if (parts.size() == 1) {
    return text.left(1).toLower() + text.mid(1);
  }
  QString result = parts.first().toLower();
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QString& part = parts.at(i);
    // A separator at the end of the text leaves an empty last part, so "beer-" still gives "beer".
    if (!part.isEmpty()) {
      result += part.left(1).toUpper() + part.mid(1).toLower();
    }
  }
  return result;
}

IconGlyph IconHelper::getIconByName(const std::optional<QString>& name) {
  if (!name || name->isEmpty()) {
    return defaultGlyph();
  }
  const QString key = toLowerCamelCase(*name);
  auto it = table().constFind(key);
  if (it == table().cend()) {
    // Second try for names in capitals: "COFFEE" becomes "cOFFEE", which misses, then "coffee",
    // which matches. It can only reach keys without capitals; "BEEROFF" ends as "beeroff" and gets
    // the default glyph.
    it = table().constFind(key.toLower());
  }
  return it == table().cend() ? defaultGlyph() : glyphFor(it.key(), it.value());
}

QStringList IconHelper::names() {
  QStringList all = table().keys();
  // QHash hands out its keys in no fixed order, so the sort is what makes the result repeatable.
  all.sort();
  return all;
}

}  // namespace velto

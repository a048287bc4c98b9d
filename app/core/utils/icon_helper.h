#pragma once

#include <QString>

#include <optional>

namespace velto {

// One glyph of the catalogue's icon set: the icon font family and code point the server's icon
// names stand for, and the bundled drawing the application paints for it.
struct IconGlyph {
  QString fontFamily;
  char32_t codePoint = 0;
  QString name;           // the table name ("iceCreamBowl"), "default" for the fallback glyph
  bool mirrored = false;  // glyphs are never mirrored in right-to-left text

  bool operator==(const IconGlyph&) const = default;
  // The bundled drawing (":/velto/icons/catalogue/<name>.svg").
  QString resourcePath() const;
};

// Maps a category or menu icon name, as the server stores it, to a glyph.
class IconHelper {
 public:
  static inline const QString kFontFamily = QStringLiteral("Lucide");
  static constexpr char32_t kDefaultCodePoint = 0xE061;

  // Never fails: an absent, empty or unknown name gives the default glyph. The name is turned into
  // lower camel case ("ice-cream-bowl", "Ice Cream Bowl" → "iceCreamBowl") and looked up as is, then
  // lower-cased.
  static IconGlyph getIconByName(const std::optional<QString>& name);
  static IconGlyph defaultGlyph();
  // Splits at runs of white space, hyphens and underscores: one part → first letter lower-cased;
  // more → the first part lower-cased, each further part capitalised.
  static QString toLowerCamelCase(const QString& text);
  // Every name of the table, in alphabetical order.
  static QStringList names();
};

}  // namespace velto

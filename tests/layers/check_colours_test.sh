#!/usr/bin/env bash
# scripts/check-colours on a copy of app/: the copy as it is passes; hex colours planted outside the
# theme are each named (and nothing else); the same colours in the theme, in comments and as
# object-name selectors pass; the allow list holds a file to its count and only shrinks. Inline style
# sheets planted outside the theme are each named; sheets that only name roles through
# AppTheme::themed(), the application's sheet and an empty sheet pass; the sheets' allow list holds a
# file to its count and only shrinks.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
checker="$root/scripts/check-colours"
# shellcheck source=planted.sh
. "$(dirname "$0")/planted.sh"
copy() { copy_sources "$1" app check-colours.allow check-styles.allow; }

outside=(
  'app/screens/planted/planted_screen.cpp|const QString sheet = QStringLiteral("QPushButton { color: #B00020; }");'
  'app/widgets/planted_chip.cpp|static const char* kShadow = "#80FFFFFF";'
  'app/shell/planted_shell.cpp|const QColor accent(0x6E, 0x56, 0xCF);'
  'app/screens/planted/planted_card.h|inline const QColor kFill{0xFFF3F4F6};'
  'app/widgets/planted_short.cpp|label->setProperty("look", "background: #fff;");'
  'app/screens/planted/planted_wash.cpp|const char* kWash = "#wash { background: rgba(255, 255, 255, 0.55); }";'
  'app/widgets/planted_shadow.cpp|painter.setBrush(QColor(0, 0, 0, isDown() ? 30 : 14));'
  'app/screens/planted/planted_grey.h|inline const QColor kGrey{189, 189, 189};'
  'app/shell/planted_overlay.cpp|const QColor overlay(255, 255, 255, 40);'
  'app/screens/planted/planted_fraction.cpp|pen.setColor(QColor::fromRgbF(0.5, 0.25, 1));'
)
kept=(
  'app/themes/planted_theme.cpp|const QColor accent(0x6E, 0x56, 0xCF); const char* c = "#B00020";'
  'app/screens/planted/planted_note.cpp|// The card used to be #6E56CF; QColor(0x6E, 0x56, 0xCF) in the comment is no colour.'
  'app/screens/planted/planted_name.cpp|card->setStyleSheet(AppTheme::themed(QStringLiteral("#add_item_page { border: none; } #bad { } #cafe:hover { }")));'
  'app/screens/planted/planted_role.cpp|const QColor accent = AppTheme::primary; int mask = 0xFFFFFF;'
  'app/screens/planted/planted_rgb_words.cpp|const char* help = "rgba() washes come from the theme";'
  'app/screens/planted/planted_computed.cpp|const QColor mix(red, green, 0); QColor white(Qt::white); brush(AppTheme::shadow(14)); auto c = QColor::fromRgbF(1 - f, 1 - f, 1);'
  'app/themes/planted_theme_tint.cpp|static QColor shadow(int alpha) { return QColor(0, 0, 0, alpha); } const QColor scrim{0, 0, 0, 138};'
)

copy "$work/clean"
expect_passes "the unchanged sources are refused" "$work/clean"

copy "$work/kept"
plant_each "$work/kept" append_line "${kept[@]}"
expect_passes "lines that are no colour outside the theme are refused" "$work/kept"

copy "$work/outside"
plant_each "$work/outside" append_line "${outside[@]}"
run_checker "$work/outside"
[ "$rc" -eq 1 ] || fail "colours planted outside the theme: exit $rc, not 1"
for at in "${places[@]}"; do
  grep -qF "$at: colour" <<<"$out" || fail "$at not named:"$'\n'"$out"
done
[ "$(wc -l <<<"$out")" -eq "${#outside[@]}" ] || fail "expected ${#outside[@]} findings, got:"$'\n'"$out"

# The allow list: a file listed keeps its count and no more; a count above what the file holds,
# or a line for a file without colours, is refused (the list only shrinks).
copy "$work/allow"
printf '%s\n' 'app/screens/planted/two.cpp 2' 'app/screens/planted/three.cpp 3' 'app/screens/planted/none.cpp 1' \
  >>"$work/allow/scripts/check-colours.allow"
mkdir -p "$work/allow/app/screens/planted"
printf '%s\n' 'const char* a = "#111111";' 'const char* b = "#222222";' >"$work/allow/app/screens/planted/two.cpp"
printf '%s\n' 'const char* a = "#111111";' 'const char* b = "#222222";' >"$work/allow/app/screens/planted/three.cpp"
printf '%s\n' 'const char* a = "red";' >"$work/allow/app/screens/planted/none.cpp"
run_checker "$work/allow"
[ "$rc" -eq 1 ] || fail "stale allow lines: exit $rc, not 1"
grep -q 'two.cpp' <<<"$out" && fail "a file within its count is refused:"$'\n'"$out"
grep -qF 'app/screens/planted/three.cpp has 2 colour literals, not 3' <<<"$out" || fail "a count too high not named:"$'\n'"$out"
grep -qF 'app/screens/planted/none.cpp has 0 colour literals, not 1' <<<"$out" || fail "a mended file not named:"$'\n'"$out"
printf '%s\n' 'const char* c = "#333333";' >>"$work/allow/app/screens/planted/two.cpp"
run_checker "$work/allow"
grep -qF 'app/screens/planted/two.cpp: 3 colour literals, the allow list keeps 2' <<<"$out" ||
  fail "a file past its count not refused:"$'\n'"$out"
grep -qF 'app/screens/planted/two.cpp:3: colour #333333' <<<"$out" || fail "the new colour not named:"$'\n'"$out"

# Inline sheets: each planted one is named (at the line of its call), and nothing else is.
sheets=(
  'app/screens/planted/sheet_literal.cpp|label->setStyleSheet(QStringLiteral("color: red; font-size: 12px;"));'
  'app/widgets/planted_sheet_variable.cpp|const QString s = look(); card->setStyleSheet(s);'
  'app/shell/planted_sheet_append.cpp|del->setStyleSheet(del->styleSheet() + AppTheme::themed(QStringLiteral("color: %error%;")));'
  'app/screens/planted/sheet_themed_hex.cpp|chip->setStyleSheet(AppTheme::themed(QStringLiteral("border: 1px solid %divider%; color: #B00020;")));'
  'app/screens/planted/sheet_themed_plus.cpp|chip->setStyleSheet(AppTheme::themed(QStringLiteral("color: %primary%;")) + extra);'
  'app/screens/planted/sheet_self.h|inline void paintRed(QWidget* w) { w->setStyleSheet(QString::fromLatin1("color: red")); }'
)
sheets_kept=(
  'app/screens/planted/role_sheet.cpp|label->setStyleSheet(AppTheme::themed(QStringLiteral("color: %mutedText%; font-size: 12px;")));'
  'app/screens/planted/role_sized.cpp|bar->setStyleSheet(AppTheme::themed(QStringLiteral("background: %primary%; min-height: %1px; margin: %2px;")).arg(height).arg(f(2, (3))).arg(QChar('"'"'('"'"')));'
  'app/shell/planted_app_sheet.cpp|app.setStyleSheet(AppTheme::styleSheet()); a->setStyleSheet(QString()); b->setStyleSheet({}); c->setStyleSheet("");'
  'app/widgets/planted_sheet_words.cpp|// label->setStyleSheet("color: red"); is how it was done before the theme.'
  'app/widgets/planted_sheet_text.cpp|const char* help = "call setStyleSheet(sheet) on the widget"; const char paren = '"'"'('"'"';'
  'app/themes/planted_theme_sheet.cpp|widget->setStyleSheet(QStringLiteral("color: red;"));'
)

copy "$work/sheets_kept"
plant_each "$work/sheets_kept" append_line "${sheets_kept[@]}"
expect_passes "sheets kept in the theme are refused" "$work/sheets_kept"

copy "$work/sheets"
plant_each "$work/sheets" append_line "${sheets[@]}"
# A call over several lines is named at the line of the call, and its whole argument is read.
printf '%s\n' 'card->setStyleSheet(' '    AppTheme::themed(QStringLiteral("color: %primary%;")) +' \
  '    QStringLiteral("QLabel { font-weight: bold; }"));' >"$work/sheets/app/screens/planted/sheet_lines.cpp"
places+=("app/screens/planted/sheet_lines.cpp:1")
run_checker "$work/sheets"
[ "$rc" -eq 1 ] || fail "inline sheets planted outside the theme: exit $rc, not 1"
for at in "${places[@]}"; do
  grep -qF "$at: inline style sheet" <<<"$out" || fail "$at not named:"$'\n'"$out"
done
# One line per sheet, and the one hex colour of the themed sheet as a colour.
[ "$(grep -c 'inline style sheet' <<<"$out")" -eq "${#places[@]}" ] || fail "expected ${#places[@]} sheets named, got:"$'\n'"$out"
[ "$(wc -l <<<"$out")" -eq $((${#places[@]} + 1)) ] || fail "unexpected findings:"$'\n'"$out"

# The sheets' allow list: a file keeps its count and no more; a count above what the file holds,
# or a line for a file without inline sheets, is refused.
copy "$work/sheets_allow"
printf '%s\n' 'app/screens/planted/two.cpp 2' 'app/screens/planted/three.cpp 3' 'app/screens/planted/none.cpp 1' \
  >>"$work/sheets_allow/scripts/check-styles.allow"
mkdir -p "$work/sheets_allow/app/screens/planted"
printf '%s\n' 'a->setStyleSheet(QStringLiteral("font-size: 12px;"));' 'b->setStyleSheet(sheet);' \
  >"$work/sheets_allow/app/screens/planted/two.cpp"
cp "$work/sheets_allow/app/screens/planted/two.cpp" "$work/sheets_allow/app/screens/planted/three.cpp"
printf '%s\n' 'a->setStyleSheet(AppTheme::themed(QStringLiteral("color: %mutedText%;")));' \
  >"$work/sheets_allow/app/screens/planted/none.cpp"
run_checker "$work/sheets_allow"
[ "$rc" -eq 1 ] || fail "stale sheet allow lines: exit $rc, not 1"
grep -q 'two.cpp' <<<"$out" && fail "a file within its sheet count is refused:"$'\n'"$out"
grep -qF 'app/screens/planted/three.cpp has 2 inline style sheets, not 3' <<<"$out" ||
  fail "a sheet count too high not named:"$'\n'"$out"
grep -qF 'app/screens/planted/none.cpp has 0 inline style sheets, not 1' <<<"$out" ||
  fail "a cleared file not named:"$'\n'"$out"
printf '%s\n' 'c->setStyleSheet(QStringLiteral("padding: 4px;"));' >>"$work/sheets_allow/app/screens/planted/two.cpp"
run_checker "$work/sheets_allow"
grep -qF 'app/screens/planted/two.cpp: 3 inline style sheets, the allow list keeps 2' <<<"$out" ||
  fail "a file past its sheet count not refused:"$'\n'"$out"
grep -qF 'app/screens/planted/two.cpp:3: inline style sheet' <<<"$out" || fail "the new sheet not named:"$'\n'"$out"

finish check-colours "${#outside[@]} planted colours and ${#sheets[@]}+1 inline sheets refused, ${#kept[@]}+${#sheets_kept[@]} other lines kept"

#!/usr/bin/env bash
# scripts/check-colours on a copy of app/: the copy as it is passes; hex colours planted outside the
# theme are each named (and nothing else); the same colours in the theme, in comments and as
# object-name selectors pass; the allow list holds a file to its count and only shrinks.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
checker="$root/scripts/check-colours"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

copy_sources() {
  mkdir -p "$1/scripts"
  (cd "$root" && find app \( -name '*.cpp' -o -name '*.h' \) -print0 | tar -cf - --null -T -) | tar -xf - -C "$1"
  if [ -f "$root/scripts/check-colours.allow" ]; then
    cp "$root/scripts/check-colours.allow" "$1/scripts/"
  fi
}

# Appends the line to the file of the copy and prints "<file>:<line>" where it landed.
plant() {
  local copy=$1 file=$2 line=$3
  mkdir -p "$(dirname "$copy/$file")"
  printf '%s\n' "$line" >>"$copy/$file"
  echo "$file:$(wc -l <"$copy/$file")"
}

outside=(
  'app/screens/planted/planted_screen.cpp|const QString sheet = QStringLiteral("QPushButton { color: #B00020; }");'
  'app/widgets/planted_chip.cpp|static const char* kShadow = "#80FFFFFF";'
  'app/shell/planted_shell.cpp|const QColor accent(0x6E, 0x56, 0xCF);'
  'app/screens/planted/planted_card.h|inline const QColor kFill{0xFFF3F4F6};'
  'app/widgets/planted_short.cpp|label->setStyleSheet("background: #fff;");'
)
kept=(
  'app/themes/planted_theme.cpp|const QColor accent(0x6E, 0x56, 0xCF); const char* c = "#B00020";'
  'app/screens/planted/planted_note.cpp|// The card used to be #6E56CF; QColor(0x6E, 0x56, 0xCF) in the comment is no colour.'
  'app/screens/planted/planted_name.cpp|card->setStyleSheet(QStringLiteral("#add_item_page { border: none; } #bad { } #cafe:hover { }"));'
  'app/screens/planted/planted_role.cpp|const QColor accent = AppTheme::primary; int mask = 0xFFFFFF;'
)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

copy_sources "$work/clean"
out=$("$checker" "$work/clean" 2>&1) || fail "the unchanged sources are refused:"$'\n'"$out"

copy_sources "$work/kept"
for entry in "${kept[@]}"; do
  IFS='|' read -r file line <<<"$entry"
  plant "$work/kept" "$file" "$line" >/dev/null
done
out=$("$checker" "$work/kept" 2>&1) || fail "lines that are no colour outside the theme are refused:"$'\n'"$out"

copy_sources "$work/outside"
set +e
places=()
for entry in "${outside[@]}"; do
  IFS='|' read -r file line <<<"$entry"
  places+=("$(plant "$work/outside" "$file" "$line")")
done
out=$("$checker" "$work/outside" 2>&1)
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "colours planted outside the theme: exit $rc, not 1"
for at in "${places[@]}"; do
  grep -qF "$at: colour" <<<"$out" || fail "$at not named:"$'\n'"$out"
done
[ "$(wc -l <<<"$out")" -eq "${#outside[@]}" ] || fail "expected ${#outside[@]} findings, got:"$'\n'"$out"

# The allow list: a file listed keeps its count and no more; a count above what the file holds,
# or a line for a file without colours, is refused (the list only shrinks).
copy_sources "$work/allow"
printf '%s\n' 'app/screens/planted/two.cpp 2' 'app/screens/planted/three.cpp 3' 'app/screens/planted/none.cpp 1' \
  >>"$work/allow/scripts/check-colours.allow"
mkdir -p "$work/allow/app/screens/planted"
printf '%s\n' 'const char* a = "#111111";' 'const char* b = "#222222";' >"$work/allow/app/screens/planted/two.cpp"
printf '%s\n' 'const char* a = "#111111";' 'const char* b = "#222222";' >"$work/allow/app/screens/planted/three.cpp"
printf '%s\n' 'const char* a = "red";' >"$work/allow/app/screens/planted/none.cpp"
set +e
out=$("$checker" "$work/allow" 2>&1)
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "stale allow lines: exit $rc, not 1"
grep -q 'two.cpp' <<<"$out" && fail "a file within its count is refused:"$'\n'"$out"
grep -qF 'app/screens/planted/three.cpp has 2 colour literals, not 3' <<<"$out" || fail "a count too high not named:"$'\n'"$out"
grep -qF 'app/screens/planted/none.cpp has 0 colour literals, not 1' <<<"$out" || fail "a mended file not named:"$'\n'"$out"
printf '%s\n' 'const char* c = "#333333";' >>"$work/allow/app/screens/planted/two.cpp"
set +e
out=$("$checker" "$work/allow" 2>&1)
set -e
grep -qF 'app/screens/planted/two.cpp: 3 colour literals, the allow list keeps 2' <<<"$out" ||
  fail "a file past its count not refused:"$'\n'"$out"
grep -qF 'app/screens/planted/two.cpp:3: colour #333333' <<<"$out" || fail "the new colour not named:"$'\n'"$out"

if [ "$failures" -ne 0 ]; then
  echo "check-colours test: $failures check(s) failed"
  exit 1
fi
echo "check-colours test: ${#outside[@]} planted colours refused, ${#kept[@]} other lines kept"

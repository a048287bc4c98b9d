#!/usr/bin/env bash
# scripts/check-layers on a copy of the sources: the copy as it is passes; with includes planted that
# run against the layer order it fails and names each of them (and nothing else); with includes
# planted that keep the order it still passes.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
checker="$root/scripts/check-layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

copy_sources() {
  mkdir -p "$1"
  (cd "$root" && find app engine plugins \( -name '*.cpp' -o -name '*.h' \) -print0 | tar -cf - --null -T -) |
    tar -xf - -C "$1"
  if [ -f "$root/scripts/check-layers.allow" ]; then
    mkdir -p "$1/scripts"
    cp "$root/scripts/check-layers.allow" "$1/scripts/"
  fi
}

# Appends the include to the file of the copy and prints "<file>:<line>" where it landed.
plant() {
  local copy=$1 file=$2 line=$3
  mkdir -p "$(dirname "$copy/$file")"
  printf '%s\n' "$line" >>"$copy/$file"
  echo "$file:$(wc -l <"$copy/$file")"
}

against=(
  "app/core/utils/planted.h|#include \"core/services/storage_service.h\""
  "app/core/network/planted.cpp|#include \"blocs/auth_bloc/auth_bloc.h\""
  "app/core/router/planted.cpp|#include \"shell/router/app_router.h\""
  "app/models/planted.h|#include \"repositories/auth_repo/auth_repo.h\""
  "app/blocs/planted.cpp|#include \"themes/app_theme.h\""
  "app/blocs/planted.cpp|#include <QWidget>"
  "app/blocs/planted.cpp|#include \"engine/app_host.h\""
  "app/repositories/planted.cpp|#include <QtGui/QColor>"
  "app/widgets/planted.cpp|#include \"shell/main_app.h\""
  "app/screens/login/planted.cpp|#include \"shell/app_drawer.h\""
  "app/newfolder/planted.cpp|#include \"core/utils/clock.h\""
  "engine/planted.cpp|#include \"app/core/utils/clock.h\""
  "engine/messenger.cpp|#include <QWidget>"
  "plugins/planted.cpp|#include \"app/core/utils/clock.h\""
  "app/screens/login/planted.cpp|#include \"repositories/auth_repo/auth_repo.h\""
  "app/screens/login/planted.cpp|#include \"engine/messenger.h\""
  "app/widgets/planted.cpp|#include \"engine/messenger.h\""
  "app/widgets/planted.cpp|#include \"blocs/auth_bloc/auth_bloc.h\""
  "app/screens/login/planted.cpp|#include \"screens/signup/signup_screen.h\""
  "app/screens/login/planted.cpp|#include \"shell/router/app_router.h\""
  "app/widgets/planted.cpp|#include \"shell/router/app_router.h\""
  "app/screens/login/widgets/planted.cpp|#include \"../../signup/signup_screen.h\""
)
keeping=(
  "app/core/utils/planted.h|#include \"core/json/json_fields.h\""
  "app/blocs/planted.cpp|#include \"engine/messenger.h\""
  "app/blocs/planted.cpp|#include \"repositories/auth_repo/auth_repo.h\""
  "app/shell/planted.cpp|#include \"screens/login/login_screen.h\""
  "app/main.cpp|#include \"shell/main_app.h\""
  "app/screens/login/planted.cpp|#include \"blocs/auth_bloc/auth_bloc.h\""
  "app/screens/login/widgets/planted.cpp|#include \"screens/login/login_screen.h\""
  "app/screens/login/planted.cpp|#include \"core/router/navigator.h\""
  "app/blocs/planted.cpp|#include \"core/router/access_redirect.h\""
  "app/shell/planted.cpp|#include \"repositories/auth_repo/auth_repo.h\""
  "app/shell/planted.cpp|#include \"engine/messenger.h\""
)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

copy_sources "$work/clean"
out=$("$checker" "$work/clean" 2>&1) || fail "the unchanged sources are refused:"$'\n'"$out"

copy_sources "$work/keeping"
for entry in "${keeping[@]}"; do
  IFS='|' read -r file line <<<"$entry"
  plant "$work/keeping" "$file" "$line" >/dev/null
done
out=$("$checker" "$work/keeping" 2>&1) || fail "includes that keep the order are refused:"$'\n'"$out"

copy_sources "$work/against"
set +e
places=()
for entry in "${against[@]}"; do
  IFS='|' read -r file line <<<"$entry"
  places+=("$(plant "$work/against" "$file" "$line")|$line|$file")
done
out=$("$checker" "$work/against" 2>&1)
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "planted includes against the order: exit $rc, not 1"
for place in "${places[@]}"; do
  IFS='|' read -r at line file <<<"$place"
  if [[ "$file" == app/newfolder/* ]]; then
    grep -qF "$file: its folder has no place" <<<"$out" || fail "$file (a folder outside the layer order) not named"
  else
    grep -qF "$at: $line" <<<"$out" || fail "$line at $at not refused"
  fi
done
# One line per planted include (the file in a new folder is named for its folder), and the summary.
expected=$((${#against[@]} + 1))
[ "$(wc -l <<<"$out")" -eq "$expected" ] || fail "expected $expected lines of findings, got:"$'\n'"$out"

# The list of older offenders only shrinks: a line that names no offending include is refused, and
# one that names a kept include (not an offence) is refused as well.
copy_sources "$work/stale"
printf '%s\n' "app/screens/login/login_screen.cpp -> app/repositories/auth_repo/auth_repo.h" \
  "app/screens/login/login_screen.cpp -> app/blocs/auth_bloc/auth_bloc.h" >>"$work/stale/scripts/check-layers.allow"
set +e
out=$("$checker" "$work/stale" 2>&1)
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "stale lines of the allow list: exit $rc, not 1"
[ "$(grep -c 'is mended or gone: remove the line' <<<"$out")" -eq 2 ] || fail "stale lines not both named:"$'\n'"$out"

if [ "$failures" -ne 0 ]; then
  echo "check-layers test: $failures check(s) failed"
  exit 1
fi
echo "check-layers test: ${#against[@]} planted includes refused, ${#keeping[@]} kept"

#!/usr/bin/env bash
# scripts/check-layers on a copy of the sources: the copy as it is passes; with includes planted that
# run against the layer order it fails and names each of them (and nothing else); with includes
# planted that keep the order it still passes.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
checker="$root/scripts/check-layers"
# shellcheck source=planted.sh
. "$(dirname "$0")/planted.sh"
copy() { copy_sources "$1" "app engine plugins" check-layers.allow; }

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

copy "$work/clean"
expect_passes "the unchanged sources are refused" "$work/clean"

copy "$work/keeping"
plant_each "$work/keeping" append_line "${keeping[@]}"
expect_passes "includes that keep the order are refused" "$work/keeping"

copy "$work/against"
plant_each "$work/against" append_line "${against[@]}"
run_checker "$work/against"
[ "$rc" -eq 1 ] || fail "planted includes against the order: exit $rc, not 1"
for i in "${!against[@]}"; do
  at=${places[$i]}
  IFS='|' read -r file line <<<"${against[$i]}"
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
copy "$work/stale"
printf '%s\n' "app/screens/login/login_screen.cpp -> app/repositories/auth_repo/auth_repo.h" \
  "app/screens/login/login_screen.cpp -> app/blocs/auth_bloc/auth_bloc.h" >>"$work/stale/scripts/check-layers.allow"
run_checker "$work/stale"
[ "$rc" -eq 1 ] || fail "stale lines of the allow list: exit $rc, not 1"
[ "$(grep -c 'is mended or gone: remove the line' <<<"$out")" -eq 2 ] || fail "stale lines not both named:"$'\n'"$out"

finish check-layers "${#against[@]} planted includes refused, ${#keeping[@]} kept"

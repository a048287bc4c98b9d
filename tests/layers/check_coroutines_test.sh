#!/usr/bin/env bash
# scripts/check-coroutines on a copy of the sources: the copy as it is passes; with the older ways of
# guarding a resumed coroutine planted in app/ it fails and names each of them (and nothing else);
# the same lines outside app/, and QPointers kept for another reason, pass.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
checker="$root/scripts/check-coroutines"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

copy_sources() {
  mkdir -p "$1"
  (cd "$root" && find app engine plugins runner \( -name '*.cpp' -o -name '*.h' \) -print0 | tar -cf - --null -T -) |
    tar -xf - -C "$1"
}

# Writes a small coroutine file with `line` as its fourth line and prints "<file>:4".
plant() {
  local copy=$1 file=$2 line=$3
  mkdir -p "$(dirname "$copy/$file")"
  printf '%s\n' '#include "planted.h"' '' 'QCoro::Task<> Planted::run() {' "  $line" '  co_await step();' '}' \
    >"$copy/$file"
  echo "$file:4"
}

older=(
  "app/screens/planted/planted_screen.cpp|QPointer<PlantedScreen> self(this);"
  "app/blocs/planted_bloc/planted_holder.cpp|QPointer self(this);"
  "app/repositories/planted_repo/planted_repo.cpp|const std::weak_ptr<const bool> alive = m_lifetime;"
  "app/core/services/planted_service.cpp|std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);"
  "app/blocs/planted_bloc/planted_bloc.cpp|if (!m_graphql) { gone(); }"
)
kept=(
  "app/widgets/planted_panel.cpp|QPointer<QLabel> m_title;"
  "app/screens/planted/planted_sheet.cpp|QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(this, body, options);"
  "app/screens/planted/planted_note.cpp|// QPointer<PlantedScreen> self(this) and gone() were the older ways"
  "engine/planted_engine.cpp|QPointer<PlantedEngine> self(this);"
  "runner/planted_runner.cpp|const std::weak_ptr<const bool> alive = m_lifetime;"
)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

copy_sources "$work/clean"
out=$("$checker" --root "$work/clean" 2>&1) || fail "the unchanged sources are refused:"$'\n'"$out"

copy_sources "$work/kept"
for entry in "${kept[@]}"; do
  IFS='|' read -r file line <<<"$entry"
  plant "$work/kept" "$file" "$line" >/dev/null
done
out=$("$checker" --root "$work/kept" 2>&1) || fail "lines that are no older guard in app/ are refused:"$'\n'"$out"

copy_sources "$work/older"
set +e
places=()
for entry in "${older[@]}"; do
  IFS='|' read -r file line <<<"$entry"
  places+=("$(plant "$work/older" "$file" "$line")")
done
out=$("$checker" --root "$work/older" 2>&1)
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "older guards planted in app/: exit $rc, not 1"
for at in "${places[@]}"; do
  grep -qF "$work/older/$at: " <<<"$out" || fail "$at not named:"$'\n'"$out"
done
# One line per planted idiom, and the advice.
expected=$((${#older[@]} + 1))
[ "$(wc -l <<<"$out")" -eq "$expected" ] || fail "expected $expected lines of findings, got:"$'\n'"$out"

if [ "$failures" -ne 0 ]; then
  echo "check-coroutines test: $failures check(s) failed"
  exit 1
fi
echo "check-coroutines test: ${#older[@]} older guards refused, ${#kept[@]} other lines kept"

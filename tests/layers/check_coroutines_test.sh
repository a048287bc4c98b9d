#!/usr/bin/env bash
# scripts/check-coroutines on a copy of the sources: the copy as it is passes; with the older ways of
# guarding a resumed coroutine planted in app/ it fails and names each of them (and nothing else);
# the same lines outside app/, and QPointers kept for another reason, pass.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
checker="$root/scripts/check-coroutines"
# shellcheck source=planted.sh
. "$(dirname "$0")/planted.sh"
folders="app engine plugins runner"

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
  "app/blocs/planted_bloc/planted_counter.cpp|quint64 m_latestFetch = 0;"
  "app/screens/planted/planted_scopes.cpp|AwaitScope m_fetches;"
)
kept=(
  "app/widgets/planted_panel.cpp|QPointer<QLabel> m_title;"
  "app/screens/planted/planted_sheet.cpp|QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(this, body, options);"
  "app/screens/planted/planted_note.cpp|// QPointer<PlantedScreen> self(this) and gone() were the older ways"
  "engine/planted_engine.cpp|QPointer<PlantedEngine> self(this);"
  "runner/planted_runner.cpp|const std::weak_ptr<const bool> alive = m_lifetime;"
)

copy_sources "$work/clean" "$folders"
expect_passes "the unchanged sources are refused" --root "$work/clean"

copy_sources "$work/kept" "$folders"
plant_each "$work/kept" plant "${kept[@]}"
expect_passes "lines that are no older guard in app/ are refused" --root "$work/kept"

copy_sources "$work/older" "$folders"
plant_each "$work/older" plant "${older[@]}"
run_checker --root "$work/older"
[ "$rc" -eq 1 ] || fail "older guards planted in app/: exit $rc, not 1"
for at in "${places[@]}"; do
  grep -qF "$work/older/$at: " <<<"$out" || fail "$at not named:"$'\n'"$out"
done
# One line per planted idiom, and the advice.
expected=$((${#older[@]} + 1))
[ "$(wc -l <<<"$out")" -eq "$expected" ] || fail "expected $expected lines of findings, got:"$'\n'"$out"

finish check-coroutines "${#older[@]} older guards refused, ${#kept[@]} other lines kept"

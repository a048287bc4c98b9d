#!/usr/bin/env bash
# scripts/run --smoke against an existing build: with the stand-in's usual main port held by a
# listener of this test, the run takes free ports, the program reaches its first screen and talks to
# the stand-in on them (and never to the held port); a start-up failure of the program, a stand-in
# that does not start and a warning logged on the way each fail the run loudly.
#   tests/run/run_script_test.sh <source folder> <build folder>
set -uo pipefail
root=$1
build=$2
scratch=$(mktemp -d)
listener_pid=""
cleanup() {
  [ -n "$listener_pid" ] && kill "$listener_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# One smoke run in a fresh home and a fresh stand-in folder, without the caller's display and bus;
# extra environment as arguments. Sets $status and $out (the run's output).
smoke() {
  local name=$1
  shift
  local home="$scratch/$name/home"
  mkdir -p "$home" "$scratch/$name/data"
  out="$scratch/$name/out.log"
  # The smoke quits at its first frame with the start's keyring writes still in flight over D-Bus;
  # the leak check reports their pending frames, whose full stacks run through the GLib main loop
  # that the leak suppressions name. The frame-pointer walk stops short of it, so the smoke takes the
  # full stacks, as scripts/test does for its own smoke run.
  local sanitizer=${ASAN_OPTIONS:-}
  (cd "$root" && ASAN_OPTIONS="${sanitizer/fast_unwind_on_malloc=1/fast_unwind_on_malloc=0}" \
    env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR \
    -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" VELTO_BACKEND_DATA="$scratch/$name/data" \
    VELTO_KEYRING_PASSWORD=smoke-test VELTO_RUN_BUILD_DIR="$build" VELTO_SMOKE_TIMEOUT=240 "$@" \
    ./scripts/run --smoke) >"$out" 2>&1
  status=$?
  echo "--- $name: exit $status"
  # With a sanitizer's report, whatever ended the program.
  grep -E '^(run|velto: smoke):|^==[0-9]+==ERROR' "$out"
}

# 1. The usual main port held: a listener that counts the connections made to it.
hits="$scratch/hits"
: >"$hits"
node -e '
  const fs = require("node:fs");
  const server = require("node:net").createServer((socket) => { fs.appendFileSync(process.argv[1], "x"); socket.destroy(); });
  server.on("error", (err) => { console.log(`not held: ${err.code}`); process.exit(0); });
  server.listen({ port: 4000, host: "127.0.0.1", exclusive: true }, () => console.log("held"));
' "$hits" >"$scratch/listener.log" &
listener_pid=$!
for _ in $(seq 50); do [ -s "$scratch/listener.log" ] && break; sleep 0.1; done
if grep -q '^held' "$scratch/listener.log"; then held=1; else held=""; echo "note: 127.0.0.1:4000 is held by another program already"; fi
smoke port-held
[ "$status" -eq 0 ] || fail "port-held: the smoke failed with 4000 taken"
grep -q '^run: port(s) 4000.* taken' "$out" || fail "port-held: the run did not say that 4000 is taken"
main=$(sed -n 's/^run: stand-in backend listening on 127.0.0.1: main \([0-9]*\),.*/\1/p' "$out")
[ -n "$main" ] && [ "$main" != 4000 ] || fail "port-held: the stand-in's main port is '${main}', not a free one"
billing=$(sed -n 's/^run: stand-in backend .* billing \([0-9]*\),.*/\1/p' "$out")
grep -q "^velto: smoke: first screen drawn .*http://127.0.0.1:${main}/graphql and http://127.0.0.1:${billing}/graphql answered" "$out" ||
  fail "port-held: the program did not talk to the stand-in on ${main} and ${billing}"
[ "$(grep -c '^run: stand-in backend listening' "$out")" -eq 1 ] && ! grep -q '^{"main"' "$out" ||
  fail "port-held: the ports line is not printed exactly once"
if [ -n "$held" ] && [ -s "$hits" ]; then
  fail "port-held: the program connected to the held port 4000 ($(wc -c <"$hits") times)"
fi
kill "$listener_pid" 2>/dev/null
listener_pid=""

# 2. A start-up failure: the program's settings folder cannot be made (a file is in its place).
mkdir -p "$scratch/blocked"
touch "$scratch/blocked/Velto"
smoke startup-failure XDG_CONFIG_HOME="$scratch/blocked"
[ "$status" -ne 0 ] || fail "startup-failure: the smoke passed"
grep -q '^velto: smoke: FAILED: start-up failed' "$out" || fail "startup-failure: the program did not name the failed start-up"
grep -q '^run: SMOKE FAILED' "$out" || fail "startup-failure: the run did not fail loudly"

# 3. The stand-in does not start: its state file is not JSON.
mkdir -p "$scratch/standin-failure/data"
echo 'not json' >"$scratch/standin-failure/data/state.json"
smoke standin-failure
[ "$status" -ne 0 ] || fail "standin-failure: the smoke passed"
grep -q '^run: the stand-in backend did not start' "$out" || fail "standin-failure: the run did not say that the stand-in did not start"
if grep -q '^velto: smoke:' "$out"; then fail "standin-failure: the program was started without its stand-in"; fi

# 4. A warning on the way: the settings document is out of reach (nothing listens on port 9), so
# the program starts on its built-in flags and says so; the smoke takes that for a failure.
smoke settings-unreachable VELTO_REMOTE_CONFIG_URL=http://127.0.0.1:9/config
[ "$status" -ne 0 ] || fail "settings-unreachable: the smoke passed"
grep -q '^velto: smoke: FAILED: .*warning(s) logged on a healthy start' "$out" && grep -q '^  remote configuration fetch failed' "$out" ||
  fail "settings-unreachable: the program did not name the warning"

if [ "$failures" -gt 0 ]; then
  echo "run_script_test: $failures failure(s); the runs' output is above" >&2
  exit 1
fi
echo "run_script_test: passed"

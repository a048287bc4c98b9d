# Shared steps of the checkers' planted tests: each test copies the sources to a scratch folder,
# plants lines in the copy, runs its checker on it and reads what the checker names. Sourced by
# check_*_test.sh after `root` and `checker` are set.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# copy_sources <dest> "<folders>" [scripts/<list>…]: the .cpp/.h files below the folders, and the
# checker's lists that exist, into <dest>.
copy_sources() {
  local dest=$1 folders=$2 list
  shift 2
  mkdir -p "$dest/scripts"
  # shellcheck disable=SC2086  # the folders are words
  (cd "$root" && find $folders \( -name '*.cpp' -o -name '*.h' \) -print0 | tar -cf - --null -T -) |
    tar -xf - -C "$dest"
  for list in "$@"; do
    if [ -f "$root/scripts/$list" ]; then
      cp "$root/scripts/$list" "$dest/scripts/"
    fi
  done
}

# append_line <copy> <file> <line>: appends the line to the file of the copy and prints
# "<file>:<line number>" where it landed.
append_line() {
  local copy=$1 file=$2 line=$3
  mkdir -p "$(dirname "$copy/$file")"
  printf '%s\n' "$line" >>"$copy/$file"
  echo "$file:$(wc -l <"$copy/$file")"
}

# plant_each <copy> <planter> <entry>…: plants every "file|line" entry with the planter
# (append_line or the test's own) and sets `places` to where each landed.
plant_each() {
  local copy=$1 planter=$2 entry file line
  shift 2
  places=()
  for entry in "$@"; do
    IFS='|' read -r file line <<<"$entry"
    places+=("$("$planter" "$copy" "$file" "$line")")
  done
}

# run_checker <args>…: runs the checker, leaving what it printed in `out` and its exit code in `rc`.
run_checker() {
  set +e
  out=$("$checker" "$@" 2>&1)
  rc=$?
  set -e
}

# expect_passes <what> <args>…: the checker must accept the copy.
expect_passes() {
  local what=$1
  shift
  run_checker "$@"
  [ "$rc" -eq 0 ] || fail "$what:"$'\n'"$out"
}

# finish <name> <summary>: the test's verdict.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$1 test: $failures check(s) failed"
    exit 1
  fi
  echo "$1 test: $2"
}

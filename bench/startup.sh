#!/usr/bin/env bash
# Process start to first frame (and exit) of velto_business, Release build, offscreen, against the
# floor: a bare Qt Widgets window of the same size (bench_startup_floor). The two run in turn.
# Usage: bench/startup.sh [runs [build folder]]   (default 20 runs, build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
build=${2:-build-release}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTO_BUILD_TESTS=OFF -DVELTO_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" --target velto_business app bench_startup_floor >/dev/null
program=() floor=() inproc=()
now() { date +%s%N; }
# Both programs are started the same way, straight from this shell with their output in a file: a
# pipe and a reader process on one side only would be counted against it.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for _ in $(seq "$runs"); do
  start=$(now)
  QT_QPA_PLATFORM=offscreen VELTO_RUNNER_CLOSE_AFTER_FIRST_FRAME=1 "$build/velto_business" >"$log" 2>&1
  end=$(now)
  line=$(grep "first frame" "$log" || true)
  program+=("$(( (end - start) / 1000 ))")
  inproc+=("$(sed -E 's/.*after ([0-9.]+) ms.*/\1/' <<<"$line")")
  start=$(now)
  QT_QPA_PLATFORM=offscreen "$build/bench_startup_floor" >"$log" 2>&1
  end=$(now)
  floor+=("$(( (end - start) / 1000 ))")
  echo "run: velto_business $(( program[-1] / 1000 )) ms (first frame ${inproc[-1]} ms in process), bare window $(( floor[-1] / 1000 )) ms"
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
p=$(median "${program[@]}")
f=$(median "${floor[@]}")
i=$(median "${inproc[@]}")
awk -v p="$p" -v f="$f" -v i="$i" -v n="$runs" 'BEGIN {
  printf "start to first frame and exit: velto_business median %.1f ms, bare window median %.1f ms over %d runs\n", p / 1000, f / 1000, n
  printf "first frame inside the process: median %.1f ms\n", i
  printf "ratio: %.2f (target <= 1.2)\n", p / f }'

#!/usr/bin/env bash
# Process start to first frame of velto_business, Release build, offscreen.
# Usage: bench/startup.sh [runs]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTO_BUILD_TESTS=OFF -DVELTO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target velto_business app >/dev/null
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  line=$(QT_QPA_PLATFORM=offscreen VELTO_RUNNER_CLOSE_AFTER_FIRST_FRAME=1 "$build/velto_business" 2>&1 | grep "first frame" || true)
  end=$(date +%s%N)
  inproc=$(sed -E 's/.*after ([0-9.]+) ms.*/\1/' <<<"$line")
  times+=("$inproc")
  echo "run: first frame ${inproc} ms (whole process $(( (end - start) / 1000000 )) ms)"
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "first frame: median %.1f ms, min %.1f ms, max %.1f ms over %d runs\n", a[int((NR+1)/2)], a[1], a[NR], NR}'

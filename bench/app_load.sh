#!/usr/bin/env bash
# Loading data/app.so alone (bench_app_load), the libraries it needs preloaded, in turn for each build
# folder given: a figure of the application library's own load (mapping, relocations, static
# initialisers) that a loaded machine blurs far less than the whole start (bench/startup.sh).
# Usage: bench/app_load.sh [runs [build folder...]]   (default 40 runs, build-release)
# One bench_app_load (a plain dlopen), from the first folder that builds it, serves for all, so that a
# folder of another checkout without it can be compared as well.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-40}
shift || true
builds=("$@")
[[ ${#builds[@]} -gt 0 ]] || builds=(build-release)
declare -A preload library results
for build in "${builds[@]}"; do
  if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTO_BUILD_TESTS=OFF -DVELTO_BUILD_BENCH=ON >/dev/null
  fi
  cmake --build "$build" --target app >/dev/null
  if [[ -z ${harness:-} ]] && cmake --build "$build" --target bench_app_load >/dev/null 2>&1; then
    harness=$(cd "$build" && pwd)/bench_app_load
  fi
  folder=$(cd "$build" && pwd)
  # The libraries app.so names, ours from the build's lib/ folder; the loader itself is never preloaded.
  list=()
  for name in $(readelf -d "$build/data/app.so" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    case $name in ld-linux*) continue ;; esac
    if [[ -f "$folder/lib/$name" ]]; then list+=("$folder/lib/$name"); else list+=("$name"); fi
  done
  preload[$build]="${list[*]}"
  library[$build]=$folder/data/app.so
  results[$build]=""
done
[[ -n ${harness:-} ]] || { echo "app_load: no build folder given builds bench_app_load" >&2; exit 1; }
for _ in $(seq "$runs"); do
  for build in "${builds[@]}"; do
    line=$(LD_PRELOAD="${preload[$build]}" "$harness" "${library[$build]}")
    results[$build]+="$line"$'\n'
  done
done
for build in "${builds[@]}"; do
  printf '%s' "${results[$build]}" | awk -v b="$build" -v n="$runs" '
    function median(a, k,   i, j, t) {
      for (i = 2; i <= k; i++) { t = a[i]; for (j = i - 1; j > 0 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
      return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
    }
    { w[NR] = $1; f[NR] = $2; u[NR] = $3; s[NR] = $4 }
    END {
      lo = w[1]; for (i = 2; i <= NR; i++) if (w[i] < lo) lo = w[i]
      printf "%s: app.so loaded in median %.2f ms (lowest %.2f) over %d runs; page faults %d, user %.2f ms, system %.2f ms (medians)\n",
        b, median(w, NR), lo, n, median(f, NR), median(u, NR), median(s, NR) }'
done

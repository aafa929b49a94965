#!/usr/bin/env bash
# Builds and runs the run library's benchmark in a temporary program folder:
# RUNS (default 2000) two-hour charges polled every 3 s (2 400 lines each)
# indexed into a new database (cold) and again with nothing changed (warm),
# then, with small runs added up to 5 000, the library window's list and one
# pack's history. Cold is also given as a multiple of the time `wc -l` takes
# to count the lines of the same files. The last line sums it up.
#   tools/bench-library.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-2000}"
log="$(mktemp /tmp/bench-library.XXXXXX.log)"
home="$(mktemp -d /tmp/bench-library.XXXXXX)"
trap 'rm -rf "$log" "$home"' EXIT
if ! { [ -f build/build.ninja ] || tools/setup.sh; } >"$log" 2>&1 ||
   ! cmake --build build -j 2 --target library_benchmark >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi

build/bin/library_benchmark make "$home" "$runs"
echo "made $runs runs: $(du -sh "$home/GRA" | cut -f1)"

# Seconds wc -l takes over the run files, the best of three (the files are
# then in the page cache, as they are for the index).
wc_seconds() {
  local best="" start end s
  for _ in 1 2 3; do
    start=$(date +%s%N)
    find "$home/GRA" -name '*.gra' -print0 | xargs -0 wc -l >/dev/null
    end=$(date +%s%N)
    s=$(awk -v ns="$((end - start))" 'BEGIN { printf "%.3f", ns / 1e9 }')
    if [ -z "$best" ] || awk -v a="$s" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$s; fi
  done
  echo "$best"
}
wc_s=$(wc_seconds)
echo "wc -l: $wc_s s"

build/bin/library_benchmark measure "$home" | tee "$log"
read -r _ cold warm list trend indexed listed < <(grep '^figures ' "$log")
ratio=$(awk -v c="$cold" -v w="$wc_s" 'BEGIN { printf "%.1f", c / w }')
printf 'library: index %d runs in %.2f s cold (%s× wc -l), %.0f ms warm; list %d in %.0f ms; trend %.1f ms\n' \
  "$indexed" "$cold" "$ratio" "$warm" "$listed" "$list" "$trend"

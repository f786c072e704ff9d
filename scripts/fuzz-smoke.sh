#!/usr/bin/env bash
# Runs each libFuzzer target briefly: every input of its committed corpus first, then new
# inputs for FUZZ_SECONDS (default 20). The targets run side by side, one per core. A crash,
# leak, undefined behaviour or timeout fails the run.
#
#   scripts/fuzz-smoke.sh [BUILD_FOLDER]
#
# BUILD_FOLDER holds the targets (scripts/test passes its sanitizer build); without it they are
# built with clang into build-fuzz.
set -euo pipefail
seconds=${FUZZ_SECONDS:-20}
build=""
if [ "${1:-}" != "" ] && [ "${1:-}" != "--one" ]; then
  build=$(cd "$1" && pwd)
fi
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--one" ]; then
  # One target on a copy of its corpus; prints the end of its output when it ends. An input
  # that fails is kept in fuzz-failures/ beside the target.
  target=$2
  name=$(basename "$target")
  corpus="tests/fuzz/corpus/${name#fuzz_}"
  failures="$(dirname "$target")/fuzz-failures"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/corpus" "$failures"
  [ -d "$corpus" ] && cp -r "$corpus/." "$work/corpus/"
  status=0
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$failures/$name-" "$work/corpus" > "$work/log" 2>&1 || status=$?
  # A failure shows its report from the first error line on; a pass, its final statistics.
  first=$(grep -n -m 1 -E 'ERROR|runtime error|deadly signal' "$work/log" | cut -d: -f1 || true)
  if [ "$status" -ne 0 ] && [ -n "$first" ]; then
    report=$(sed -n "$first,$((first + 60))p" "$work/log")
  else
    report=$(tail -n 12 "$work/log")
  fi
  # One write, so the reports of targets ending together do not mix.
  printf 'fuzzed %s for %ss: exit code %s\n%s\n' "$name" "$seconds" "$status" "$report"
  exit "$status"
fi

[ -f tests/fuzz/CMakeLists.txt ] || { echo "no fuzz targets"; exit 0; }
if [ -z "$build" ]; then
  build=build-fuzz
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUINDLE_FUZZ=ON -DQUINDLE_TESTS=OFF -DQUINDLE_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)"
fi

targets=()
for target in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$target" ] && targets+=("$target")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build" >&2; exit 1; }
# xargs fails when any target failed.
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I '{}' bash "$PWD/scripts/fuzz-smoke.sh" --one '{}'

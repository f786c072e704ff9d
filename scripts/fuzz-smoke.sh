#!/usr/bin/env bash
# Runs each libFuzzer target briefly: every input of its committed corpus first, then new
# inputs up to FUZZ_RUNS inputs in all (default 2000). The mutations follow a fixed seed
# (FUZZ_SEED, default 1), so every machine tries the same inputs however fast it is: a run
# fails the same way everywhere, and only a change of code or corpus changes what is tried.
# The targets run side by side, one per core. A crash, leak, undefined behaviour or timeout
# fails the run.
#
#   scripts/fuzz-smoke.sh [BUILD_FOLDER]
#
# BUILD_FOLDER holds the targets (scripts/test passes its sanitizer build); without it they are
# built with clang into build-fuzz.
set -euo pipefail
runs=${FUZZ_RUNS:-2000}
seed=${FUZZ_SEED:-1}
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
  # The profile target keeps the game's managers from one input to the next, and nearly every
  # input leaves them holding something new (a variant's statistics, a name), which makes
  # libFuzzer scan the whole heap for leaks after each of them. It is checked for leaks once,
  # when it ends, instead.
  leaks=()
  [ "$name" = fuzz_profile_file ] && leaks=(-detect_leaks=0)
  # The time limit only guards against a stuck run; the count of runs ends it.
  "$target" -runs="$runs" -seed="$seed" -max_total_time=900 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "${leaks[@]}" -artifact_prefix="$failures/$name-" "$work/corpus" > "$work/log" 2>&1 || status=$?
  # A failure shows its report from the first error line on; a pass, its final statistics.
  first=$(grep -n -m 1 -E 'ERROR|runtime error|deadly signal' "$work/log" | cut -d: -f1 || true)
  if [ "$status" -ne 0 ] && [ -n "$first" ]; then
    report=$(sed -n "$first,$((first + 60))p" "$work/log")
  else
    report=$(tail -n 12 "$work/log")
  fi
  # One write, so the reports of targets ending together do not mix.
  printf 'fuzzed %s for %s runs (seed %s): exit code %s\n%s\n' "$name" "$runs" "$seed" "$status" "$report"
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

#!/bin/bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build folder of their own and runs every
# target for SECONDS, with JOBS processes per target (default 1). Fails when
# any run finds a crash, a sanitizer report, a broken invariant, a leak or a
# hang. Prints the number of inputs each target survived.
#
#   fuzz/run.sh SECONDS [JOBS]
#
# Every fuzz/<name>_fuzz.cpp is a target, with its seeds in fuzz/corpus/<name>;
# FUZZ_TARGETS limits them (e.g. "scores tune"); FUZZ_JOBS_<target> (e.g.
# FUZZ_JOBS_settings=4) overrides JOBS for one target; FUZZ_PARALLEL=1 runs
# all targets at once instead of one after another; VELKRIS_FUZZ_BUILD names
# the build folder (default build-fuzz).
set -uo pipefail

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ || $1 -lt 1 ]]; then
  echo "usage: fuzz/run.sh SECONDS [JOBS]" >&2
  exit 2
fi
seconds=$1
jobs=${2:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELKRIS_FUZZ_BUILD:-$root/build-fuzz}

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found (Debian: clang)" >&2
  exit 1
fi
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELKRIS_FUZZ=ON -DVELKRIS_TESTS=OFF -DVELKRIS_BENCH=OFF >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log" >&2; exit 1; }
cmake --build "$build" --target fuzz -j "$(nproc 2>/dev/null || echo 2)" >"$build.build.log" 2>&1 ||
  { tail -50 "$build.build.log" >&2; exit 1; }

targets=${FUZZ_TARGETS:-$(cd "$root/fuzz" && ls -- *_fuzz.cpp | sed 's/_fuzz[.]cpp$//')}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Starts the jobs of one target; their logs go to $build/logs/<target>.<n>.
start() {
  local t=$1 j n
  local var=FUZZ_JOBS_$t
  n=${!var:-$jobs}
  local corpus=$build/corpus/$t artifacts=$build/artifacts/$t
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  for ((j = 1; j <= n; j++)); do
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$root/fuzz/corpus/$t" \
      >"$build/logs/$t.$j" 2>&1 &
    echo $! >>"$build/logs/$t.pids"
  done
}

# Waits for a target's jobs and prints its line; false when any job failed.
finish() {
  local t=$1 pid good=1 runs=0 n log
  while read -r pid; do wait "$pid" || good=0; done <"$build/logs/$t.pids"
  rm -f "$build/logs/$t.pids"
  for log in "$build/logs/$t".[0-9]*; do
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    runs=$((runs + ${n:-0}))
    if grep -qE 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer)|runtime error:|invariant broken' "$log"; then
      good=0
    fi
  done
  if [[ $good == 1 ]]; then
    printf 'fuzz_%-16s %12d inputs, no failure\n' "$t" "$runs"
  else
    printf 'fuzz_%-16s %12d inputs, FAILED; logs: %s/logs/%s.*\n' "$t" "$runs" "$build" "$t"
    for log in "$build/logs/$t".[0-9]*; do
      grep -m3 -E 'invariant broken|ERROR:|runtime error:|Test unit written' "$log" | sed 's/^/    /'
    done
  fi
  [[ $good == 1 ]]
}

rm -f "$build"/logs/*.[0-9]* "$build"/logs/*.pids 2>/dev/null
status=0
if [[ ${FUZZ_PARALLEL:-0} == 1 ]]; then
  for t in $targets; do start "$t"; done
  for t in $targets; do finish "$t" || status=1; done
else
  for t in $targets; do
    start "$t"
    finish "$t" || status=1
  done
fi
exit $status

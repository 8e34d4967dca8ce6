#!/usr/bin/env bash
# The search in the web page against the native one, on one machine: the
# computer's search at LEVEL (default 7) on one thread from each of the
# bench's positions (velkris-engine analyse --threads 1), in the game's page
# in headless chromium (make web) and with the native velkris-engine, RUNS
# times each (default 3), page and native in turn, each run pinned to the
# processors CPUS (default 2,3: the page's worker beside the browser's own
# threads; the native search on the first of them). Prints each position's
# median seconds both ways, their ratio, whether the answers (move, value,
# evaluations) are the same, and the totals. The page's seconds are those the
# page itself measured around each search; the native ones, the whole process.
# PAGE_THREADS=all searches in the page on every thread it has (its helpers
# on the browser's cores, not pinned), against the native one thread.
# usage: bench/web_speed.sh [SITE_DIR] [BUILD_DIR]   (defaults: build-web/site, build)
# Needs tests/web's npm packages (cd tests/web && npm ci) and chromium.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
site=${1:-$root/build-web/site}
build=${2:-$root/build}
engine=$build/tools/velkris-engine
level=${LEVEL:-7}
runs=${RUNS:-3}
cpus=${CPUS:-2,3}
first_cpu=${cpus%%[,-]*}

[[ -x $engine ]] || { echo "missing $engine (cmake --build $build --target velkris-engine)" >&2; exit 2; }
[[ -f $site/velkris.wasm ]] || { echo "missing $site/velkris.wasm (make web)" >&2; exit 2; }
[[ -d $root/tests/web/node_modules ]] || { echo "missing tests/web/node_modules (cd tests/web && npm ci)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
positions=(zorp-5x5 zorp-6x5 zorper-5x5-seed-1 zorper-6x5-seed-2 zorp-5x5-middle zorper-6x5-middle)
"$engine" bench --write-positions "$work" >/dev/null

# The page's commands: the positions written in its own file system, then
# one search each.
commands="bench --write-positions /tmp"
page_threads=" --threads 1" page_cpus=$cpus
if [[ ${PAGE_THREADS:-1} == all ]]; then
  page_threads="" page_cpus=0-$(($(nproc) - 1))
fi
for p in "${positions[@]}"; do commands+=";analyse --position /tmp/$p.tmp --level $level$page_threads"; done

now() { date +%s.%N; }
for ((r = 1; r <= runs; ++r)); do
  taskset -c "$page_cpus" node "$root/tests/web/engine_in_page.mjs" "$site" "$commands" >"$work/page.$r"
  for p in "${positions[@]}"; do
    t0=$(now)
    taskset -c "$first_cpu" "$engine" analyse --position "$work/$p.tmp" --level "$level" --threads 1 >"$work/native.$p.$r"
    t1=$(now)
    echo "$t0 $t1" | awk '{ printf "%.3f\n", $2 - $1 }' >>"$work/native.$p.$r"
  done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf "level %s, native on one thread, the page on %s, median of %s runs (load: %s)\n" "$level" \
  "$([[ -z $page_threads ]] && echo "every thread" || echo "one thread")" "$runs" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-20s %10s %10s %7s  %s\n" position page_s native_s ratio same
total_page=0 total_native=0
for i in "${!positions[@]}"; do
  p=${positions[$i]}
  page_t=$(for ((r = 1; r <= runs; ++r)); do
    # The page's output: the bench's file list and its seconds, then four
    # lines per search (move, score, evals, seconds).
    grep '^seconds: ' "$work/page.$r" | sed -n "$((i + 2))p" | cut -d' ' -f2
  done | median)
  native_t=$(for ((r = 1; r <= runs; ++r)); do tail -n 1 "$work/native.$p.$r"; done | median)
  page_answer=$(grep -E '^(move|score|evals): ' "$work/page.1" | sed -n "$((3 * i + 1)),$((3 * i + 3))p")
  native_answer=$(grep -E '^(move|score|evals): ' "$work/native.$p.1")
  same=no
  [[ $page_answer == "$native_answer" ]] && same=yes
  printf "%-20s %10.3f %10.3f %7.2f  %s\n" "$p" "$page_t" "$native_t" "$(echo "$page_t $native_t" | awk '{ print $1 / $2 }')" "$same"
  total_page=$(echo "$total_page $page_t" | awk '{ print $1 + $2 }')
  total_native=$(echo "$total_native $native_t" | awk '{ print $1 + $2 }')
done
printf "%-20s %10.3f %10.3f %7.2f\n" total "$total_page" "$total_native" "$(echo "$total_page $total_native" | awk '{ print $1 / $2 }')"

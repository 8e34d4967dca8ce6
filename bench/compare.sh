#!/usr/bin/env bash
# Side-by-side speed figures, all in one run on one machine:
#  (a) perft 7 of the ZORP 5 x 5 start, velkris-engine against Fairy-Stockfish
#      (same leaf count), leaves per second and their ratio;
#  (b) searches at levels 1 to 5 from three fixed positions, the fast engine
#      against the reference engine kept in the tests, evaluations per second
#      and their ratio;
#  (c) the time of a level 9 search on one thread (best of RUNS) from the
#      ZORP 5 x 5 start and from the bench's middle-game positions;
#  (d) level 8 and 9 searches on one thread against every core (best of RUNS
#      each) from the ZORP 5 x 5 and 6 x 5 starts, the ZORPER 6 x 5 start with
#      seed 7 and the bench's ZORP 5 x 5 and ZORPER 6 x 5 middle games: both
#      times, their ratio, and whether the answers (move, value, evaluations)
#      are the same;
#  (e) a busy machine: the default thread count (no --threads) against one
#      thread, the two run in turn (best of RUNS each), at levels 7 and 8 from
#      the ZORPER 6 x 5 start with seed 7 and at level 9 from the ZORP 6 x 5
#      start, on the first four cores of the process with nothing else on
#      them, on the same four with three of them kept busy by other
#      processes (one pinned to each), and on every core with one busy
#      process pinned to each: both times and their ratio;
#  (f) only when asked for (SECTIONS with f; it takes a while): the default
#      thread count against fixed ones (1, 2, 4, 8 and every core), the runs
#      in turn, best of RUNS each, at levels 8 and 9 from every position the
#      bench searches: each time, the best fixed count and how far the
#      default is from it.
#
# Every search is stopped after LEVEL9_TIMEOUT seconds (default 120); in (d)
# a one-thread search stopped so gives the ratio as at least that much.
# usage: bench/compare.sh [BUILD_DIR]   (default: build; a Release or
#        RelWithDebInfo build with velkris-engine and velkris-reference-bench)
# FAIRY_STOCKFISH may name the Fairy-Stockfish binary; SECTIONS the sections
# to run (default abcde; SECTIONS=e runs the busy machine alone, SECTIONS=f
# the default against fixed counts).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
engine=$build/tools/velkris-engine
reference=$build/tests/reference/velkris-reference-bench
fsf=${FAIRY_STOCKFISH:-$(command -v fairy-stockfish || echo /usr/games/fairy-stockfish)}
runs=${RUNS:-3}
sections=${SECTIONS:-abcde}
want() { [[ $sections == *"$1"* ]]; }

for tool in "$engine" "$reference"; do
  [[ -x $tool ]] || { echo "missing $tool (cmake --build $build --target velkris-engine velkris-reference-bench)" >&2; exit 2; }
done

work=$(mktemp -d)
busy_pids=()
# The busy processes of (e) go with the script, however it ends.
busy_stop() {
  local pid
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy_pids=()
}
trap 'busy_stop; rm -rf "$work"' EXIT

now() { date +%s.%N; }
# Best wall time of $runs runs of a command; its last output in $work/out.
best_time() {
  local best="" t0 t1 t
  for ((i = 0; i < runs; ++i)); do
    t0=$(now)
    "$@" >"$work/out"
    t1=$(now)
    t=$(echo "$t1 - $t0" | bc -l)
    if [[ -z $best ]] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
  done
  echo "$best"
}

if want a; then
echo "== (a) perft 7, ZORP 5x5 start (R B K Q N, no castling, no en passant)"
echo "\$ $engine perft 7 --start zorp --rows 5"
ours_t=$(best_time "$engine" perft 7 --start zorp --rows 5)
ours_n=$(sed -n 's/^nodes: //p' "$work/out")
printf '   velkris-engine:  %s leaves in %.3f s = %.0f leaves/s\n' "$ours_n" "$ours_t" "$(echo "$ours_n / $ours_t" | bc -l)"

if [[ -x $fsf ]]; then
  cat >"$work/variants.ini" <<'EOF'
[velkris5:chess]
maxRank = 5
maxFile = e
promotionRank = 5
doubleStep = false
castling = false
startFen = rbkqn/ppppp/5/PPPPP/RBKQN w - - 0 1
EOF
  fsf_run() {
    printf 'uci\nsetoption name VariantPath value %s\nsetoption name UCI_Variant value velkris5\nposition startpos\n%s\nquit\n' \
      "$work/variants.ini" "$1" | "$fsf" 2>&1
  }
  fsf_perft() { fsf_run "go perft 7"; }
  fsf_idle() { fsf_run "isready"; }
  echo "\$ $fsf  (UCI: VariantPath with the ZORP 5x5 start, position startpos, go perft 7)"
  fsf_t=$(best_time fsf_perft)
  fsf_n=$(sed -n 's/^Nodes searched: //p' "$work/out")
  start_t=$(best_time fsf_idle)
  fsf_net=$(echo "$fsf_t - $start_t" | bc -l)
  printf '   Fairy-Stockfish: %s leaves in %.3f s (%.3f s with start-up) = %.0f leaves/s\n' "$fsf_n" "$fsf_net" "$fsf_t" \
    "$(echo "$fsf_n / $fsf_net" | bc -l)"
  [[ $fsf_n == "$ours_n" ]] || echo "   LEAF COUNTS DIFFER"
  printf '   ratio: %.2fx Fairy-Stockfish (target 1.0x)\n' "$(echo "($ours_n / $ours_t) / ($fsf_n / $fsf_net)" | bc -l)"
else
  echo "   Fairy-Stockfish not found ($fsf): skipped"
fi
fi

"$engine" bench --write-positions "$work" >/dev/null
"$engine" start zorp --rows 6 --seed 7 -o "$work/zorp-6x5.tmp"
"$engine" start zorper --rows 6 --seed 7 -o "$work/zorper-6x5-seed7.tmp"

if want b; then
echo
echo "== (b) searches at levels 1 to 5, fast engine against the reference engine"
for p in zorp-5x5 zorp-5x5-middle zorper-6x5-middle; do
  echo "\$ $reference --position $p.tmp --levels 1-5"
  "$reference" --position "$work/$p.tmp" --levels 1-5 | sed 's/^/   /'
done
fi

if want c; then
echo
echo "== (c) a level 9 search on one thread, best of $runs runs (each stopped after ${LEVEL9_TIMEOUT:-120} s)"
for p in zorp-5x5 zorp-5x5-middle zorper-6x5-middle; do
  echo "\$ $engine analyse --position $p.tmp --level 9 --threads 1"
  best=""
  for ((i = 0; i < runs; ++i)); do
    t0=$(now)
    if ! timeout "${LEVEL9_TIMEOUT:-120}" "$engine" analyse --position "$work/$p.tmp" --level 9 --threads 1 >"$work/out"; then
      best=""
      break
    fi
    t=$(echo "$(now) - $t0" | bc -l)
    if [[ -z $best ]] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
  done
  if [[ -n $best ]]; then
    evals=$(sed -n 's/^evals: //p' "$work/out")
    printf '   %-20s %10s evals in %.3f s = %.0f evals/s\n' "$p" "$evals" "$best" "$(echo "$evals / $best" | bc -l)"
  else
    echo "   $p: not finished within ${LEVEL9_TIMEOUT:-120} s"
  fi
done
fi

cores=$(nproc)
limit=${LEVEL9_TIMEOUT:-120}
if want d; then
echo
echo "== (d) levels 8 and 9, one thread against $cores (every core), best of $runs runs (each stopped after $limit s)"
# Best time of $runs searches on $3 threads, its answer in $work/answer;
# empty when a search was stopped at the limit.
timed_search() {
  local best="" t0 t
  for ((i = 0; i < runs; ++i)); do
    t0=$(now)
    if ! timeout "$limit" "$engine" analyse --position "$work/$1.tmp" --level "$2" --threads "$3" >"$work/answer"; then
      best=""
      break
    fi
    t=$(echo "$(now) - $t0" | bc -l)
    if [[ -z $best ]] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
  done
  echo "$best"
}
printf '   %-20s %5s %12s %12s %9s  %s\n' position level "1 thread" "$cores threads" ratio answers
for p in zorp-5x5 zorp-6x5 zorp-5x5-middle zorper-6x5-seed7 zorper-6x5-middle; do
  for level in 8 9; do
    many=$(timed_search "$p" "$level" "$cores")
    cp "$work/answer" "$work/answer-many"
    one=$(timed_search "$p" "$level" 1)
    if [[ -z $many ]]; then
      if [[ -n $one ]]; then one=$(printf '%.3f s' "$one"); else one="> $limit s"; fi
      printf '   %-20s %5s %12s %12s\n' "$p" "$level" "$one" "> $limit s"
      continue
    fi
    if [[ -z $one ]]; then
      printf '   %-20s %5s %12s %12s %9s  %s\n' "$p" "$level" "> $limit s" "$(printf '%.3f s' "$many")" \
        "$(printf '> %.1fx' "$(echo "$limit / $many" | bc -l)")" "-"
      continue
    fi
    same=same
    cmp -s "$work/answer" "$work/answer-many" || same=DIFFER
    printf '   %-20s %5s %10.3f s %10.3f s %8.2fx  %s\n' "$p" "$level" "$one" "$many" "$(echo "$one / $many" | bc -l)" "$same"
  done
done
fi

# The cores this process may run on, one a line.
allowed_cpus() {
  local list item
  list=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
  for item in ${list//,/ }; do
    if [[ $item == *-* ]]; then seq "${item%-*}" "${item#*-}"; else echo "$item"; fi
  done
}

# One busy process pinned to each core named.
busy_start() {
  local c
  for c in "$@"; do
    taskset -c "$c" sh -c 'while :; do :; done' &
    busy_pids+=("$!")
  done
}

# Seconds of one search pinned to the cores $1 ("" for no pinning), with
# $2 threads ("" for the default); empty when it was stopped at the limit.
# Its answer in $work/answer.
one_search() {
  local set=$1 threads=$2 p=$3 level=$4 t0
  local cmd=("$engine" analyse --position "$work/$p.tmp" --level "$level")
  [[ -n $threads ]] && cmd+=(--threads "$threads")
  [[ -n $set ]] && cmd=(taskset -c "$set" "${cmd[@]}")
  t0=$(now)
  timeout "$limit" "${cmd[@]}" >"$work/answer" || return 0
  echo "$(now) - $t0" | bc -l
}

if want e; then
echo
mapfile -t cpus < <(allowed_cpus)
echo "== (e) a busy machine: the default (every core it may use) against one thread, in turn, best of $runs runs"
printf '   %-26s %-20s %5s %12s %12s %9s  %s\n' load position level "1 thread" default ratio answers
loads=()
if ((${#cpus[@]} >= 4)); then
  four=$(IFS=,; echo "${cpus[*]:0:4}")
  loads+=("4 cores ($four) idle|$four|" "4 cores, 3 busy|$four|${cpus[*]:1:3}")
fi
loads+=("${#cpus[@]} cores, each busy||${cpus[*]}")
for load in "${loads[@]}"; do
  IFS='|' read -r name set busy <<<"$load"
  # shellcheck disable=SC2086
  busy_start $busy
  for search in "zorper-6x5-seed7 7" "zorper-6x5-seed7 8" "zorp-6x5 9"; do
    read -r p level <<<"$search"
    best1="" bestd="" stopped=""
    for ((i = 0; i < runs; ++i)); do
      t=$(one_search "$set" 1 "$p" "$level")
      cp "$work/answer" "$work/answer-one"
      [[ -z $t ]] && stopped=yes && break
      if [[ -z $best1 ]] || (($(echo "$t < $best1" | bc -l))); then best1=$t; fi
      t=$(one_search "$set" "" "$p" "$level")
      [[ -z $t ]] && stopped=yes && break
      if [[ -z $bestd ]] || (($(echo "$t < $bestd" | bc -l))); then bestd=$t; fi
    done
    if [[ -n $stopped ]]; then
      printf '   %-26s %-20s %5s   stopped after %s s\n' "$name" "$p" "$level" "$limit"
      continue
    fi
    same=same
    cmp -s "$work/answer" "$work/answer-one" || same=DIFFER
    printf '   %-26s %-20s %5s %10.3f s %10.3f s %8.2fx  %s\n' "$name" "$p" "$level" "$best1" "$bestd" \
      "$(echo "$best1 / $bestd" | bc -l)" "$same"
  done
  busy_stop
done
echo "   (targets: at least 1.0x under both loads, aim 1.3x; at least 2.5x at level 7 on the four idle cores)"
fi

if want f; then
echo
counts=()
for n in 1 2 4 8 "$cores"; do
  ((n <= cores)) && [[ " ${counts[*]} " != *" $n "* ]] && counts+=("$n")
done
echo "== (f) the default against ${counts[*]} threads, in turn, best of $runs runs (each stopped after $limit s)"
printf '   %-20s %5s' position level
for n in "${counts[@]}"; do printf ' %9s' "$n"; done
printf ' %9s %6s  %s\n' default best "default/best"
for p in zorp-5x5 zorp-6x5 zorper-5x5-seed-1 zorper-6x5-seed-2 zorp-5x5-middle zorper-6x5-middle; do
  for level in 8 9; do
    declare -A bestof=()
    for ((i = 0; i < runs; ++i)); do
      for n in "${counts[@]}" default; do
        t=$(one_search "" "$([[ $n == default ]] || echo "$n")" "$p" "$level")
        [[ -z $t ]] && t=$limit
        if [[ -z ${bestof[$n]:-} ]] || (($(echo "$t < ${bestof[$n]}" | bc -l))); then bestof[$n]=$t; fi
      done
    done
    printf '   %-20s %5s' "$p" "$level"
    fixed="" fixedn=""
    for n in "${counts[@]}"; do
      printf ' %7.3f s' "${bestof[$n]}"
      if [[ -z $fixed ]] || (($(echo "${bestof[$n]} < $fixed" | bc -l))); then fixed=${bestof[$n]}; fixedn=$n; fi
    done
    printf ' %7.3f s %6s  %.2fx\n' "${bestof[default]}" "$fixedn" "$(echo "${bestof[default]} / $fixed" | bc -l)"
    unset bestof
  done
done
echo "   (target: the default within 10% of the best fixed count, default/best at most 1.10x, on an idle machine)"
fi

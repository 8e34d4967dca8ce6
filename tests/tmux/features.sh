#!/usr/bin/env bash
# The real binary in tmux with its files in VELKRIS_DIR: a move pair taken
# back, a hint, a resignation, and the record it wrote replayed by
# velkris-engine. A VELKRIS_DIR that cannot be used, or a VELKRIS_THREADS
# that is not a number of threads, stops the game with one line before the
# screen is touched.
. "$(dirname "$0")/lib.sh"
ENGINE=$(dirname "$VELKRIS")/../tools/velkris-engine

WORK=$(mktemp -d /tmp/velkris-tmux-XXXXXX)
trap 'cleanup; rm -rf "$WORK"' EXIT
[ -x "$ENGINE" ] || fail "no velkris-engine beside the game at $ENGINE"

for dir in "$WORK/missing" /proc; do
  err=$(VELKRIS_DIR=$dir "$VELKRIS" 2>&1 >/dev/null </dev/null)
  rc=$?
  [ "$rc" = 1 ] || fail "VELKRIS_DIR=$dir: exit status $rc, not 1"
  [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "VELKRIS_DIR=$dir: not one line: $err"
  case "$err" in
    "velkris: VELKRIS_DIR=$dir: "*) ;;
    *) fail "VELKRIS_DIR=$dir: says \"$err\"" ;;
  esac
done

# A control sequence in VELKRIS_DIR is not echoed to the terminal.
err=$(VELKRIS_DIR="$WORK/missing"$'\e[2J' "$VELKRIS" 2>&1 >/dev/null </dev/null)
[ "$err" = "velkris: VELKRIS_DIR=$WORK/missing?[2J: no such folder" ] || fail "VELKRIS_DIR echoed as: $(printf %q "$err")"

# Without VELKRIS_DIR the folder the game starts in must be one it can write.
err=$(cd /proc && "$VELKRIS" 2>&1 >/dev/null </dev/null)
rc=$?
[ "$rc" = 1 ] || fail "started in /proc: exit status $rc, not 1"
case "$err" in
  "velkris: the folder the game starts in (/proc) cannot be written: "*VELKRIS_DIR) ;;
  *) fail "started in /proc: says \"$err\"" ;;
esac

# Digits alone: no sign, no blanks on either side.
for n in 0 65 -1 2x abc 99999999999999999999 "+4" " 4" "4 " " 4 "; do
  err=$(VELKRIS_THREADS="$n" "$VELKRIS" 2>&1 >/dev/null </dev/null)
  rc=$?
  [ "$rc" = 1 ] || fail "VELKRIS_THREADS=$n: exit status $rc, not 1"
  [ "$err" = "velkris: VELKRIS_THREADS=$n: not a number of threads from 1 to 64" ] ||
    fail "VELKRIS_THREADS=$n: says \"$err\""
done
# A good number is taken: what stops the game then is the missing terminal.
for n in 1 64; do
  err=$(VELKRIS_THREADS=$n "$VELKRIS" 2>&1 >/dev/null </dev/null)
  [ "$err" = "velkris: velkris must be run in a terminal" ] || fail "VELKRIS_THREADS=$n: says \"$err\""
done

mkdir "$WORK/files" "$WORK/elsewhere"
start_session 80 25
t send-keys -t "$PANE" "cd $WORK/elsewhere" Enter
start_game "VELKRIS_DIR=$WORK/files"
new_zorp_game 1
type_move 4131
wait_for 20 fresh_prompt || fail "no prompt after the computer's reply"
pane_has 'ROUND: +2  MOVE: +3  PLAYER: WHITE' || fail "not White's second move"
press "pane_has 'ROUND: +1  MOVE: +1  PLAYER: WHITE'" u || fail "U did not take back the move pair"
wait_for 10 fresh_prompt || fail "no prompt after the take-back"
type_move 4232
wait_for 20 fresh_prompt || fail "no prompt after the second reply"
press no_fresh_prompt h || fail "H did not start the hint's search"
wait_for 20 pane_has 'YOUR MOVE\? +HINT: [1-5],[1-5]->[1-5],[1-5]$' || fail "no hint beside the prompt"
pane_has 'ROUND: +2  MOVE: +3  PLAYER: WHITE' || fail "the hint played a move"
t send-keys -t "$PANE" r
answer 'RESIGN \(Y/N\)\?' y
wait_for 10 pane_has 'BLACK WINS GAME NUMBER 1 IN 2 ROUNDS' || fail "no result after resigning"
answer 'PRESS ANY KEY FOR NEXT GAME' F1 "pane_has 'QUIT\?'"
answer 'QUIT\?' y
check_restored 0

[ -z "$(ls -A "$WORK/elsewhere")" ] || fail "files left where the game started: $(ls -A "$WORK/elsewhere")"
[ -f "$WORK/files/VELKRIS.LCK" ] || fail "the lock file is not in VELKRIS_DIR"
REC=$WORK/files/VELKRIS.REC
[ -s "$REC" ] || fail "no record in VELKRIS_DIR"
grep -q $'^1\\. 2,2->3,2 [1-5],[1-5]->[1-5],[1-5]\r$' "$REC" || fail "the record lacks the move played: $(cat "$REC")"
grep -q '2,1->3,1' "$REC" && fail "the record holds the move taken back"
grep -qE $'^RESULT BLACK WINS GAME NUMBER 1 IN 2 ROUNDS \\(TIME: +[0-9]+ SEC\\)\r$' "$REC" || fail "no result line: $(cat "$REC")"
out=$("$ENGINE" replay "$REC") || fail "replay refused the record: $out"
grep -qx 'plies: 2' <<<"$out" || fail "replay: $out"
"$ENGINE" replay "$REC" --ply 1 -o "$WORK/ply1.tmp" || fail "replay -o failed"
"$ENGINE" perft 1 --position "$WORK/ply1.tmp" | grep -q '^nodes: ' || fail "the replayed position does not load"
echo "PASS"

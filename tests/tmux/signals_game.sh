#!/usr/bin/env bash
# SIGHUP, SIGTERM, Ctrl-C and Ctrl-\ in every state of the real game: the
# title, a set-up question, a person's move, the computer's search, the quit
# box, the help viewer and the next-game wait. Every time the terminal comes
# back, no file is left half-written, and a running game is saved and resumes
# exactly. Optional second argument: the states to run (default all); the
# suite runs each state as a test of its own, side by side.
. "$(dirname "$0")/lib.sh"

STATES=${2:-"move search quitbox help title question nextgame"}
ROOT=$(mktemp -d /tmp/velkris-sig-XXXXXX)

# The header's counters and the board, without the clocks, the message-line
# texts and the side scores that a resumed game need not repeat.
game_view() {
  local h
  h=$(pane_line 1 | cut -c1-50)
  echo "$h"
  pane_text | sed -n '3,22p' | sed -E 's/YOUR MOVE\? ?[0-9,-]*//; s/[0-9],[0-9]->[0-9],[0-9]//; s/THINKING//; s/EVALS: +[0-9]+//; s/BEST MOVE \([0-9]\): ?//; s/^ {0,21}[ 0-9-]{6}//; s/ +$//'
}

# No temporaries beside the three files, the record, its moves so far and the
# empty lock file, and each file has its shape.
check_files() {
  local dir=$1 f
  for f in "$dir"/VELKRIS.*; do
    [ -e "$f" ] || continue
    case "$(basename "$f")" in
      VELKRIS.SET | VELKRIS.SCR | VELKRIS.TMP | VELKRIS.MOV | VELKRIS.REC) ;;
      VELKRIS.LCK) [ ! -s "$f" ] || fail "the lock file holds something" ;;
      *) fail "left behind: $(basename "$f")" ;;
    esac
  done
  if [ -e "$dir/VELKRIS.SET" ]; then
    [ "$(grep -c $'\r$' "$dir/VELKRIS.SET")" = 3 ] || fail "VELKRIS.SET is not three whole lines"
  fi
  if [ -e "$dir/VELKRIS.SCR" ]; then
    tr -d '\r' <"$dir/VELKRIS.SCR" | grep -qxE ' *-?[0-9]+ +-?[0-9]+ +-?[0-9]+ *' || fail "VELKRIS.SCR does not parse"
  fi
  if [ -e "$dir/VELKRIS.TMP" ]; then
    local n
    n=$(grep -c $'\r$' "$dir/VELKRIS.TMP")
    [ "$n" = 23 ] || [ "$n" = 24 ] || fail "VELKRIS.TMP has $n whole lines"
    [ "$(wc -l <"$dir/VELKRIS.TMP")" = "$n" ] || fail "VELKRIS.TMP ends in a partial line"
  fi
  # The record so far of the saved game lies beside it, ending in its position.
  if [ -e "$dir/VELKRIS.MOV" ]; then
    [ -e "$dir/VELKRIS.TMP" ] || fail "VELKRIS.MOV without VELKRIS.TMP"
    tail -n 1 "$dir/VELKRIS.MOV" | grep -q '^SAVED ' || fail "VELKRIS.MOV does not end in its SAVED line"
  fi
}

# send_stop HUP|TERM|INT: the stop from outside, as a user or the system sends it.
send_stop() {
  case $1 in
    INT) t send-keys -t "$PANE" C-c ;;
    QUIT) t send-keys -t "$PANE" 'C-\' ;;
    *) kill -"$1" "$GAME_PID" ;;
  esac
}
# stop_over KEY REGEX WHAT SIGNAL STATUS: the screen KEY opens over a
# person's move, then the stop while it shows.
stop_over() {
  t send-keys -t "$PANE" "$1"
  wait_for 10 pane_has "$2" || fail "$3"
  sleep 0.2
  send_stop "$4"
  check_restored "$5"
}

status_for() { case $1 in HUP) echo 129 ;; TERM) echo 143 ;; INT) echo 130 ;; QUIT) echo 131 ;; esac }

run_in() {  # run_in DIR [VAR=VALUE...]: a fresh pane line, then the game in that folder
  local want=$1
  t send-keys -t "$PANE" "clear; cd $want" Enter
  wait_for 5 eval '[ "$(fmt "#{pane_current_path}")" = "$want" ]' || fail "no shell in $want"
  start_game "${@:2}"
}

# A new game against the computer with one move each played; ends at the
# fresh prompt for White's second move.
to_person_move() {
  new_zorp_game 1
  type_move 4131
  wait_for 20 fresh_prompt || fail "no prompt after the computer's reply"
  sleep 0.3
}

# The saved game comes back as it was: same header and board, and quitting
# straight away saves the same game again.
check_resumes() {  # DIR VIEW LEVEL
  local dir=$1 view=$2 lvl=$3 saved
  saved=$(tail -n +2 "$dir/VELKRIS.TMP")
  run_in "$dir"
  answer 'PRESS SPACE BAR TO BEGIN-' Space
  answer 'WHITE HOME ROW AT BOTTOM \(1\) OR TOP \(2\) OF SCREEN\?' 1
  pane_lacks 'ZORP \(1\) OR ZORPER' || fail "a new game was started instead of the saved one"
  answer 'DIFFICULTY LEVEL \(1,2,3,4,5,6,7,8,9\)\?' "$lvl"
  if [ "$lvl" = 9 ]; then
    wait_for 20 eval "pane_has 'EVALS: *[0-9]' || fresh_prompt" || fail "resumed game neither searches nor asks"
    view=$(game_view)
  else
    wait_for 20 fresh_prompt || fail "resumed game shows no move prompt"
    sleep 0.3
  fi
  local now
  now=$(game_view)
  [ "$now" = "$view" ] || fail "resumed game differs:
--- before
$view
--- after
$now"
  quit_by_f1
  check_restored 0
  [ "$(tail -n +2 "$dir/VELKRIS.TMP")" = "$saved" ] || fail "the game saved again differs from the one resumed"
  check_files "$dir"
}

# One stop: the game brought to STATE in a folder of its own, stopped by SIG,
# checked, and resumed where there was a game.
run_case() {  # run_case STATE SIG
  local state=$1 sig=$2 dir="$ROOT/$1-$2" want view lvl
  mkdir -p "$dir"
  [ "$state" = search ] || quick_settings "$dir"
  want=$(status_for "$sig")
  view=
  case $state in
    title)
      # A game saved by an earlier run comes through untouched.
      [ -e "$EARLIER" ] && cp "$EARLIER" "$dir/VELKRIS.TMP"
      run_in "$dir"
      wait_for 10 pane_has 'PRESS SPACE BAR TO BEGIN-' || fail "no title"
      send_stop "$sig"
      check_restored "$want"
      if [ -e "$EARLIER" ]; then
        cmp -s "$EARLIER" "$dir/VELKRIS.TMP" || fail "the saved game changed at a stop during the title"
      else
        [ ! -e "$dir/VELKRIS.TMP" ] || fail "a game was saved from the title"
      fi
      ;;
    question)
      run_in "$dir"
      answer 'PRESS SPACE BAR TO BEGIN-' Space
      wait_for 10 pane_has 'ZORP \(1\) OR ZORPER \(2\) CHESS\?' || fail "no question"
      sleep 0.2
      send_stop "$sig"
      check_restored "$want"
      [ ! -e "$dir/VELKRIS.TMP" ] || fail "a game was saved during the set-up"
      ;;
    move)
      run_in "$dir"
      to_person_move
      view=$(game_view)
      send_stop "$sig"
      check_restored "$want"
      ;;
    search)
      # White is the computer at level 9, on two threads, in the bench's
      # ZORPER 6 x 5 middle game (minutes of search, whatever the machine)
      # resumed from a saved game; Black the keyboard.
      [ -s "$MIDDLE" ] || fail "no middle game to search (velkris-engine bench --write-positions)"
      printf ' 2             1             1             9 \r\n-1            -1 \r\n 7             4             2             3 \r\n' >"$dir/VELKRIS.SET"
      cp "$MIDDLE" "$dir/VELKRIS.TMP"
      run_in "$dir" VELKRIS_THREADS=2
      answer 'PRESS SPACE BAR TO BEGIN-' Space
      answer 'WHITE HOME ROW AT BOTTOM \(1\) OR TOP \(2\) OF SCREEN\?' 1
      answer 'DIFFICULTY LEVEL \(1,2,3,4,5,6,7,8,9\)\?' 9
      # The first root move takes a while (in a sanitizer build, longer than
      # the wait): the readout of evaluations shows the search under way.
      wait_for 20 eval "pane_has 'EVALS: *[0-9]' && pane_has 'LEVEL \(9\)'" || fail "no search at level 9"
      sleep 0.3
      pane_lacks 'YOUR MOVE' || fail "the search ended before the stop"
      # Some thread of the game is at work (the first may wait for another).
      awk '{ print $3 }' /proc/"$GAME_PID"/task/*/stat | grep -qx R || fail "not searching"
      view=searching
      send_stop "$sig"
      check_restored "$want"
      # The stop is noticed at the next clock tick; a search that ends
      # before it has its move played first. Either way the file tells.
      echo "  saved at move $(sed -n 3p "$dir/VELKRIS.TMP" | awk '{ print $1 }') after a stop in the search"
      ;;
    quitbox)
      run_in "$dir"
      to_person_move
      view=$(game_view)
      stop_over F1 'QUIT\?' "no quit box" "$sig" "$want"
      ;;
    help)
      run_in "$dir"
      to_person_move
      view=$(game_view)
      stop_over F5 'VELKRIS  -  INSTRUCTIONS' "no help" "$sig" "$want"
      ;;
    nextgame)
      run_in "$dir"
      to_person_move
      t send-keys -t "$PANE" R
      answer 'RESIGN \(Y/N\)\?' y
      wait_for 20 pane_has 'PRESS ANY KEY FOR NEXT GAME' || fail "no next-game wait"
      sleep 0.3
      send_stop "$sig"
      check_restored "$want"
      [ ! -e "$dir/VELKRIS.TMP" ] || fail "a finished game was saved"
      tr -d '\r' <"$dir/VELKRIS.SCR" | grep -qxE ' *0 +0 +1 *' || fail "the result was not kept: $(cat "$dir/VELKRIS.SCR")"
      ;;
    *) fail "unknown state $state" ;;
  esac
  check_files "$dir"
  if [ -n "$view" ]; then
    [ -s "$dir/VELKRIS.TMP" ] || fail "$state/$sig: the running game was not saved"
    lvl=1
    [ "$state" = search ] && lvl=9
    check_resumes "$dir" "$view" "$lvl"
  fi
}

# The saved game the title state must leave untouched.
EARLIER="$ROOT/earlier.tmp"
# The position the search state searches.
MIDDLE="$ROOT/positions/zorper-6x5-middle.tmp"
if [ -n "${VELKRIS_ENGINE:-}" ]; then
  "$VELKRIS_ENGINE" start zorp --rows 5 -o "$EARLIER" || fail "velkris-engine did not write a saved game"
  mkdir "$ROOT/positions"
  "$VELKRIS_ENGINE" bench --write-positions "$ROOT/positions" >/dev/null || fail "velkris-engine wrote no positions"
fi

# The four stops of a state run side by side, each on a tmux server of its
# own: they mostly wait for the game, so this takes little more than one.
trap 'sleep 0.3; rm -rf "$ROOT"' EXIT
result=0
n=0
for state in $STATES; do
  pids=()
  for sig in HUP TERM INT QUIT; do
    (
      SOCKET="velkris-sig-$state-$sig-$BASHPID"
      trap cleanup EXIT
      start_session 80 25
      run_case "$state" "$sig"
    ) >"$ROOT/$state-$sig.log" 2>&1 &
    pids+=($!)
  done
  k=0
  for sig in HUP TERM INT QUIT; do
    n=$((n + 1))
    if wait "${pids[$k]}"; then
      grep -v '^ *$' "$ROOT/$state-$sig.log" || true
      echo "ok $n - $state $sig"
    else
      cat "$ROOT/$state-$sig.log" >&2
      echo "not ok $n - $state $sig" >&2
      result=1
    fi
    k=$((k + 1))
  done
done
[ "$result" = 0 ] || exit 1
echo "PASS"

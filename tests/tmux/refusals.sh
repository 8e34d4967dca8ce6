#!/usr/bin/env bash
# What the real binary refuses, and what it tells once the terminal is back:
# a terminal that cannot place the cursor or is unknown, options it does not
# know, help that cannot be written, a lock that would lock nothing, a second
# copy on the same files (from the same folder or through VELKRIS_DIR), a
# VELKRIS_DIR it cannot use, and the files it could not write.
. "$(dirname "$0")/lib.sh"

WORK=$(mktemp -d /tmp/velkris-refusals-XXXXXX)
trap 'cleanup; sleep 0.3; rm -rf "$WORK"' EXIT

# run_line COMMAND: runs it in the pane's shell, then its status. The pane is
# cleared first and seen clear, or the last command's status would pass for it.
run_line() {
  t send-keys -t "$PANE" clear Enter
  wait_for 5 pane_lacks '^rc=' || fail "the pane did not clear before: $1"
  t send-keys -t "$PANE" "$1; echo \"rc=\$?\"" Enter
  wait_for 5 pane_has '^rc=[0-9]+' || fail "no status from: $1"
}
status_is() { pane_has "^rc=$1\$" || fail "expected status $1: $(pane_text | grep -v '^ *$')"; }
# said_whole LINE: the pane's only message, which may wrap, is exactly LINE.
said_whole() {
  local said
  said=$(t capture-pane -p -J -t "$PANE" | grep '^velkris: ' | sed 's/ *$//')
  [ "$said" = "$1" ] || fail "expected the one line \"$1\", saw: $said"
}
one_line_saying() {
  [ "$(pane_text | grep -c '^velkris: ')" = 1 ] || fail "not one line: $(pane_text | grep -v '^ *$')"
  pane_has "^velkris: $1" || fail "no line saying: $1"
}

start_session 80 25
t send-keys -t "$PANE" "cd $WORK" Enter

# Terminals the game cannot draw on: refused with TERM's value named, and the
# terminal left as it was.
run_line "TERM=dumb $VELKRIS"
status_is 1
one_line_saying 'the terminal type "dumb" cannot place the cursor'
run_line "TERM=no-such-terminal $VELKRIS"
status_is 1
one_line_saying 'the terminal type "no-such-terminal" is not known'
check_restored 1
[ -z "$(ls "$WORK")" ] || fail "a refused start touched the folder: $(ls "$WORK")"

# Options: anything beginning with -- that is not one of the three is an
# error, not letters (--bogus holds an S, --hepl would start the game).
for bad in --bogus --hepl --; do
  run_line "$VELKRIS $bad"
  status_is 2
  one_line_saying "unknown option \"$bad\""
done
run_line "$VELKRIS --terminal-check m"
status_is 2
# The master level's think time: a number of seconds from 0.1 to 60, or no start.
for bad in "--think" "--think 0.05" "--think 61" "--think soon" "--think --help"; do
  run_line "$VELKRIS $bad"
  status_is 2
  one_line_saying "--think needs a number of seconds from 0.1 to 60"
done
# Help and version that cannot be written are no success.
for opt in --help --version -h; do
  run_line "$VELKRIS $opt >/dev/full"
  status_is 1
  one_line_saying 'cannot write the'
done
run_line "$VELKRIS --help >/dev/null"
status_is 0
[ "$(fmt '#{alternate_on}')" = 0 ] || fail "an option run touched the screen"

# A lock that would lock nothing: with anything but a regular file under
# VELKRIS.LCK two copies could share the files unseen, so the game does not
# start, and what stands there is left as it was.
for kind in folder fifo null; do
  mkdir "$WORK/lockcase"
  case $kind in
    folder) mkdir "$WORK/lockcase/VELKRIS.LCK" ;;
    fifo) mkfifo "$WORK/lockcase/VELKRIS.LCK" ;;
    null) ln -s /dev/null "$WORK/lockcase/VELKRIS.LCK" ;;
  esac
  t send-keys -t "$PANE" "cd $WORK/lockcase" Enter
  run_line "$VELKRIS"
  status_is 1
  said_whole "velkris: VELKRIS.LCK: cannot be locked: not a regular file"
  [ "$(fmt '#{alternate_on}')" = 0 ] || fail "a refused lock took the screen"
  [ "$(ls -A "$WORK/lockcase")" = VELKRIS.LCK ] || fail "a refused lock touched the folder: $(ls -A "$WORK/lockcase")"
  case $kind in
    folder) [ -d "$WORK/lockcase/VELKRIS.LCK" ] ;;
    fifo) [ -p "$WORK/lockcase/VELKRIS.LCK" ] ;;
    null) [ "$(readlink "$WORK/lockcase/VELKRIS.LCK")" = /dev/null ] ;;
  esac || fail "the $kind under VELKRIS.LCK was replaced"
  t send-keys -t "$PANE" "cd $WORK" Enter
  rm -rf "$WORK/lockcase"
done

# A second copy in the folder of a running game says so and leaves at once,
# without touching the screen or a file.
quick_settings "$WORK"
t send-keys -t "$PANE" clear Enter
start_game
new_zorp_game 1
wait_for 20 fresh_prompt || fail "no move prompt"
before=$(ls -l --time-style=full-iso "$WORK")
t new-window -d -t vk -n second "env -u TMUX LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1='$ ' bash --norc --noprofile"
PANE=vk:second
wait_for 5 pane_has '^\$' || fail "no second shell"
t send-keys -t "$PANE" "cd $WORK" Enter
run_line "$VELKRIS"
status_is 1
one_line_saying 'another copy of the game is running with the files in this folder'
[ "$(fmt '#{alternate_on}')" = 0 ] || fail "the second copy took the screen"
[ "$(ls -l --time-style=full-iso "$WORK")" = "$before" ] || fail "the second copy touched the files:
$before
$(ls -l --time-style=full-iso "$WORK")"
# The lock is on the files, wherever the copy starts: from another folder
# with VELKRIS_DIR naming the first one's, the second copy stays out too. A
# VELKRIS_DIR that cannot be used is told first (the lock lives in it, and
# even a terminal it could not use comes after), and no lock is taken in the
# starting folder instead.
mkdir "$WORK/elsewhere"
t send-keys -t "$PANE" "cd $WORK/elsewhere" Enter
run_line "VELKRIS_DIR=$WORK $VELKRIS"
status_is 1
said_whole "velkris: another copy of the game is running with the files in $WORK ($WORK/VELKRIS.LCK is locked)"
run_line "VELKRIS_DIR=$WORK/missing TERM=dumb $VELKRIS"
status_is 1
said_whole "velkris: VELKRIS_DIR=$WORK/missing: no such folder"
[ -z "$(ls -A "$WORK/elsewhere")" ] || fail "a refused copy left files where it started: $(ls -A "$WORK/elsewhere")"
[ "$(fmt '#{alternate_on}')" = 0 ] || fail "a refused copy took the screen"
rmdir "$WORK/elsewhere"
[ "$(ls -l --time-style=full-iso "$WORK")" = "$before" ] || fail "a refused copy touched the files"
t kill-window -t vk:second
PANE=vk
kill -0 "$GAME_PID" 2>/dev/null || fail "the first copy is gone"
quit_by_f1
check_restored 0

# Files that cannot be written: the game plays on, and once the terminal is
# back one line per file names it and the reason; the game in progress was
# not kept, so the status says so.
rm -f "$WORK"/VELKRIS.*
quick_settings "$WORK"
mkdir "$WORK/VELKRIS.TMP"
mkfifo "$WORK/VELKRIS.SCR"
t send-keys -t "$PANE" clear Enter
start_game
new_zorp_game 1
type_move 4131
wait_for 20 fresh_prompt || fail "no prompt after the computer's reply"
quit_by_f1
wait_for 5 pane_has '^rc=1$' || fail "expected status 1"
[ "$(fmt '#{alternate_on}')" = 0 ] || fail "alternate screen still on"
pane_has '^velkris: VELKRIS.TMP: not resumed, not saved: not a regular file$' || fail "no line for VELKRIS.TMP"
pane_has '^velkris: VELKRIS.SCR: not saved: not a regular file$' || fail "no line for VELKRIS.SCR"
[ "$(pane_text | grep -c '^velkris: ')" = 2 ] || fail "not one line per file: $(pane_text | grep -v '^ *$')"
check_restored 1
[ -d "$WORK/VELKRIS.TMP" ] && [ -p "$WORK/VELKRIS.SCR" ] || fail "what stood under the names was replaced"
echo "PASS"

#!/usr/bin/env bash
# The real binary in an 80 x 25 tmux window with no files: the questions, two
# moves from the keyboard (one after a quick Esc), Alt-Q, F1 and Y; the saved
# game resumed by a second start; then a hang-up during the game, which saves
# it and leaves the terminal clean.
. "$(dirname "$0")/lib.sh"

WORK=$(mktemp -d /tmp/velkris-tmux-XXXXXX)
trap 'cleanup; rm -rf "$WORK"' EXIT

# CPU seconds (user + system) used by a process so far.
cpu_seconds() { awk '{ printf "%.2f", ($14 + $15) / '"$(getconf CLK_TCK)"' }' "/proc/$1/stat"; }

start_session 80 25
t send-keys -t "$PANE" "cd $WORK" Enter

# First run: no files.
start_game
new_zorp_game 1
pane_has 'MATCHES: TIE: +0  WHITE: +0  BLACK: +0' || fail "match line not at zero"
# Esc then a digit typed quickly reaches the game in one piece, as Alt and the
# digit would (tmux joins them so): the Esc starts the move again (and the new
# prompt drops what was typed before it), never a function key (Alt-4 was F4,
# handing Black to the keyboard).
wait_for 20 fresh_prompt || fail "no move prompt"
press "pane_has 'YOUR MOVE\? 3$'" 3 || fail "the first digit was not taken"
t send-keys -t "$PANE" -l $'\e4'
wait_for 5 fresh_prompt || fail "Esc 4 did not start the move again: $(pane_line 21)"
sleep 0.5
pane_has 'F4:BLACK=CMP' || fail "Esc 4 switched Black to the keyboard"
type_move 4131
# Alt-Q stands in for F1.
wait_for 20 fresh_prompt || fail "no second move prompt"
t send-keys -t "$PANE" M-q
answer 'QUIT\?' n
type_move 5534
wait_for 20 fresh_prompt || fail "no third move prompt"

# Waiting for a person costs next to no CPU.
before=$(cpu_seconds "$GAME_PID")
sleep 5
after=$(cpu_seconds "$GAME_PID")
cpu=$(awk "BEGIN { printf \"%.1f\", ($after - $before) / 5 * 100 }")
echo "CPU while waiting for a move: ${cpu}%"
awk "BEGIN { exit !($cpu < 5) }" || fail "waiting for a move used ${cpu}% CPU"

quit_by_f1
check_restored 0
[ -s "$WORK/VELKRIS.TMP" ] || fail "no saved game after a quit during the game"
[ -s "$WORK/VELKRIS.SET" ] || fail "no settings file"
[ -s "$WORK/VELKRIS.SCR" ] || fail "no score file"
# Everything but the clocks of line 1 must come back as it was.
saved=$(tail -n +2 "$WORK/VELKRIS.TMP")

# Second run: the saved game comes back; only the home row and level are asked.
t send-keys -t "$PANE" "clear" Enter
start_game
answer 'PRESS SPACE BAR TO BEGIN-' Space
answer 'WHITE HOME ROW AT BOTTOM \(1\) OR TOP \(2\) OF SCREEN\?' 1
pane_lacks 'ZORP \(1\) OR ZORPER' || fail "variant asked again for a resumed game"
answer 'DIFFICULTY LEVEL \(1,2,3,4,5,6,7,8,9\)\?' 1
wait_for 20 fresh_prompt || fail "resumed game shows no move prompt"
pane_has 'GAME: +1  ROUND: +3  MOVE: +5  PLAYER: WHITE' || fail "resumed game counted its first turn again"
pane_lacks 'BOARD SIZE' || fail "board size asked for a resumed game"

# A closed terminal: the game is saved, nothing more is shown, the terminal is
# given back.
rm -f "$WORK/VELKRIS.TMP"
kill -HUP "$GAME_PID"
wait_for 5 pane_has '^rc=' || fail "velkris did not end on SIGHUP"
check_restored 129
[ -s "$WORK/VELKRIS.TMP" ] || fail "no saved game after SIGHUP"
[ "$(tail -n +2 "$WORK/VELKRIS.TMP")" = "$saved" ] || fail "the game saved at SIGHUP is not the resumed one"
echo "PASS"

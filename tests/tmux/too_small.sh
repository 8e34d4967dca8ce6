#!/bin/bash
# A 60 x 20 window gets a clear message instead of a clipped screen, saying
# how to leave; keys typed at it are not the game's. Growing it to 80 x 25
# and beyond draws the whole frame, centred in the border colour. In a game,
# a move typed while the window is too small is not played, and Ctrl-C there
# keeps the game.
. "$(dirname "$0")/lib.sh"

WORK=$(mktemp -d /tmp/velkris-small-XXXXXX)
trap 'cleanup; rm -rf "$WORK"' EXIT

start_session 60 20
VELKRIS_ARGS=--terminal-check start_game
wait_for 5 pane_has 'WINDOW TOO SMALL' || fail "no too-small message"
pane_has 'NEEDS 80 x 25' || fail "size needed not shown"
pane_has 'THIS WINDOW IS 60 x 20' || fail "current size not shown"
pane_has 'KEYS ARE IGNORED UNTIL THEN' || fail "no word on keys"
pane_has 'CTRL-C LEAVES, KEEPING THE GAME' || fail "no word on how to leave"
pane_lacks 'PRESS A|Q QUIT' || fail "game screen drawn into a small window"

# Keys typed while the window is small do not reach the program, not even
# later (q would end the check).
t send-keys -t "$PANE" x q
sleep 0.3
kill -0 "$GAME_PID" 2>/dev/null || fail "a key typed at the notice ended the check"

t resize-window -t vk -x 80 -y 25
wait_for 5 pane_has 'PRESS A' || fail "no redraw after growing to 80 x 25"
wait_for 2 pane_has 'Q QUIT' || fail "panel missing after growing"
pane_lacks 'TOO SMALL' || fail "message left behind"
pane_lacks 'KEY: ' || fail "a key typed while small reached the program"
t send-keys -t "$PANE" b
wait_for 2 pane_has 'KEY: b' || fail "a key typed once it fits is lost"

# Larger: the screen is centred and the margin is the border colour (blue).
t resize-window -t vk -x 90 -y 29
wait_for 5 eval '[ "$(pane_line 27 | cut -c6-11)" = " Q QUI" ]' || fail "screen not centred: $(pane_line 27)"
margin=$(pane_sgr | sed -n 1p)
case "$margin" in
  *$'\e[44m'*) ;;
  *) fail "margin not in the border colour: $(printf '%q' "$margin")" ;;
esac

t resize-window -t vk -x 70 -y 25
wait_for 5 pane_has 'THIS WINDOW IS 70 x 25' || fail "no message after shrinking"
t resize-window -t vk -x 80 -y 25
wait_for 5 pane_has 'PRESS A' || fail "no redraw"
t send-keys -t "$PANE" q
check_restored 0

# The game: at White's move the window loses a line; the move typed then is
# not played, and the prompt is still waiting once the window fits again.
t send-keys -t "$PANE" "clear; cd $WORK" Enter
quick_settings "$WORK"
start_game
new_zorp_game 1
wait_for 20 fresh_prompt || fail "no move prompt"
sleep 0.3
t resize-window -t vk -x 80 -y 24
wait_for 5 pane_has 'THIS WINDOW IS 80 x 24' || fail "no too-small message in the game"
for k in 4 1 3 1; do
  t send-keys -t "$PANE" "$k"
  sleep 0.1
done
sleep 1
t resize-window -t vk -x 80 -y 25
wait_for 5 fresh_prompt || fail "the move typed at the notice was played: $(pane_line 21)"
pane_has 'GAME: +1  ROUND: +1  MOVE: +1' || fail "the game went on while the notice stood"

# Ctrl-C while the notice stands: the terminal comes back and the game is
# kept for the next start.
t resize-window -t vk -x 60 -y 20
wait_for 5 pane_has 'WINDOW TOO SMALL' || fail "no too-small message"
t send-keys -t "$PANE" C-c
t resize-window -t vk -x 80 -y 25
check_restored 130
[ -s "$WORK/VELKRIS.TMP" ] || fail "Ctrl-C at the notice did not keep the game"
echo "PASS"

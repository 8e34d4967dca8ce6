#!/bin/bash
# A 60 x 20 window gets a clear message instead of a clipped screen; growing
# it to 80 x 25 and beyond draws the whole frame, centred in the border colour.
. "$(dirname "$0")/lib.sh"
VELKRIS_ARGS=--terminal-check

start_session 60 20
start_game
wait_for 5 pane_has 'WINDOW TOO SMALL' || fail "no too-small message"
pane_has 'NEEDS 80 x 25' || fail "size needed not shown"
pane_has 'THIS WINDOW IS 60 x 20' || fail "current size not shown"
pane_lacks 'PRESS A|Q QUIT' || fail "game screen drawn into a small window"

# Keys still work while the window is small, and still reach the game.
t send-keys -t "$PANE" x

t resize-window -t vk -x 80 -y 25
wait_for 5 pane_has 'PRESS A' || fail "no redraw after growing to 80 x 25"
wait_for 2 pane_has 'Q QUIT' || fail "panel missing after growing"
pane_lacks 'TOO SMALL' || fail "message left behind"
pane_has 'KEY: x' || fail "key typed while small was lost"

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

t send-keys -t "$PANE" q
check_restored 0
echo "PASS"

#!/bin/bash
# The real front end in an 80 x 25 tmux window: the start screen in its
# colours, keys answered promptly (every key the keyboard has), the blink,
# Ctrl-Z and fg, the mouse, and the terminal given back after "q".
. "$(dirname "$0")/lib.sh"
VELKRIS_ARGS=--terminal-check

start_session 80 25
start_game
wait_for 5 pane_has 'PRESS A' || fail "start screen not drawn"
[ "$(fmt '#{alternate_on}')" = 1 ] || fail "not on the alternate screen"
[ "$(fmt '#{cursor_flag}')" = 0 ] || fail "cursor not hidden while running"

# The panel line: bright white on blue, the full width.
panel=$(pane_sgr | sed -n 25p)
case "$panel" in
  *$'\e[44m'*) ;;
  *) fail "panel line not on blue: $(printf '%q' "$panel")" ;;
esac
case "$panel" in
  *$'\e[97m'* | *$'\e[1m'*$'\e[37m'* | *$'\e[37m'*$'\e[1m'*) ;;
  *) fail "panel text not bright white: $(printf '%q' "$panel")" ;;
esac
pane_line 25 | grep -q 'Q QUIT.*VELKRIS ◄$' || fail "panel text missing up to the last cell: $(pane_line 25)"
# The glyphs go out as Unicode: smileys, pointers, shade, block, the triple bar.
pane_line 6 | grep -q '☺ ☻ ♦ ► ◄ ▒ │ ─ █ ≡' || fail "CP437 glyphs wrong: $(pane_line 6)"
# The border colour (blue) paints nothing here: the window is exactly 80 x 25.

# The blinking word disappears and comes back, about every half second.
wait_for 3 eval 'pane_line 12 | grep -q "PRESS A    "' || fail "blinking word never hidden"
wait_for 3 eval 'pane_line 12 | grep -q "PRESS A KEY"' || fail "blinking word never shown again"

press() {  # press KEYNAME EXPECTED SECONDS
  t send-keys -t "$PANE" "$1"
  wait_for "$3" pane_has "KEY: $2 *\$" || fail "key $1: no \"KEY: $2\" within $3 s"
}
press a a 2
press F1 F1 2
press Escape ESC 0.9   # far less than the 1 s of a default Esc delay
press F10 F10 2
press Down DOWN 2
# Esc then a digit, as tmux passes a quick Esc 4 on: two keys, the digit last.
press M-4 4 2
press M-q F1 2
press M-c F10 2
# Keys with no meaning in the game still arrive, as keys.
for k in PPage:PGUP NPage:PGDN Home:HOME End:END IC:INSERT DC:DELETE F11:F11 F12:F12; do
  press "${k%%:*}" "${k#*:}" 2
done
press b b 2

# A mouse click (SGR report) lands on its screen cell.
[ "$(fmt '#{mouse_sgr_flag}')" = 1 ] || fail "mouse reporting not switched on"
t send-keys -t "$PANE" -l $'\e[<0;12;5M'
wait_for 2 pane_has 'MOUSE: LINE 5 COL 12 BUTTONS 1' || fail "mouse press not shown"
t send-keys -t "$PANE" -l $'\e[<0;12;5m'
wait_for 2 pane_has 'MOUSE: LINE 5 COL 12 BUTTONS 0' || fail "mouse release not shown"

# Ctrl-Z gives the terminal back; fg redraws the whole frame, colours and
# all (line 12 blinks, so it is left out of the comparison).
frame_now() { pane_sgr | sed 12d; }
frame=$(frame_now)
t send-keys -t "$PANE" C-z
wait_for 5 pane_has 'Stopped' || fail "Ctrl-Z did not suspend"
[ "$(fmt '#{alternate_on}')" = 0 ] || fail "alternate screen kept while suspended"
[ "$(fmt '#{cursor_flag}')" = 1 ] || fail "cursor hidden while suspended"
t send-keys -t "$PANE" "clear; fg; echo \"rc=\$?\"" Enter
wait_for 5 pane_has 'PRESS A' || fail "no redraw after fg"
wait_for 2 pane_has 'Q QUIT' || fail "panel not redrawn after fg"
pane_has 'V E L K R I S' || fail "title not redrawn after fg"
pane_has 'KEY: b' || fail "key line not redrawn after fg"
wait_for 2 eval '[ "$(frame_now)" = "$frame" ]' || fail "frame after fg differs from the frame before Ctrl-Z"
press c c 2

t send-keys -t "$PANE" q
check_restored 0

# A terminal of 8 colours and a locale without UTF-8: look-alike glyphs, and
# bold for the bright colours.
t send-keys -t "$PANE" clear Enter
start_game LC_ALL=C LANG=C TERM=screen
wait_for 5 pane_has 'PRESS A' || fail "start screen not drawn with 8 colours"
pane_line 6 | grep -qF 'o O * > < # | - # =' || fail "ASCII look-alikes wrong: $(pane_line 6)"
pane_line 11 | grep -qF '+====================+' || fail "double frame wrong: $(pane_line 11)"
panel=$(pane_sgr | sed -n 25p)
case "$panel" in
  *$'\e[1m'*$'\e[44m'* | *$'\e[44m'*$'\e[1m'*) ;;
  *) fail "bright white on blue not bold with 8 colours: $(printf '%q' "$panel")" ;;
esac
press F2 F2 2
t send-keys -t "$PANE" q
check_restored 0
echo "PASS"

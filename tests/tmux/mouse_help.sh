#!/usr/bin/env bash
# The real binary with the mouse, in a window larger than 80 x 25 so that the
# clicks go through the centring margin: the set-up questions answered by
# clicks on their digits, a square entered by a click during a person's move,
# the help over the board and the board given back by Esc. Then a start with
# the "D" switch, which leaves the terminal's mouse reports off.
. "$(dirname "$0")/lib.sh"

WORK=$(mktemp -d /tmp/velkris-tmux-XXXXXX)
trap 'cleanup; rm -rf "$WORK"' EXIT

COLS=100
ROWS=31

mouse_flags() { fmt '#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}'; }
mouse_reporting() { [ "$(mouse_flags)" != 0000 ]; }

# Where the 80 x 25 screen sits in the pane: found from the title screen's
# first line, which starts in screen column 1 of line 1.
find_frame() {
  local row
  row=$(pane_text | grep -n 'PRESS SPACE BAR TO BEGIN' | head -1 | cut -d: -f1)
  [ -n "$row" ] || fail "no title screen"
  local text
  text=$(pane_text | sed -n "${row}p")
  local prefix=${text%%PRESS SPACE BAR*}
  DX=${#prefix}
  # The prompt stands on line 6 of the title screen.
  DY=$((row - 6))
}

# click LINE COL: a left click (press and release, SGR reports) on a cell of
# the game's screen, and the pointer moved on to a blank cell of line 4 in the
# same burst, so that it stands on no cell the checks read and the click
# has to count where the button was let go.
click() {
  local x=$(($2 + DX)) y=$(($1 + DY))
  local px=$((80 + DX)) py=$((4 + DY))
  t send-keys -t "$PANE" -l $'\e'"[<0;${x};${y}M"$'\e'"[<0;${x};${y}m"$'\e'"[<35;${px};${py}M"
}

# The pane line that shows screen line N of the game (the margin is blank).
game_line() { pane_text | sed -n "$(($1 + DY))p"; }
game_line_has() { game_line "$1" | grep -qE -- "$2"; }

start_session "$COLS" "$ROWS"
t send-keys -t "$PANE" "cd $WORK" Enter

start_game
wait_for 10 pane_has 'PRESS SPACE BAR TO BEGIN-' || fail "no title screen"
find_frame
[ "$DX" -gt 0 ] && [ "$DY" -gt 0 ] || fail "the screen is not centred (offset $DX,$DY)"
answer 'PRESS SPACE BAR TO BEGIN-' Space

# "ZORP (1) OR ZORPER (2) CHESS? " on line 3: the 1 in column 7.
wait_for 10 pane_has 'ZORP \(1\) OR ZORPER \(2\) CHESS\?' || fail "no variant question"
wait_for 5 mouse_reporting || fail "mouse reports not switched on"
sleep 0.2
click 3 1 # the Z: not an answer
sleep 0.3
pane_has 'ZORP \(1\) OR ZORPER \(2\) CHESS\?' || fail "a click on a letter answered the question"
retry "pane_lacks 'ZORP \(1\) OR ZORPER \(2\) CHESS\?'" click 3 7 || fail "a click on the 1 did not answer"
answer 'CASTLING PERMITTED \(Y/N\)\?' n
# "EN PASSANT ALLOWED (1=NO, 2=YES)? " on line 5: the 1 in column 21.
wait_for 10 pane_has 'EN PASSANT ALLOWED \(1=NO, 2=YES\)\?' || fail "no en passant question"
retry "pane_lacks 'EN PASSANT ALLOWED'" click 5 21 || fail "a click on the 1 did not answer"
answer 'BOARD SIZE \(TYPE 1 FOR 5 X 5, 2 FOR 6 X 5\)\?' 1
answer 'WHITE HOME ROW AT BOTTOM \(1\) OR TOP \(2\) OF SCREEN\?' 1
# "DIFFICULTY LEVEL (1,2,...)? " on line 1: the 1 in column 19.
wait_for 10 pane_has 'DIFFICULTY LEVEL \(1,2,3,4,5,6,7,8,9\)\?' || fail "no level question"
retry "pane_has 'LEVEL \(1\)'" click 1 19 || fail "the click did not choose level 1"
pane_lacks 'CASTLING' || fail "castling on although N was typed"

# A person's move: on the 5 x 5 board with White at the bottom, display row 4
# starts on line 15 and display column 1 in column 29; the piece stands on
# the middle line of its square.
wait_for 20 game_line_has 21 'YOUR MOVE\? *$' || fail "no move prompt"
retry "game_line_has 21 'YOUR MOVE\? 4,1'" click 16 31 || fail "the click did not enter square 4,1"
type_on 31
wait_for 10 game_line_has 21 '4,1->3,1' || fail "the move 4,1-3,1 was not made"

# The help over the board, and the board back as it was.
wait_for 30 game_line_has 21 'YOUR MOVE\? *$' || fail "no second move prompt"
sleep 1
board_before=$(pane_sgr | sed -n "$((1 + DY)),$((22 + DY))p")
t send-keys -t "$PANE" F5
wait_for 5 game_line_has 1 'INSTRUCTIONS' || fail "F5 did not open the help"
# Keys typed before a page shows are dropped, so wait for its text.
wait_for 5 game_line_has 2 'VELKRIS +- +INSTRUCTIONS' || fail "no first page of the help"
sleep 0.3
game_line_has 22 'HIT SPACE BAR TO SCROLL, ESC TO EXIT' || fail "no help footer"
pane_lacks 'YOUR MOVE' || fail "the help does not cover the message line"
t send-keys -t "$PANE" Escape
wait_for 5 game_line_has 21 'YOUR MOVE\? *$' || fail "Esc did not give the board back"
sleep 0.5
board_after=$(pane_sgr | sed -n "$((1 + DY)),$((22 + DY))p")
if [ "$board_before" != "$board_after" ]; then
  diff <(echo "$board_before") <(echo "$board_after") >&2
  fail "lines 1 to 22 differ after the help"
fi

t send-keys -t "$PANE" F1
answer 'QUIT\?' y
check_restored 0

# The "D" switch: the mouse is never switched on and clicks do nothing.
t send-keys -t "$PANE" "clear" Enter
VELKRIS_ARGS=D start_game
answer 'PRESS SPACE BAR TO BEGIN-' Space
wait_for 10 pane_has 'WHITE HOME ROW AT BOTTOM \(1\) OR TOP \(2\) OF SCREEN\?' || fail "no home row question"
sleep 0.5
[ "$(mouse_flags)" = 0000 ] || fail "mouse reports on with the D switch: $(mouse_flags)"
kill -TERM "$GAME_PID"
check_restored 143
echo "PASS"

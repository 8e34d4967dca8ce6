#!/usr/bin/env bash
# The real game under window resize storms, during play and while the window
# is too small, and on terminals without colours (vt100, and the M switch):
# no crash, keys reach the game whenever its screen fits, and the screen comes
# back whole once the window is large enough again. Second argument: "play"
# (the storms during play and while too small) or "mono" (the terminals
# without colours); the suite runs the two side by side.
. "$(dirname "$0")/lib.sh"
STAGES=${2:-"play mono"}

WORK=$(mktemp -d /tmp/velkris-resize-XXXXXX)
trap 'cleanup; sleep 0.3; rm -rf "$WORK"' EXIT

# Everything on the screen but the clocks, which move on their own.
screen_now() { pane_text | sed -E '23s/ +[0-9]+ SEC/ _ SEC/g; 23s/CURRENT MOVE: _ SEC//; 23s/^ +//; 25s/[0-9:]{8} [0-9:]{8}/CLOCKS/'; }

storm() {  # storm COUNT SIZE...: resizes in quick succession
  local count=$1 i
  shift
  local sizes=("$@")
  for ((i = 0; i < count; i++)); do
    local s=${sizes[$((RANDOM % ${#sizes[@]}))]}
    t resize-window -t vk -x "${s%x*}" -y "${s#*x}"
    sleep 0.01
  done
}

# settled VIEW: the screen shows VIEW and still does a second later. tmux
# passes a resize on to the game a moment after the command returns, so a
# screen seen at once may predate the last size.
shows() { [ "$(screen_now)" = "$WANT" ]; }
settled() {
  WANT=$1
  wait_for 10 shows || return 1
  sleep 1
  wait_for 10 shows
}

# press_for KEY VIEW: types KEY until the screen shows VIEW. A key that
# reaches the game while it still takes the window for too small is dropped,
# as it should be, so one more try is allowed.
press_for() {
  local try
  for try in 1 2; do
    WANT=$2
    t send-keys -t "$PANE" "$1"
    wait_for 5 shows && return 0
  done
  return 1
}

alive() { kill -0 "$GAME_PID" 2>/dev/null || fail "velkris died"; }

new_game() {  # to White's first move, person against computer
  new_zorp_game 1
  wait_for 20 fresh_prompt || fail "no move prompt"
  sleep 0.5
}

quit_game() {
  t resize-window -t vk -x 80 -y 25
  wait_for 5 pane_lacks 'TOO SMALL' || fail "still too small"
  quit_by_f1
  check_restored 0
  rm -f "$WORK"/VELKRIS.*
  quick_settings "$WORK"
  t send-keys -t "$PANE" clear Enter
  sleep 0.2
}

start_session 80 25
t send-keys -t "$PANE" "cd $WORK" Enter
quick_settings "$WORK"

if [[ " $STAGES " == *" play "* ]]; then
# 1. A storm during play, with a move typed in the middle of it (of windows
# large enough: keys typed at the too-small notice are not the game's).
start_game
new_game
before=$(screen_now)
storm 150 40x10 60x20 79x25 80x24 81x26 100x40 200x60 20x5 80x25 1x1
alive
t resize-window -t vk -x 80 -y 25
wait_for 5 eval '[ "$(screen_now)" = "$before" ]' || fail "screen not whole after the storm:
$(diff <(echo "$before") <(screen_now))"
storm 40 100x40 80x25 90x30 &
for k in 4 1 3 1; do
  t send-keys -t "$PANE" "$k"
  sleep 0.1
done
wait
t resize-window -t vk -x 80 -y 25
wait_for 20 eval 'pane_has "GAME: +1  ROUND: +2"' || fail "the move typed during the storm was lost"
wait_for 20 fresh_prompt || fail "no prompt after the storm move"
alive
echo "ok 1 - storm during play"

# 2. A storm while the window is too small: the message follows each size,
# and the game screen comes back whole when it is large enough.
t resize-window -t vk -x 60 -y 20
wait_for 5 pane_has 'WINDOW TOO SMALL' || fail "no too-small message"
before=$(t resize-window -t vk -x 80 -y 25; sleep 0.5; screen_now)
t resize-window -t vk -x 60 -y 20
storm 150 60x20 79x24 30x8 10x3 79x25 80x24 2x2
t resize-window -t vk -x 70 -y 22
wait_for 5 pane_has 'THIS WINDOW IS 70 x 22' || fail "message does not follow the size"
pane_lacks 'YOUR MOVE|F1=QUIT' || fail "game screen drawn into a small window"
sleep 2 # the clock ticks meanwhile; nothing may be drawn into the small window
pane_lacks 'F1=QUIT' || fail "clock tick drew into the small window"
alive
t resize-window -t vk -x 80 -y 25
wait_for 5 eval '[ "$(screen_now)" = "$before" ]' || fail "screen not whole after the small storm:
$(diff <(echo "$before") <(screen_now))"
echo "ok 2 - storm while too small"

# 3. A storm during the help viewer and the quit box.
t send-keys -t "$PANE" F5
wait_for 5 pane_has 'VELKRIS  -  INSTRUCTIONS' || fail "no help"
helpview=$(screen_now)
storm 60 60x20 100x40 80x25 40x12
t resize-window -t vk -x 80 -y 25
settled "$helpview" || fail "help not whole after the storm"
press_for Escape "$before" || fail "game screen not back after the help"
t send-keys -t "$PANE" F1
wait_for 5 pane_has 'QUIT\?' || fail "no quit box"
quitview=$(screen_now)
storm 60 60x20 100x40 80x25 40x12
t resize-window -t vk -x 80 -y 25
settled "$quitview" || fail "quit box not whole after the storm"
press_for n "$before" || fail "game screen not back after the quit box"
echo "ok 3 - storm in the help and the quit box"
quit_game
fi

if [[ " $STAGES " == *" mono "* ]]; then
# 4. No colours: a vt100 and the M switch. The game plays in monochrome,
# survives a storm, and gives the terminal back.
for how in vt100 switch; do
  if [ "$how" = vt100 ]; then
    start_game TERM=vt100
  else
    VELKRIS_ARGS=M start_game
  fi
  new_game
  pane_lacks 'F6=|F9=' || fail "$how: colour legends on a monochrome display"
  sgr=$(pane_sgr)
  case "$sgr" in
    *$'\e[44m'* | *$'\e[41m'* | *$'\e[46m'* | *$'\e[34m'* | *$'\e[31m'*) fail "$how: colours used: $(printf '%q' "$(echo "$sgr" | head -3)")" ;;
  esac
  before=$(screen_now)
  storm 80 60x20 100x40 79x25 80x25
  t resize-window -t vk -x 80 -y 25
  wait_for 5 eval '[ "$(screen_now)" = "$before" ]' || fail "$how: screen not whole after the storm"
  t send-keys -t "$PANE" F6 F9 F10
  sleep 0.3
  for k in 4 1 3 1; do
    t send-keys -t "$PANE" "$k"
    sleep 0.1
  done
  wait_for 20 eval 'pane_has "GAME: +1  ROUND: +2"' || fail "$how: no move played"
  alive
  quit_game
  echo "ok 4 - no colours ($how)"
done
fi
echo "PASS"

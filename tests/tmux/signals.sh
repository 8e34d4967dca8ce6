#!/bin/bash
# SIGTERM, SIGHUP, Ctrl-C, Ctrl-\ and a crash end the game with the terminal
# given back; a closed window ends it too, instead of leaving it spinning.
. "$(dirname "$0")/lib.sh"
VELKRIS_ARGS=--terminal-check

start_session 80 25

run_and_signal() {  # SIGNAL STATUS
  start_game
  wait_for 5 pane_has 'PRESS A' || fail "start screen not drawn"
  case $1 in
    INT) t send-keys -t "$PANE" C-c ;;
    QUIT) t send-keys -t "$PANE" 'C-\' ;;
    *) kill -"$1" "$GAME_PID" ;;
  esac
  check_restored "$2"
  t send-keys -t "$PANE" clear Enter
  wait_for 5 pane_lacks 'MODES' || fail "pane not cleared"
}
run_and_signal TERM 143
run_and_signal HUP 129
run_and_signal INT 130
run_and_signal QUIT 131
# A crash: the prepared reset goes out before the default action.
run_and_signal SEGV 139

# Closing the window: the game must go away by itself.
start_game
wait_for 5 pane_has 'PRESS A' || fail "start screen not drawn"
pid=$GAME_PID
t new-window -d -t vk   # keeps the server alive once the game's window is gone
t kill-window -t vk:0
wait_for 5 eval '! kill -0 '"$pid"' 2>/dev/null' || fail "velkris still running after its window closed"
echo "PASS"

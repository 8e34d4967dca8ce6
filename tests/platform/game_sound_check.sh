#!/bin/bash
# The real game through SDL's file-writing audio driver: started without "S"
# the file must hold the difficulty question's 432 Hz tone, started with "S"
# nothing but silence. Drives the title screen and the set-up questions in
# tmux, quits at the difficulty question, then measures the file.
# Usage: game_sound_check.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
game=$build/src/velkris
measure=$build/tests/test_platform
session=velkris-sound-$$
work=$(mktemp -d)
# A private tmux server, so parallel runs and the user's own sessions never meet.
tm() { "${TMUX_PROGRAM:-tmux}" -L "$session" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

screen_has() { tm capture-pane -p -t "$session" 2>/dev/null | grep -q -- "$1"; }

wait_for() {  # text, seconds
  local end=$((SECONDS + $2))
  until screen_has "$1"; do
    if ((SECONDS > end)); then
      echo "game_sound_check: no \"$1\" on the screen:" >&2
      tm capture-pane -p -t "$session" >&2 || true
      return 1
    fi
    sleep 0.2
  done
}

run() {  # expect ("tone" or "silence"), game arguments...
  local expect=$1
  shift
  local dir=$work/$expect
  mkdir -p "$dir"
  tm new-session -d -s "$session" -x 80 -y 25 \
    "cd '$dir' && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='$dir/audio.raw' '$game' $*; touch '$dir/ended'; sleep 60"
  wait_for "PRESS SPACE BAR" 15
  tm send-keys -t "$session" Space
  # Answer every question until the difficulty level is asked: "1" for the
  # numbered ones, "N" for the yes/no ones.
  local end=$((SECONDS + 60))
  until screen_has "DIFFICULTY LEVEL"; do
    ((SECONDS < end)) || { echo "game_sound_check: the difficulty question never came" >&2; return 1; }
    if screen_has "(Y/N)?"; then tm send-keys -t "$session" N; else tm send-keys -t "$session" 1; fi
    sleep 0.7
  done
  sleep 1
  tm send-keys -t "$session" F1
  wait_for "QUIT?" 10
  tm send-keys -t "$session" Y
  local end2=$((SECONDS + 20))
  until [ -e "$dir/ended" ]; do
    ((SECONDS < end2)) || { echo "game_sound_check: the game did not end" >&2; return 1; }
    sleep 0.2
  done
  tm kill-session -t "$session"
  VELKRIS_GAME_AUDIO=$dir/audio.raw VELKRIS_GAME_AUDIO_EXPECT=$expect \
    "$measure" --gtest_filter='GameAudioFile.*' --gtest_brief=1
}

run tone
run silence s
echo "game_sound_check: 2 passed, 0 failed"

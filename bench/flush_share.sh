#!/bin/bash
# The share of the computer's thinking time spent flushing the screen to the
# terminal: two computer sides play in a tmux window for SECONDS at LEVEL.
# Usage: bench/flush_share.sh [BUILD_DIR] [SECONDS] [LEVEL]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
level=${3:-6}
sock=velkris-flush-$$
work=$(mktemp -d)
tm() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
has() { tm capture-pane -p -t vk | grep -q -- "$1"; }
tm new-session -d -s vk -x 80 -y 25 "cd '$work' && VELKRIS_STATS='$work/stats' '$build/src/velkris' s; sleep 30"
tm set -g escape-time 0
until has "PRESS SPACE"; do sleep 0.1; done
tm send-keys -t vk Space
until has "DIFFICULTY LEVEL"; do
  if has "(Y/N)?"; then tm send-keys -t vk N; else tm send-keys -t vk 1; fi
  sleep 0.5
done
tm send-keys -t vk "$level"
sleep 0.5
tm send-keys -t vk F3
sleep "$seconds"
tm send-keys -t vk F1
until has "QUIT?"; do sleep 0.1; done
tm send-keys -t vk Y
until [ -s "$work/stats" ]; do sleep 0.1; done
read -r _ frames _ cells _ flush _ run < "$work/stats"
echo "frames $frames, cells sent $cells, flushing $flush s of $run s run time"
awk -v f="$flush" -v r="$run" 'BEGIN { printf "flush share: %.2f%%\n", 100 * f / r }'

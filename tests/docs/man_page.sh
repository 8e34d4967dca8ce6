#!/usr/bin/env bash
# The man pages render without a single warning, through man itself (as a
# player reads them) and through groff with every warning on, and each names
# what its program's --help names: velkris.6 every option, key and file,
# velkris-engine.6 every subcommand and option.
# usage: man_page.sh SOURCE_DIR VELKRIS VELKRIS_ENGINE
set -u
SRC=${1:?usage: $0 SOURCE_DIR VELKRIS VELKRIS_ENGINE}
VELKRIS=${2:?}
ENGINE=${3:?}
WORK=$(mktemp -d /tmp/velkris-man-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# check_page PAGE HEADING PROGRAM WORDS: renders the page, then every word
# that WORDS (a command reading --help on stdin) prints must be in it.
check_page() {
  local page=$SRC/$1 heading=$2 program=$3 words=$4
  [ -f "$page" ] || fail "no $page"
  groff -man -Tutf8 -ww -z "$page" 2>"$WORK/groff.err" || fail "groff failed on $1"
  [ -s "$WORK/groff.err" ] && fail "groff warns on $1: $(cat "$WORK/groff.err")"
  if command -v man >/dev/null; then
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$WORK/page.txt" 2>"$WORK/man.err" ||
      fail "man -l failed on $1: $(cat "$WORK/man.err")"
    [ -s "$WORK/man.err" ] && fail "man warns on $1: $(cat "$WORK/man.err")"
  else
    groff -man -Tutf8 "$page" >"$WORK/page.txt" 2>/dev/null
  fi
  grep -qF "$heading" "$WORK/page.txt" || fail "$1 has no $heading heading"

  "$program" --help >"$WORK/help.txt" || fail "$program --help failed"
  # Hyphens as the page prints them (groff may map \- to a plain or a minus sign).
  sed 's/[‐−]/-/g' "$WORK/page.txt" >"$WORK/page.ascii"
  local word
  for word in $($words <"$WORK/help.txt" | sort -u); do
    grep -qF -- "$word" "$WORK/page.ascii" || fail "$1 does not name $word, which --help names"
  done
  echo "$1: no warnings, $(wc -l <"$WORK/page.txt") lines"
}

game_words() { grep -oE -- '--[a-z][a-z-]*|\bF[0-9]+\b|\bAlt-[A-Z0-9]\b|VELKRIS\.[A-Z]+'; }
engine_words() {
  awk '/^subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } on && /^$/ { on = 0 } { print }' |
    grep -oE -- '--[a-z][a-z-]*|^[a-z]+$'
}
check_page velkris.6 'VELKRIS(6)' "$VELKRIS" game_words
check_page velkris-engine.6 'VELKRIS-ENGINE(6)' "$ENGINE" engine_words

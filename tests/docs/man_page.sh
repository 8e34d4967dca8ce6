#!/usr/bin/env bash
# The man page renders without a single warning, through man itself (as a
# player reads it) and through groff with every warning on, and it names
# every option and key that `velkris --help` names.
# usage: man_page.sh SOURCE_DIR VELKRIS
set -u
SRC=${1:?usage: $0 SOURCE_DIR VELKRIS}
VELKRIS=${2:?}
PAGE=$SRC/velkris.6
WORK=$(mktemp -d /tmp/velkris-man-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -f "$PAGE" ] || fail "no $PAGE"
groff -man -Tutf8 -ww -z "$PAGE" 2>"$WORK/groff.err" || fail "groff failed"
[ -s "$WORK/groff.err" ] && fail "groff warns: $(cat "$WORK/groff.err")"
if command -v man >/dev/null; then
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$PAGE" >"$WORK/page.txt" 2>"$WORK/man.err" ||
    fail "man -l failed: $(cat "$WORK/man.err")"
  [ -s "$WORK/man.err" ] && fail "man warns: $(cat "$WORK/man.err")"
else
  groff -man -Tutf8 "$PAGE" >"$WORK/page.txt" 2>/dev/null
fi
grep -q 'VELKRIS(6)' "$WORK/page.txt" || fail "the page has no VELKRIS(6) heading"

# What --help names, the page names too: options, function keys, files.
"$VELKRIS" --help >"$WORK/help.txt" || fail "velkris --help failed"
# Hyphens as the page prints them (groff may map \- to a plain or a minus sign).
sed 's/[‐−]/-/g' "$WORK/page.txt" >"$WORK/page.ascii"
for word in $(grep -oE -- '--[a-z][a-z-]*|\bF[0-9]+\b|\bAlt-[A-Z0-9]\b|VELKRIS\.[A-Z]+' "$WORK/help.txt" | sort -u); do
  grep -qF -- "$word" "$WORK/page.ascii" || fail "the man page does not name $word, which --help names"
done
echo "man page: no warnings, $(wc -l <"$WORK/page.txt") lines"

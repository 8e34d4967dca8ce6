#!/usr/bin/env bash
# The Debian package as a player gets it: `make deb` builds it (portable, in a
# build folder of its own), lintian finds nothing to complain of, its contents
# and fields are what they must be, and unpacked into a temporary root (never
# installed) its programs run: the version, the engine's bench with the same
# signature as the build under test (also on emulated older processors), and
# the game in tmux to its first question, with F5 showing the packaged
# instructions.
#
# usage: package_test.sh SOURCE_DIR BUILD_DIR VELKRIS_ENGINE
SRC=${1:?usage: $0 SOURCE_DIR BUILD_DIR VELKRIS_ENGINE}
BUILD=${2:?} ENGINE=${3:?}
WORK=$(mktemp -d /tmp/velkris-package-XXXXXX)
ROOT=$WORK/root
# lib.sh takes the game binary as $1: the unpacked one.
set -- "$ROOT/usr/games/velkris"
. "$SRC/tests/tmux/lib.sh"
trap 'cleanup; rm -rf "$WORK"' EXIT

for tool in lintian dpkg-deb dpkg-query readelf; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make deps-test installs it)"
done
version=$(sed -n 's/^project(velkris VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

# --- the build: make deb, as the README shows it --------------------------------
# Two jobs, the test's share of the suite's; the outer make's job server is not
# this build's. Without the profile's training run unless VELKRIS_PACKAGE_PGO=ON
# (as CI sets it): an edit followed by the suite must not wait for a training
# run, and the profile changes no file of the package and no answer.
DEB_BUILD=$BUILD/deb
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$SRC" deb DEB_BUILD="$DEB_BUILD" JOBS=2 \
  PGO="${VELKRIS_PACKAGE_PGO:-OFF}" >"$WORK/build.log" 2>&1 || {
  tail -40 "$WORK/build.log" >&2
  fail "make deb failed"
}
DEB=$DEB_BUILD/velkris_${version}_$(dpkg --print-architecture).deb
[ -f "$DEB" ] || fail "make deb made no $DEB"
grep -q '^VELKRIS_NATIVE:BOOL=OFF$' "$DEB_BUILD/CMakeCache.txt" || fail "the package's build is not portable"
grep -qx "VELKRIS_PGO:BOOL=${VELKRIS_PACKAGE_PGO:-OFF}" "$DEB_BUILD/CMakeCache.txt" ||
  fail "the package's build is not VELKRIS_PGO=${VELKRIS_PACKAGE_PGO:-OFF}"
if [ "${VELKRIS_PACKAGE_PGO:-OFF}" = ON ]; then
  [ -f "$DEB_BUILD/pgo/trained" ] || fail "the package was built without its training run"
fi

# --- lintian: no error, no warning; the overrides shipped are all used -----------
echo "\$ lintian -I $DEB"
lintian -I --fail-on error,warning "$DEB" >"$WORK/lintian.txt" 2>&1
status=$?
grep -v '^running with root privileges' "$WORK/lintian.txt"
[ "$status" = 0 ] || fail "lintian reports errors or warnings"
grep -q 'unused-override\|mismatched-override' "$WORK/lintian.txt" && fail "an override in packaging/ is not used"

# --- contents ----------------------------------------------------------------------
echo "\$ dpkg-deb -c $DEB"
dpkg-deb -c "$DEB" | tee "$WORK/contents.txt" || fail "dpkg-deb -c failed"
awk '{ print $6 }' "$WORK/contents.txt" >"$WORK/names.txt"
cat >"$WORK/expected.txt" <<'EOF'
./usr/
./usr/games/
./usr/games/velkris
./usr/games/velkris-engine
./usr/share/
./usr/share/doc/
./usr/share/doc/velkris/
./usr/share/doc/velkris/changelog.gz
./usr/share/doc/velkris/copyright
./usr/share/lintian/
./usr/share/lintian/overrides/
./usr/share/lintian/overrides/velkris
./usr/share/man/
./usr/share/man/man6/
./usr/share/man/man6/velkris-engine.6.gz
./usr/share/man/man6/velkris.6.gz
./usr/share/velkris/
./usr/share/velkris/velkris.doc
EOF
sort "$WORK/names.txt" | diff "$WORK/expected.txt" - >&2 || fail "the package does not hold exactly the files above"
awk '$2 != "root/root"' "$WORK/contents.txt" | grep -q . && fail "a file of the package is not root's"
for f in velkris velkris-engine; do
  grep -qE "^-rwxr-xr-x .* \./usr/games/$f\$" "$WORK/contents.txt" || fail "/usr/games/$f is not an executable 0755"
done

# --- the fields: Depends read off the binaries, one package per library -----------
dpkg-deb -f "$DEB" Package Version Section Depends >"$WORK/fields.txt" || fail "dpkg-deb -f failed"
cat "$WORK/fields.txt"
grep -qx "Package: velkris" "$WORK/fields.txt" || fail "the package is not named velkris"
grep -qx "Version: $version" "$WORK/fields.txt" || fail "the package's version is not $version"
grep -qx "Section: games" "$WORK/fields.txt" || fail "the package is not in the games section"
depends=$(sed -n 's/^Depends: //p' "$WORK/fields.txt")
dpkg-deb -x "$DEB" "$ROOT" || fail "dpkg-deb -x failed"
for bin in "$ROOT/usr/games/velkris" "$ROOT/usr/games/velkris-engine"; do
  for lib in $(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    owners=$(dpkg-query -S "*/$lib" 2>/dev/null | sed -n 's/^\([^:,]*\)[:,].*/\1/p' | sort -u)
    [ -n "$owners" ] || fail "no installed package holds $lib, which $(basename "$bin") needs"
    found=0
    for o in $owners; do
      [[ ", $depends," == *", $o "* || ", $depends," == *", $o,"* ]] && found=1
    done
    [ "$found" = 1 ] || fail "Depends names none of [$owners] for $lib: $depends"
  done
done

# The description names every subcommand the packaged engine's --help lists,
# each as "name (what it does)".
dpkg-deb -f "$DEB" Description >"$WORK/description.txt" || fail "dpkg-deb -f Description failed"
subcommands=$("$ROOT/usr/games/velkris-engine" --help |
  awk '/^subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } on && /^$/ { exit }')
[ -n "$subcommands" ] || fail "the packaged velkris-engine --help lists no subcommands"
for sub in $subcommands; do
  grep -qE -- "(^| )$sub \\(" "$WORK/description.txt" || fail "the package's description does not name velkris-engine $sub"
done

# --- the files unpacked --------------------------------------------------------------
cmp -s "$ROOT/usr/share/velkris/velkris.doc" "$SRC/velkris.doc" || fail "the packaged velkris.doc is not the instructions"
for page in velkris.6 velkris-engine.6; do
  zcat "$ROOT/usr/share/man/man6/$page.gz" | cmp -s - "$SRC/$page" || fail "the packaged $page is not $page"
done
zcat "$ROOT/usr/share/doc/velkris/changelog.gz" | head -1 | grep -q "^velkris ($version) " ||
  fail "the packaged changelog does not start with $version"
# The copyright file carries LICENSE's notice and its whole text.
copyright=$ROOT/usr/share/doc/velkris/copyright
grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$copyright" ||
  fail "the copyright file is not in Debian's format"
grep -qxF "Copyright: $(grep -m1 '^Copyright ' "$SRC/LICENSE")" "$copyright" || fail "the copyright file lacks LICENSE's notice"
sed -n '/^License: /,$ { /^License: /d; s/^ //; s/^\.$//; p }' "$copyright" >"$WORK/licence.txt"
sed '1,/^Copyright /d' "$SRC/LICENSE" | sed '/./,$!d' | cmp -s - "$WORK/licence.txt" ||
  fail "the copyright file's licence text is not LICENSE's"
grep -qaF "$SRC" "$ROOT/usr/games/velkris" && fail "the packaged game holds a path of the build machine ($SRC)"

# --- the programs unpacked -------------------------------------------------------------
[ "$("$ROOT/usr/games/velkris" --version | head -1)" = "velkris $version" ] || fail "velkris --version is not \"velkris $version\""
want=$("$ENGINE" bench | tail -1)
[[ $want == "bench: "* ]] || fail "the build's bench ended in \"$want\""
got=$("$ROOT/usr/games/velkris-engine" bench | tail -1)
echo "packaged velkris-engine: $got (the build under test: $want)"
[ "$got" = "$want" ] || fail "the packaged bench ends in \"$got\", not \"$want\""
# On emulated processors: the x86-64 baseline (no popcount), one with popcount
# but no BMI, and one with both, so every copy of the cloned routines is run.
if [ "$(uname -m)" = x86_64 ]; then
  command -v qemu-x86_64 >/dev/null || fail "qemu-x86_64 is missing (make deps-test installs qemu-user)"
  for cpu in qemu64 Nehalem Haswell; do
    got=$(qemu-x86_64 -cpu "$cpu" "$ROOT/usr/games/velkris-engine" bench 2>"$WORK/qemu.err" | tail -1)
    echo "packaged velkris-engine on $cpu: $got"
    [ "$got" = "$want" ] || fail "on $cpu the packaged bench ends in \"$got\": $(tail -3 "$WORK/qemu.err")"
  done
  [ "$(qemu-x86_64 -cpu qemu64 "$ROOT/usr/games/velkris" --version 2>/dev/null | head -1)" = "velkris $version" ] ||
    fail "the packaged game does not run on the x86-64 baseline"
fi

# --- the game in tmux: the first question, then F5 reads /usr/share/velkris ----------
# Marked, so that the viewer is seen to read this copy and no other.
printf 'PACKAGED COPY OF THE INSTRUCTIONS\n' | cat - "$SRC/velkris.doc" >"$ROOT/usr/share/velkris/velkris.doc"
mkdir "$WORK/play"
start_session 80 25
t send-keys -t "$PANE" "clear; cd $WORK/play" Enter
start_game
answer 'PRESS SPACE BAR TO BEGIN-' Space
wait_for 10 pane_has 'ZORP \(1\) OR ZORPER \(2\) CHESS\?' || fail "the packaged game asked no first question"
t send-keys -t "$PANE" F5
wait_for 10 pane_has 'PACKAGED COPY OF THE INSTRUCTIONS' || fail "F5 did not show /usr/share/velkris/velkris.doc"
t send-keys -t "$PANE" Escape
wait_for 10 pane_lacks 'PACKAGED COPY' || fail "Esc did not leave the instructions"
t send-keys -t "$PANE" F1
answer 'QUIT\?' y
check_restored 0
echo "PASS"

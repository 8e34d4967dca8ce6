#!/usr/bin/env bash
# Every command that README.md and docs/ARCHITECTURE.md show, run or checked,
# so the documents cannot fall out of date silently:
#  - each line of a ```sh block must be a command this script knows, and is
#    run (or, for the make targets, dry-run and its effect run here);
#  - each "$ " line of a ```console block is run in one scratch folder, in
#    order, and what it prints must equal the lines shown under it;
#  - the picture must equal the output of its command byte for byte.
# The make targets are checked with make -n (running them here would build
# and test the tree inside its own test), and the game they start is run in
# tmux with the same arguments.
#
# usage: readme_commands.sh SOURCE_DIR BUILD_DIR VELKRIS VELKRIS_ENGINE VELKRIS_SCREEN
SRC=${1:?usage: $0 SOURCE_DIR BUILD_DIR VELKRIS VELKRIS_ENGINE VELKRIS_SCREEN}
BUILD=${2:?} ENGINE=${4:?} SCREEN=${5:?}
# lib.sh takes the game binary as $1; the installed one is used, set below.
set -- "${3:?}"
. "$SRC/tests/tmux/lib.sh"

WORK=$(mktemp -d /tmp/velkris-docs-XXXXXX)
trap 'cleanup; rm -rf "$WORK"' EXIT
PREFIX=$WORK/prefix

# The lines of every ```LANG block of a file, leading blanks and trailing
# "  # comments" removed.
block_lines() {  # block_lines FILE LANG
  awk -v lang="$2" '
    /^[ \t]*```/ {
      if (inside) { inside = 0; next }
      if ($0 ~ "^[ \t]*```" lang "[ \t]*$") { inside = 1; next }
    }
    inside { print }' "$1"
}
sh_commands() {  # sh_commands FILE
  block_lines "$1" sh | sed -e 's/^[[:space:]]*//' -e 's/[[:space:]][[:space:]]*#.*$//' -e '/^$/d'
}

# --- the install, first: the commands below run the installed programs -------
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || {
  cat "$WORK/install.log" >&2
  fail "cmake --install into a temporary prefix failed"
}
for f in bin/velkris bin/velkris-engine; do
  [ -x "$PREFIX/$f" ] || fail "the install has no $f"
done
cmp -s "$PREFIX/share/velkris/velkris.doc" "$SRC/velkris.doc" || fail "share/velkris/velkris.doc missing or not the instructions"
cmp -s "$PREFIX/share/doc/velkris/LICENSE" "$SRC/LICENSE" || fail "share/doc/velkris/LICENSE missing or not the licence"
for page in velkris.6 velkris-engine.6; do
  cmp -s "$PREFIX/share/man/man6/$page" "$SRC/$page" || fail "share/man/man6/$page missing or not the man page"
done
VELKRIS=$PREFIX/bin/velkris
export PATH="$PREFIX/bin:$PATH"

# --- the make targets, dry-run --------------------------------------------------
dry_run() {  # dry_run TARGET [VAR=value...]: make -n output, in $DRY
  DRY=$(make -n -C "$SRC" BUILD="$BUILD" "$@" 2>&1) || fail "make -n $* failed: $DRY"
}
expect_dry() {  # expect_dry TEXT WHAT
  grep -qF -- "$1" <<<"$DRY" || fail "make dry run: $2 (no \"$1\" in: $DRY)"
}

# --- the game in tmux -----------------------------------------------------------
SESSION_UP=0
session() {
  [ "$SESSION_UP" = 1 ] && return
  start_session 80 25
  SESSION_UP=1
}
# velkris with the given arguments in an empty folder: the title, the first
# question, the panel's sound legend, optionally the instructions, then F1 Y.
play_game() {  # play_game SOUND_LEGEND HELP(0|1) [ARGS...]
  local legend=$1 help=$2
  shift 2
  local dir
  dir=$(mktemp -d "$WORK/game-XXXXXX")
  session
  t send-keys -t "$PANE" "clear; cd $dir" Enter
  VELKRIS_ARGS="$*" start_game
  answer 'PRESS SPACE BAR TO BEGIN-' Space
  wait_for 10 pane_has 'ZORP \(1\) OR ZORPER \(2\) CHESS\?' || fail "velkris $*: no first question"
  pane_has "F2=$legend" || fail "velkris $*: the F2 legend is not $legend"
  if [ "$help" = 1 ]; then
    t send-keys -t "$PANE" F5
    wait_for 10 pane_has 'INSTALLED COPY OF THE INSTRUCTIONS' || fail "F5 did not show the installed velkris.doc"
    t send-keys -t "$PANE" Escape
    wait_for 10 pane_lacks 'INSTALLED COPY' || fail "Esc did not leave the instructions"
  fi
  t send-keys -t "$PANE" F1
  answer 'QUIT\?' y
  check_restored 0
  [ -s "$dir/VELKRIS.SET" ] || fail "velkris $*: no VELKRIS.SET in the folder it was started in"
}

# --- the picture ----------------------------------------------------------------
check_picture() {  # check_picture COMMAND
  local marker="<!-- picture: $1 -->"
  grep -qxF -- "$marker" "$SRC/README.md" || fail "the README shows $1 but no picture marked \"$marker\""
  awk -v m="$marker" '
    $0 == m { found = 1; next }
    found == 1 && /^```text$/ { found = 2; next }
    found == 2 && /^```$/ { exit }
    found == 2 { print }' "$SRC/README.md" >"$WORK/picture.readme"
  # Run where VELKRIS.* files stand: they must come out untouched.
  mkdir -p "$WORK/picture"
  printf 'not a settings file\r\n' >"$WORK/picture/VELKRIS.SET"
  cp "$WORK/picture/VELKRIS.SET" "$WORK/picture/VELKRIS.SET.orig"
  (cd "$WORK/picture" && "$SCREEN") >"$WORK/picture.now" || fail "$1 failed"
  cmp -s "$WORK/picture/VELKRIS.SET" "$WORK/picture/VELKRIS.SET.orig" || fail "$1 touched VELKRIS.SET"
  [ "$(ls "$WORK/picture" | wc -l)" = 2 ] || fail "$1 left files behind: $(ls "$WORK/picture")"
  [ "$(wc -l <"$WORK/picture.now")" = 25 ] || fail "$1 did not print 25 lines"
  if ! cmp -s "$WORK/picture.readme" "$WORK/picture.now"; then
    diff "$WORK/picture.readme" "$WORK/picture.now" >&2
    fail "the README's picture differs from what $1 prints now (regenerate it)"
  fi
  (cd "$WORK/picture" && "$SCREEN") | cmp -s - "$WORK/picture.now" || fail "$1 printed another screen on a second run"
}

# --- one shown command ----------------------------------------------------------
check_command() {
  local c=$1
  case "$c" in
    "make play")
      dry_run play
      expect_dry "cmake --build $BUILD" "make play does not build"
      expect_dry "--target velkris " "make play builds more than the game"
      expect_dry "-DVELKRIS_PGO=OFF" "make play waits for the profile's training run"
      expect_dry "$BUILD/src/velkris" "make play does not start the game"
      play_game MUTE 0
      ;;
    'make play ARGS="m s"')
      dry_run play ARGS="m s"
      expect_dry "$BUILD/src/velkris m s" "make play does not pass ARGS"
      play_game SOUND 0 m s
      ;;
    "make test")
      dry_run test
      expect_dry "cmake --build $BUILD" "make test does not build"
      expect_dry "-DVELKRIS_PGO=OFF" "make test waits for the profile's training run"
      expect_dry "ctest" "make test does not run the suite"
      expect_dry "ensure-deps" "make test does not check its packages"
      ;;
    "make test-unit")
      dry_run test-unit
      expect_dry "--target unit-tests" "make test-unit does not build the unit suites"
      expect_dry "ctest" "make test-unit does not run the suites"
      expect_dry "-L '^unit\$'" "make test-unit does not pick the unit label"
      ;;
    "make test-asan")
      dry_run test-asan
      expect_dry "-DVELKRIS_SANITIZE=ON" "make test-asan does not build with the sanitizers"
      expect_dry "ctest" "make test-asan does not run the suite"
      ;;
    "make test-tsan")
      dry_run test-tsan
      expect_dry "-DVELKRIS_TSAN=ON" "make test-tsan does not build with ThreadSanitizer"
      expect_dry "-DCMAKE_CXX_COMPILER=clang++" "make test-tsan does not build with clang"
      expect_dry "halt_on_error=1" "make test-tsan does not fail on a report"
      expect_dry "-L '^(unit|slow|soak)\$'" "make test-tsan does not run every GoogleTest suite"
      ;;
    "make bench")
      dry_run bench
      expect_dry "velkris-engine bench" "make bench does not run the bench"
      ;;
    "make web")
      dry_run web
      expect_dry "emcmake cmake -S . -B build-web" "make web does not configure with emscripten in build-web"
      expect_dry "cmake --build build-web" "make web does not build in build-web"
      expect_dry "ensure-deps emscripten" "make web does not check for emscripten"
      ;;
    "make web-serve")
      dry_run web-serve
      expect_dry "cmake --build build-web" "make web-serve does not build the page"
      expect_dry "node web/serve.mjs build-web/site 8080" "make web-serve does not serve build-web/site on port 8080"
      ;;
    "make test-web")
      dry_run test-web
      expect_dry "cmake --build build-web" "make test-web does not build the page"
      expect_dry "npm ci" "make test-web does not install the test's npm packages"
      expect_dry "tests/web/browser_test.mjs build-web/site" "make test-web does not run the browser test"
      expect_dry "ensure-deps chromium" "make test-web does not check for chromium"
      ;;
    'make install PREFIX=$HOME/.local')
      dry_run install PREFIX="$WORK/home/.local"
      expect_dry "-DVELKRIS_PGO=ON" "make install does not build with the profile"
      expect_dry "cmake --install build-install --prefix $WORK/home/.local" "make install does not install into PREFIX"
      ;;
    "make deb")
      # Built, linted and run by the package's own test (package.deb).
      dry_run deb
      expect_dry "-DVELKRIS_NATIVE=OFF" "make deb does not build portable"
      expect_dry "-DVELKRIS_DEB=ON" "make deb does not lay the install out as the package"
      expect_dry "-DVELKRIS_PGO=ON" "make deb does not build with the profile"
      expect_dry "cmake --build build-deb" "make deb does not build in build-deb"
      expect_dry "cpack -G DEB" "make deb does not pack with CPack"
      expect_dry "ensure-deps" "make deb does not check its packages"
      ;;
    sudo\ apt\ install\ ./build-deb/velkris_*.deb)
      # Never run: it would install into this machine. The file it names is
      # the one make deb makes.
      local version
      version=$(sed -n 's/^project(velkris VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
      [ "$c" = "sudo apt install ./build-deb/velkris_${version}_amd64.deb" ] ||
        fail "the README installs another file than make deb makes on x86-64 (velkris_${version}_amd64.deb): $c"
      ;;
    'cmake --install build --prefix $HOME/.local')
      ;;  # run above, into a temporary prefix
    "velkris")
      # F5 must read the installed copy when the folder has none: mark it.
      printf 'INSTALLED COPY OF THE INSTRUCTIONS\n' | cat - "$SRC/velkris.doc" >"$WORK/doc"
      cp "$WORK/doc" "$PREFIX/share/velkris/velkris.doc"
      play_game MUTE 1
      ;;
    "velkris --help")
      local out
      out=$(velkris --help) || fail "velkris --help failed"
      for w in "Usage: velkris" " M " " C " " S " " D " "--version" "--terminal-check" "--think" "F10" "Alt-C" "Alt-Q"; do
        grep -qF -- "$w" <<<"$out" || fail "velkris --help lacks \"$w\""
      done
      ;;
    "velkris --version")
      local version
      version=$(sed -n 's/^project(velkris VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
      [ "$(velkris --version | head -1)" = "velkris $version" ] || fail "velkris --version is not \"velkris $version\""
      ;;
    "velkris --terminal-check")
      session
      t send-keys -t "$PANE" "clear; cd $WORK" Enter
      VELKRIS_ARGS=--terminal-check start_game
      wait_for 10 pane_has 'PRESS A' || fail "--terminal-check drew no screen"
      t send-keys -t "$PANE" F1
      wait_for 5 pane_has 'KEY: F1' || fail "--terminal-check did not name F1"
      t send-keys -t "$PANE" q
      check_restored 0
      ;;
    "velkris-engine --help")
      local out sub
      out=$(velkris-engine --help) || fail "velkris-engine --help failed"
      for w in "exit status" "stdout" "stderr"; do
        grep -qiF -- "$w" <<<"$out" || fail "velkris-engine --help says nothing of \"$w\""
      done
      # Every subcommand it lists is one the tool knows.
      for sub in $(awk '/^subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } on && /^$/ { exit }' <<<"$out"); do
        velkris-engine "$sub" --no-such-option >/dev/null 2>"$WORK/err"
        grep -q 'unknown subcommand' "$WORK/err" && fail "velkris-engine --help lists \"$sub\", which it does not know"
      done
      [ -n "${sub:-}" ] || fail "velkris-engine --help lists no subcommands"
      ;;
    'xboard -fcp "velkris-engine xboard" -variant zorp -testLegality false')
      # Not run here (xboard needs a display): the engine it starts must take
      # xboard's handshake and offer the variant the command names, and
      # answer it with the board.
      local out
      out=$(printf 'xboard\nprotover 2\nnew\nvariant zorp\nping 1\nquit\n' | velkris-engine xboard) ||
        fail "velkris-engine xboard failed the handshake"
      grep -qF 'feature variants="zorp,' <<<"$out" || fail "velkris-engine xboard does not offer zorp: $out"
      grep -q '^setup (.*) 5x5+0_fairy ' <<<"$out" || fail "velkris-engine xboard sent no board for zorp: $out"
      grep -qx 'pong 1' <<<"$out" || fail "velkris-engine xboard did not answer the ping: $out"
      ;;
    "build/tools/velkris-screen")
      check_picture "$c"
      ;;
    "build/bench/velkris-match --help")
      local out
      out=$("$BUILD/bench/velkris-match" --help) || fail "velkris-match --help failed"
      for w in "players:" "fsf:MS" "fsf:dN" "master:MS" "master:dN" "--movetime" "--jobs" "--max-rounds" "--record" "--openings" \
        "--choose-openings" "stdout" "exit status"; do
        grep -qF -- "$w" <<<"$out" || fail "velkris-match --help lacks \"$w\""
      done
      ;;
    build/bench/velkris-match\ *)
      # A match takes minutes: the games it would play are listed instead,
      # which checks its arguments, its players and its openings.
      # shellcheck disable=SC2086
      "$BUILD/bench/velkris-match" ${c#build/bench/velkris-match } --list >"$WORK/match.list" 2>&1 ||
        fail "$c --list failed: $(cat "$WORK/match.list")"
      grep -q '^game 1: ' "$WORK/match.list" || fail "$c --list lists no game"
      ;;
    "tmux set -sg escape-time 10")
      session
      t set -sg escape-time 10 || fail "tmux refused: $c"
      [ "$(t show -sv escape-time)" = 10 ] || fail "tmux did not take: $c"
      t set -sg escape-time 0
      ;;
    *)
      fail "a document shows a command this test does not check: $c"
      ;;
  esac
  SEEN+=("$c")
}

SEEN=()
for doc in README.md docs/ARCHITECTURE.md; do
  while IFS= read -r c; do
    echo "checking ($doc): $c"
    check_command "$c"
  done < <(sh_commands "$SRC/$doc")
done

# --- the console examples, output and all ----------------------------------------
for doc in README.md docs/ARCHITECTURE.md; do
  block_lines "$SRC/$doc" console >"$WORK/console"
  [ -s "$WORK/console" ] || continue
  mkdir -p "$WORK/examples"
  : >"$WORK/expected"
  cmd=""
  run_example() {
    [ -n "$cmd" ] || return 0
    case "$cmd" in
      velkris-engine\ *) ;;
      *) fail "$doc: a console example that is not velkris-engine: $cmd" ;;
    esac
    echo "checking ($doc): $cmd"
    (cd "$WORK/examples" && eval "$cmd") >"$WORK/actual" 2>&1 || fail "$doc: failed: $cmd"
    if ! cmp -s "$WORK/expected" "$WORK/actual"; then
      diff "$WORK/expected" "$WORK/actual" >&2
      fail "$doc: the output shown for \"$cmd\" is not what it prints"
    fi
  }
  while IFS= read -r line; do
    if [[ $line == '$ '* ]]; then
      run_example
      cmd=${line#\$ }
      : >"$WORK/expected"
    else
      printf '%s\n' "$line" >>"$WORK/expected"
    fi
  done <"$WORK/console"
  run_example
done

# The README keeps its two set-up commands.
for c in "make play" "make test"; do
  printf '%s\n' "${SEEN[@]}" | grep -qxF -- "$c" || fail "the README no longer shows \"$c\" in a sh block"
done
echo "PASS"

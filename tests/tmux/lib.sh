# Shared by the tmux runs: a private tmux server, polling waits and checks.
# Each script sources this with the velkris binary as its first argument.
set -u

VELKRIS=${1:?usage: $0 path/to/velkris}
TMUX_BIN=${TMUX_PROGRAM:-tmux}
SOCKET="velkris-$(basename "$0" .sh)-$$"
FAILED=0

t() { "$TMUX_BIN" -L "$SOCKET" -f /dev/null "$@"; }

cleanup() { t kill-server >/dev/null 2>&1 || true; }
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- pane:" >&2
  t capture-pane -p -t "${PANE:-vk}" >&2 2>/dev/null || true
  FAILED=1
  exit 1
}

# A detached session of the given size running a plain shell, with a short
# escape-time so that Esc reaches the program at once.
start_session() {
  local cols=$1 rows=$2
  t new-session -d -s vk -x "$cols" -y "$rows" \
    "env -u TMUX LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1='$ ' bash --norc --noprofile" || fail "tmux did not start"
  t set -g escape-time 0
  PANE=vk
  wait_for 5 pane_has '^\$' || fail "no shell prompt"
}

pane_text() { t capture-pane -p -t "$PANE"; }
pane_sgr() { t capture-pane -p -e -t "$PANE"; }
pane_line() { pane_text | sed -n "${1}p"; }
pane_has() { pane_text | grep -qE -- "$1"; }
pane_lacks() { ! pane_text | grep -qE -- "$1"; }
fmt() { t display-message -p -t "$PANE" "$1"; }

# wait_for SECONDS COMMAND...: polls COMMAND every 20 ms until it succeeds.
wait_for() {
  local limit=$1
  shift
  local whole=${limit%%.*} frac=000
  [[ $limit == *.* ]] && frac="${limit#*.}000"
  local deadline=$(($(date +%s%3N) + whole * 1000 + 10#${frac:0:3}))
  while :; do
    "$@" && return 0
    [ "$(date +%s%3N)" -ge "$deadline" ] && return 1
    sleep 0.02
  done
}

# The velkris started in the pane's shell, once it is running.
game_pid() {
  local shell_pid
  shell_pid=$(fmt '#{pane_pid}')
  pgrep -P "$shell_pid" -x velkris | head -1
}

game_running() { [ -n "$(game_pid)" ]; }

# start_game [VAR=value...]: runs velkris in the pane's shell with that
# environment.
start_game() {
  t send-keys -t "$PANE" "$* $VELKRIS ${VELKRIS_ARGS:-}; echo \"rc=\$?\"" Enter
  wait_for 5 game_running || true
  GAME_PID=$(game_pid)
  [ -n "$GAME_PID" ] || fail "velkris did not start"
}

# retry TAKEN COMMAND...: runs COMMAND (a key or a click sent to the game)
# a tenth of a second after the prompt shows, as a person lets its tone end,
# then waits for TAKEN, a shell command that is true once the game has taken
# it; while it is not, runs COMMAND again after 1 s, then every 2 s. The game
# drops what was typed before a prompt's tone had ended, and a loaded machine
# draws the tone out: a dropped key is typed again, and a taken one is never
# typed twice unless its effect takes a second to show. False after 15 s.
retry() {
  local taken=$1
  shift
  local wait=1 deadline=$(($(date +%s%3N) + 15000))
  sleep 0.1
  while :; do
    "$@"
    wait_for "$wait" eval "$taken" && return 0
    [ "$(date +%s%3N)" -ge "$deadline" ] && return 1
    wait=2
  done
}

# press TAKEN KEY: types KEY (a tmux key name: y, Space, F1) as retry does.
press() { retry "$1" t send-keys -t "$PANE" "$2"; }

# The question REGEX is answered: gone from the screen, or with the answer KEY
# (a letter or digit, in either case) typed after it.
answered() {
  pane_lacks "$1" && return 0
  [[ $2 =~ ^[[:alnum:]]$ ]] && pane_text | grep -qiE -- "$1 *$2"
}

# answer REGEX KEY [TAKEN]: waits for a question, then types the answer until
# the question is answered (or TAKEN, a shell command, is true).
answer() {
  local re=$1 key=$2 taken
  taken=${3:-$(printf 'answered %q %q' "$re" "$key")}
  wait_for 15 pane_has "$re" || fail "no question matching: $re"
  press "$taken" "$key" || fail "the answer $key to \"$re\" was not taken"
}

# new_zorp_game LEVEL: past the title, the set-up questions answered for a
# ZORP 5 x 5 game without castling or en passant, White's home row at the
# bottom, at that difficulty level.
new_zorp_game() {
  answer 'PRESS SPACE BAR TO BEGIN-' Space
  answer 'ZORP \(1\) OR ZORPER \(2\) CHESS\?' 1
  answer 'CASTLING PERMITTED \(Y/N\)\?' n
  answer 'EN PASSANT ALLOWED \(1=NO, 2=YES\)\?' 1
  answer 'BOARD SIZE \(TYPE 1 FOR 5 X 5, 2 FOR 6 X 5\)\?' 1
  answer 'WHITE HOME ROW AT BOTTOM \(1\) OR TOP \(2\) OF SCREEN\?' 1
  answer 'DIFFICULTY LEVEL \(1,2,3,4,5,6,7,8,9\)\?' "$1"
}

# new_zorper_game LEVEL: the same for a ZORPER 6 x 5 game without en passant.
new_zorper_game() {
  answer 'PRESS SPACE BAR TO BEGIN-' Space
  answer 'ZORP \(1\) OR ZORPER \(2\) CHESS\?' 2
  answer 'EN PASSANT ALLOWED \(1=NO, 2=YES\)\?' 1
  answer 'BOARD SIZE \(TYPE 1 FOR 5 X 5, 2 FOR 6 X 5\)\?' 2
  answer 'WHITE HOME ROW AT BOTTOM \(1\) OR TOP \(2\) OF SCREEN\?' 1
  answer 'DIFFICULTY LEVEL \(1,2,3,4,5,6,7,8,9\)\?' "$1"
}

# The closing notice waits a moment for a key; a person presses one.
leave_closing() {
  wait_for 10 pane_has 'Press any key\.' || fail "no closing notice"
  t send-keys -t "$PANE" Space
}

# Quits as a person does: F1, Y at the quit box, a key at the closing notice.
quit_by_f1() {
  t send-keys -t "$PANE" F1
  answer 'QUIT\?' y
  leave_closing
}

# A VELKRIS.SET for DIR: White at the keyboard, Black the computer with a
# pause of 0.1 second (so its replies come quickly), level 1, the standard
# colours.
quick_settings() {
  printf ' 1             2             .1            1 \r\n 0            -1 \r\n 7             4             2             3 \r\n' >"$1/VELKRIS.SET"
}

# "YOUR MOVE? " on a message line with nothing typed after it yet.
fresh_prompt() { pane_has 'YOUR MOVE\? *$'; }
no_fresh_prompt() { ! fresh_prompt; }

# The message line that holds the move prompt.
prompt_line() { pane_text | grep -E 'YOUR MOVE\?' | tail -1; }

# type_on DIGITS: the rest of a move already begun, a key at a time, each
# once the prompt line has shown the one before (keys typed on are kept).
type_on() {
  local k before
  for k in $(echo "$1" | grep -o .); do
    before=$(prompt_line)
    t send-keys -t "$PANE" "$k"
    wait_for 10 eval '[ "$(prompt_line)" != "$before" ]' || fail "the digit $k of $1 was not taken"
  done
}

# type_move DIGITS: one move at a fresh prompt, its first digit typed until
# the prompt shows it (the prompt's tone drops keys), the others on.
type_move() {
  wait_for 20 fresh_prompt || fail "no move prompt"
  press no_fresh_prompt "${1:0:1}" || fail "the first digit of $1 was not taken"
  type_on "${1:1}"
  wait_for 10 no_fresh_prompt || fail "the move was not taken"
}

# After the game ended: normal screen, cursor shown, mouse off, line editing
# and echo back, and the exit status printed by the shell.
check_restored() {
  local want_rc=$1
  # After a resize tmux may put the restored cursor back inside the wrapped
  # command line, so the shell's "rc=N" can overwrite the start of it.
  wait_for 5 pane_has "^rc=$want_rc([^0-9]|\$)" || fail "expected exit status $want_rc"
  [ "$(fmt '#{alternate_on}')" = 0 ] || fail "alternate screen still on"
  [ "$(fmt '#{cursor_flag}')" = 1 ] || fail "cursor still hidden"
  [ "$(fmt '#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}')" = 0000 ] ||
    fail "mouse reporting still on"
  t send-keys -t "$PANE" "clear; stty -a | tr ';' '\\n' | tr ' ' '\\n' | grep -xE -- '-?(icanon|echo|isig|icrnl|ixon)' | tr '\\n' ' '; echo MODES-\"\"END" Enter
  wait_for 5 pane_has 'MODES-END$' || fail "stty did not answer"
  local modes
  modes=$(pane_text | grep 'MODES-END$' | tail -1)
  for m in isig icanon echo icrnl ixon; do
    case " $modes " in
      *" $m "*) ;;
      *) fail "terminal mode $m not restored: $modes" ;;
    esac
  done
}

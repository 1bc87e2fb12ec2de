#!/bin/sh
# The program for real in tmux at 80 x 25 and 200 x 60 on a short song: the credits, a plasma
# and the closing picture must show, and the shell must come back clean, after the end and
# after Ctrl+C. Usage: tmux_check.sh VILKUSET WRITE_SHORT_SONG
set -eu
vilkuset=$1
dir=$(mktemp -d)
server=vilkuset-terminal-check-$$
t() { tmux -L "$server" "$@"; }
trap 't kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
"$2" "$dir/short.mod"
fail() { echo "FAIL ($size): $*"; exit 1; }

# The colours of a snapshot, one per line, as R;G;B.
colours() { grep -o '[34]8;2;[0-9]*;[0-9]*;[0-9]*' "$1" | cut -d';' -f3- | sort -u; }
# A picture of greys only with white and black in it: the credits or the closing picture.
is_white_on_black() {
  c=$(colours "$1")
  echo "$c" | grep -qx '255;255;255' && echo "$c" | grep -qx '0;0;0' &&
    ! echo "$c" | awk -F';' '$1 != $2 || $2 != $3 { found = 1 } END { exit !found }'
}
is_plasma() { [ "$(colours "$1" | wc -l)" -ge 30 ]; }

# Starts the program in a fresh pane; snapshots the pane while it is on the alternate screen.
# Each run gets a server of its own: a server that was just told to exit may still hold its
# socket, and a new session on it would die with it.
runs=0
play() {
  t kill-server 2>/dev/null || true
  runs=$((runs + 1))
  server=vilkuset-terminal-check-$$-$runs
  t -u -f /dev/null new-session -d -x "$cols" -y "$rows" "env PS1='ready\$ ' sh"
  # Keys typed before the shell's first prompt are echoed on a line of their own, and the exit
  # line then follows that prompt instead of starting a line.
  tries=0
  until t capture-pane -p | grep -q '^ready\$'; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "no shell prompt in the pane"
    sleep 0.1
  done
  t send-keys "'$vilkuset' --display terminal --sound none --song '$dir/short.mod'; echo exit=\$?" Enter
  give_up=$(($(date +%s) + 60))
}
shown_text() {  # the normal screen's lines, or what else it shows
  if [ "$(t display -p '#{alternate_on}')" = 1 ]; then echo "(the alternate screen)"; else
    t capture-pane -p | grep .; fi
}
snapshots() {  # until the program exits or $1 says stop: snap-N files, in order
  n=0
  rm -f "$dir"/snap-*
  # A digit: the command line's own "exit=$?" may start a line where it wraps.
  while ! t capture-pane -p | grep -q '^exit=[0-9]'; do
    [ "$(date +%s)" -lt "$give_up" ] || fail "no exit line within 60 s; the pane: $(shown_text)"
    if [ "$(t display -p '#{alternate_on}')" = 1 ]; then
      n=$((n + 1))
      t capture-pane -p -e -N > "$dir/snap-$n"
      if [ -n "${1-}" ] && is_plasma "$dir/snap-$n"; then t send-keys C-c; set --; fi
    fi
    sleep 0.1
  done
}
clean_prompt() {  # $1: the expected exit line
  sleep 0.3
  t capture-pane -p | grep -qx "$1" || fail "no '$1': $(t capture-pane -p | grep exit=)"
  t capture-pane -p | grep -A1 -x "$1" | tail -n 1 | grep -qx 'ready\$ *' ||
    fail "no prompt after the program"
  [ "$(t display -p '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
  [ "$(t display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden"
  ! t capture-pane -p -e | grep -q '8;2;' || fail "colours are left on the normal screen"
}

for size in 80x25 200x60; do
  cols=${size%x*}
  rows=${size#*x}
  play
  snapshots
  credits='' plasma='' closing=''
  for i in $(seq 1 "$n"); do
    f="$dir/snap-$i"
    if is_plasma "$f"; then
      plasma=$i
    elif is_white_on_black "$f"; then
      if [ -z "$plasma" ]; then credits=$i; else closing=$i; fi
    fi
  done
  [ -n "$credits" ] || fail "no credits before the first plasma in $n snapshots"
  [ -n "$plasma" ] || fail "no plasma in $n snapshots"
  [ -n "$closing" ] || fail "no white-on-black picture after the plasmas in $n snapshots"
  clean_prompt "exit=0"
  echo "ok $size: $n snapshots, credits at $credits, last plasma at $plasma, closing at $closing"
done

size=80x25-ctrl-c cols=80 rows=25
play
snapshots stop-at-plasma
clean_prompt "exit=130"
echo "ok: Ctrl+C during a plasma leaves a clean prompt"

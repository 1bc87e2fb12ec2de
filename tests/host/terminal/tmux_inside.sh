#!/bin/sh
# The inside view in tmux, on the presentation's own song from position 3, paused: at 140 x 40, i
# puts the tracker rows beside the picture, at the song row the bottom line says, and the row
# playing in the middle is that row of the song (the recording's timeline says which pattern
# rows a refresh is at, the view's header the same); i again takes them away. At 80 x 25 there
# is no room, and i leaves the picture alone.
# Usage: tmux_inside.sh VILKUSET SONG
set -eu
vilkuset=$1
song=$2
dir=$(mktemp -d)
wide=vilkuset-inside-check-$$
narrow=$wide-narrow
server=$wide
t() { tmux -L "$server" "$@"; }
trap 'for s in "$wide" "$narrow"; do tmux -L "$s" kill-server 2>/dev/null || true; done; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; t capture-pane -p | tail -n 5; exit 1; }

wait_for() {
  tries=0
  until t capture-pane -p | grep -q -- "$1"; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "nothing like '$1' in the pane"
    sleep 0.1
  done
}

# A paused presentation in a pane of $1 x $2.
start() {
  t -u -f /dev/null new-session -d -x "$1" -y "$2" -c "$dir" "env PS1='ready\$ ' sh"
  wait_for '^ready\$'
  t send-keys "'$vilkuset' --display terminal --sound none --song '$song' --start 3; echo exit=\$?" Enter
  tries=0
  until [ "$(t display -p '#{alternate_on}')" = 1 ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "the presentation did not start"
    sleep 0.1
  done
  sleep 1
  t send-keys Space
  wait_for 'paused - position 3 row '
}

start 140 40
t send-keys i
wait_for 'Position 03  Pattern [0-9][0-9]  Row [0-9][0-9]'
sleep 0.3
pane=$(t capture-pane -p)
status_row=$(echo "$pane" | sed -n 's/.*paused - position 3 row \([0-9]*\) .*/\1/p' | tail -n 1)
view_row=$(echo "$pane" | sed -n 's/.*Position 03  Pattern [0-9][0-9]  Row \([0-9][0-9]\).*/\1/p')
[ "$(expr "$view_row" + 0)" -eq "$(expr "$status_row" + 0)" ] ||
  fail "the view says row $view_row, the bottom line $status_row"
# The middle line of the rows begins with the row playing.
echo "$pane" | grep -q "$view_row [A-G-][-#0-9-][0-9-] [0-9A-F][0-9A-F] [0-9A-F]\{3\}|" ||
  fail "no tracker row $view_row"
echo "ok: i shows the tracker rows at the row playing ($view_row)"
t send-keys i
sleep 0.5
! t capture-pane -p | grep -q 'Position 03  Pattern' || fail "i again left the rows there"
echo "ok: i again takes them away"
t send-keys Escape
wait_for '^exit=0'

server=$narrow
start 80 25
t send-keys i
sleep 0.5
! t capture-pane -p | grep -q 'Position 03  Pattern' || fail "rows in a terminal too narrow for them"
echo "ok: no rows where there is no room"
t send-keys Escape
wait_for '^exit=0'

#!/bin/sh
# The viewer's keys for real in tmux at 80 x 25, on the presentation's own song from position 3
# (the first plasma, which moves on every refresh): Space holds the picture and says so on the
# bottom line with the scene and the time; s writes the refresh shown as a PNG in the working
# folder, the same file a folder recording writes for it; . steps exactly one refresh on; 9
# says the volume; Right moves on to position 4, Esc ends with 0.
# Usage: tmux_keys.sh VILKUSET SONG
set -eu
vilkuset=$1
song=$2
dir=$(mktemp -d)
server=vilkuset-keys-check-$$
t() { tmux -L "$server" "$@"; }
trap 't kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; t capture-pane -p | tail -n 3; exit 1; }

# Waits up to 10 s for the pane's text to match $1.
wait_for() {
  tries=0
  until t capture-pane -p | grep -q -- "$1"; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "nothing like '$1' in the pane"
    sleep 0.1
  done
}

t -u -f /dev/null new-session -d -x 80 -y 25 -c "$dir" "env PS1='ready\$ ' sh"
wait_for '^ready\$'
t send-keys "'$vilkuset' --display terminal --sound none --song '$song' --start 3; echo exit=\$?" Enter
tries=0
until [ "$(t display -p '#{alternate_on}')" = 1 ]; do
  tries=$((tries + 1))
  [ "$tries" -lt 100 ] || fail "the presentation did not start"
  sleep 0.1
done
sleep 1
t capture-pane -p -e > "$dir/a"
sleep 0.5
t capture-pane -p -e > "$dir/b"
! cmp -s "$dir/a" "$dir/b" || fail "the plasma does not move while playing"

t send-keys Space
wait_for 'paused - position 3 row '
sleep 0.3
t capture-pane -p -e > "$dir/a"
sleep 1
t capture-pane -p -e > "$dir/b"
cmp -s "$dir/a" "$dir/b" || fail "the picture changed while paused"
echo "ok: Space holds the picture"
wait_for 'paused - position 3 row [0-9]* - PlasmaScene1 - 0:2[0-9] / 3:27'
echo "ok: the bottom line says the scene and the time"

# The screenshots in the working folder, by refresh number.
shots() { ls "$dir" | sed -n 's/^vilkuset-position03-row[0-9][0-9]-refresh\([0-9]\{6\}\)\.png$/\1/p'; }
wait_shots() {
  tries=0
  until [ "$(shots | wc -l)" -ge "$1" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "no screenshot number $1"
    sleep 0.1
  done
}
t send-keys s
wait_shots 1
first=$(shots)
t send-keys .
sleep 1
t send-keys s
wait_shots 2
second=$(shots | grep -v "^$first\$")
[ "$(expr "$second" + 0)" -eq "$(expr "$first" + 1)" ] || fail "a step went from refresh $first to $second"
echo "ok: . steps one refresh on ($first to $second)"
t send-keys 9
wait_for ' - volume 90%'
echo "ok: 9 turns the volume down"

t send-keys Space
t send-keys Right
wait_for 'position 4 row '
echo "ok: Right moves on to position 4"

t send-keys Escape
wait_for '^exit=0'
echo "ok: Esc ends with 0"

(cd "$dir" && "$vilkuset" --song "$song" --record frames/ --record-to 3 2>/dev/null) ||
  fail "the recording failed"
for n in $first $second; do
  cmp -s "$dir"/vilkuset-position03-row*-refresh$n.png "$dir/frames/$n.png" ||
    fail "the screenshot of refresh $n is not the recording's"
done
echo "ok: the screenshots are the recording's pictures of their refreshes"

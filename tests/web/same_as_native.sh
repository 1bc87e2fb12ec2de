#!/usr/bin/env bash
# The whole presentation compiled to WebAssembly, run under node, shows every refresh and plays
# every sample exactly as the native build does.
#   same_as_native.sh NATIVE_WHOLE_RUN_HASH WASM_WHOLE_RUN_HASH.js SONG
set -euo pipefail
native=$1 wasm=$2 song=$3
[ -x "$native" ] || { echo "no native build at $native (build the release preset first)"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The song as it is, and as a Startrekker "FLT4" file, which libxmp reads with another loader
# and Noisetracker's effects: notes with a sample offset, a tremolo and a note cut, which that
# loader reads as no effect, go on the first pattern's first channel.
cp "$song" "$out/song.mod"
cp "$song" "$out/flt4.mod"
put() { printf "$2" | dd of="$out/flt4.mod" bs=1 seek="$1" conv=notrunc status=none; }
put 1080 'FLT4'
first=$((1084 + 1024 * $(od -An -tu1 -j952 -N1 "$song")))
put $((first + 4 * 16)) '\001\254\031\040'
put $((first + 8 * 16)) '\001\254\027\104'
put $((first + 12 * 16)) '\001\254\036\303'
for name in song flt4; do
  "$native" "$out/$name.mod" >"$out/native.txt"
  node --no-experimental-fetch "$wasm" "$out/$name.mod" >"$out/wasm.txt"
  if ! diff "$out/native.txt" "$out/wasm.txt"; then
    echo "$name: the WebAssembly build differs from the native one (above: < native, > wasm)"
    exit 1
  fi
  echo "$name: $(tail -n 2 "$out/native.txt" | tr '\n' ' ')"
done

#!/usr/bin/env bash
# The whole presentation compiled to WebAssembly, run under node, shows every refresh and plays
# every sample exactly as the native build does.
#   same_as_native.sh NATIVE_WHOLE_RUN_HASH WASM_WHOLE_RUN_HASH.js SONG
set -euo pipefail
native=$1 wasm=$2 song=$3
[ -x "$native" ] || { echo "no native build at $native (build the release preset first)"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$native" "$song" >"$out/native.txt"
node --no-experimental-fetch "$wasm" "$song" >"$out/wasm.txt"
if ! diff "$out/native.txt" "$out/wasm.txt"; then
  echo "the WebAssembly build differs from the native one (above: < native, > wasm)"
  exit 1
fi
tail -n 2 "$out/native.txt"

#!/bin/sh
# Draws the song's level and spectrum over time (sox), for a person to look at:
#   song_picture.sh BUILD/vilkuset.mod docs/song-sonogram.png
# openmpt123 renders the whole song once; sox draws the spectrogram of the mix, whose colours
# are levels in dBFS, and prints the level of each position (7.68 s each).
set -eu
song=$1
picture=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$song" "$work/vilkuset.mod"
openmpt123 --quiet --render --force "$work/vilkuset.mod" >/dev/null
wav=$work/vilkuset.mod.wav
sox -V1 "$wav" -n remix - spectrogram -x 1600 -y 513 -z 80 \
  -t "vilkuset.mod: positions 0-26, 7.68 s each" -c "libopenmpt render, mono mix" -o "$picture"
printf 'position  RMS dBFS  peak dBFS\n'
position=0
while [ "$position" -le 26 ]; do
  start=$(awk "BEGIN { print $position * 7.68 }")
  sox -V1 "$wav" -n trim "$start" 7.68 stats 2>&1 |
    awk -v p="$position" '/^RMS lev dB/ { rms = $4 } /^Pk lev dB/ { pk = $4 }
                          END { printf "%8d  %8s  %9s\n", p, rms, pk }'
  position=$((position + 1))
done

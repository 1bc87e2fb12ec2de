#!/bin/sh
# Draws the song's level and spectrum over time and measures it as the program plays it:
#   song_picture.sh BUILD docs/song-sonogram.png
# BUILD/vilkuset records its own sound (libxmp at the program's rate and stereo separation, up
# to where the presentation stops, row 61 of position 26); sox draws the spectrogram of the mix,
# whose colours are levels in dBFS; ffmpeg's ebur128 filter gives the loudness and true peak of
# each section, sox the level of each side.
set -eu
build=$1
picture=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wav=$work/vilkuset.wav
"$build/vilkuset" --song "$build/vilkuset.mod" --sound none --record "$wav" >/dev/null
sox -V1 "$wav" -n remix - spectrogram -x 1600 -y 513 -z 80 \
  -t "vilkuset.mod: positions 0-26, 7.68 s each" -c "the program's own mix, mono" -o "$picture"

# Integrated loudness (LUFS) and true peak (dBTP) of seconds start..end.
loudness() {
  ffmpeg -nostdin -hide_banner -nostats -i "$wav" -af "atrim=$1:$2,ebur128=peak=true" -f null - 2>&1 |
    awk '/^ *I:/ { i = $2 } /^ *Peak:/ { p = $2 } END { printf "%6s %6s", i, p }'
}
# RMS level of one side (1 left, 2 right) in dBFS.
side() {
  sox -V1 "$wav" -n trim "$1" "$(awk "BEGIN { print $2 - $1 }")" remix "$3" stats </dev/null 2>&1 |
    awk '/^RMS lev dB/ { print $4 }'
}
printf '| section | positions | LUFS | true peak dBTP | left dBFS | right dBFS |\n'
printf '|---|---|---|---|---|---|\n'
while read -r name first last; do
  start=$(awk "BEGIN { print $first * 7.68 }")
  end=$(awk "BEGIN { print ($last == 26) ? 26 * 7.68 + 62 * 0.12 : ($last + 1) * 7.68 }")
  set -- $(loudness "$start" "$end")
  printf '| %s | %s-%s | %s | %s | %s | %s |\n' "$name" "$first" "$last" "$1" "$2" \
    "$(side "$start" "$end" 1)" "$(side "$start" "$end" 2)"
done <<'SECTIONS'
intro 0 1
groove 2 3
break 4 4
tension 5 5
drive 6 8
theme 9 11
variation 12 13
build-up 14 15
lead-in 16 16
climax 17 25
outro 26 26
whole 0 26
SECTIONS

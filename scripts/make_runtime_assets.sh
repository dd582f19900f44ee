#!/usr/bin/env bash
# Regenerates the runtime files that are made from committed sources:
#   skin/MusicIcon_nor.png         from skin/icons/MusicIcon_nor.svg (the track-row mark)
#   skin/icons/logo.svg            a copy of Res/Icon/107.svg (the caption logo)
#   Res/Icon/107-256.png, -32.png  from Res/Icon/107.svg (the program and tray icon)
#   Res/Wav/PlayNext.wav           the failure chime, synthesised with sox
# Running it again gives the same bytes. It installs nothing: it needs rsvg-convert
# (Debian package librsvg2-bin) and sox (package sox).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SKIN="$ROOT/skin"
RES="$ROOT/Res"

for tool in rsvg-convert sox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "make_runtime_assets: $tool is missing (apt-get install librsvg2-bin sox)" >&2
        exit 1
    fi
done

# Images. The PNGs are rendered at the SVG's own size unless a size is given.
rsvg-convert "$SKIN/icons/MusicIcon_nor.svg" -o "$SKIN/MusicIcon_nor.png"
cp "$RES/Icon/107.svg" "$SKIN/icons/logo.svg"
rsvg-convert -w 256 -h 256 "$RES/Icon/107.svg" -o "$RES/Icon/107-256.png"
rsvg-convert -w 32 -h 32 "$RES/Icon/107.svg" -o "$RES/Icon/107-32.png"

# The failure chime: two soft descending notes, G5 then E5, 0.42 s in all. Each note is a
# sine with a quiet octave partial, a 4 ms attack and an exponential decay (sox's
# logarithmic fade falls linearly in dB); a short linear tail ends it without a click.
# The mix is normalised to a peak of -12 dBFS. -D turns dither off so that the output is
# the same on every run.
mkdir -p "$RES/Wav"
note() { # frequency, length in seconds
    echo "sox -n -r 44100 -c 2 -p synth 1.2 sine $1 sine $(($1 * 2)) remix 1v0.85,2v0.15 \
fade l 0.004 1.2 1.196 trim 0 $2 fade t 0 $2 0.04"
}
sox -D -m \
    "|$(note 784 0.24)" \
    "|$(note 659 0.30) pad 0.12 0 vol 0.7" \
    -r 44100 -c 1 -b 16 "$RES/Wav/PlayNext.wav" gain -n -12

echo "make_runtime_assets: wrote skin/MusicIcon_nor.png, skin/icons/logo.svg, Res/Icon/107-256.png, Res/Icon/107-32.png, Res/Wav/PlayNext.wav"

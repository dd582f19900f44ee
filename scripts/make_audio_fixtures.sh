#!/usr/bin/env bash
# Makes the small audio fixtures of tests/audio in tests/data/audio. The outputs are
# committed, so the tests never need sox or lame; run this again only to change them.
# Every tone has its own frequency so a test can tell which file (or which part of it)
# is playing; the sample counts are what the tests compare lengths with.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/tests/data/audio"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

# tone <wav> <rate> <channels> <seconds> <frequency>
tone() {
    sox -D -n -r "$2" -c "$3" -b 16 "$1" synth "$4" sine "$5" vol 0.5
}

# 2 s, 44100 Hz stereo, 440 Hz, CBR 128 kbps with the LAME tag: 88200 samples.
tone "$tmp/cbr.wav" 44100 2 2 440
lame --quiet --cbr -b 128 "$tmp/cbr.wav" "$out/cbr440.mp3"

# 3 s, 44100 Hz stereo, 660 Hz, VBR with the Xing/LAME tag: 132300 samples.
tone "$tmp/vbr.wav" 44100 2 3 660
lame --quiet -V 5 "$tmp/vbr.wav" "$out/vbr660.mp3"

# A picture for the tag below and for the "not audio" cases.
sox "$tmp/cbr.wav" -n spectrogram -r -m -x 100 -y 65 -o "$out/picture.png"

# 2 s, 44100 Hz stereo, 880 Hz, CBR 128 kbps behind an ID3v2 tag with the picture in it
# (several kilobytes before the first frame) and an ID3v1 tag at the end: 88200 samples.
tone "$tmp/id3.wav" 44100 2 2 880
lame --quiet --cbr -b 128 --resample 44.1 --add-id3v2 --tt "Tone 880" --ta "Orvane" --ti "$out/picture.png" \
    "$tmp/id3.wav" "$out/id3v2_880.mp3"

# 2 s, 22050 Hz mono, 330 Hz (MPEG-2 layer III), CBR 64 kbps: 44100 samples.
tone "$tmp/mono.wav" 22050 1 2 330
lame --quiet --cbr -b 64 -m m "$tmp/mono.wav" "$out/mono22050_330.mp3"

# 1 s, 44100 Hz stereo, 550 Hz, CBR 128 kbps without the LAME tag, as old encoders wrote
# them: the length can only be estimated from the size and the bitrate.
tone "$tmp/notag.wav" 44100 2 1 550
lame --quiet --cbr -b 128 -t "$tmp/notag.wav" "$out/notag550.mp3"

# 0.25 s, 22050 Hz mono, 16-bit PCM WAV, 1000 Hz: 5512 samples.
tone "$out/beep_mono22050.wav" 22050 1 0.25 1000

ls -l "$out"

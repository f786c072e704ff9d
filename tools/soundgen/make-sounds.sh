#!/usr/bin/env bash
# Rebuilds the game's sound effects, the sound list and the music from tools/soundgen:
#   data/Sounds/*.wav, data/Sounds/sounds.snd   (effects and the list the game reads)
#   data/Music/menu.ogg, data/Music/ingame.ogg, data/Music/story.ogg  (music, Ogg Vorbis at quality 3)
# The output is the same on every run, so the generated files are committed and a build
# needs neither this script nor the encoder.
#
#   tools/soundgen/make-sounds.sh           rebuild the files in data/
#   tools/soundgen/make-sounds.sh --check   rebuild into a scratch folder and compare with data/
#
# Needs a C++20 compiler and oggenc (Debian package vorbis-tools).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CHECK=0
[ "${1:-}" = "--check" ] && CHECK=1

if ! command -v oggenc >/dev/null 2>&1; then
  echo "make-sounds: oggenc is missing (apt-get install vorbis-tools)" >&2
  exit 1
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

"${CXX:-g++}" -std=c++20 -O2 -Wall -Wextra -o "$WORK/soundgen" "$ROOT/tools/soundgen/soundgen.cpp"
"$WORK/soundgen" sounds "$WORK/Sounds"
"$WORK/soundgen" music "$WORK/wav"
mkdir -p "$WORK/Music"
for track in menu ingame story; do
  # A fixed stream serial number keeps the Ogg file the same from run to run.
  oggenc --quiet --quality 3 --serial 1 -o "$WORK/Music/$track.ogg" "$WORK/wav/$track.wav"
done

if [ "$CHECK" = 1 ]; then
  status=0
  for file in "$WORK"/Sounds/* "$WORK"/Music/*; do
    rel=${file#"$WORK"/}
    if ! cmp -s "$file" "$ROOT/data/$rel"; then
      echo "make-sounds: data/$rel differs from what the tool makes" >&2
      status=1
    fi
  done
  for file in "$ROOT"/data/Sounds/* "$ROOT"/data/Music/*; do
    rel=${file#"$ROOT"/data/}
    [ -e "$WORK/$rel" ] || { echo "make-sounds: data/$rel is not made by the tool" >&2; status=1; }
  done
  [ "$status" = 0 ] && echo "make-sounds: data/Sounds and data/Music are up to date"
  exit "$status"
fi

mkdir -p "$ROOT/data/Sounds" "$ROOT/data/Music"
rm -f "$ROOT"/data/Sounds/*.wav "$ROOT/data/Sounds/sounds.snd" "$ROOT"/data/Music/*.ogg
cp "$WORK"/Sounds/* "$ROOT/data/Sounds/"
cp "$WORK"/Music/*.ogg "$ROOT/data/Music/"
echo "make-sounds: wrote $(ls "$ROOT/data/Sounds" | wc -l) files to data/Sounds and 3 tracks to data/Music" \
     "($(du -cb "$ROOT"/data/Sounds/* "$ROOT"/data/Music/* | tail -1 | cut -f1) bytes)"

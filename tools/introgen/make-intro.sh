#!/bin/sh
# Makes the intro video: introgen draws the pictures and the sound, ffmpeg encodes them as
# Windows Media video and audio in an ASF file, the format of the game's "intro.wmv".
#   make-intro.sh <introgen> <output.wmv>
set -e
introgen="$1"
output="$2"
work="$output.parts"
mkdir -p "$work"
"$introgen" frames "$work/frames.bgra"
"$introgen" sound "$work/sound.wav"
ffmpeg -nostdin -loglevel error -y -f rawvideo -pix_fmt bgra -s 640x360 -r 25 -i "$work/frames.bgra" \
       -i "$work/sound.wav" -c:v wmv2 -q:v 4 -c:a wmav2 -b:a 96k -fflags +bitexact -flags:v +bitexact \
       -flags:a +bitexact -map_metadata -1 "$output.tmp.wmv"
mv "$output.tmp.wmv" "$output"
rm -rf "$work"

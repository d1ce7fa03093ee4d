#!/bin/sh
# Writes small media fixtures into the folder given (created when missing):
#   tone1k.wav   4 s of a 1 kHz sine, mono 44.1 kHz (for frequency and speed checks)
#   tone1k-20s.wav   the same sine for 20 s (room for several fades and recordings)
#   song.wav, song.mp3, song.flac   3 s of a 440 Hz sine, stereo
#   silence.wav  1 s of silence, mono 44.1 kHz
#   mv.mp4       3 s of a test picture (25 fps) with a 440 Hz sine
#   picture.mp4  the same picture without sound
#   broken.mp3   bytes that no demuxer accepts
set -eu
out=$1
mkdir -p "$out"
ff() { ffmpeg -nostdin -loglevel error -y "$@"; }
ff -f lavfi -i "sine=frequency=1000:sample_rate=44100:duration=4" -ac 1 "$out/tone1k.wav"
ff -f lavfi -i "sine=frequency=1000:sample_rate=44100:duration=20" -ac 1 "$out/tone1k-20s.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" -ac 2 "$out/song.wav"
ff -f lavfi -i "anullsrc=channel_layout=mono:sample_rate=44100" -t 1 "$out/silence.wav"
ff -i "$out/song.wav" -codec:a libmp3lame -b:a 128k "$out/song.mp3"
ff -i "$out/song.wav" "$out/song.flac"
ff -f lavfi -i "testsrc=size=160x120:rate=25:duration=3" -f lavfi -i "sine=frequency=440:duration=3" \
   -shortest -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "$out/mv.mp4"
ff -i "$out/mv.mp4" -an -c:v copy "$out/picture.mp4"
head -c 4096 /dev/urandom > "$out/broken.mp3"

#!/usr/bin/env python3
"""Makes the benchmark tree of the local library once: 5,000 MP3 and 5,000 FLAC files, each with
its own title, artist and album and an embedded cover, in artist/album folders. The files are
short (half a second); the tags are written here, by hand, so making the tree takes seconds.

Usage: make_tree.py FOLDER   (does nothing when FOLDER holds a finished tree)
"""
import os
import struct
import subprocess
import sys
import tempfile

ARTISTS, ALBUMS, TRACKS = 50, 10, 10      # 50 x 10 x 10 x 2 formats = 10,000 files
STAMP = '.tree-v1-complete'


def ffmpeg(*args):
    subprocess.run(['ffmpeg', '-nostdin', '-loglevel', 'error', '-y', *args], check=True)


def syncsafe(n):
    return bytes([(n >> 21) & 0x7f, (n >> 14) & 0x7f, (n >> 7) & 0x7f, n & 0x7f])


def id3_frame(frame_id, payload):
    return frame_id.encode() + struct.pack('>I', len(payload)) + b'\0\0' + payload


def id3v23(title, artist, album, cover):
    def text(s):   # UTF-16 with a byte-order mark, as ID3v2.3 allows
        return b'\x01' + s.encode('utf-16')
    frames = id3_frame('TIT2', text(title)) + id3_frame('TPE1', text(artist)) + id3_frame('TALB', text(album))
    frames += id3_frame('APIC', b'\x00image/png\x00\x03\x00' + cover)
    return b'ID3\x03\x00\x00' + syncsafe(len(frames)) + frames


def strip_id3(data):
    if data[:3] == b'ID3':
        size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
        footer = 10 if data[5] & 0x10 else 0
        return data[10 + size + footer:]
    return data


def flac_parts(data):
    """(STREAMINFO block body, audio frames) of a FLAC file."""
    assert data[:4] == b'fLaC'
    pos, info = 4, None
    while True:
        header = data[pos]
        length = int.from_bytes(data[pos + 1:pos + 4], 'big')
        if header & 0x7f == 0:
            info = data[pos + 4:pos + 4 + length]
        pos += 4 + length
        if header & 0x80:
            return info, data[pos:]


def flac_block(kind, body, last):
    return bytes([(0x80 if last else 0) | kind]) + len(body).to_bytes(3, 'big') + body


def flac_file(info, frames, title, artist, album, cover):
    vendor = b'tesselo-bench'
    comments = [f'TITLE={title}', f'ARTIST={artist}', f'ALBUM={album}']
    vorbis = struct.pack('<I', len(vendor)) + vendor + struct.pack('<I', len(comments))
    for c in comments:
        b = c.encode()
        vorbis += struct.pack('<I', len(b)) + b
    mime = b'image/png'
    picture = struct.pack('>II', 3, len(mime)) + mime + struct.pack('>I', 0) + struct.pack('>IIIII', 32, 32, 24, 0, len(cover)) + cover
    return (b'fLaC' + flac_block(0, info, False) + flac_block(4, vorbis, False) + flac_block(6, picture, True) + frames)


def main():
    root = sys.argv[1]
    if os.path.exists(os.path.join(root, STAMP)):
        return
    os.makedirs(root, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, 'a.wav')
        ffmpeg('-f', 'lavfi', '-i', 'sine=frequency=440:duration=0.5', wav)
        ffmpeg('-i', wav, '-codec:a', 'libmp3lame', '-b:a', '64k', os.path.join(tmp, 'a.mp3'))
        ffmpeg('-i', wav, os.path.join(tmp, 'a.flac'))
        covers = []
        for i in range(10):
            png = os.path.join(tmp, f'c{i}.png')
            ffmpeg('-f', 'lavfi', '-i', f'testsrc=size=32x32:duration=1:rate=10', '-vf', f'hue=h={i * 36}',
                   '-frames:v', '1', png)
            covers.append(open(png, 'rb').read())
        mp3 = strip_id3(open(os.path.join(tmp, 'a.mp3'), 'rb').read())
        info, frames = flac_parts(open(os.path.join(tmp, 'a.flac'), 'rb').read())
    for a in range(ARTISTS):
        artist = f'Artist {a:02d}' if a % 5 else f'Artist {a:02d}/Guest {a % 7}'
        for m in range(ALBUMS):
            album = f'Album {a:02d}-{m}'
            folder = os.path.join(root, f'Artist {a:02d}', f'Album {m}')
            os.makedirs(folder, exist_ok=True)
            cover = covers[(a + m) % len(covers)]
            for t in range(TRACKS):
                title = f'Track {t + 1} of {album}'
                with open(os.path.join(folder, f'{t + 1:02d} song.mp3'), 'wb') as f:
                    f.write(id3v23(title, artist, album, cover) + mp3)
                with open(os.path.join(folder, f'{t + 1:02d} song.flac'), 'wb') as f:
                    f.write(flac_file(info, frames, title, artist, album, cover))
    open(os.path.join(root, STAMP), 'w').close()


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Writes the placeholder sounds under assets/Audio/ as 16-bit mono WAV.

Every sound is synthesised here (sine tones, noise, simple envelopes) so the
repository holds no recorded audio. Run from anywhere:

    python3 tools/gen_sounds.py
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Audio")


def write(name, samples):
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 30000)) for s in samples))
    print("wrote", os.path.relpath(path))


def tone(freq, seconds, volume=0.5, decay=8.0):
    n = int(seconds * RATE)
    return [volume * math.sin(2 * math.pi * freq * i / RATE) * math.exp(-decay * i / RATE) for i in range(n)]


def mix(*parts):
    n = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(n)]


def coin():
    # Two quick rising notes.
    a = tone(988, 0.08, 0.45, 20)
    b = tone(1319, 0.25, 0.45, 12)
    return a + b


def dig():
    # A short burst of low-passed noise with a thump under it.
    rnd = random.Random(7)
    n = int(0.18 * RATE)
    out, prev = [], 0.0
    for i in range(n):
        prev = prev * 0.85 + rnd.uniform(-1, 1) * 0.15
        out.append(prev * 2.2 * math.exp(-18 * i / RATE))
    return mix(out, tone(90, 0.18, 0.6, 25))


def click():
    return tone(1800, 0.04, 0.4, 90)


def pop():
    n = int(0.12 * RATE)
    return [0.5 * math.sin(2 * math.pi * (300 + 900 * i / n) * i / RATE) * math.exp(-25 * i / RATE)
            for i in range(n)]


def music():
    # A calm four-bar loop in C major: plucked arpeggios over a soft bass.
    bar = 1.6
    chords = [(261.6, 329.6, 392.0), (220.0, 261.6, 329.6), (174.6, 220.0, 261.6), (196.0, 246.9, 293.7)]
    total = int(bar * len(chords) * RATE)
    out = [0.0] * total
    for c, chord in enumerate(chords):
        start = int(c * bar * RATE)
        for k, f in enumerate(chord * 2):
            note = tone(f * (2 if k >= 3 else 1), 0.6, 0.12, 5)
            at = start + int(k * bar / 6 * RATE)
            for i, s in enumerate(note):
                if at + i < total:
                    out[at + i] += s
        bass = tone(chord[0] / 2, bar, 0.18, 1.5)
        for i, s in enumerate(bass):
            if start + i < total:
                out[start + i] += s
    # Fade the last few milliseconds so the loop point does not click.
    fade = int(0.01 * RATE)
    for i in range(fade):
        out[total - 1 - i] *= i / fade
    return out


if __name__ == "__main__":
    if len(sys.argv) > 1:  # another asset root
        OUT = os.path.join(sys.argv[1], "Audio")
    os.makedirs(OUT, exist_ok=True)
    write("Coin", coin())
    write("Dig", dig())
    write("Click", click())
    write("Pop", pop())
    write("Music", music())

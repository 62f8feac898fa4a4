#!/usr/bin/env python3
"""Writes the game's sounds under assets/Audio/ as 16-bit mono WAV.

Every sound is synthesised here (tones, filtered noise, envelopes) so the
repository holds no recorded audio. Each effect starts and ends at silence
(short attack, smooth release: no clicks), and all effects are brought to the
same loudness so none jumps out; the music is quieter still and loops without
a seam (note tails that run past the end wrap round to the start). The output
is the same on every run. Run from anywhere:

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

# Loudness (RMS) every effect is brought to, and the ceiling of any sample.
EFFECT_RMS = 0.16
MUSIC_RMS = 0.09
PEAK = 0.9


def write(name, samples):
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767)))
                               for s in samples))
    print("wrote", os.path.relpath(path))


def n_of(seconds):
    return max(1, int(seconds * RATE))


def envelope(n, attack=0.005, decay=0.0, release=0.02):
    """Rises over `attack` s, decays exponentially at `decay` per second and
    fades to exactly zero over the last `release` s."""
    a, r = n_of(attack), n_of(release)
    out = []
    for i in range(n):
        g = math.exp(-decay * i / RATE)
        if i < a:
            g *= 0.5 - 0.5 * math.cos(math.pi * i / a)
        if i >= n - r:
            g *= 0.5 - 0.5 * math.cos(math.pi * (n - 1 - i) / r)
        out.append(g)
    return out


def note(freq, seconds, decay=6.0, partials=((1, 1.0), (2, 0.25), (3, 0.08)), attack=0.004,
         release=0.03, glide=0.0):
    """A soft mallet note: a few harmonics under one envelope; `glide` bends
    the pitch by that fraction over the note."""
    n = n_of(seconds)
    env = envelope(n, attack, decay, release)
    out, phase = [], 0.0
    for i in range(n):
        f = freq * (1.0 + glide * i / n)
        phase += 2 * math.pi * f / RATE
        out.append(env[i] * sum(a * math.sin(k * phase) for k, a in partials))
    return out


def noise(seconds, smooth, seed, decay=10.0, attack=0.003, release=0.03):
    """Low-passed noise: `smooth` near 1 keeps only the low rumble."""
    rnd = random.Random(seed)
    n = n_of(seconds)
    env = envelope(n, attack, decay, release)
    out, prev = [], 0.0
    for i in range(n):
        prev = prev * smooth + rnd.uniform(-1, 1) * (1 - smooth)
        out.append(prev * env[i])
    return out


def mix(*parts):
    n = max(len(p) for p, _ in parts)
    out = [0.0] * n
    for p, gain in parts:
        for i, s in enumerate(p):
            out[i] += s * gain
    return out


def after(seconds, part):
    return [0.0] * n_of(seconds) + part


def level(samples, rms):
    now = math.sqrt(sum(s * s for s in samples) / len(samples)) or 1.0
    gain = rms / now
    peak = max(abs(s) for s in samples) * gain
    if peak > PEAK:
        gain *= PEAK / peak
    return [s * gain for s in samples]


# ---------------------------------------------------------------- effects

def dig():
    # A soft crunch of earth: low noise with a short thump under it.
    return mix((noise(0.16, 0.82, 7, decay=22), 3.0),
               (note(110, 0.14, decay=30, partials=((1, 1.0),), glide=-0.3), 0.8))


def pick_up():
    # A light upward blip.
    return note(620, 0.11, decay=18, partials=((1, 1.0), (2, 0.15)), glide=0.5)


def coin():
    # Two bright bell notes, a fifth apart.
    bell = ((1, 1.0), (2.76, 0.2), (5.4, 0.06))
    return mix((note(1318.5, 0.09, decay=25, partials=bell), 1.0),
               (after(0.07, note(1975.5, 0.32, decay=11, partials=bell)), 0.9))


def delivery():
    # A wooden knock as the item lands on the structure.
    return mix((note(330, 0.12, decay=28, partials=((1, 1.0), (2.4, 0.3))), 1.0),
               (noise(0.05, 0.5, 11, decay=60), 0.6))


def payment():
    # A coin dropping into a box: a short ding and a lower tick.
    return mix((note(1046.5, 0.14, decay=22, partials=((1, 1.0), (3, 0.12))), 1.0),
               (after(0.05, note(523.3, 0.12, decay=28)), 0.6))


def hire():
    # A cheerful rising arpeggio.
    out = []
    for k, f in enumerate((523.3, 659.3, 784.0, 1046.5)):
        out = mix((out or [0.0], 1.0), (after(0.07 * k, note(f, 0.28, decay=9)), 0.8))
    return out


def click():
    # A short soft tick.
    return note(1400, 0.035, decay=70, partials=((1, 1.0),), attack=0.002, release=0.012)


def elevator():
    # A low motor hum that swells and settles.
    n = n_of(0.7)
    env = envelope(n, attack=0.12, decay=1.5, release=0.25)
    hum = [env[i] * (math.sin(2 * math.pi * 98 * i / RATE) + 0.35 * math.sin(2 * math.pi * 196 * i / RATE)
                     + 0.1 * math.sin(2 * math.pi * 147 * i / RATE)) for i in range(n)]
    return mix((hum, 1.0), (noise(0.7, 0.95, 5, decay=1.5, attack=0.1, release=0.25), 0.8))


def finish():
    # A short fanfare: a major chord that blooms, with a high note on top.
    chord = mix(*[(note(f, 0.9, decay=3.5), 0.5) for f in (392.0, 493.9, 587.3)])
    return mix((note(392.0, 0.12, decay=14), 0.6), (after(0.1, chord), 1.0),
               (after(0.1, note(784.0, 0.8, decay=4.5)), 0.35))


def refuse():
    # Two low, dull notes falling: "not now".
    dull = ((1, 1.0), (3, 0.15))
    return mix((note(233.1, 0.1, decay=18, partials=dull), 1.0),
               (after(0.11, note(174.6, 0.16, decay=14, partials=dull)), 1.0))


def full():
    # A soft double bump: the backpack is full.
    return mix((note(392.0, 0.1, decay=20), 1.0), (after(0.12, note(392.0, 0.14, decay=16)), 1.0))


# ---------------------------------------------------------------- music

def music():
    """Eight calm bars in C major: mallet arpeggios over a soft bass and a
    gentle pad. Mixed on a ring so it loops without a seam."""
    bar = 1.5
    chords = [(261.6, 329.6, 392.0), (220.0, 261.6, 329.6), (174.6, 220.0, 261.6),
              (196.0, 246.9, 293.7), (261.6, 329.6, 392.0), (164.8, 196.0, 246.9),
              (174.6, 220.0, 261.6), (196.0, 246.9, 293.7)]
    total = n_of(bar * len(chords))
    out = [0.0] * total

    def add(at_seconds, part, gain):
        at = n_of(at_seconds) if at_seconds > 0 else 0
        for i, s in enumerate(part):
            out[(at + i) % total] += s * gain

    steps = 8
    for c, chord in enumerate(chords):
        start = c * bar
        pattern = (0, 1, 2, 1, 0, 2, 1, 2) if c % 2 == 0 else (0, 2, 1, 2, 0, 1, 2, 1)
        for k, idx in enumerate(pattern):
            f = chord[idx] * (2 if k in (2, 5) else 1)
            add(start + k * bar / steps, note(f, 0.7, decay=5, partials=((1, 1.0), (4, 0.05))), 0.22)
        add(start, note(chord[0] / 2, bar, decay=1.2, partials=((1, 1.0), (2, 0.3))), 0.4)
        for f in chord:
            add(start, note(f, bar + 0.2, decay=0.8, attack=0.25, release=0.3,
                            partials=((1, 1.0), (2, 0.1))), 0.06)
    return out


if __name__ == "__main__":
    if len(sys.argv) > 1:  # another asset root
        OUT = os.path.join(sys.argv[1], "Audio")
    os.makedirs(OUT, exist_ok=True)
    effects = {"Dig": dig, "PickUp": pick_up, "Coin": coin, "Delivery": delivery, "Payment": payment,
               "Hire": hire, "Click": click, "Elevator": elevator, "Finish": finish, "Refuse": refuse,
               "Full": full}
    for name, make in effects.items():
        write(name, level(make(), EFFECT_RMS))
    write("Music", level(music(), MUSIC_RMS))

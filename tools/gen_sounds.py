#!/usr/bin/env python3
"""Writes the game's sounds under assets/Audio/ as mono WAV: the effects as
16-bit samples, the music (over two minutes) as IMA ADPCM at 11025 Hz.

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
MUSIC_RMS = 0.05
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


def win():
    # The end of a world: a rising run into a bright chord, with a sparkle on top.
    out = []
    for k, f in enumerate((523.3, 659.3, 784.0, 1046.5, 1318.5)):
        out = mix((out or [0.0], 1.0), (after(0.09 * k, note(f, 0.3, decay=8)), 0.7))
    chord = mix(*[(note(f, 1.6, decay=2.2), 0.45) for f in (523.3, 659.3, 784.0, 1046.5)])
    bell = ((1, 1.0), (2.76, 0.2), (5.4, 0.06))
    return mix((out, 1.0), (after(0.5, chord), 1.0),
               (after(0.62, note(2093.0, 0.9, decay=5, partials=bell)), 0.3),
               (after(0.8, note(1568.0, 0.8, decay=5, partials=bell)), 0.25))


# ---------------------------------------------------------------- music

MUSIC_RATE = 11025
# A block of IMA ADPCM, mono: a 4-byte header and 252 bytes of 4-bit codes.
ADPCM_BLOCK = 256
ADPCM_SAMPLES = (ADPCM_BLOCK - 4) * 2 + 1  # 505
# A bar is a whole number of blocks, so the piece ends on a block boundary and
# loops without a gap; 33 blocks is a bar of about 1.51 s.
BAR_SAMPLES = 33 * ADPCM_SAMPLES

NOTE = {"C3": 130.81, "D3": 146.83, "E3": 164.81, "F3": 174.61, "G3": 196.0, "A3": 220.0,
        "B3": 246.94, "C4": 261.63, "D4": 293.66, "E4": 329.63, "F4": 349.23, "G4": 392.0,
        "A4": 440.0, "B4": 493.88, "C5": 523.25, "D5": 587.33, "E5": 659.25, "F5": 698.46,
        "G5": 783.99, "A5": 880.0}
CHORD = {"C": ("C4", "E4", "G4"), "Dm": ("D4", "F4", "A4"), "Em": ("E4", "G4", "B4"),
         "F": ("F3", "A3", "C4"), "G": ("G3", "B3", "D4"), "Am": ("A3", "C4", "E4")}
SCALE = ["C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5", "D5", "E5", "F5", "G5", "A5"]

# Sections of eight bars: a progression, what plays over it, and the seed of
# its melody. No two sections are alike, so nothing repeats before the piece
# loops (88 bars, a little over two minutes).
PROGRESSIONS = {
    "home": ["C", "Am", "F", "G", "C", "Em", "F", "G"],
    "lift": ["F", "G", "Em", "Am", "Dm", "G", "C", "C"],
    "shade": ["Am", "F", "C", "G", "Am", "F", "G", "G"],
    "walk": ["C", "F", "Am", "G", "F", "C", "Dm", "G"],
}
SECTIONS = [("home", "arp", 0), ("home", "tune", 1), ("lift", "arp", 2), ("lift", "tune", 3),
            ("shade", "soft", 4), ("shade", "tune", 5), ("walk", "arp", 6), ("walk", "tune", 7),
            ("home", "high", 8), ("lift", "soft", 9), ("walk", "high", 10)]


class Voices:
    """Note waveforms made once per pitch and shape: the piece reuses them."""

    def __init__(self):
        self.cache = {}

    def get(self, key, make):
        if key not in self.cache:
            self.cache[key] = make()
        return self.cache[key]


def music_note(voices, freq, seconds, **kw):
    key = (round(freq, 2), seconds, tuple(sorted(kw.items())))

    def make():
        global RATE
        saved, RATE = RATE, MUSIC_RATE
        try:
            return note(freq, seconds, **kw)
        finally:
            RATE = saved
    return voices.get(key, make)


def music():
    """Calm mallet arpeggios over a soft bass and pad, with a tune that wanders
    over the chords: eleven sections in C major. Mixed on a ring so it loops
    without a seam."""
    bar = BAR_SAMPLES
    total = bar * 8 * len(SECTIONS)
    out = [0.0] * total
    voices = Voices()
    beat = bar / 8

    def add(at, part, gain):
        at = int(at) % total
        for i, x in enumerate(part):
            out[(at + i) % total] += x * gain

    bar_s = bar / MUSIC_RATE
    for s, (prog, style, seed) in enumerate(SECTIONS):
        rnd = random.Random(seed)
        degree = rnd.randrange(4, 8)
        for c, name in enumerate(PROGRESSIONS[prog]):
            start = (s * 8 + c) * bar
            chord = [NOTE[n] for n in CHORD[name]]
            if style in ("arp", "tune", "high"):
                pattern = (0, 1, 2, 1, 0, 2, 1, 2) if (c + seed) % 2 == 0 else (0, 2, 1, 2, 0, 1, 2, 1)
                gain = 0.16 if style == "tune" else 0.22
                for k, idx in enumerate(pattern):
                    f = chord[idx] * (2 if k in (2, 5) else 1) * (2 if style == "high" and k % 4 == 3 else 1)
                    add(start + k * beat, music_note(voices, f, 0.7, decay=5, partials=((1, 1.0), (4, 0.05))),
                        gain)
            else:  # soft: slow broken chords
                for k, idx in enumerate((0, 1, 2, 1)):
                    add(start + k * 2 * beat, music_note(voices, chord[idx], 1.1, decay=2.5), 0.2)
            add(start, music_note(voices, chord[0] / 2, round(bar_s, 3), decay=1.2,
                                  partials=((1, 1.0), (2, 0.3))), 0.4)
            for f in chord:
                add(start, music_note(voices, f, round(bar_s + 0.2, 3), decay=0.8, attack=0.25, release=0.3,
                                      partials=((1, 1.0), (2, 0.1))), 0.06)
            if style in ("tune", "high"):
                # Four notes a bar, stepping through the scale and leaning on
                # the chord's own notes on the strong beats.
                tones = [SCALE.index(n) for n in CHORD[name] if n in SCALE]
                for k in range(4):
                    if k == 0 and tones:
                        target = min(tones, key=lambda t: abs(t + 7 - degree)) + 7
                        degree = max(0, min(len(SCALE) - 1, target if rnd.random() < 0.7 else degree))
                    else:
                        degree = max(0, min(len(SCALE) - 1, degree + rnd.choice((-2, -1, -1, 1, 1, 2))))
                    if rnd.random() < 0.15 and k:
                        continue  # a rest now and then
                    f = NOTE[SCALE[degree]] * (2 if style == "high" else 1)
                    add(start + k * 2 * beat, music_note(voices, f, 0.6, decay=4.5,
                                                         partials=((1, 1.0), (2.76, 0.12), (5.4, 0.03))), 0.2)
    return out


# IMA ADPCM: 4 bits a sample; SDL's own WAV reader (which every SDL_mixer
# build uses for WAV) decodes it, so no other decoder is needed anywhere.
IMA_STEPS = [
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73,
    80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494,
    544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499,
    2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767]
IMA_INDEX = [-1, -1, -1, -1, 2, 4, 6, 8]


def ima_adpcm_blocks(pcm):
    """Mono 16-bit samples (a whole number of blocks of them) as IMA ADPCM blocks."""
    out = bytearray()
    index = 0
    for b in range(0, len(pcm), ADPCM_SAMPLES):
        block = pcm[b:b + ADPCM_SAMPLES]
        pred = block[0]
        out += struct.pack("<hBB", pred, index, 0)
        codes = []
        for x in block[1:]:
            step = IMA_STEPS[index]
            diff = x - pred
            code = 0
            if diff < 0:
                code, diff = 8, -diff
            delta = step >> 3
            if diff >= step:
                code |= 4
                diff -= step
                delta += step
            step >>= 1
            if diff >= step:
                code |= 2
                diff -= step
                delta += step
            step >>= 1
            if diff >= step:
                code |= 1
                delta += step
            pred = pred - delta if code & 8 else pred + delta
            pred = max(-32768, min(32767, pred))
            index = max(0, min(88, index + IMA_INDEX[code & 7]))
            codes.append(code)
        for i in range(0, len(codes), 2):
            out.append(codes[i] | (codes[i + 1] << 4))
    return bytes(out)


def write_adpcm(name, samples):
    pcm = [int(round(max(-1.0, min(1.0, x)) * 32767)) for x in samples]
    assert len(pcm) % ADPCM_SAMPLES == 0
    data = ima_adpcm_blocks(pcm)
    fmt = struct.pack("<HHIIHHHH", 0x11, 1, MUSIC_RATE, MUSIC_RATE * ADPCM_BLOCK // ADPCM_SAMPLES,
                      ADPCM_BLOCK, 4, 2, ADPCM_SAMPLES)
    fact = struct.pack("<I", len(pcm))
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" + struct.pack("<I", 4) + fact
            + b"data" + struct.pack("<I", len(data)) + data)
    path = os.path.join(OUT, name + ".wav")
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
    print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    if len(sys.argv) > 1:  # another asset root
        OUT = os.path.join(sys.argv[1], "Audio")
    os.makedirs(OUT, exist_ok=True)
    effects = {"Dig": dig, "PickUp": pick_up, "Coin": coin, "Delivery": delivery, "Payment": payment,
               "Hire": hire, "Click": click, "Elevator": elevator, "Finish": finish, "Refuse": refuse,
               "Full": full, "Win": win}
    for name, make in effects.items():
        write(name, level(make(), EFFECT_RMS))
    write_adpcm("Music", level(music(), MUSIC_RMS))

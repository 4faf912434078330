#!/usr/bin/env python3
"""Synthesises the game's sound effects and the map music into content/sounds.

Every sound is made from a few oscillators, noise and envelopes, so the files
can be rebuilt and tuned here. Deterministic: the same script gives the same
bytes. Run: python3 tools/make_sounds.py
"""
import math
import os
import random
import struct
import wave

RATE = 44100
OUT = os.path.join(os.path.dirname(__file__), "..", "content", "sounds")


def env(t, attack, decay, total):
    if t < attack:
        return t / attack
    return max(0.0, 1.0 - (t - attack) / max(1e-6, decay)) if t < total else 0.0


def tone(freq_at, length, shape="sine", attack=0.005, vol=0.6):
    out = []
    phase = 0.0
    n = int(length * RATE)
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * freq_at(t) / RATE
        if shape == "sine":
            s = math.sin(phase)
        elif shape == "square":
            s = 0.6 if math.sin(phase) >= 0 else -0.6
        elif shape == "tri":
            s = 2 / math.pi * math.asin(math.sin(phase))
        else:
            s = math.sin(phase) + 0.3 * math.sin(2 * phase) + 0.15 * math.sin(3 * phase)
        out.append(s * vol * env(t, attack, length - attack, length))
    return out


def noise(length, vol, rng, lowpass=0.2, decay_power=1.0):
    out, y = [], 0.0
    n = int(length * RATE)
    for i in range(n):
        y += lowpass * (rng.uniform(-1, 1) - y)
        out.append(y * vol * (1 - i / n) ** decay_power)
    return out


def mix(*tracks, offsets=None):
    offsets = offsets or [0.0] * len(tracks)
    n = max(int(o * RATE) + len(t) for t, o in zip(tracks, offsets))
    out = [0.0] * n
    for t, o in zip(tracks, offsets):
        start = int(o * RATE)
        for i, s in enumerate(t):
            out[start + i] += s
    return out


def notes(seq, shape="rich", vol=0.45, gap=0.0):
    """seq: (midi note or None, seconds)"""
    parts, offs, t = [], [], 0.0
    for note, dur in seq:
        if note is not None:
            f = 440.0 * 2 ** ((note - 69) / 12)
            parts.append(tone(lambda _t, f=f: f, dur, shape, vol=vol))
            offs.append(t)
        t += dur + gap
    return mix(*parts, offsets=offs)


def save(name, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.9 / peak)
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(s * scale * 32767)) for s in samples))


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(7)
    # The rabbit's leap: a springy rising chirp.
    save("jumpSound", tone(lambda t: 220 + 900 * t / 0.25 + 40 * math.sin(t * 90), 0.25, "tri", vol=0.7))
    # A carrot thrown: a short airy whoosh over a falling tone.
    save("throwSound", mix(noise(0.22, 0.7, rng, 0.35), tone(lambda t: 700 - 1400 * t, 0.18, "sine", vol=0.25)))
    # A carrot picked up: two bright notes.
    save("collect", notes([(84, 0.07), (91, 0.16)], "sine", 0.6))
    # A star: a rising sparkle.
    save("starSound", notes([(79, 0.06), (84, 0.06), (88, 0.06), (91, 0.06), (96, 0.22)], "sine", 0.5))
    # The rabbit caught: a sad sliding wah.
    save("fail", tone(lambda t: 420 * (1 - 0.55 * t / 0.7) + 12 * math.sin(t * 40), 0.7, "rich", vol=0.55))
    # A monster hit by a carrot: a thump with a squeak.
    save("hit", mix(noise(0.15, 0.9, rng, 0.08, 2.0), tone(lambda t: 900 - 2500 * t, 0.12, "square", vol=0.2)))
    # The bomb monster blowing up: a noisy blast with a low rumble.
    save("bomb", mix(noise(0.9, 1.0, rng, 0.05, 1.5), tone(lambda t: 70 - 30 * t, 0.9, "sine", vol=0.6)))
    # The finish place: a little fanfare.
    save("levelComplete", notes([(72, 0.12), (76, 0.12), (79, 0.12), (84, 0.36), (79, 0.1), (84, 0.5)], "rich", 0.4))
    # Story scene cues.
    save("finishstart", notes([(67, 0.1), (72, 0.1), (76, 0.25)], "tri", 0.5))
    save("startfinish", notes([(76, 0.1), (72, 0.1), (67, 0.25)], "tri", 0.5))
    laugh = []
    for k in range(4):
        laugh += tone(lambda t, k=k: 330 - 20 * k + 60 * math.sin(t * 30), 0.12, "rich", vol=0.5)
        laugh += [0.0] * int(0.06 * RATE)
    save("laugh", laugh)
    bell = mix(tone(lambda t: 1318.5, 1.2, "sine", 0.002, 0.5), tone(lambda t: 2637, 0.8, "sine", 0.002, 0.2),
               tone(lambda t: 1975.5, 1.0, "sine", 0.002, 0.15))
    save("ring", bell)
    crunch = []
    for k in range(5):
        crunch += noise(0.07, 0.8, rng, 0.6, 3.0) + [0.0] * int(0.05 * RATE)
    save("cartoonEating", crunch)
    # The tutorial's nudge.
    save("oops", notes([(76, 0.12), (71, 0.25)], "tri", 0.55))
    # The story rabbit's hop: a soft, short bounce, lighter than the level jump.
    save("hop", tone(lambda t: 330 + 520 * math.sin(min(1.0, t / 0.14) * math.pi / 2), 0.14, "sine", 0.004, 0.5))
    # The level map's music: a light looping tune with a bass line (8 bars, 112 bpm).
    beat = 60 / 112
    melody = [(72, 1), (76, 1), (79, 1), (76, 1), (77, 1), (81, 1), (79, 2),
              (76, 1), (74, 1), (72, 1), (74, 1), (76, 2), (None, 1), (67, 1),
              (72, 1), (76, 1), (79, 1), (84, 1), (81, 1), (79, 1), (77, 2),
              (76, 1), (74, 1), (71, 1), (74, 1), (72, 3), (None, 1)]
    bass = [(48, 2), (55, 2), (53, 2), (55, 2), (48, 2), (55, 2), (53, 2), (43, 2)] * 2
    save("music", mix(notes([(n, d * beat * 0.95) for n, d in melody], "tri", 0.35, gap=0.0),
                      notes([(n, d * beat) for n, d in bass], "sine", 0.3)))


if __name__ == "__main__":
    main()

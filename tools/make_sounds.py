#!/usr/bin/env python3
"""Generates the game's placeholder sounds into content/sounds/.

Every sound is synthesised from sines and seeded noise, written as 22050 Hz
16-bit mono WAV. The output is deterministic: each sound has its own fixed
seed, so running the script twice writes the same bytes, and changing one
sound does not change the others.

Loops (typing, menu_music, mission_music) are rendered on a circular buffer:
anything that rings past the end (echoes, key clicks) wraps to the start, so
the file plays seamlessly when repeated.

Usage: tools/make_sounds.py [output_dir]
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def seconds(t):
    return int(round(t * RATE))


def silence(duration):
    return [0.0] * seconds(duration)


def add(buf, start, samples, gain=1.0, wrap=False):
    """Mixes `samples` into `buf` from index `start`; wraps around the end for loops."""
    n = len(buf)
    for i, s in enumerate(samples):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        buf[j] += s * gain


def lowpass(samples, alpha):
    """One-pole low-pass; alpha in (0, 1], smaller is darker. alpha may be a per-sample function."""
    out = []
    y = 0.0
    for i, x in enumerate(samples):
        a = alpha(i) if callable(alpha) else alpha
        y += a * (x - y)
        out.append(y)
    return out


def highpass(samples, alpha):
    low = lowpass(samples, alpha)
    return [x - l for x, l in zip(samples, low)]


def noise(rng, duration):
    return [rng.uniform(-1.0, 1.0) for _ in range(seconds(duration))]


def sweep_tone(duration, f0, f1, harmonics=(1.0,), shape=None):
    """Tone whose pitch glides exponentially from f0 to f1; phase stays continuous."""
    n = seconds(duration)
    out = []
    phase = 0.0
    for i in range(n):
        f = f0 * (f1 / f0) ** (i / max(1, n - 1))
        phase += 2.0 * math.pi * f / RATE
        s = sum(a * math.sin(phase * (k + 1)) for k, a in enumerate(harmonics))
        out.append(shape(s) if shape else s)
    return out


def ping(duration, partials, decay):
    """Struck-metal ring: decaying sine partials (freq, amplitude)."""
    n = seconds(duration)
    return [
        sum(a * math.sin(2.0 * math.pi * f * i / RATE) for f, a in partials) * math.exp(-i / RATE / decay)
        for i in range(n)
    ]


def env_exp(samples, decay, attack=0.0):
    out = []
    for i, s in enumerate(samples):
        t = i / RATE
        a = min(1.0, t / attack) if attack > 0 else 1.0
        out.append(s * a * math.exp(-t / decay))
    return out


def fade_out(samples, duration):
    """Linear fade over the last `duration` seconds so the sound ends at exactly zero."""
    n = len(samples)
    m = min(n, seconds(duration))
    out = list(samples)
    for k in range(m):
        out[n - m + k] *= (m - 1 - k) / max(1, m - 1)
    return out


def normalise(samples, peak):
    top = max((abs(s) for s in samples), default=0.0)
    if top == 0.0:
        return list(samples)
    return [s * peak / top for s in samples]


def write_wav(directory, name, samples):
    path = os.path.join(directory, name)
    frames = struct.pack("<%dh" % len(samples), *(max(-32767, min(32767, int(round(s * 32767)))) for s in samples))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    return path, len(samples)


# --- one-shot effects -------------------------------------------------------


def click(rng):
    tick = ping(0.03, [(3200.0, 1.0), (5100.0, 0.4)], 0.004)
    add(tick, 0, env_exp(noise(rng, 0.01), 0.002), 0.5)
    return normalise(fade_out(tick, 0.005), 0.7)


def hit(rng):
    body = env_exp(sweep_tone(0.18, 220.0, 90.0), 0.05, attack=0.002)
    add(body, 0, env_exp(lowpass(noise(rng, 0.18), 0.25), 0.02), 0.8)
    return normalise(fade_out(body, 0.02), 0.9)


def shot(rng):
    duration = 0.4
    n = seconds(duration)
    # Noise that darkens as it decays, over a low thump, with an unfiltered crack on top.
    burst = lowpass(noise(rng, duration), lambda i: 0.9 * math.exp(-i / (0.05 * RATE)) + 0.08)
    out = env_exp(burst, 0.06)
    add(out, 0, env_exp(sweep_tone(duration, 120.0, 45.0), 0.08), 0.9)
    add(out, 0, env_exp(noise(rng, 0.006), 0.002), 0.8)
    assert len(out) == n
    return normalise(fade_out(out, 0.05), 0.95)


def explosion(rng):
    duration = 1.6
    rumble_noise = lowpass(lowpass(noise(rng, duration), 0.06), 0.2)
    out = env_exp(rumble_noise, 0.4, attack=0.005)
    add(out, 0, env_exp(sweep_tone(duration, 55.0, 30.0), 0.5, attack=0.005), 0.25)
    add(out, 0, env_exp(noise(rng, 0.05), 0.015), 0.6)
    # Debris crackle: sparse short bursts thinning out over the first second.
    for _ in range(40):
        t = rng.random() ** 2 * 1.0
        add(out, seconds(t), env_exp(noise(rng, 0.01), 0.003), 0.15 * math.exp(-t / 0.5))
    return normalise(fade_out(out, 0.2), 0.95)


def player_death(rng):
    duration = 1.2
    n = seconds(duration)
    tone = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 440.0 * (110.0 / 440.0) ** (i / (n - 1)) * (1.0 + 0.02 * math.sin(2 * math.pi * 6.0 * t))
        phase += 2.0 * math.pi * f / RATE
        tone.append(sum(math.sin(phase * k) / k for k in range(1, 5)))
    out = env_exp(tone, 0.6, attack=0.01)
    add(out, 0, env_exp(sweep_tone(duration, 110.0, 55.0), 0.5, attack=0.05), 0.4)
    add(out, 0, env_exp(lowpass(noise(rng, duration), 0.05), 0.3), 0.3)
    return normalise(fade_out(out, 0.25), 0.85)


def enemy_death(rng):
    duration = 0.7
    growl = sweep_tone(duration, 180.0, 60.0, shape=lambda s: math.tanh(3.0 * s))
    out = []
    for i, s in enumerate(growl):
        t = i / RATE
        out.append(s * (0.6 + 0.4 * math.sin(2 * math.pi * 30.0 * t)))
    out = env_exp(out, 0.25, attack=0.01)
    add(out, 0, env_exp(lowpass(noise(rng, duration), 0.3), 0.1), 0.4)
    return normalise(fade_out(out, 0.1), 0.85)


def metal_click(rng, loudness, pitch):
    c = ping(0.06, [(2100.0 * pitch, 1.0), (3400.0 * pitch, 0.6), (5200.0 * pitch, 0.3)], 0.015)
    add(c, 0, env_exp(highpass(noise(rng, 0.01), 0.2), 0.002), 1.2)
    return [s * loudness for s in c]


def reload(rng):
    out = silence(0.7)
    add(out, seconds(0.0), metal_click(rng, 0.6, 0.9))  # magazine out
    add(out, seconds(0.05), env_exp(lowpass(noise(rng, 0.15), 0.15), 0.05), 0.2)  # slide of the magazine
    add(out, seconds(0.35), metal_click(rng, 1.0, 1.0))  # magazine in
    add(out, seconds(0.55), metal_click(rng, 0.8, 1.2))  # bolt
    return normalise(fade_out(out, 0.05), 0.85)


def empty_click(rng):
    c = ping(0.08, [(1800.0, 1.0), (2900.0, 0.3)], 0.01)
    add(c, 0, env_exp(noise(rng, 0.004), 0.001), 0.8)
    return normalise(fade_out(c, 0.01), 0.6)


def beep(rng):
    n = seconds(0.18)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / 0.005) * min(1.0, (n - 1 - i) / (0.02 * RATE))
        out.append(env * (math.sin(2 * math.pi * 1000.0 * t) + 0.2 * math.sin(2 * math.pi * 2000.0 * t)))
    return normalise(out, 0.7)


def grenade_pull(rng):
    out = silence(0.35)
    scrape = highpass(noise(rng, 0.12), 0.3)
    scrape = [s * (i / len(scrape)) for i, s in enumerate(scrape)]
    add(out, 0, scrape, 0.4)
    add(out, seconds(0.12), ping(0.23, [(2800.0, 1.0), (4100.0, 0.5), (6300.0, 0.25)], 0.06))
    return normalise(fade_out(out, 0.03), 0.8)


# --- loops ------------------------------------------------------------------


def typing(rng):
    loop = silence(0.5)
    # Irregular key strikes; clicks near the end ring on into the start of the loop.
    t = 0.0
    while t < 0.5:
        pitch = rng.uniform(0.8, 1.3)
        key = ping(0.03, [(1500.0 * pitch, 0.6), (2600.0 * pitch, 0.3)], 0.006)
        add(key, 0, env_exp(highpass(noise(rng, 0.015), 0.3), 0.003), 1.0)
        add(loop, seconds(t), key, rng.uniform(0.5, 1.0), wrap=True)
        t += rng.uniform(0.055, 0.095)
    return normalise(loop, 0.6)


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def render_notes(buf, notes, samples_per_beat, voice, gain):
    """notes: (start_beat, length_beats, midi). Each note starts at phase zero
    and its envelope reaches zero at its end, so note boundaries never click."""
    for start, length, note in notes:
        a = int(round(start * samples_per_beat))
        b = int(round((start + length) * samples_per_beat))
        add(buf, a, voice(b - a, midi_hz(note)), gain, wrap=True)


def soft_voice(n, f):
    out = []
    attack = 0.01 * RATE
    release = 0.06 * RATE
    for i in range(n):
        t = i / RATE
        env = min(1.0, i / attack) * min(1.0, (n - 1 - i) / release) * math.exp(-t / 0.6)
        w = 2 * math.pi * f * t
        out.append(env * (math.sin(w) + 0.25 * math.sin(2 * w) + 0.08 * math.sin(3 * w)))
    return out


def pluck_voice(n, f):
    out = []
    attack = 0.003 * RATE
    release = 0.02 * RATE
    for i in range(n):
        t = i / RATE
        env = min(1.0, i / attack) * min(1.0, (n - 1 - i) / release) * math.exp(-t / 0.12)
        w = 2 * math.pi * f * t
        out.append(env * math.tanh(2.5 * math.sin(w)))
    return out


def circular_echo(buf, delay, gain, taps):
    n = len(buf)
    d = seconds(delay)
    out = list(buf)
    for k in range(1, taps + 1):
        g = gain ** k
        for i in range(n):
            out[i] += g * buf[(i - k * d) % n]
    return out


def menu_music(rng):
    # 4 s at 120 BPM: Am - F - C - G, two beats each, arpeggiated in eighths over a held bass.
    spb = RATE * 0.5
    buf = silence(4.0)
    chords = [(57, [69, 72, 76, 72]), (53, [65, 69, 72, 69]), (48, [64, 67, 72, 67]), (55, [62, 67, 71, 67])]
    melody, bass = [], []
    for c, (root, arp) in enumerate(chords):
        beat = 2.0 * c
        bass.append((beat, 2.0, root - 12))
        for k, note in enumerate(arp):
            melody.append((beat + 0.5 * k, 0.5, note))
    render_notes(buf, melody, spb, soft_voice, 0.35)
    render_notes(buf, bass, spb, soft_voice, 0.5)
    return normalise(circular_echo(buf, 0.375, 0.3, 2), 0.6)


def mission_music(rng):
    # 4 s at 120 BPM in E minor: a driving sixteenth-note bass ostinato, a kick
    # on every beat and a hi-hat on the off-beats.
    spb = RATE * 0.5
    buf = silence(4.0)
    riff = [40, 40, 52, 40, 40, 50, 40, 47, 40, 40, 52, 40, 43, 45, 47, 50]
    bass = [(0.25 * k, 0.25, riff[k % 16] + (5 if 16 <= k < 24 else 0)) for k in range(32)]
    render_notes(buf, bass, spb, pluck_voice, 0.45)
    lead = [(0.0, 1.5, 64), (1.5, 0.5, 67), (2.0, 1.0, 66), (3.0, 1.0, 62), (4.0, 1.5, 69), (5.5, 0.5, 67),
            (6.0, 2.0, 71)]
    render_notes(buf, lead, spb, soft_voice, 0.2)
    kick = env_exp(sweep_tone(0.2, 110.0, 40.0), 0.06, attack=0.002)
    kick = fade_out(kick, 0.02)
    hat = fade_out(env_exp(highpass(noise(rng, 0.05), 0.5), 0.012), 0.005)
    for beat in range(8):
        add(buf, int(round(beat * spb)), kick, 0.9, wrap=True)
        add(buf, int(round((beat + 0.5) * spb)), hat, 0.25, wrap=True)
    return normalise(buf, 0.6)


SOUNDS = [
    ("click.wav", click, 101),
    ("hit.wav", hit, 102),
    ("typing.wav", typing, 103),
    ("menu_music.wav", menu_music, 104),
    ("mission_music.wav", mission_music, 105),
    ("shot.wav", shot, 106),
    ("explosion.wav", explosion, 107),
    ("player_death.wav", player_death, 108),
    ("enemy_death.wav", enemy_death, 109),
    ("reload.wav", reload, 110),
    ("empty_click.wav", empty_click, 111),
    ("beep.wav", beep, 112),
    ("grenade_pull.wav", grenade_pull, 113),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    total = 0
    for name, make, seed in SOUNDS:
        path, frames = write_wav(out_dir, name, make(random.Random(seed)))
        size = os.path.getsize(path)
        total += size
        print("%-20s %6.3f s %8d bytes" % (name, frames / RATE, size))
    print("total %d bytes" % total)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Renders random well-formed songs with vexa-song and with ref_synth.py and compares them.

Usage: compare.py [--type T ...] [--songs N] [--seed S] [--frames F] [--block B]
                  [--bin build/bin/vexa-song] [--keep DIR]
For every song prints the largest absolute difference and the first frame where it
exceeds the tolerance (1e-4 of full scale).
"""
import argparse
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import ref_synth  # noqa: E402

TOL = 1e-4
FF = 0xFF


def block(rows, D=0, rs=0, re=65535):
    """A device block from row lists (each row the full record)."""
    C = len(rows)
    R = len(rows[0])
    out = bytearray(struct.pack('<HHHB', rs, re, C, D))
    for j in range(R):
        for i in range(C):
            out.append(rows[i][j])
    return bytes(out)


CTRL_RNG = None  # set by main: a generator for random control tracks, or None for a still one


def song(tempo, rpb, types, order, conns, blocks, ctrl=None):
    N = len(types)
    if ctrl is None and CTRL_RNG is not None:
        rng = CTRL_RNG
        S = rng.randint(1, 10)
        vol = [rng.choice([FF, rng.randint(0, 254)]) for _ in range(S)]
        rp = [rng.choice([FF, FF, rng.randint(3, 8)]) for _ in range(S)]
        tp = [rng.choice([FF, FF, rng.randint(110, 220)]) for _ in range(S)]
        ctrl = (vol, rp, tp)
    b = bytearray(b'KSB\0')
    b += bytes([tempo, rpb])
    b += struct.pack('<I', 960)
    b.append(N)
    b += bytes(types)
    b += bytes(order + [0] * (N - len(order)))
    b.append(len(conns))
    for c in conns:
        b += bytes(c)
    ctrl = ctrl or ([FF], [FF], [FF])
    b += struct.pack('<H', len(ctrl[0]))
    for col in ctrl:
        b += bytes(col)
    for blk in blocks:
        b += blk
    return bytes(b)


def sparse(rng, first, count, ranges, change=0.15):
    """count rows; the first is `first`, later ones change a parameter now and then."""
    rows = [list(first)]
    for _ in range(count - 1):
        r = []
        for j, (lo, hi) in enumerate(ranges):
            r.append(rng.randint(lo, hi) if rng.random() < change else FF)
        rows.append(r)
    return rows


def note(rng):
    return (rng.randint(3, 5) << 4) | rng.randint(1, 12)


# ------------------------------------------------------------------ instruments
UNISON_RANGES = [(1, 5), (0, 5), (0, 255), (116, 140), (0, 5), (0, 255), (116, 140), (0, 5), (0, 255),
                 (116, 140), (0, 255), (0, 6), (30, 255), (10, 255), (0, 10), (0, 10), (0, 255), (0, 3),
                 (1, 20), (0, 10), (0, 10), (0, 255), (0, 3), (1, 20), (0, 255), (0, 255), (0, 255),
                 (0, 0), (0, 255)]


def unison_block(rng, nrows, D=2, simple=False, glide=None, rs=1, re=65535):
    first = [rng.randint(lo, hi) for lo, hi in UNISON_RANGES]
    if simple:
        first = [1, 1, 200, 128, 0, 0, 128, 0, 0, 128, 0, 0, 0, 128, 1, 5, 180, 2, 10,
                 0, 0, 0, 0, 1, 128, 0, 128, 0, 128]
    if glide is None:
        glide = rng.choice([0, 0, 0, rng.randint(1, 6)])
    first[27] = glide
    ranges = list(UNISON_RANGES)
    ranges[27] = (glide, glide)
    rows = sparse(rng, first, nrows, ranges, 0.0 if simple else 0.1)
    for r in rows:
        for _ in range(D):
            x = rng.random()
            r.append(note(rng) if x < 0.35 else (FF if x < 0.45 else 0))
    rows[0][29] = note(rng)
    return block(rows, D, rs, re)


# ------------------------------------------------------------------ effects
EFFECT_RANGES = {
    22: [(0, 255), (0, 255), (0, 255), (0, 255), (0, 255)],
    24: [(0, 255), (0, 255), (0, 255), (0, 255), (0, 255), (0, 255), (1, 255), (0, 6)],
    5: [(0, 255), (0, 255), (0, 255), (0, 255), (1, 255), (1, 255), (0, 255), (0, 255), (0, 255), (0, 255)],
    4: [(0, 4), (0, 254), (0, 254)],
    9: [(0, 254), (0, 254), (0, 254), (0, 254), (0, 254), (0, 254), (0, 254), (0, 254), (0, 254)],
    16: [(0, 255), (0, 255), (0, 255), (0, 255), (0, 255)],
    2: [(0, 254), (0, 254)],
    6: [(0, 254), (1, 254), (0, 254)],
    15: [(0, 254), (1, 254), (0, 254)],
    25: [(0, 254), (0, 254), (0, 254)],
    8: [(0, 254), (0, 254), (0, 7)],
    19: [(0, 6), (1, 20), (1, 40), (0, 3), (0, 16), (1, 40), (0, 254), (1, 254)],
}


def effect_block(rng, t, nrows):
    ranges = EFFECT_RANGES[t]
    first = [rng.randint(lo, hi) for lo, hi in ranges]
    if t == 19:
        first[0] = rng.randint(0, 6)
        rows = [first]
        for _ in range(nrows - 1):
            r = [FF] * 8
            if rng.random() < 0.3:
                r[0] = rng.randint(0, 6)
            for j in range(1, 8):
                if rng.random() < 0.08:
                    r[j] = rng.randint(*ranges[j])
            rows.append(r)
        return block(rows)
    if t == 5 and rng.random() < 0.5:  # short echoes so they show within the render
        first[4] = rng.randint(1, 30)
        first[5] = rng.randint(1, 30)
    rows = sparse(rng, first, nrows, ranges, 0.1)
    return block(rows)


POLY_RANGES = [(100, 156), (0, 5), (0, 5), (0, 255), (0, 255), (0, 255), (0, 10), (0, 10), (0, 255),
               (0, 5), (1, 20), (0, 4), (0, 254), (0, 254), (1, 254), (0, 254), (0, 254)]


def note_block(rng, nrows, ranges, D, rs=1, re=65535, change=0.1):
    first = [rng.randint(lo, hi) for lo, hi in ranges]
    rows = sparse(rng, first, nrows, ranges, change)
    for r in rows:
        for _ in range(D):
            x = rng.random()
            r.append(note(rng) if x < 0.35 else (FF if x < 0.45 else 0))
    rows[0][len(ranges)] = note(rng)
    return block(rows, D, rs, re)


SAW_RANGES = [(100, 156), (0, 255), (0, 10), (0, 10), (0, 255), (0, 5), (0, 20), (0, 4), (0, 254), (0, 254),
              (0, 254), (0, 254), (0, 254)]
MONO_RANGES = [(0, 5), (0, 5), (0, 255), (0, 255), (0, 255), (0, 4), (0, 254), (0, 254), (0, 254), (0, 254)]
INSTRUMENT_RANGES = {7: POLY_RANGES, 17: SAW_RANGES, 3: MONO_RANGES}


PERC_RANGES = [(0, 254)] * 14 + [(0, 254)] * 3


def perc_block(rng, nrows, rs=1, re=65535):
    first = [rng.randint(lo, hi) for lo, hi in PERC_RANGES]
    for j in (2, 4, 8, 10, 12):
        first[j] = rng.randint(1, 254)
    rows = [first]
    for _ in range(nrows - 1):
        r = [FF] * 17
        for j in range(14):
            if rng.random() < 0.08:
                r[j] = rng.randint(1, 254) if j in (2, 4, 8, 10, 12) else rng.randint(0, 254)
        for j in (14, 15, 16):
            r[j] = rng.randint(1, 254) if rng.random() < 0.4 else FF
        rows.append(r)
    return block(rows, 0, rs, re)


GRAIN_RANGES = [(0, 254), (0, 254), (0, 254), (0, 254), (0, 254), (0, 254)] + [(0, 120)] * 5 + [(0, 120)] * 5


def sampler_block(rng, nrows, D=1, rs=1, re=65535):
    """Type 21 with a raw sample: a decaying tone with some noise."""
    n = rng.randint(500, 12000)
    f = rng.uniform(0.002, 0.05)
    samples = [max(-32768, min(32767, int(20000 * math.exp(-i / n * 2) * math.sin(2 * math.pi * f * i)
                                      + rng.randint(-800, 800)))) for i in range(n)]
    if GSM_BIN and rng.random() < 0.4:  # compressed with GSM 6.10
        fmt, data, n = gsm_sample(rng, WORK_DIR)
        extra = bytearray(fmt)
        extra.append(rng.choice([0, 1, 2, 3]))
        extra.append(1)
        extra += struct.pack('<II', len(data), n - rng.choice([0, 0, 100])) + data
    else:
        extra = bytearray(struct.pack('<HHIIHHH', 1, 1, 44100, 88200, 2, 16, 0)) + bytes(2)
        extra.append(rng.choice([0, 1, 2, 3]))
        extra.append(0)
        extra += struct.pack('<I', n) + struct.pack('<%dh' % n, *samples)
    first = [rng.randint(lo, hi) for lo, hi in GRAIN_RANGES]
    rows = sparse(rng, first, nrows, GRAIN_RANGES, 0.1)
    for r in rows:
        for _ in range(D):
            x = rng.random()
            r.append(note(rng) if x < 0.35 else (FF if x < 0.45 else 0))
    rows[0][16] = note(rng)
    C = len(rows)
    out = bytearray(struct.pack('<HHHB', rs, re, C, D)) + extra
    for j in range(len(rows[0])):
        for i in range(C):
            out.append(rows[i][j])
    return bytes(out)


GSM_BIN = None  # vexa-song, set by main
WORK_DIR = None  # where the harness keeps its files, set by main


def gsm_sample(rng, tmp):
    """A short tone encoded with vexa-song gsm-encode: (wave format, data, decoded length)."""
    import wave
    rate = rng.choice([8000, 22050, 44100])
    n = 320 * rng.randint(2, 40)
    f = rng.uniform(100, 2000) / rate
    samples = [int(16000 * math.exp(-3 * i / n) * math.sin(2 * math.pi * f * i)) + rng.randint(-500, 500)
               for i in range(n)]
    wav = os.path.join(tmp, 'gsm_in.wav')
    with wave.open(wav, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack('<%dh' % n, *samples))
    out = os.path.join(tmp, 'gsm_out.bin')
    subprocess.run([GSM_BIN, 'gsm-encode', wav, '-o', out], check=True, stdout=subprocess.DEVNULL)
    with open(out, 'rb') as fh:
        enc = fh.read()
    return enc[:20], enc[20:], n


def kit_block(rng, nrows, tmp, D=1, rs=1, re=65535):
    K = rng.randint(1, 3)
    slots = rng.sample(range(10), K)
    extra = bytearray([K])
    for sl in slots:
        fmt, data, n = gsm_sample(rng, tmp)
        extra.append(sl)
        extra += struct.pack('<II', len(data), n) + fmt + data
    rows = []
    for i in range(nrows):
        r = []
        for _ in range(D):
            x = rng.random()
            nb = note(rng) if x < 0.45 or i == 0 else (FF if x < 0.55 else 0)
            slot = rng.choice(slots) if rng.random() < 0.9 else rng.randint(0, 12)
            cmd = rng.choice([FF, FF, 9, 237, 3])
            val = rng.choice([FF, rng.randint(0, 254)]) if cmd != 237 else rng.randint(0, 20)
            r += [nb, slot, rng.randint(0, 255), cmd, val]
        rows.append(r)
    C = len(rows)
    out = bytearray(struct.pack('<HHHB', rs, re, C, D)) + extra
    for j in range(5 * D):
        for i in range(C):
            out.append(rows[i][j])
    return bytes(out)


BANK_WAVES = []  # (offset, length in samples) of the waves in the generated sound bank


def make_bank(tmp):
    """A stand-in sound bank file: some bytes, then waves as a 32-bit byte count and 16-bit PCM."""
    rng = random.Random(99)
    data = bytearray(rng.randrange(256) for _ in range(333))
    for w in range(4):
        n = rng.randint(3000, 30000)
        f = rng.uniform(0.003, 0.04)
        BANK_WAVES.append((len(data), n))
        data += struct.pack('<I', 2 * n + (w & 1))  # an odd byte count too
        data += struct.pack('<%dh' % n, *[int(15000 * math.sin(2 * math.pi * f * i)) + rng.randint(-300, 300)
                                           for i in range(n)])
        data += bytes(rng.randrange(256) for _ in range(17))
    path = os.path.join(tmp, 'bank.dls')
    with open(path, 'wb') as fh:
        fh.write(data)
    os.environ['VEXA_SOUND_BANK'] = path


BANK_RANGES = GRAIN_RANGES[:6] + [(0, 254)] + GRAIN_RANGES[6:]


def bank_block(rng, nrows, D=1, rs=1, re=65535):
    off, n = rng.choice(BANK_WAVES)
    ls = rng.randint(0, n // 2)
    le = rng.randint(ls + 10, n - 2)
    extra = bytes([rng.randint(0, 7), rng.randint(40, 80)]) + struct.pack('<III', off, ls, le)
    first = [rng.randint(lo, hi) for lo, hi in BANK_RANGES]
    rows = sparse(rng, first, nrows, BANK_RANGES, 0.1)
    for r in rows:
        for _ in range(D):
            x = rng.random()
            r.append(note(rng) if x < 0.35 else (FF if x < 0.45 else 0))
    rows[0][17] = note(rng)
    C = len(rows)
    out = bytearray(struct.pack('<HHHB', rs, re, C, D)) + extra
    for j in range(len(rows[0])):
        for i in range(C):
            out.append(rows[i][j])
    return bytes(out)


def mix_song(rng, nrows):
    """Several devices in a random processing order with random routing (type 0 in --type)."""
    tempo = rng.randint(110, 200)
    rpb = rng.randint(4, 8)
    n = rng.randint(3, 6)
    kinds = [rng.choice([20, 7, 17, 3, 1]) for _ in range(2)] + [
        rng.choice([22, 24, 5, 4, 9, 16, 2, 6, 15, 25, 8, 19, 20, 7]) for _ in range(n - 2)]
    rng.shuffle(kinds)
    types = [0] + kinds
    blocks = []
    for t in kinds:
        rs = rng.choice([1, 1, rng.randint(1, nrows)])
        re = rng.choice([65535, rng.randint(rs, nrows + 2)])
        if t == 20:
            blocks.append(unison_block(rng, nrows, D=rng.randint(1, 2), rs=rs, re=re))
        elif t == 1:
            blocks.append(perc_block(rng, nrows, rs, re))
        elif t in INSTRUMENT_RANGES:
            blocks.append(note_block(rng, nrows, INSTRUMENT_RANGES[t], 1 if t == 3 else rng.randint(1, 2), rs, re))
        else:
            blocks.append(effect_block(rng, t, nrows))
    order = list(range(1, n + 1))
    rng.shuffle(order)
    conns = []
    for _ in range(rng.randint(n, 2 * n + 2)):
        src = rng.randint(1, n)
        dst = rng.choice([0, 0, rng.randint(1, n)])
        if dst != src:
            conns.append((src, dst, rng.randint(0, 255)))
    for s_ in range(1, n + 1):
        if rng.random() < 0.5:
            conns.append((s_, 0, rng.randint(50, 255)))
    return song(tempo, rpb, types, order, conns, blocks)


def make_song(rng, t, nrows):
    tempo = rng.randint(110, 200)
    rpb = rng.randint(4, 8)
    if t == 0:
        return mix_song(rng, nrows)
    if t == 18:
        tmp = WORK_DIR
        types = [0, 18, 18]
        blocks = [kit_block(rng, nrows, tmp, D=rng.randint(1, 2)),
                  kit_block(rng, nrows, tmp, 1, rs=rng.randint(1, 4), re=rng.randint(nrows // 2, nrows))]
        conns = [(1, 0, rng.randint(100, 255)), (2, 0, rng.randint(100, 255))]
        return song(tempo, rpb, types, [1, 2], conns, blocks)
    if t == 23:
        types = [0, 23, 23]
        blocks = [bank_block(rng, nrows, D=rng.randint(1, 2)),
                  bank_block(rng, nrows, 1, rs=rng.randint(1, 4), re=rng.randint(nrows // 2, nrows))]
        conns = [(1, 0, rng.randint(100, 255)), (2, 0, rng.randint(100, 255))]
        return song(tempo, rpb, types, [1, 2], conns, blocks)
    if t == 21:
        types = [0, 21, 21]
        blocks = [sampler_block(rng, nrows, D=rng.randint(1, 2)),
                  sampler_block(rng, nrows, 1, rs=rng.randint(1, 4), re=rng.randint(nrows // 2, nrows))]
        conns = [(1, 0, rng.randint(100, 255)), (2, 0, rng.randint(100, 255))]
        return song(tempo, rpb, types, [1, 2], conns, blocks)
    if t in INSTRUMENT_RANGES:
        types = [0, t, t]
        blocks = [note_block(rng, nrows, INSTRUMENT_RANGES[t], 1 if t == 3 else rng.randint(1, 2)),
                  note_block(rng, nrows, INSTRUMENT_RANGES[t], 1, rs=rng.randint(1, 4),
                             re=rng.randint(nrows // 2, nrows))]
        conns = [(1, 0, rng.randint(100, 255)), (2, 0, rng.randint(100, 255))]
        return song(tempo, rpb, types, [1, 2], conns, blocks)
    tempo = rng.randint(110, 200)
    rpb = rng.randint(4, 8)
    if t == 20:
        types = [0, 20, 20]
        blocks = [unison_block(rng, nrows, D=rng.randint(1, 2)),
                  unison_block(rng, nrows, D=1, rs=rng.randint(1, 4), re=rng.randint(nrows // 2, nrows))]
        conns = [(1, 0, rng.randint(100, 255)), (2, 0, rng.randint(100, 255))]
        return song(tempo, rpb, types, [1, 2], conns, blocks)
    if t == 1:
        types = [0, 1, 1]
        blocks = [perc_block(rng, nrows), perc_block(rng, nrows, rs=rng.randint(1, 4), re=rng.randint(nrows // 2, nrows))]
        conns = [(1, 0, rng.randint(100, 255)), (2, 0, rng.randint(100, 255))]
        return song(tempo, rpb, types, [1, 2], conns, blocks)
    types = [0, 20, t]
    blocks = [unison_block(rng, nrows, D=1, simple=True, glide=0, re=rng.randint(nrows // 3, nrows)),
              effect_block(rng, t, nrows)]
    conns = [(1, 2, rng.randint(100, 255)), (2, 0, 255)]
    if rng.random() < 0.3:
        conns.insert(0, (1, 0, rng.randint(0, 255)))
    return song(tempo, rpb, types, [1, 2], conns, blocks)


def _all_ranges():
    d = dict(EFFECT_RANGES)
    d.update(INSTRUMENT_RANGES)
    d[20] = UNISON_RANGES
    d[1] = PERC_RANGES
    return d


def read_f32_wav(path):
    with open(path, 'rb') as fh:
        data = fh.read()
    assert data[:4] == b'RIFF' and data[8:12] == b'WAVE', 'not a WAV file'
    pos = 12
    fmt = None
    while pos + 8 <= len(data):
        cid = data[pos:pos + 4]
        size = struct.unpack('<I', data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b'fmt ':
            fmt = struct.unpack('<HHIIHH', body[:16])
        elif cid == b'data':
            assert fmt and fmt[0] in (3, 0xFFFE) and fmt[5] == 32, 'not 32-bit float: %r' % (fmt,)
            return list(struct.unpack('<%df' % (size // 4), body))
        pos += 8 + size + (size & 1)
    raise ValueError('no data chunk')


def compare(a, b):
    worst = 0.0
    first = None
    for i, (x, y) in enumerate(zip(a, b)):
        if not (math.isfinite(x) and math.isfinite(y)):
            d = math.inf if (math.isfinite(x) != math.isfinite(y)) else 0.0
        else:
            d = abs(x - y)
        if d > worst:
            worst = d
        if first is None and d > TOL:
            first = i
    return worst, first


ALL_RANGES = None


def main():
    global ALL_RANGES, GSM_BIN
    ALL_RANGES = _all_ranges()
    ap = argparse.ArgumentParser()
    ap.add_argument('--type', type=int, action='append')
    ap.add_argument('--songs', type=int, default=5)
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--rows', type=int, default=24)
    ap.add_argument('--frames', type=int, default=0, help='0: the song rows')
    ap.add_argument('--block', type=int, default=44100)
    ap.add_argument('--bin', default=os.path.join(HERE, '..', '..', 'build', 'bin', 'vexa-song'))
    ap.add_argument('--keep', default=None)
    ap.add_argument('--tempo-changes', action='store_true', help='random control tracks')
    ap.add_argument('--extreme', action='store_true',
                    help='any parameter byte 0..254 (zero divisors too); only checks that vexa-song stays finite')
    a = ap.parse_args()
    types = a.type or [20]
    GSM_BIN = a.bin
    tmp = a.keep or tempfile.mkdtemp(prefix='refsynth')
    os.makedirs(tmp, exist_ok=True)
    global WORK_DIR
    WORK_DIR = tmp
    if 23 in types:
        make_bank(tmp)
    bad = 0
    for t in types:
        for n in range(a.songs):
            rng = random.Random(a.seed * 1000003 + t * 7919 + n)
            global CTRL_RNG
            CTRL_RNG = random.Random(rng.random()) if a.tempo_changes else None
            if a.extreme:
                saved = {k: list(v) for k, v in ALL_RANGES.items()}
                for v in ALL_RANGES.values():
                    v[:] = [(0, 254)] * len(v)
            blob = make_song(rng, t, a.rows)
            if a.extreme:
                for k, v in saved.items():
                    ALL_RANGES[k][:] = v
            path = os.path.join(tmp, 't%d_s%d_%d.ksb' % (t, a.seed, n))
            with open(path, 'wb') as fh:
                fh.write(blob)
            spr = 2646000 // (blob[4] * blob[5])
            frames = a.frames or min(spr * a.rows, 60000)
            wav = path + '.wav'
            subprocess.run([a.bin, 'render', path, '-o', wav, '--format', 'f32', '--frames', str(frames),
                            '--block', str(a.block)], check=True)
            cpp = read_f32_wav(wav)
            if a.extreme:
                bad_n = sum(1 for x in cpp if not math.isfinite(x))
                peak = max((abs(x) for x in cpp if math.isfinite(x)), default=0.0)
                print('type %2d song %d: %s non-finite %d peak %.3g  [%s]' % (
                    t, n, 'ok' if bad_n == 0 else 'NONFINITE', bad_n, peak, path), flush=True)
                bad += bad_n > 0
                continue
            ref = ref_synth.Renderer(blob).render(frames, a.block)
            worst, first = compare(cpp, ref)
            peak = max((abs(x) for x in ref if math.isfinite(x)), default=0.0)
            status = 'ok' if first is None and len(cpp) == len(ref) else 'DIFF'
            if status != 'ok':
                bad += 1
            where = '' if first is None else ' first>tol at frame %d ch %d (cpp %.7g ref %.7g)' % (
                first // 2, first & 1, cpp[first], ref[first])
            print('type %2d song %d: %s max|diff| %.3g peak %.3g frames %d%s  [%s]' % (
                t, n, status, worst, peak, frames, where, path), flush=True)
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())

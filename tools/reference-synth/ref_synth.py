#!/usr/bin/env python3
"""Independent reference renderer of the song synthesizer (standard library only).

Reads a song blob and renders the master bus as float frames, written from the
written description of the song format, the renderer and the devices, without
looking at the C++ sources.  Single precision is emulated with f32() wherever the
description says single; everything else is double.

Usage: ref_synth.py SONG FRAMES [--block N] [-o out.f32]
The output file holds 2 x FRAMES little-endian floats (left, right interleaved).
"""
import math
import struct
import sys

_F = struct.Struct('<f')


def f32(x):
    try:
        return _F.unpack(_F.pack(x))[0]
    except OverflowError:
        return math.inf if x > 0 else -math.inf


EPS = f32(1e-24)
TWO_PI_F = f32(6.2831855)
import os
import ctypes
import ctypes.util
try:  # the C library's single-precision sine and cosine, as float code calls them
    _libm = ctypes.CDLL(ctypes.util.find_library('m') or 'libm.so.6')
    _libm.sinf.restype = _libm.cosf.restype = ctypes.c_float
    _libm.sinf.argtypes = _libm.cosf.argtypes = [ctypes.c_float]
    sinf, cosf = _libm.sinf, _libm.cosf
except OSError:
    def sinf(x):
        return f32(math.sin(x))

    def cosf(x):
        return f32(math.cos(x))
FLOAT_BIQUAD = os.environ.get('REF_DOUBLE_BIQUAD') is None


def trunc(x):
    return int(x)  # toward zero


# ---------------------------------------------------------------- shared state
class Shared:
    def __init__(self):
        self.seed = 1
        self.noise_index = 0
        self.wave = [[0.0] * 2048 for _ in range(6)]
        for j in range(2048):
            f = f32(j / 2048)
            self.wave[0][j] = f32(math.sin(2 * 3.14 * f))
            self.wave[1][j] = 1.0 if j < 1024 else -1.0
            self.wave[2][j] = f32(f - 0.5)
            self.wave[3][j] = f32(self.rand() / 16383.5 - 1)
            self.wave[4][j] = f32((2 - j / 1024 if j > 1024 else j / 1024) - 0.5)
        self.curve_a = [0] * 2048
        self.curve_b = [0] * 2048
        for i in range(2048):
            a = i / 2048
            self.curve_a[i] = trunc((1 - math.sqrt(math.sqrt(a))) * 65535)
            self.curve_b[i] = trunc((1 - a * a * a) * 65535)
        self.noise = [self.rand_unit() for _ in range(1 << 20)]

    def rand(self):
        self.seed = (self.seed * 214013 + 2531011) & 0xFFFFFFFF
        return (self.seed >> 16) & 0x7FFF

    def rand_unit(self):
        return f32(self.rand() / 32767)

    def next_noise(self):
        self.noise_index = (self.noise_index + 1) & 0xFFFFF
        return self.noise[self.noise_index]

    def sample_wave(self, table, phase):
        if table == 1:
            return 1.0 if math.fmod(phase, 1) < 0.5 else -1.0
        T = self.wave[table]
        t = f32(phase * 2048)
        i = trunc(t)
        a = T[i & 2047]
        b = T[(i + 1) & 2047]
        return f32(f32(a + f32(f32(b - a) * f32(t - i))) + EPS)

    def curve_blend(self, shape, x):
        t = f32(x * 2048)
        if not (0 <= t < 2048):
            return 0.0
        off = trunc(t)
        v = ((self.curve_b[off] * (65535 - shape)) >> 16) + ((self.curve_a[off] * shape) >> 16)
        return (v & 0xFFFFFFFF) / 65535


def note_table():
    t = []
    for n in range(255):
        e = f32((12 * (n >> 4) + (n & 15) - 1) / 12)
        t.append(f32(16.3516 * f32(2.0 ** e)))
    return t


# ---------------------------------------------------------------- device base
class Device:
    NPARAM = 0
    INSTRUMENT = False

    def __init__(self, sh, C, R, data, D=0):
        self.sh = sh
        self.row_index = 0
        self.row_count = C
        self.D = D
        self.rows = [[data[i + j * C] for j in range(R)] for i in range(C)]
        self.p = [0] * self.NPARAM
        self.changed = [False] * self.NPARAM

    def tick(self):
        if self.row_index >= self.row_count:
            return None
        row = self.rows[self.row_index]
        self.row_index += 1
        for j in range(self.NPARAM):
            self.changed[j] = row[j] != 0xFF
            if row[j] != 0xFF:
                self.p[j] = row[j]
        self.after_tick(row)
        return row

    def after_tick(self, row):
        pass


# ---------------------------------------------------------------- type 20
class Env:
    def __init__(self):
        self.A = self.Dc = self.H = self.R = 0
        self.S = 0.0
        self.level = 0.0
        self.time = 2 ** 31 - 1
        self.released = True

    def step(self):
        if self.released:
            if self.time > self.R:
                return 0.0
            v = f32(f32(1 - f32(self.time / self.R)) * self.level)
            self.time += 1
            return v
        t = self.time
        if t < self.A:
            v = t / self.A
        elif t < self.A + self.Dc:
            S = f32(self.S)
            v = f32(f32(f32(1 - f32((t - self.A) / self.Dc)) * f32(1 - S)) + S)
        else:
            v = f32(self.S)
        v = f32(v)
        self.level = v
        self.time += 1
        if self.time > self.A + self.Dc + self.H:
            self.time = 0
            self.released = True
        return v

    def finished(self):
        return self.released and self.time > self.R

    def restart(self):
        self.time = 0
        self.released = False

    def release(self):
        if not self.released:
            self.time = 0
            self.released = True


class Biquad:
    def __init__(self):
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def clear(self):
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0


class UnisonVoice:
    def __init__(self, dev):
        self.dev = dev
        self.idle = True
        self.amp = Env()
        self.flt = Env()
        self.inc = [0.0, 0.0, 0.0]
        self.gstep = [0.0, 0.0, 0.0]
        self.glide_left = 0
        sh = dev.sh
        self.ph = [[0.0] * 32 for _ in range(3)]
        for i in range(32):
            for j in range(3):
                self.ph[j][i] = sh.rand_unit()
        self.lfo_phase = 0.0
        self.lfo_step = 0.0
        self.fl = Biquad()
        self.fr = Biquad()

    def refresh(self):
        p = self.dev.p
        self.U = p[0]
        self.wave = [p[1], p[4], p[7]]
        self.level = [p[2] / 255, p[5] / 255, p[8] / 255]
        self.transpose = [p[3] - 128, p[6] - 128, p[9] - 128]
        self.detune = p[10] / 255 * 0.0002
        self.ftype = p[11]
        self.cutoff = (p[12] / 255) ** 2 * 22050
        self.Q = p[13] / 255 * 10
        for env, base in ((self.amp, 14), (self.flt, 19)):
            env.A = p[base] * 441
            env.Dc = p[base + 1] * 441
            env.S = p[base + 2] / 255
            env.H = p[base + 3] * 4410
            env.R = p[base + 4] * 441
        self.fenv_amount = p[24] / 255 * 44100 - 22050
        self.lfo_amount = p[26] / 255 * 44100 - 22050
        self.lfo_step = p[25] / 255 / 44100 * 32
        if FLOAT_BIQUAD:
            self.lfo_step = f32(f32(f32(p[25] / 255) / 44100) * 32)
            c = f32(p[12] / 255)
            self.cutoff = f32(f32(c * c) * 22050)
            self.Q = f32(f32(p[13] / 255) * 10)
            self.fenv_amount = f32(f32(f32(p[24] / 255) * 44100) - 22050)
            self.lfo_amount = f32(f32(f32(p[26] / 255) * 44100) - 22050)
        self.glide = p[27]
        self.spread = p[28] / 255

    def increments(self, n):
        out = []
        for j in range(3):
            k = 12 * (n >> 4) + (n & 15) + self.transpose[j]
            q = int(k / 12)
            r = k - q * 12
            idx = (q << 4) | r
            out.append(f32(self.dev.freq[idx] * 0.5 / 44100))
        return out

    def note(self, n):
        new = self.increments(n)
        if self.glide == 0 or self.amp.finished():
            self.fl.clear()
            self.fr.clear()
            self.inc = new
            self.idle = False
            self.glide_left = 0
            self.gstep = [0.0, 0.0, 0.0]
            self.amp.restart()
            self.flt.restart()
        else:
            g = self.glide * 510
            self.glide_left = g
            self.gstep = [(new[j] - self.inc[j]) / g for j in range(3)]
            self.idle = False
            for env in (self.amp, self.flt):
                if not env.released and env.time > env.A + env.Dc:
                    env.time = env.A + env.Dc

    def release(self):
        self.amp.release()
        self.flt.release()

    def shape(self, w, x):
        if w == 0:
            return 0.0
        if w == 1:
            return f32(math.sin(f32(x) * 3.14 * 2))
        if w == 2:
            return f32((x - math.floor(x)) - 0.5)
        if w == 3:
            return 1.0 if x - math.floor(f32(x)) < 0.5 else -1.0
        if w == 4:
            return f32(self.dev.sh.rand() / 16383.5 - 1)
        if w == 5:
            a = math.fmod(f32(x), 2)
            return f32(((2 - a if a > 1 else a) - 0.5) * 2)
        return 0.0

    def filt(self, st, x, cutoff):
        t = self.ftype
        if t == 0:
            return x
        if not FLOAT_BIQUAD:
            return self.filt_double(st, x, cutoff)
        # Single precision throughout: the description's constant 6.2831855 is the float value of 2 pi.
        w0 = f32(f32(TWO_PI_F * f32(cutoff)) / 44100)
        c = cosf(w0)
        s = sinf(w0)
        q = f32(self.Q)
        al = f32(s / f32(2 * q))
        a0 = f32(1 + al)
        if t == 1:
            b0, b1, b2 = f32(f32(1 - c) / 2), f32(1 - c), f32(f32(1 - c) / 2)
        elif t == 2:
            b0, b1, b2 = f32(f32(1 + c) / 2), -f32(1 + c), f32(f32(1 + c) / 2)
        elif t == 3:
            b0, b1, b2 = f32(s / 2), 0.0, f32(-s / 2)
        elif t == 4:
            b0, b1, b2 = al, 0.0, -al
        elif t == 5:
            b0, b1, b2 = 1.0, f32(-2 * c), 1.0
        else:
            b0, b1, b2 = f32(1 - al), f32(-2 * c), f32(1 + al)
        b0 = f32(b0 / a0); b1 = f32(b1 / a0); b2 = f32(b2 / a0)
        a1 = f32(f32(-2 * c) / a0); a2 = f32(f32(1 - al) / a0)
        x = f32(x)
        y = f32(b0 * x)
        y = f32(y + f32(b1 * st.x1))
        y = f32(y + f32(b2 * st.x2))
        y = f32(y - f32(a1 * st.y1))
        y = f32(y - f32(a2 * st.y2))
        st.x2 = st.x1; st.x1 = x; st.y2 = st.y1; st.y1 = y
        return y

    def filt_double(self, st, x, cutoff):
        t = self.ftype
        w0 = TWO_PI_F * cutoff / 44100
        c = math.cos(w0)
        s = math.sin(w0)
        al = s / (2 * self.Q)
        a0 = 1 + al
        a1 = -2 * c
        a2 = 1 - al
        if t == 1:
            b0, b1, b2 = (1 - c) / 2, 1 - c, (1 - c) / 2
        elif t == 2:
            b0, b1, b2 = (1 + c) / 2, -(1 + c), (1 + c) / 2
        elif t == 3:
            b0, b1, b2 = s / 2, 0.0, -s / 2
        elif t == 4:
            b0, b1, b2 = al, 0.0, -al
        elif t == 5:
            b0, b1, b2 = 1.0, -2 * c, 1.0
        else:
            b0, b1, b2 = 1 - al, -2 * c, 1 + al
        b0 /= a0; b1 /= a0; b2 /= a0; a1 /= a0; a2 /= a0
        y = b0 * x + b1 * st.x1 + b2 * st.x2 - a1 * st.y1 - a2 * st.y2
        st.x2 = st.x1; st.x1 = x; st.y2 = st.y1; st.y1 = y
        return y

    def render(self, buf, frames, scale):
        if not self.idle and self.amp.finished():
            self.idle = True
        if self.idle:
            self.lfo_phase += frames * self.lfo_step
            return
        U = self.U
        ph1, ph2, ph3 = self.ph
        w1, w2, w3 = self.wave
        l1, l2, l3 = self.level
        if FLOAT_BIQUAD:
            l1, l2, l3 = f32(l1), f32(l2), f32(l3)
        wLf, wRf = [], []
        wl = f32(f32(self.spread) * 0.5)
        wr = f32(1 - wl)
        for i in range(U):
            if (U & 1) and i == U - 1:
                wl = wr = 0.5
            wLf.append(wl)
            wRf.append(wr)
            wl = f32(1 - wl)
            wr = f32(1 - wr)
        i1, i2, i3 = self.inc
        shape = self.shape
        for fr in range(frames):
            lfo_phase_before = self.lfo_phase
            lfo = (math.sin(f32(self.lfo_phase)) + 1) * 0.5
            self.lfo_phase += self.lfo_step
            a = self.amp.step()
            f = self.flt.step()
            wL = self.spread * 0.5
            wR = 1 - wL
            left = right = 0.0
            for i in range(U):
                o1 = l1 * shape(w1, ph1[i])
                o2 = l2 * shape(w2, ph2[i])
                o3 = l3 * shape(w3, ph3[i])
                if (U & 1) and i == U - 1:
                    wL = wR = 0.5
                if FLOAT_BIQUAD:
                    v = f32(f32(f32(o3) + f32(f32(o2) + f32(o1))) / 3)
                    left = f32(left + f32(v * wLf[i]))
                    right = f32(right + f32(v * wRf[i]))
                else:
                    v = (o3 + (o2 + o1)) / 3
                    left += v * wL
                    right += v * wR
                d = i * self.detune / U
                ph1[i] += i1 + d
                ph2[i] += i2 + d
                ph3[i] += i3 + d
                wL = 1 - wL
                wR = 1 - wR
            if FLOAT_BIQUAD:
                left = f32(left / U)
                right = f32(right / U)
            else:
                left /= U
                right /= U
            cut = self.fenv_amount * f + self.cutoff + self.lfo_amount * lfo
            if FLOAT_BIQUAD:
                lfo = f32(f32(sinf(f32(lfo_phase_before)) + 1) * 0.5)
                cut = f32(f32(f32(f32(self.fenv_amount) * f) + f32(self.cutoff)) + f32(f32(self.lfo_amount) * lfo))
            cut = min(max(cut, 10.0), 22000.0)
            yl = self.filt(self.fl, left * a, cut)
            yr = self.filt(self.fr, right * a, cut)
            buf[2 * fr] = f32(buf[2 * fr] + f32(yl * scale))
            buf[2 * fr + 1] = f32(buf[2 * fr + 1] + f32(yr * scale))
            if self.glide_left > 0:
                self.glide_left -= 1
                i1 = self.inc[0] = f32(self.inc[0] + f32(self.gstep[0]))
                i2 = self.inc[1] = f32(self.inc[1] + f32(self.gstep[1]))
                i3 = self.inc[2] = f32(self.inc[2] + f32(self.gstep[2]))


class UnisonSynth(Device):
    NPARAM = 29
    INSTRUMENT = True

    def __init__(self, sh, C, data, D):
        super().__init__(sh, C, 29 + D, data, D)
        self.freq = note_table()
        self.voices = [UnisonVoice(self) for _ in range(2 * D)]
        for v in self.voices:
            v.refresh()
        self.pending = [0] * D
        self.toggle = [0] * D

    def after_tick(self, row):
        D = self.D
        for c in range(D):
            b = row[29 + c]
            if b:
                self.pending[c] = b
        for v in self.voices:
            v.refresh()
        for c in range(D):
            b = self.pending[c]
            t = self.toggle[c]
            if b == 0xFF:
                for v in (self.voices[2 * c], self.voices[2 * c + 1]):
                    if not v.idle:
                        v.release()
            elif b:
                if self.p[27] == 0:
                    self.voices[2 * c + t].release()
                    self.voices[2 * c + 1 - t].note(b)
                    self.toggle[c] = 1 - t
                else:
                    self.voices[2 * c + t].note(b)
                self.pending[c] = 0

    def render(self, buf, frames, scale):
        for i in range(2 * frames):
            buf[i] = 0.0
        for v in self.voices:
            v.render(buf, frames, scale)
        return 1 if self.voices else 0


# ---------------------------------------------------------------- type 22
class Reverb(Device):
    NPARAM = 5
    COMBS = (1557, 1617, 1491, 1422, 1277, 1356, 1188, 1116)
    APS = (225, 557, 441, 341)

    def __init__(self, sh, C, data):
        super().__init__(sh, C, 5, data)
        self.cb = [[[0.0] * n for n in self.COMBS] for _ in range(2)]
        self.ab = [[[0.0] * n for n in self.APS] for _ in range(2)]
        self.cpos = [0] * 8
        self.apos = [0] * 4
        self.mem = [[0.0] * 8 for _ in range(2)]

    def render(self, buf, frames, scale):
        p = self.p
        dry = f32(p[0] / 255)
        wet = f32(p[1] / 255)
        wet = f32(wet * wet)
        room = f32(p[2] / 255)
        damp = f32(p[3] / 255)
        diff = f32(p[4] / 255)
        undamp = f32(1 - damp)
        scale = f32(scale)
        for fr in range(frames):
            for ch in range(2):
                x = f32(buf[2 * fr + ch] / scale)
                s = 0.0
                cb = self.cb[ch]
                mem = self.mem[ch]
                for k in range(8):
                    line = cb[k]
                    pos = self.cpos[k]
                    out = line[pos]
                    m = f32(f32(mem[k] * damp) + f32(out * undamp))
                    mem[k] = m
                    line[pos] = f32(f32(x + f32(m * room)) + EPS)
                    s = f32(s + out)
                y = s
                ab = self.ab[ch]
                for j in range(4):
                    line = ab[j]
                    pos = self.apos[j]
                    b = line[pos]
                    line[pos] = f32(f32(y + f32(b * diff)) + EPS)
                    y = f32(b - y)
                buf[2 * fr + ch] = f32(f32(f32(f32(x * dry) + f32(y * wet)) * scale) + EPS)
            for k in range(8):
                self.cpos[k] = (self.cpos[k] + 1) % self.COMBS[k]
            for j in range(4):
                self.apos[j] = (self.apos[j] + 1) % self.APS[j]
        return 1


# ---------------------------------------------------------------- type 24
class Chorus(Device):
    NPARAM = 8
    N = 88200

    def __init__(self, sh, C, data):
        super().__init__(sh, C, 8, data)
        self.lines = [[[0.0] * self.N for _ in range(2)] for _ in range(6)]
        self.pos = [[0, 0] for _ in range(6)]
        self.phase = [[0.0, 0.0] for _ in range(6)]

    def render(self, buf, frames, scale):
        p = self.p
        dry = p[0] / 255
        wet = p[1] / 255
        delay = p[2] / 255
        depth = p[3] / 255
        fb = p[4] / 255
        rate = p[5] / 255 / 44100 * 10
        off = (p[6] - 1) / 255 * 3.14 * 0.5
        taps = p[7]
        N = self.N
        if FLOAT_BIQUAD:  # the gains and steps the description leaves untyped, in single precision
            dry, wet, delay, depth, fb = (f32(v) for v in (dry, wet, delay, depth, fb))
            rate = f32(f32(f32(p[5] / 255) / 44100) * 10)
            off = f32(f32(f32(f32((p[6] - 1) / 255) * f32(3.14))) * 0.5)
        bases = [(delay - j / 100) * 14112 for j in range(6)]
        if FLOAT_BIQUAD:
            bases = [f32(f32(delay - f32(j / 100)) * 14112) for j in range(6)]
        for i in range(2 * frames):
            c = i & 1
            x = buf[i]
            total = 0.0
            for j in range(taps):
                line = self.lines[j][c]
                pos = self.pos[j][c]
                base = bases[j]
                self.phase[j][c] += rate
                t = f32(math.sin(self.phase[j][c] + (off if c == 1 else 0)) * (base * depth) + 1 + base)
                k = math.floor(t)
                a = line[((pos - k + 88200) & 0xFFFFFFFF) % N]
                b = line[((pos - k + 88201) & 0xFFFFFFFF) % N]
                y = f32(a + f32(f32(b - a) * f32(t - k)))
                out = f32(f32(y * wet) + f32(x * dry))
                line[pos] = f32(f32(out * fb) + x)
                self.pos[j][c] = (pos + 1) % N
                total = f32(total + out)
            buf[i] = total
        return 1


# ---------------------------------------------------------------- type 5
class Echo(Device):
    NPARAM = 10

    def __init__(self, sh, C, data):
        super().__init__(sh, C, 10, data)
        self.lines = [[0.0] * 88200, [0.0] * 88200]
        self.pos = [0, 0]

    def render(self, buf, frames, scale):
        p = self.p
        for ch in range(2):
            dry = f32(p[0 + ch] / 255)
            wet = f32(p[2 + ch] / 255)
            length = p[4 + ch] * 340
            fb = f32(p[8 + ch] / 255)
            line = self.lines[ch]
            pos = self.pos[ch]
            for fr in range(frames):
                x = buf[2 * fr + ch]
                d = line[pos]
                buf[2 * fr + ch] = f32(f32(f32(dry * x) + f32(wet * d)) + EPS)
                line[pos] = f32(f32(f32(fb * d) + x) + EPS)
                pos = (pos + 1) % length
            self.pos[ch] = pos
        return 1


# ---------------------------------------------------------------- SVF and type 4
class SVF:
    def __init__(self):
        self.f = self.q = 0.0
        self.low = self.high = self.band = self.notch = 0.0

    def setup(self, cutoff, res):
        self.f = f32(f32(math.sin(f32(cutoff * f32(3.5618967e-5)))) + EPS)
        self.q = f32(f32(1 - res) + EPS)

    def process(self, x, mode):
        if mode == 0:
            return x
        f, q = self.f, self.q
        self.low = f32(f32(self.low + f32(f * self.band)) + EPS)
        self.high = f32(f32(f32(f32(q * f32(x + EPS)) - self.low) - f32(q * self.band)) + EPS)
        self.band = f32(f32(self.band + f32(f * self.high)) + EPS)
        self.notch = f32(f32(self.high + self.low) + EPS)
        if mode == 1:
            return self.low
        if mode == 2:
            return self.high
        if mode == 3:
            return self.band
        if mode == 4:
            return self.notch
        return x


class FilterDevice(Device):
    NPARAM = 3

    def __init__(self, sh, C, data):
        super().__init__(sh, C, 3, data)
        self.l = SVF()
        self.r = SVF()

    def after_tick(self, row):
        if self.changed[1] or self.changed[2]:
            self.l.setup(f32(self.p[1] * f32(172.94118)), f32(self.p[2] / 255))
            self.r.f, self.r.q = self.l.f, self.l.q

    def render(self, buf, frames, scale):
        m = self.p[0]
        for fr in range(frames):
            buf[2 * fr] = self.l.process(buf[2 * fr], m)
            buf[2 * fr + 1] = self.r.process(buf[2 * fr + 1], m)
        return 1


# ---------------------------------------------------------------- type 9
class Equalizer(Device):
    NPARAM = 9

    def __init__(self, sh, C, data):
        super().__init__(sh, C, 9, data)
        self.b = [SVF(), SVF(), SVF()]

    def after_tick(self, row):
        p = self.p
        ch = self.changed
        if ch[3] or ch[4]:
            self.b[0].setup(p[3] * 2, f32(p[4] / 255))
        if ch[5] or ch[6]:
            self.b[1].setup(f32(p[5] / 255 * 44100), f32(p[6] / 255))
        if ch[7] or ch[8]:
            self.b[2].setup(f32(p[7] / 255 * 44100), f32(p[8] / 255))

    def render(self, buf, frames, scale):
        p = self.p
        b1, b2, b3 = self.b

        def boost(a):
            return f32((a - 128) / 127 * 20)
        for i in range(2 * frames):
            x = buf[i]
            a = p[0]
            if a > 128:
                y = f32(x + f32(b1.process(x, 1) * boost(a)))
            else:
                h = b1.process(x, 2)
                y = f32(h + f32(f32(x - h) * f32(a / 128)))
            a = p[1]
            if a > 128:
                y = f32(y + f32(b2.process(y, 3) * boost(a)))
            else:
                n = b2.process(y, 4)
                y = f32(n + f32(f32(y - n) * f32(a / 128)))
            a = p[2]
            if a > 128:
                y = f32(y + f32(b3.process(y, 2) * boost(a)))
            else:
                lo = b3.process(y, 1)
                y = f32(lo + f32(f32(y - lo) * f32(a / 128)))
            buf[i] = y
        return 1


# ---------------------------------------------------------------- type 16
class CombReverb(Device):
    NPARAM = 5
    LENS = (1116, 1139, 1188, 1211, 1277, 1300, 1356, 1379)

    def __init__(self, sh, C, data):
        super().__init__(sh, C, 5, data)
        self.lines = [[0.0] * n for n in self.LENS]
        self.pos = [0] * 8

    def render(self, buf, frames, scale):
        p = self.p
        dry = f32(p[0] / 255)
        wet = f32(p[1] / 255)
        fb = f32(p[2] / 255 * 0.25 + 0.73)
        damp = f32(p[3] / 255)
        undamp = f32(1 - damp)
        for fr in range(frames):
            L = buf[2 * fr]
            R = buf[2 * fr + 1]
            if math.isnan(L):
                L = 0.0
            if math.isnan(R):
                R = 0.0
            sL = sR = 0.0
            for k in range(8):
                line = self.lines[k]
                for ch in range(2):
                    x = f32((L if ch == 0 else R) + EPS)
                    pos = self.pos[k]
                    d = line[pos]
                    y = f32(f32(f32(x * undamp) + f32(d * damp)) + EPS)
                    line[pos] = f32(f32(f32(fb * d) + x) + EPS)
                    self.pos[k] = (pos + 1) % self.LENS[k]
                    if ch == 0:
                        sL = f32(sL + y)
                    else:
                        sR = f32(sR + y)
            buf[2 * fr] = f32(f32(f32(sL + EPS) * wet) + f32(L * dry))
            buf[2 * fr + 1] = f32(f32(f32(sR + EPS) * wet) + f32(R * dry))
        return 1


# ---------------------------------------------------------------- types 2, 6, 15
class Clipper(Device):
    NPARAM = 2

    def __init__(self, sh, C, data):
        super().__init__(sh, C, 2, data)

    def render(self, buf, frames, scale):
        gain = f32(f32(self.p[0] / 25.5) + 1)
        L = f32(self.p[1] / 255)
        scale = f32(scale)
        for i in range(2 * frames):
            x = f32(f32(buf[i] / scale) * gain)
            if x > L:
                x = L
            if x < -L:
                x = -L
            buf[i] = f32(x * scale)
        return 1


class Compressor(Device):
    NPARAM = 3

    def __init__(self, sh, C, data):
        super().__init__(sh, C, 3, data)

    def render(self, buf, frames, scale):
        T = f32(self.p[0] / 255)
        R = self.p[1]
        G = f32(f32(self.p[2] / 255) * 20)
        scale = f32(scale)
        for i in range(2 * frames):
            c = f32(buf[i] / scale)
            m = abs(c)
            if m > T:
                m = f32(T + f32(f32(m - T) / R))
            buf[i] = f32(f32(f32(m * G) * (-1 if c < 0 else 1)) * scale)
        return 1


class Folder(Device):
    NPARAM = 3

    def __init__(self, sh, C, data):
        super().__init__(sh, C, 3, data)

    def render(self, buf, frames, scale):
        gain = self.p[0] / 2.55 + 1
        T = self.p[1] / 255
        F = self.p[2] / 255
        for i in range(2 * frames):
            x = buf[i] / scale * gain
            if x > T:
                x = abs(F * math.fmod(F * (x - T), 2 * T) - T)
            if x < -T:
                x = -abs(F * math.fmod(F * (-x - T), 2 * T) - T)
            buf[i] = f32(x * scale)
        return 1


# ---------------------------------------------------------------- type 25
class CombFilter(Device):
    NPARAM = 3

    def __init__(self, sh, C, data):
        super().__init__(sh, C, 3, data)
        self.lines = [[0.0] * 88200, [0.0] * 88200]
        self.mem = [0.0, 0.0]
        self.pos = [0, 0]

    def render(self, buf, frames, scale):
        damp = f32(self.p[2] / 255)
        fb = f32(self.p[1] / 255)
        length = self.p[0] * 8 + 1
        for fr in range(frames):
            for ch in range(2):
                x = buf[2 * fr + ch] / scale
                line = self.lines[ch]
                pos = self.pos[ch]
                out = line[pos]
                self.mem[ch] = f32(f32(f32(1 - damp) * out) + f32(damp * self.mem[ch]))
                line[pos] = f32(f32(x + f32(fb * self.mem[ch])) + EPS)
                self.pos[ch] = (pos + 1) % length
                buf[2 * fr + ch] = f32(out * scale)
        return 1


# ---------------------------------------------------------------- type 8
class ModDelay(Device):
    NPARAM = 3

    def __init__(self, sh, C, data):
        super().__init__(sh, C, 3, data)
        self.line = [0.0] * 88200
        self.pos = 0
        self.t = 0

    def render(self, buf, frames, scale):
        p = self.p
        w = f32(f32(f32(f32(p[0] / 25.5) * 2) * f32(3.14159)) / 44100)
        depth = p[1]
        mode = p[2]
        line = self.line
        for fr in range(frames):
            # The product of the single-precision t and omega is exact in double; m and d are
            # rounded once. The read positions jump where d crosses a whole number, so a d one
            # unit in the last place off there reads another sample.
            m = math.sin(f32(self.t) * w)
            d = f32((m + 1.1) * depth)
            k = trunc(d)
            frac = f32(d - k)
            a = line[trunc(self.pos - d + 88200) % 88200]
            b = line[trunc(self.pos - d - 1 + 88200) % 88200]
            wv = f32(f32(f32(a * f32(1 - frac)) + f32(b * frac)) + EPS)
            line[self.pos] = buf[2 * fr]
            self.pos = (self.pos + 1) % 88200
            for ch in range(2):
                x = buf[2 * fr + ch]
                if mode == 0:
                    o = wv
                elif mode == 1:
                    o = x + wv
                elif mode == 2:
                    o = x - wv
                elif mode == 3:
                    o = wv - x
                elif mode == 4:
                    o = (x / scale) * (wv / scale) * scale
                else:
                    o = x
                buf[2 * fr + ch] = f32(o)
            self.t = (self.t + 1) & 0xFFFFFFFF
        return 1



# ---------------------------------------------------------------- type 7
class PolyVoice:
    def __init__(self, dev):
        self.dev = dev
        self.inc1 = self.ph1 = self.inc2 = self.ph2 = 0.0
        self.env_pos = 0.0
        self.amp = 0.0
        self.att = self.rel = self.dec = self.sus = 0
        self.idle = True
        self.svf = SVF()

    def start(self, n):
        p = self.dev.p
        self.rel = 0
        self.inc1 = self.dev.freq[n]
        det = f32(f32(1.0594631) ** f32((p[5] - 128) * 0.0078125))
        self.inc2 = f32(self.inc1 * det)
        self.inc1 = f32(f32(self.inc1 * 0.5) / 44100)
        self.inc2 = f32(f32(self.inc2 * 0.5) / 44100)
        self.att = self.dec = self.sus = 0
        self.idle = False
        self.ph1 = self.ph2 = 0.0
        self.env_pos = 0.0
        self.amp = 0.0
        self.svf.low = self.svf.high = self.svf.band = 0.0

    def release(self):
        if self.rel == 0:
            self.rel = self.dev.p[10] * 441

    def render(self, buf, frames, scale):
        p = self.dev.p
        sh = self.dev.sh
        l1 = f32(p[3] / 255)
        l2 = f32(p[4] / 255)
        rate = f32(f32(256 / p[14]) / 44100) if p[14] else math.inf
        base = f32(p[12] * f32(86.47059))
        res = f32(p[13] / 256)
        depth = p[16] * 100
        pitch = f32(f32(1.0594631) ** f32((p[0] - 128) / 10))
        A = p[6] * 441
        Dl = p[7] * 441
        R = p[10] * 441
        T = p[9] * 4410
        S = f32(p[8] / 256)
        mode = p[11]
        w1, w2 = p[1], p[2]
        scale = f32(scale)
        for fr in range(frames):
            a = f32(sh.sample_wave(w1, self.ph1) * l1)
            b = f32(sh.sample_wave(w2, self.ph2) * l2)
            s = f32(f32(f32(b + a) * 0.5) * scale)
            if mode != 0:
                e = f32(f32(sh.curve_blend(p[15] * 255, self.env_pos)) * depth) if self.env_pos <= 1 else 0.0
                self.svf.setup(f32(base + e), res)
            y = self.svf.process(s, mode)
            if self.rel != 0:
                y = f32(f32(f32(y * self.amp) * self.rel) / R)
                self.rel -= 1
                if self.rel == 0:
                    self.idle = True
                    return
            else:
                if self.att < A:
                    self.amp = f32(self.att / A)
                    self.att += 1
                elif self.dec < Dl:
                    self.amp = f32(f32(f32(1 - f32(self.dec / Dl)) * f32(1 - S)) + S)
                    self.dec += 1
                else:
                    self.amp = S
                    if self.sus <= T:
                        self.sus += 1
                    else:
                        self.rel = R
                y = f32(y * self.amp)
            buf[2 * fr] = f32(buf[2 * fr] + y)
            buf[2 * fr + 1] = f32(buf[2 * fr + 1] + y)
            self.env_pos = f32(self.env_pos + rate)
            self.ph1 = f32(self.ph1 + f32(self.inc1 * pitch))
            if self.ph1 > 1:
                self.ph1 = f32(self.ph1 - 1)
            self.ph2 = f32(self.ph2 + f32(self.inc2 * pitch))
            if self.ph2 > 1:
                self.ph2 = f32(self.ph2 - 1)


class PolySynth(Device):
    NPARAM = 17

    def __init__(self, sh, C, data, D):
        super().__init__(sh, C, 17 + D, data, D)
        self.freq = note_table()
        self.voices = [PolyVoice(self) for _ in range(2 * D)]
        self.busy = [False] * (2 * D)
        self.pending = [0] * D

    def after_tick(self, row):
        for c in range(self.D):
            if row[17 + c]:
                self.pending[c] = row[17 + c]
        for c in range(self.D):
            b = self.pending[c]
            A, B = self.voices[2 * c], self.voices[2 * c + 1]
            if b == 255:
                if self.busy[2 * c]:
                    A.release()
                if self.busy[2 * c + 1]:
                    B.release()
            elif b:
                if not self.busy[2 * c]:
                    A.start(b)
                    if self.busy[2 * c + 1] and B.rel == 0:
                        B.rel = self.p[10] * 441
                    self.busy[2 * c] = True
                else:
                    if A.rel == 0:
                        A.rel = self.p[10] * 441
                    B.start(b)
                    self.busy[2 * c + 1] = True
                self.pending[c] = 0

    def render(self, buf, frames, scale):
        for i in range(2 * frames):
            buf[i] = 0.0
        result = 0
        for k, v in enumerate(self.voices):
            if self.busy[k]:
                v.render(buf, frames, scale)
                result = 1
            self.busy[k] = not v.idle
        return result


# ---------------------------------------------------------------- type 17
_T_INT = f32(math.atan(f32(0.00031415926)))
LEAK_C = f32(-f32(1 - _T_INT) / f32(1 + _T_INT))


class SawOsc:
    def __init__(self):
        self.phase = 0.0
        self.inc = 0.0
        self.P = 0.0
        self.M = 0
        self.r = 0.0
        self.rM = 0.0
        self.px = 0.0
        self.py = 0.0
        self.started = False

    def recompute(self, w):
        self.inc = w
        self.P = f32(1 / w)
        self.M = math.floor(f32(self.P / 2)) + 1
        self.r = f32(0.5 ** f32(2 / self.P))
        self.rM = f32(self.r ** self.M)

    def step(self, w):
        if not self.started:
            self.started = True
            self.recompute(w)
        if self.phase >= 1:
            self.phase = f32(self.phase - 1)
            self.recompute(w)
        th = f32(TWO_PI_F * self.phase)
        M, r, rM, P = self.M, self.r, self.rM, self.P
        c1 = cosf(th)
        cM = cosf(f32(M * th))
        cM1 = cosf(f32((M - 1) * th))
        num = f32(f32(1 - f32(rM * cM)) - f32(r * f32(c1 - f32(rM * cM1))))
        den = f32(P * f32(f32(1 - f32(f32(2 * r) * c1)) + f32(r * r)))
        x = f32(f32(num / den) - self.inc)
        self.phase = f32(self.phase + self.inc)
        y = f32(f32(f32(x + self.px) * 0.5) - f32(LEAK_C * self.py))
        self.px = x
        self.py = y
        return y


class SawVoice:
    def __init__(self, dev):
        self.dev = dev
        self.playing = False
        self.inc1 = self.inc2 = 0.0
        self.env_pos = 0.0
        self.level = 0.0
        self.att = self.dec = self.hold = self.rel = 0
        self.o1 = SawOsc()
        self.o2 = SawOsc()
        self.svf = SVF()

    def start(self, n):
        p = self.dev.p
        f = self.dev.freq[n]
        det = f32(f32(1.0594631) ** f32((p[1] - 128) / 128))
        self.rel = 0
        self.inc1 = f32(f32(f * 0.5) / 44100)
        self.inc2 = f32(f32(f32(f * det) * 0.5) / 44100)
        self.att = self.dec = self.hold = 0
        self.env_pos = 0.0
        self.level = 0.0
        self.svf.low = self.svf.high = self.svf.band = 0.0
        self.playing = True

    def release(self):
        if self.rel == 0:
            self.rel = self.dev.p[6] * 441

    def render(self, buf, frames, scale):
        p = self.dev.p
        sh = self.dev.sh
        tune = f32(f32(1.0594631) ** f32((p[0] - 128) / 10))
        A = p[2] * 441
        Dl = p[3] * 441
        S = f32(p[4] / 256)
        H = p[5] * 4410
        R = p[6] * 441
        mode = p[7]
        cutoff = f32(p[8] * f32(86.47058868408203))
        res = f32(p[9] / 256)
        rate = f32(f32(256 / p[10]) / 44100) if p[10] else math.inf
        shape = p[11] * 255
        amount = p[12] * 100
        scale = f32(scale)
        for fr in range(frames):
            o1 = self.o1.step(f32(tune * self.inc1))
            o2 = self.o2.step(f32(tune * self.inc2))
            x = f32(f32(f32(o2 + o1) * 0.5) * scale)
            if mode != 0:
                e = f32(f32(sh.curve_blend(shape, self.env_pos)) * amount) if self.env_pos <= 1 else 0.0
                self.svf.setup(f32(cutoff + e), res)
                y = self.svf.process(x, mode)
            else:
                y = x
            if self.rel > 0:
                y = f32(f32(y * f32(self.rel / R)) * self.level)
                self.rel -= 1
                if self.rel == 0:
                    self.playing = False
                    return
            else:
                if self.att < A:
                    self.level = f32(self.att / A)
                    self.att += 1
                elif self.dec < Dl:
                    self.level = f32(f32(f32(1 - f32(self.dec / Dl)) * f32(1 - S)) + S)
                    self.dec += 1
                else:
                    self.level = S
                    if self.hold > H:
                        self.rel = R
                    else:
                        self.hold += 1
                y = f32(y * self.level)
            buf[2 * fr] = f32(buf[2 * fr] + y)
            buf[2 * fr + 1] = f32(buf[2 * fr + 1] + y)
            self.env_pos = f32(self.env_pos + rate)


class SawSynth(Device):
    NPARAM = 13

    def __init__(self, sh, C, data, D):
        super().__init__(sh, C, 13 + D, data, D)
        self.freq = note_table()
        self.voices = [SawVoice(self) for _ in range(2 * D)]
        self.armed = [False] * (2 * D)
        self.pending = [0] * D

    def after_tick(self, row):
        for c in range(self.D):
            if row[13 + c]:
                self.pending[c] = row[13 + c]
        for c in range(self.D):
            b = self.pending[c]
            A, B = self.voices[2 * c], self.voices[2 * c + 1]
            if b == 255:
                if self.armed[2 * c]:
                    A.release()
                if self.armed[2 * c + 1]:
                    B.release()
            elif b:
                if self.armed[2 * c]:
                    A.release()
                    B.start(b)
                    self.armed[2 * c + 1] = True
                elif not self.armed[2 * c + 1]:
                    A.start(b)
                    self.armed[2 * c] = True
                else:
                    A.start(b)
                    B.release()
                    self.armed[2 * c] = True
                self.pending[c] = 0

    def render(self, buf, frames, scale):
        for i in range(2 * frames):
            buf[i] = 0.0
        result = 0
        for k, v in enumerate(self.voices):
            if self.armed[k]:
                v.render(buf, frames, scale)
                result = 1
        for k, v in enumerate(self.voices):
            self.armed[k] = v.playing
        return result


# ---------------------------------------------------------------- type 3
class MonoVoice:
    def __init__(self):
        self.bytes = [2, 0, 0, 0, 0, 0, 0, 0, 0, 0]
        self.inc1 = self.inc2 = 0.0
        self.ph1 = self.ph2 = 0.0
        self.env_pos = 0.0
        self.rate = 0.0
        self.l1 = self.l2 = self.base = self.res = self.depth = 0.0
        self.att = 0
        self.rel = 0
        self.active = False
        self.svf = SVF()

    def copy(self):
        w = MonoVoice()
        w.__dict__.update(self.__dict__)
        w.bytes = list(self.bytes)
        w.svf = SVF()
        w.svf.__dict__.update(self.svf.__dict__)
        return w

    def sample(self, sh, scale):
        b_ = self.bytes
        a = f32(sh.sample_wave(b_[0], f32(self.ph1)) * self.l1)
        b = f32(sh.sample_wave(b_[1], f32(self.ph2)) * self.l2)
        s = f32(f32(f32(b + a) * 0.5) * scale)
        if self.rel != 0:
            s = f32(f32(s * self.rel) / 600)
            self.rel -= 1
        if self.att < 60:
            s = f32(f32(s * self.att) / 60)
            self.att += 1
        mode = b_[5]
        if mode != 0:
            e = f32(f32(sh.curve_blend(65535, self.env_pos)) * self.depth) if self.env_pos <= 1 else 0.0
            self.svf.setup(min(f32(self.base + e), 22050.0), self.res)
        y = self.svf.process(s, mode)
        self.env_pos = f32(self.env_pos + self.rate)
        self.ph1 += self.inc1
        self.ph2 += self.inc2
        return y


class MonoSynth(Device):
    NPARAM = 10

    def __init__(self, sh, C, data):
        super().__init__(sh, C, 11, data)
        self.p[0] = 2
        self.freq = note_table()
        self.V = MonoVoice()
        self.V.bytes = self.p
        self.W = MonoVoice()
        self.cmd = 255

    def after_tick(self, row):
        if row[10] != 0:
            self.cmd = row[10]

    def render(self, buf, frames, scale):
        V = self.V
        p = self.p
        if self.cmd == 255:
            self.W = V.copy()
            self.W.rel = 600
            V.active = False
            self.cmd = 0
        elif self.cmd:
            self.W = V.copy()
            self.W.rel = 600
            V.rel = 0
            V.inc1 = self.freq[self.cmd]
            det = f32(f32(1.0594631) ** f32((p[4] - 128) * 0.0078125))
            V.inc2 = f32(V.inc1 * det)
            V.inc1 = f32(f32(V.inc1 * 0.5) / 44100)
            V.inc2 = f32(f32(V.inc2 * 0.5) / 44100)
            V.att = 0
            V.active = True
            V.ph1 = V.ph2 = 0.0
            V.env_pos = 0.0
            V.svf.low = V.svf.high = V.svf.band = 0.0
            self.cmd = 0
        V.l1 = f32(p[2] / 255)
        V.l2 = f32(p[3] / 255)
        V.rate = f32(f32(256 / p[8]) / 44100) if p[8] else math.inf
        V.base = f32(p[6] * f32(86.47059))
        V.res = f32(p[7] / 256)
        V.depth = f32(p[9] * 100)
        W = self.W
        sh = self.sh
        scale = f32(scale)
        for fr in range(frames):
            l = r = 0.0
            if W.active and W.rel != 0:
                y = W.sample(sh, scale)
                l = f32(l + y)
                r = f32(r + y)
            if V.active:
                y = V.sample(sh, scale)
                l = f32(l + y)
                r = f32(r + y)
            buf[2 * fr] = l
            buf[2 * fr + 1] = r
        return 1


# ---------------------------------------------------------------- type 1
def _rate(v):
    return f32(f32(256 / v) / 44100) if v else math.inf


class Percussion(Device):
    NPARAM = 17

    def __init__(self, sh, C, data):
        super().__init__(sh, C, 17, data)
        self.aL = self.aPh = self.aPp = self.aPr = self.aAp = self.aAr = 0.0
        self.bL = self.bPh = self.bM = self.bPp = self.bPr = self.bAp = self.bAr = 0.0
        self.cL = self.cAp = self.cAr = 0.0
        self.aF = self.bF = 0.0

    def render(self, buf, frames, scale):
        p = self.p
        sh = self.sh
        if p[14]:
            self.aL = f32(p[14] / 255)
            self.aPh = self.aPp = self.aAp = 0.0
            self.aPr = _rate(p[2])
            self.aAr = _rate(p[4])
            p[14] = 0
        if p[15]:
            self.bL = f32(p[15] / 255)
            self.bPh = 0.0
            self.bM = f32(p[7] / 256)
            self.bPp = self.bAp = 0.0
            self.bPr = _rate(p[8])
            self.bAr = _rate(p[10])
            p[15] = 0
        if p[16]:
            self.cL = f32(p[16] / 255)
            self.cAp = 0.0
            self.cAr = _rate(p[12])
            p[16] = 0
        F0 = f32(p[0] * 21.5)
        F1 = f32(p[1] * 21.5)
        G = f32(p[6] * 21.5)
        scale = f32(scale)
        running = False
        for i in range(frames):
            if i % 8 == 0:
                self.aF = f32(F1 + f32(f32(F1 - F0) * f32(sh.curve_blend(p[3] * 256, self.aPp))))
                self.bF = f32(G * f32(sh.curve_blend(p[9] * 256, self.bPp)))
            if self.aAp <= 1:
                running = True
                a = f32(self.aL * f32(f32(sh.curve_blend(p[5] * 256, self.aAp)) * sh.sample_wave(0, self.aPh)))
            else:
                a = 0.0
            if self.cAp <= 1:
                running = True
                nz = f32(f32(sh.next_noise() - 0.5) * 2)
                c = f32(self.cL * f32(f32(sh.curve_blend(p[13] * 256, self.cAp)) * nz))
            else:
                c = 0.0
            if self.bAp <= 1:
                running = True
                n = f32(f32(sh.next_noise() - 0.5) * 2)
                w = sh.sample_wave(0, self.bPh)
                m = self.bM
                mix = f32(f32(f32(1 - m) * n) + f32(m * w))
                b = f32(self.bL * f32(f32(sh.curve_blend(p[11] * 256, self.bAp)) * mix))
            else:
                b = 0.0
            y = f32(f32(f32(c + a) + b) * scale)
            buf[2 * i] = y
            buf[2 * i + 1] = y
            self.aPp = f32(self.aPp + self.aPr)
            self.aAp = f32(self.aAp + self.aAr)
            self.aPh = f32(self.aPh + f32(f32(self.aF * 0.5) / 44100))
            self.bPp = f32(self.bPp + self.bPr)
            self.bAp = f32(self.bAp + self.bAr)
            self.bPh = f32(self.bPh + f32(f32(self.bF * 0.5) / 44100))
            self.cAp = f32(self.cAp + self.cAr)
        return 1 if running else 0


# ---------------------------------------------------------------- type 19
class Stutter(Device):
    NPARAM = 8

    def __init__(self, sh, C, data):
        super().__init__(sh, C, 8, data)
        self.p[:] = [255, 1, 1, 0, 0, 0, 0, 0]
        self.mode = 0
        self.counter = 0
        self.cap = [0.0] * (2 * 132300)
        self.A = self.B = self.J = 0.0
        self.cf = 0
        self.hl = self.hr = 0.0

    def render(self, buf, frames, scale):
        p = self.p
        if p[0] != 255:
            self.J = 0.0
            self.counter = 0
            self.A = 0.0
            self.cf = 0
            self.B = 0.0
            self.mode = p[0]
            p[0] = 255
        mode = self.mode
        cap = self.cap
        scale = f32(scale)
        for fr in range(frames):
            k = self.counter
            i = 2 * fr
            if mode == 1:
                P = p[1] * 88
                r = k % (2 * P)
                if r >= P:
                    e = r - P
                    if e < 100:
                        g = f32((100 - e) / 100)
                    else:
                        f = 2 * P - r
                        g = f32((100 - f) / 100) if 0 <= f < 100 else 0.0
                    buf[i] = f32(buf[i] * g)
                    buf[i + 1] = f32(buf[i + 1] * g)
            elif mode == 2:
                L = p[2] * 88
                if k < 44100:
                    cap[2 * k] = buf[i]
                    cap[2 * k + 1] = buf[i + 1]
                st = p[3]
                if st == 0:
                    j = k % L
                elif st == 1:
                    j = k % L if k % (2 * L) < L else L - (k % L)
                else:
                    j = None
                if j is not None:
                    buf[i] = cap[2 * j]
                    buf[i + 1] = cap[2 * j + 1]
            elif mode == 3:
                step = 1 << p[4]
                if k % p[5] == 0:
                    held = []
                    for ch in range(2):
                        v = f32(buf[i + ch] / scale)
                        q = trunc(f32(v * 65536))
                        q = trunc(q / step) * step
                        held.append(f32(f32(f32(q) * f32(1 / 65536)) * scale))
                    self.hl, self.hr = held
                buf[i] = self.hl
                buf[i + 1] = self.hr
            elif mode == 4:
                S = p[7] * 8
                if k < 88200:
                    cap[2 * k] = buf[i]
                    cap[2 * k + 1] = buf[i + 1]
                if k % S == 0:
                    self.cf = 0
                    self.B = self.A
                    self.A = self.J
                if self.A >= 88200:
                    buf[i] = buf[i + 1] = 0.0
                else:
                    w = f32(min(self.cf, 64) / 64)
                    self.cf += 1
                    a = trunc(self.A)
                    b = trunc(self.B)
                    for ch in range(2):
                        buf[i + ch] = f32(f32(cap[2 * a + ch] * w) + f32(cap[2 * b + ch] * f32(1 - w)))
                self.A = f32(self.A + 1)
                self.B = f32(self.B + 1)
                self.J = f32(self.J + f32(p[6] / 254))
            self.counter = (k + 1) & 0xFFFFFFFF
        return 1


# ---------------------------------------------------------------- type 21 (raw samples only)
def grain_time(p):
    return trunc(f32(f32(f32(p / 255) ** 4) * 440999) + 1)


def env_value(t, A, D, S, H, R):
    if t < A:
        return f32(t / A), False
    if t < A + D:
        return f32(S + f32(f32(1 - f32((t - A) / D)) * f32(1 - S))), False
    if t < A + D + H:
        return S, False
    if t < A + D + H + R:
        return f32(S * f32(1 - f32((t - A - D - H) / R))), False
    return 0.0, True


class Grain:
    __slots__ = ('active', 'pos', 'dir', 'pan', 'gain', 'step', 'age')

    def __init__(self):
        self.active = False
        self.pos = self.pan = self.gain = self.step = 0.0
        self.dir = 1
        self.age = 0


class GranularVoice:
    def __init__(self, dev):
        self.dev = dev
        self.idle = True
        self.ratio = 0.0
        self.countdown = 0
        self.time = 0
        self.grains = [Grain() for _ in range(128)]
        self.refresh()

    def refresh(self):
        p = self.dev.p
        L = self.dev.L
        if self.dev.bank:  # type 23: pitch spread in column 6, the later columns one further on
            self.pitch_spread = f32(p[6] / 255 * 0.1)
            p = p[:6] + p[7:]
        # In double, in the order written: (L - 3) x (p / 255) can land just below a whole
        # number where (L - 3) p is a multiple of 255, and the truncation then gives one less.
        self.interval = trunc(p[0] / 255 * 88199 + 1)
        self.centre = trunc((L - 3) * (p[1] / 255) + 1)
        self.spread = f32(p[2] / 255 * 44100)
        self.level = f32(p[3] / 255)
        self.gspread = f32(p[4] / 255)
        self.pspread = f32(p[5] / 255)
        self.genv = (grain_time(p[6]), grain_time(p[7]), f32(p[8] / 255), grain_time(p[9]), grain_time(p[10]))
        self.venv = (grain_time(p[11]), grain_time(p[12]), f32(p[13] / 255), grain_time(p[14]), grain_time(p[15]))

    def start(self, n):
        self.idle = False
        self.time = 0
        self.countdown = 0
        m = n
        if self.dev.bank:
            k = 12 * ((n >> 4) + 5) - self.dev.root + (n & 15)
            q = int(k / 12)
            m = min(max((q << 4) | (k - 12 * q), 0), 254)
        self.ratio = f32(self.dev.freq[m] / self.dev.freq[0x41])

    def release(self):
        A, D, S, H, R = self.genv
        self.time = max(self.time, A + D + H)

    def render(self, buf, frames, scale):
        if self.idle:
            return
        dev = self.dev
        sh = dev.sh
        smp = dev.sample
        L = dev.L
        mode = dev.loop
        gA, gD, gS, gH, gR = self.genv
        for fr in range(frames):
            if self.countdown == 0:
                self.countdown = self.interval
                for g in self.grains:
                    if not g.active:
                        # launch values in double, rounded once (as the device code does)
                        pos = f32(sh.rand_unit() * self.spread + self.centre - self.spread / 2)
                        if pos <= 1:
                            pos = 1.0
                        if pos >= L:
                            pos = float(L)
                        g.pos = pos
                        if dev.bank and dev.forward:
                            g.dir = 1
                        else:
                            g.dir = -1 if sh.rand() & 1 else 1
                        gain = sh.rand_unit() * self.gspread + self.level - self.gspread
                        g.gain = f32(min(max(gain, 0.0), 1.0))
                        if dev.bank:
                            g.step = f32(self.ratio + (sh.rand_unit() - 0.5) * self.pitch_spread)
                        else:
                            g.step = self.ratio
                        g.pan = f32(sh.rand_unit() * self.pspread + 0.5 - self.pspread / 2)
                        g.age = 0
                        g.active = True
                        break
            left = right = 0.0
            for g in self.grains:
                if not g.active:
                    continue
                k = math.floor(g.pos)
                a = f32(f32(smp[k] * g.gain) / 32766)
                b = f32(f32(smp[k + 1] * g.gain) / 32766)
                v = f32(a + f32(f32(b - a) * f32(g.pos - k)))
                e, ended = env_value(g.age, gA, gD, gS, gH, gR)
                v = f32(v * e)
                if ended:
                    g.active = False
                g.age += 1
                left = f32(left + f32(f32(math.sqrt(f32(1 - g.pan))) * v))
                right = f32(right + f32(f32(math.sqrt(g.pan)) * v))
                g.pos = f32(g.pos + f32(g.step * g.dir))
                p = g.pos
                if dev.bank:
                    kk = math.floor(p) & 0xFFFFFFFF
                    ls, le = dev.loop_start, dev.loop_end
                    if mode == 1:
                        if kk <= ls and g.dir < 0:
                            g.pos = float(le)
                        elif kk >= le:
                            g.pos = float(ls)
                    elif mode == 2:
                        if kk <= ls:
                            g.pos = float(ls)
                            g.dir = 1
                        elif kk >= le:
                            g.pos = float(le)
                            g.dir = -1
                    elif kk == 0 or kk >= L - 1:
                        g.active = False
                elif mode == 1:
                    if p <= 0:
                        g.pos = float(L - 1)
                    elif p >= L - 1:
                        g.pos = 0.0
                elif mode == 2:
                    if p <= 0:
                        g.pos = float(L - 1)
                        g.dir = -1
                    elif p >= L - 1:
                        g.pos = 0.0
                        g.dir = 1
                else:
                    if p <= 0 or p >= L - 1:
                        g.active = False
            e, ended = env_value(self.time, *self.venv)
            if ended:
                self.idle = True
                if dev.bank:
                    for g in self.grains:
                        g.active = False
            buf[2 * fr] = f32(buf[2 * fr] + f32(f32(left * scale) * e))
            buf[2 * fr + 1] = f32(buf[2 * fr + 1] + f32(f32(right * scale) * e))
            self.time += 1
            self.countdown -= 1
            if self.idle:
                return


class GranularSampler(Device):
    NPARAM = 16

    bank = False

    def __init__(self, sh, C, extra, D):
        loop = extra[20]
        compressed = extra[21]
        if compressed:
            clen, n = struct.unpack_from('<II', extra, 22)
            size = n + 10000
            self.sample, self.L = gsm_decode_wav49(extra[30:30 + clen], size)
            self.sample += [0, 0]
            self.extra_len = 30 + clen
        else:
            n = struct.unpack_from('<I', extra, 22)[0]
            self.sample = list(struct.unpack_from('<%dh' % n, extra, 26)) + [0, 0]
            self.L = n
            self.extra_len = 26 + 2 * n
        self.loop = loop
        data = extra[self.extra_len:]
        self.sh = sh
        self.p = [0] * 16
        super().__init__(sh, C, 16 + D, data, D)
        self.freq = note_table()
        self.voices = [GranularVoice(self) for _ in range(2 * D)]
        self.pending = [0] * D
        self.toggle = [0] * D

    def after_tick(self, row):
        n0 = self.NPARAM
        for c in range(self.D):
            if row[n0 + c]:
                self.pending[c] = row[n0 + c]
        for v in self.voices:
            v.refresh()
        for c in range(self.D):
            b = self.pending[c]
            t = self.toggle[c]
            if b == 0xFF:
                for v in (self.voices[2 * c], self.voices[2 * c + 1]):
                    if not v.idle:
                        v.release()
            elif b:
                self.voices[2 * c + t].release()
                self.voices[2 * c + 1 - t].start(b)
                self.toggle[c] = 1 - t
                self.pending[c] = 0

    def render(self, buf, frames, scale):
        for i in range(2 * frames):
            buf[i] = 0.0
        if self.sample is None:
            return 0
        for v in self.voices:
            v.render(buf, frames, f32(scale))
        return 1 if self.voices else 0


class BankGranularSampler(GranularSampler):
    """Type 23: the sample comes from the sound bank file (VEXA_SOUND_BANK) at a stored offset."""
    NPARAM = 17
    bank = True

    def __init__(self, sh, C, extra, D):
        flags, self.root = extra[0], extra[1]
        off, self.loop_start, self.loop_end = struct.unpack_from('<III', extra, 2)
        self.loop = flags & 3
        self.forward = bool(flags & 4)
        self.extra_len = 14
        self.sample = None
        self.L = 0
        path = os.environ.get('VEXA_SOUND_BANK')
        if path and os.path.exists(path):
            with open(path, 'rb') as fh:
                fh.seek(off)
                c = struct.unpack('<I', fh.read(4))[0]
                L = c // 2
                raw = fh.read(2 * L)
                L = len(raw) // 2
                self.sample = list(struct.unpack('<%dh' % L, raw[:2 * L])) + [0, 0]
                self.L = L
        self.sh = sh
        self.p = [0] * 17
        Device.__init__(self, sh, C, 17 + D, extra[14:], D)
        self.freq = note_table()
        self.voices = [GranularVoice(self) for _ in range(2 * D)]
        self.pending = [0] * D
        self.toggle = [0] * D


# ---------------------------------------------------------------- type 18
def gsm_decode_wav49(data, n_out):
    """Decodes GSM 6.10 in its wave packing (65-byte blocks, 320 samples) with the system's
    libgsm; the result fills at most n_out samples (the rest stays 0)."""
    lib = ctypes.CDLL(ctypes.util.find_library('gsm') or 'libgsm.so.1')
    lib.gsm_create.restype = ctypes.c_void_p
    lib.gsm_option.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    lib.gsm_decode.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_short)]
    lib.gsm_destroy.argtypes = [ctypes.c_void_p]
    g = lib.gsm_create()
    one = ctypes.c_int(1)
    lib.gsm_option(g, 4, ctypes.byref(one))  # GSM_OPT_WAV49
    out = []
    pcm = (ctypes.c_short * 160)()
    for b in range(len(data) // 65):
        blk = bytes(data[65 * b:65 * b + 65])
        lib.gsm_decode(g, blk[:33], pcm)
        out.extend(pcm)
        lib.gsm_decode(g, blk[33:], pcm)
        out.extend(pcm)
    lib.gsm_destroy(g)
    out = out[:n_out]
    return out + [0] * (n_out - len(out)), len(out)


class KitVoice:
    def __init__(self):
        self.playing = False
        self.delay = 0
        self.slot = 0
        self.volume = self.command = self.value = 0
        self.pos = 0.0
        self.step = 0.0
        self.gain = 0.0


class SampleKit(Device):
    def __init__(self, sh, C, extra, D):
        self.sh = sh
        K = extra[0]
        cur = 1
        self.slots = [None] * 10
        for _ in range(K):
            slot = extra[cur]
            L, N = struct.unpack_from('<II', extra, cur + 1)
            fmt = extra[cur + 9:cur + 29]
            rate = struct.unpack_from('<I', fmt, 4)[0]
            data = extra[cur + 29:cur + 29 + L]
            samples, produced = gsm_decode_wav49(data, N)
            self.slots[slot] = (samples, produced, rate)
            cur += 29 + L
        self.extra_len = cur
        self.row_index = 0
        self.row_count = C
        self.D = D
        R = 5 * D
        data = extra[cur:]
        self.rows = [[data[i + j * C] for j in range(R)] for i in range(C)]
        self.freq = note_table()
        self.voices = [KitVoice() for _ in range(2 * D)]
        self.armed = [False] * (2 * D)
        self.cur = [[0] * 5 for _ in range(D)]

    def tick(self):
        if self.row_index >= self.row_count:
            return
        row = self.rows[self.row_index]
        self.row_index += 1
        for c in range(self.D):
            self.cur[c] = list(row[5 * c:5 * c + 5])
        for c in range(self.D):
            r = self.cur[c]
            if r[0] == 0xFF:
                for k in (2 * c, 2 * c + 1):
                    if self.armed[k]:
                        v = self.voices[k]
                        v.volume, v.command, v.value = r[2], r[3], r[4]
                        v.pos = 0.0
                        v.playing = False
            elif r[0]:
                k = 2 * c if not self.armed[2 * c] else 2 * c + 1
                self.start(self.voices[k], r)
                self.armed[k] = True
                r[0] = 0

    def start(self, v, r):
        v.pos = 0.0
        v.volume, v.command, v.value = r[2], r[3], r[4]
        v.delay = 0
        v.slot = r[1]
        if v.volume == 0:
            v.volume = 128
        N = self.slots[v.slot][1] if v.slot < 10 and self.slots[v.slot] else 0
        if v.command != 0xFF and v.value != 0xFF:
            if v.command == 9:
                v.pos = f32((v.value * N) / 255)
            elif v.command == 237:
                v.delay = v.value * 255
        rate = self.slots[v.slot][2] if v.slot < 10 and self.slots[v.slot] else 44100
        # The step is rounded to single precision once (double arithmetic before): a step one unit in
        # the last place off drifts the position by about 1e-4 of a sample per thousand frames.
        v.step = f32(self.freq[r[0]] / self.freq[0x41] * (rate / 44100))
        v.gain = f32(v.volume / 128)
        v.playing = True

    def render(self, buf, frames, scale):
        for i in range(2 * frames):
            buf[i] = 0.0
        result = 0
        scale = f32(scale)
        for k, v in enumerate(self.voices):
            if not (v.playing and self.armed[k]):
                continue
            result = 1
            if v.slot > 9 or self.slots[v.slot] is None or self.slots[v.slot][1] == 0:
                v.playing = False
                continue
            smp, N, _ = self.slots[v.slot]
            for fr in range(frames):
                if v.delay > 0:
                    v.delay -= 1
                    continue
                kk = math.floor(v.pos)
                a = f32(f32(smp[min(kk, N - 1)] * scale) / 32767)
                b = f32(f32(smp[min(kk + 1, N - 1)] * scale) / 32767)
                y = f32(f32(a + f32(f32(b - a) * f32(v.pos - kk))) * v.gain)
                buf[2 * fr] = f32(buf[2 * fr] + y)
                buf[2 * fr + 1] = f32(buf[2 * fr + 1] + y)
                v.pos = f32(v.pos + v.step)
                if v.pos > N:
                    v.playing = False
                    break
        for k, v in enumerate(self.voices):
            self.armed[k] = v.playing
        return result

# ---------------------------------------------------------------- song
BASE_PER = [(5, 0), (14, 3), (2, 0), (10, 1), (3, 0), (10, 0), (3, 0), (17, 1), (3, 0), (9, 0),
            (0, 0), (0, 0), (0, 0), (0, 0), (0, 0), (3, 0), (5, 0), (13, 1), (0, 5), (8, 0),
            (29, 1), (16, 1), (5, 0), (17, 1), (8, 0), (3, 0)]
FIXED_R = {1, 2, 3, 4, 5, 8, 9}
INSTRUMENTS = {1, 3, 7, 17, 18, 20, 21, 23}
ALWAYS = {5, 16, 22}


# The device class of each type that creates a device.
DEVICE_CLASSES = {1: Percussion, 2: Clipper, 3: MonoSynth, 4: FilterDevice, 5: Echo, 6: Compressor, 7: PolySynth,
                  8: ModDelay, 9: Equalizer, 15: Folder, 16: CombReverb, 17: SawSynth, 18: SampleKit, 19: Stutter,
                  20: UnisonSynth, 21: GranularSampler, 22: Reverb, 23: BankGranularSampler, 24: Chorus,
                  25: CombFilter}
SAMPLE_TYPES = {18, 21, 23}   # constructed from the extra data that precedes the rows
VOICE_TYPES = {7, 17, 20}     # the other constructors that take D


def record_size(t, D):
    base, per = BASE_PER[t]
    return base + per if t in FIXED_R else base + per * D


def make_device(sh, t, C, data, D):
    cls = DEVICE_CLASSES.get(t)
    if cls is None or t in SAMPLE_TYPES:
        raise SystemExit('reference: device type %d not implemented' % t)
    return cls(sh, C, data, D) if t in VOICE_TYPES else cls(sh, C, data)


def print_device_table():
    """One line per type that creates a device: type, parameter columns, rule, R for D = 0..10."""
    for t, cls in sorted(DEVICE_CLASSES.items()):
        rule = 'instrument' if t in INSTRUMENTS else 'always' if t in ALWAYS else 'input'
        print(t, cls.NPARAM, rule, *(record_size(t, D) for D in range(11)))


class Renderer:
    def __init__(self, blob):
        self.sh = Shared()
        b = blob
        self.tempo = b[4]
        self.rpb = b[5]
        self.spr = 2646000 // (self.tempo * self.rpb)
        N = self.N = b[10]
        self.types = list(b[11:11 + N])
        self.order = list(b[11 + N:11 + 2 * N])
        M = b[11 + 2 * N]
        cur = 12 + 2 * N
        self.conns = []
        for _ in range(M):
            self.conns.append((b[cur], b[cur + 1], f32(b[cur + 2] / 255)))
            cur += 3
        self.dev = [None] * N
        self.rs = [0] * N
        self.re = [0] * N
        self.ctrl = ([], [], [])
        for s in range(N):
            t = self.types[s]
            if t == 0:
                S = b[cur] | b[cur + 1] << 8
                cur += 2
                self.ctrl = (list(b[cur:cur + S]), list(b[cur + S:cur + 2 * S]), list(b[cur + 2 * S:cur + 3 * S]))
                cur += 3 * S
            elif t in DEVICE_CLASSES:
                self.rs[s] = b[cur] | b[cur + 1] << 8
                self.re[s] = b[cur + 2] | b[cur + 3] << 8
                C = b[cur + 4] | b[cur + 5] << 8
                D = b[cur + 6]
                cur += 7
                R = record_size(t, D)
                if t == 18:
                    dev = SampleKit(self.sh, C, b[cur:], D)
                    self.dev[s] = dev
                    cur += dev.extra_len + C * R
                    continue
                if t in (21, 23):
                    dev = DEVICE_CLASSES[t](self.sh, C, b[cur:], D)
                    self.dev[s] = dev
                    cur += dev.extra_len + C * R
                    continue
                self.dev[s] = make_device(self.sh, t, C, b[cur:cur + C * R], D)
                cur += C * R
        self.row_counter = 0
        self.left = 0
        self.volume = 254
        self.bufs = [[0.0] * (2 * 44100) for _ in range(N)]

    def advance_row(self):
        for s in range(1, self.N):
            if self.dev[s]:
                self.dev[s].tick()
        vol, rpb, tempo = self.ctrl
        if self.row_counter < len(vol):
            k = self.row_counter
            if vol[k] != 0xFF:
                self.volume = vol[k]
            if rpb[k] != 0xFF:
                self.rpb = rpb[k]
            if tempo[k] != 0xFF:
                self.tempo = tempo[k]
            self.spr = 2646000 // (self.tempo * self.rpb)
        self.row_counter += 1
        self.left = self.spr

    def render_block(self, frames):
        n2 = 2 * frames
        has = [False] * self.N
        for buf in self.bufs:
            for i in range(n2):
                buf[i] = 0.0
        for k in range(self.N - 1):
            s = self.order[k]
            t = self.types[s]
            d = self.dev[s]
            if d is None:
                continue
            if t in INSTRUMENTS:
                go = self.rs[s] <= self.row_counter <= self.re[s] or has[s]
            elif t in ALWAYS:
                go = True
            else:
                go = has[s]
            if not go:
                continue
            if d.render(self.bufs[s], frames, 1.0):
                src = self.bufs[s]
                for (a, dst, g) in self.conns:
                    if a != s:
                        continue
                    db = self.bufs[dst]
                    for i in range(n2):
                        db[i] = f32(db[i] + f32(src[i] * g))
                    has[dst] = True
        return self.bufs[0][:n2]

    def render(self, frames, block=44100):
        out = []
        remaining = frames
        while remaining > 0:
            if self.left == 0:
                self.advance_row()
            n = min(self.left, block, remaining)
            out.extend(self.render_block(n))
            self.left -= n
            remaining -= n
        return out


def main(argv):
    import argparse
    ap = argparse.ArgumentParser()
    ap.add_argument('song')
    ap.add_argument('frames', type=int)
    ap.add_argument('--block', type=int, default=44100)
    ap.add_argument('-o', '--output', required=True)
    a = ap.parse_args(argv)
    with open(a.song, 'rb') as fh:
        blob = fh.read()
    out = Renderer(blob).render(a.frames, a.block)
    with open(a.output, 'wb') as fh:
        fh.write(struct.pack('<%df' % len(out), *out))


if __name__ == '__main__':
    main(sys.argv[1:])

#!/usr/bin/env python3
"""Prints the expected values of the library's fractal noise for its test.

An independent rendering of the classic gradient noise: the generator is
the C runtime's linear congruential one, seeded as the test seeds it, and
the tables are drawn in the same pass (one-, two- and three-dimensional
gradients, then the shuffle of the permutation), in double precision but for the coordinates, held as single-precision floats.
"""

import struct

SEED = 20260
B = 256
N = 4096


class Generator:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF


def c_mod(a, b):
    r = abs(a) % b
    return -r if a < 0 else r


def build_tables(gen):
    p = list(range(B))
    g1 = []
    for _ in range(B):
        g1.append((c_mod(gen.next(), B + B) - B) / B)
        for _ in range(2 + 3):  # the two- and three-dimensional gradients
            gen.next()
    for i in range(B - 1, 0, -1):
        j = c_mod(gen.next(), B)
        p[i], p[j] = p[j], p[i]
    return p + p[:2], g1 + g1[:2]


def f32(value):
    """The nearest single-precision float, as the engine holds coordinates."""
    return struct.unpack("f", struct.pack("f", value))[0]


def s_curve(t):
    return t * t * (3.0 - 2.0 * t)


def noise1(p, g1, x):
    t = f32(x + N)
    it = int(t)
    b0 = it & (B - 1)
    b1 = (b0 + 1) & (B - 1)
    r0 = t - it
    r1 = r0 - 1.0
    u = r0 * g1[p[b0]]
    v = r1 * g1[p[b1]]
    return u + s_curve(r0) * (v - u)


def fractal(p, g1, x, alpha, beta, n):
    total, scale = 0.0, 1.0
    for _ in range(n):
        total += noise1(p, g1, x) / scale
        scale *= alpha
        x = f32(x * beta)
    return total


CASES = [
    (0.0, 2.0, 2.0, 4), (0.25, 2.0, 2.0, 4), (0.5, 2.0, 2.0, 4), (1.0 / 3.0, 2.0, 2.0, 4),
    (0.75, 2.0, 2.0, 1), (1.5, 1.5, 3.0, 3), (7.125, 2.0, 2.0, 6), (-2.6, 2.0, 2.0, 4),
    (100.3, 3.0, 1.7, 2), (0.9, 2.0, 2.0, 0),
]

if __name__ == "__main__":
    p, g1 = build_tables(Generator(SEED))
    for x, alpha, beta, n in CASES:
        x = f32(x)
        values = (x, alpha, beta, fractal(p, g1, x, alpha, beta, n))
        x, alpha, beta, expected = ("%.9ef" % v for v in values)
        print("    {%s, %s, %s, %d, %s}," % (x, alpha, beta, n, expected))

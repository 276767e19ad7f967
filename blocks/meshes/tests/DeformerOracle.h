#pragma once
// numpy references of the deformers, written from their formulas alone:
// the frame of each axis from the rotation's own rows, the twist, taper,
// stretch and bend of the working coordinates, and a gradient noise built
// from the generator's sequence after a known seed.

#include "platform/testing/PythonOracle.h"

// Input: the vertex count, the vertices, the case count, then per case a
// kind, an axis and five numbers. Output: the deformed vertices of each case.
inline const char *kNumpyAxisDeformers = R"PY(
import sys
import numpy as np
words = sys.stdin.read().split()
at = 0
def take():
    global at
    at += 1
    return words[at - 1]
n = int(take())
v = np.array([[float(take()) for _ in range(3)] for _ in range(n)])
lo, hi = v.min(axis=0), v.max(axis=0)
def rot(axis, a):
    x, y, z = np.array(axis, float) / np.linalg.norm(axis)
    c, s = np.cos(a), np.sin(a)
    return np.array([[x*x + (1-x*x)*c, x*y*(1-c) - z*s, x*z*(1-c) + y*s],
                     [x*y*(1-c) + z*s, y*y + (1-y*y)*c, y*z*(1-c) - x*s],
                     [x*z*(1-c) - y*s, y*z*(1-c) + x*s, z*z + (1-z*z)*c]])
q = np.pi / 2
turns = {'twist': [((0, 1, 0), -q), ((1, 0, 0), q)],
         'taper': [((0, 1, 0), -q), ((1, 0, 0), -q)],
         'stretch': [((0, 1, 0), -q), ((1, 0, 0), -q)],
         'bend': [((0, 1, 0), -q), ((0, 0, 1), -q)]}
for _ in range(int(take())):
    kind = take()
    axis = [float(take()) for _ in range(3)]
    a0, a1, a2, a3, a4 = [float(take()) for _ in range(5)]
    k = next(i for i in range(3) if axis[i] != 0)
    m = np.eye(3) if k == 2 else rot(*turns[kind][k])
    h = hi[k] - lo[k]
    if kind == 'bend' and a1 != 0:
        m = m @ rot((0, 0, 1), a1)
    p = v @ m
    x, y, z = p[:, 0].copy(), p[:, 1].copy(), p[:, 2].copy()
    if kind == 'twist':
        if a1 == 0:
            th = z * a0 / h
        else:
            b = np.clip(1 - (a1 + 100) * 0.005, 0.00001, 0.99999)
            t = z / h
            th = a0 * np.abs(t) ** (np.log(b) / np.log(0.5)) * np.where(t < 0, -1, 1)
        p[:, 0] = x * np.cos(th) + y * np.sin(th)
        p[:, 1] = y * np.cos(th) - x * np.sin(th)
    elif kind == 'taper':
        l = -z / h
        if a2:
            l = np.abs(l)
        f = 1 + l * ((1 - l) * a1 + a0)
        if a3:
            p[:, 0] *= f
        if a4:
            p[:, 1] *= f
    elif kind == 'stretch':
        amp = 1 + a1 if a1 >= 0 else 1 / (1 - a1)
        u, c = (1 + a0, 1 / (1 + amp * a0)) if a0 >= 0 else (1 / (1 - a0), 1 - amp * a0)
        t = (z - lo[k]) / h
        f = 1 + 4 * (1 - c) * t * (t - 1)
        p[:, 0] *= f
        p[:, 1] *= f
        p[:, 2] *= u
    else:
        r = h / (a0 * 0.5)
        th = y / r
        p[:, 0] = r - (r - x) * np.cos(th)
        p[:, 1] = (r - x) * np.sin(th)
    print(' '.join('%.9g' % c for c in (p @ np.linalg.inv(m)).ravel()))
)PY";

// Input: the seed the generator was given, the vertex count, the vertices,
// then the noise's seed (already scaled), scale and amplitudes. Output:
// the displaced vertices.
inline const char *kNumpyNoise = R"PY(
import sys
import numpy as np
words = sys.stdin.read().split()
state = int(words[0])
def draw():
    global state
    state = (state * 214013 + 2531011) & 0xFFFFFFFF
    return (state >> 16) & 0x7FFF
perm = list(range(256))
grad = np.zeros((514, 3))
for i in range(256):
    for k in range(3):
        grad[i, k] = ((draw() % 512) - 256) / 256.0
    length = np.linalg.norm(grad[i])
    if length:
        grad[i] /= length
for i in range(255, 0, -1):
    j = draw() % 256
    perm[i], perm[j] = perm[j], perm[i]
perm = perm + perm[:258]
grad[256:] = grad[:258]
f = np.float32
def split(value):
    t = f(value) + f(4096)
    whole = int(t)
    low = whole & 255
    near = float(t - f(whole))
    return low, (low + 1) & 255, near, near - 1
def weight(t):
    return t * t * (3 - 2 * t)
def noise(px, py, pz):
    x0, x1, rx0, rx1 = split(px)
    y0, y1, ry0, ry1 = split(py)
    z0, z1, rz0, rz1 = split(pz)
    i, j = perm[x0], perm[x1]
    corners = {(0, 0): perm[i + y0], (1, 0): perm[j + y0], (0, 1): perm[i + y1], (1, 1): perm[j + y1]}
    sx, sy, sz = weight(rx0), weight(ry0), weight(rz0)
    rx, ry = (rx0, rx1), (ry0, ry1)
    def plane(zc, rz):
        def dot(cx, cy):
            g = grad[corners[(cx, cy)] + zc]
            return rx[cx] * g[0] + ry[cy] * g[1] + rz * g[2]
        a = dot(0, 0) + sx * (dot(1, 0) - dot(0, 0))
        b = dot(0, 1) + sx * (dot(1, 1) - dot(0, 1))
        return a + sy * (b - a)
    c, d = plane(z0, rz0), plane(z1, rz1)
    return c + sz * (d - c)
n = int(words[1])
v = np.array(words[2:2 + 3 * n], dtype=np.float32).reshape(n, 3)
sigma, scale, ax, ay, az = [f(w) for w in words[2 + 3 * n:7 + 3 * n]]
out = []
for x, y, z in v:
    X, Y, Z = x * scale + f(0.5), y * scale + f(0.5), z * scale + f(0.5)
    out += [x + ax * noise(Y, Z, sigma), y + ay * noise(X, Z, sigma), z + az * noise(X, Y, sigma)]
print(' '.join('%.9g' % c for c in out))
)PY";

#!/usr/bin/python3
"""Generates data/matrices.txt: random cases of the matrix arithmetic with
their results computed by numpy. Each case is a block of lines:

  product  ax ay bx by / A (row by row) / B / A x B
  outer    n m / a / b / the outer product a b^T
  inverse  kind n / A / the inverse / the determinant of the inverse
  singular kind n / A

kind is upper, lower, spd or symmetric; a singular case expects the result
0 and a zero inverse. Each matrix or vector is one line, row by row."""

import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
rng = np.random.default_rng(20261213)


def line(values):
    return " ".join(repr(float(v)) for v in np.ravel(values)) + "\n"


def main():
    out = []
    for _ in range(6):
        ay, ax = rng.integers(1, 6, size=2)
        bx = rng.integers(1, 6)
        a = rng.uniform(-5, 5, size=(ay, ax))
        b = rng.uniform(-5, 5, size=(ax, bx))
        out += ["product %d %d %d %d\n" % (ax, ay, bx, ax), line(a), line(b), line(a @ b)]
    for _ in range(3):
        n, m = rng.integers(1, 6, size=2)
        a = rng.uniform(-3, 3, size=n)
        b = rng.uniform(-3, 3, size=m)
        out += ["outer %d %d\n" % (n, m), line(a), line(b), line(np.outer(a, b))]
    for n in (1, 2, 4, 7):
        m = np.triu(rng.uniform(-4, 4, size=(n, n)))
        m[np.diag_indices(n)] = rng.uniform(1, 4, size=n) * rng.choice([-1, 1], size=n)
        inv = np.linalg.inv(m)
        out += ["inverse upper %d\n" % n, line(m), line(inv), line([np.linalg.det(inv)])]
        low = m.T.copy()
        inv = np.linalg.inv(low)
        out += ["inverse lower %d\n" % n, line(low), line(inv), line([np.linalg.det(inv)])]
    for n in (2, 3, 5, 8):
        b = rng.uniform(-2, 2, size=(n, n))
        spd = b @ b.T + n * np.eye(n)
        inv = np.linalg.inv(spd)
        out += ["inverse spd %d\n" % n, line(spd), line(inv), line([np.linalg.det(inv)])]
    for n in (2, 4, 6):
        # rank n - 1: symmetric positive semi-definite and singular
        b = rng.uniform(-2, 2, size=(n, n - 1))
        s = b @ b.T
        assert abs(np.linalg.det(s)) < 1e-9
        out += ["singular symmetric %d\n" % n, line(s)]
    out += ["singular symmetric 2\n", line(np.array([[1.0, 2.0], [2.0, 4.0]]))]
    m = np.triu(rng.uniform(-4, 4, size=(3, 3)))
    m[1, 1] = 0.0
    out += ["singular upper 3\n", line(m)]
    with open(os.path.join(HERE, "data", "matrices.txt"), "w") as f:
        f.writelines(out)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Independent double-precision forward pass of a trained network's shape.

Generates the same random network and input images as LearnedNetTest.cpp
(one 32-bit linear congruential sequence), runs the four layers in double
precision with numpy and writes every output to data/net_reference.txt, which
the test compares against the library's single-precision pass.

Run from anywhere: python3 varnok/tests/net_reference.py
"""
import os

import numpy as np

SEED = 20240611
IMAGE_SEED = 7
OUTPUTS = 10
IMAGES = 4


class NetRandom:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state

    def weight(self, shift):
        return (((self.next() >> 8) % 2001) - 1000) / float(1 << shift)


def random_net(n, seed):
    r = NetRandom(seed)
    l1 = np.array([r.weight(12) for _ in range(156)])
    l2 = np.array([r.weight(12) for _ in range(7550)])
    l3 = np.array([r.weight(14) for _ in range(100 * 1251)])
    l4 = np.array([r.weight(12) for _ in range(101 * n)])
    return (l1[:150].reshape(6, 1, 5, 5), l1[150:],
            l2[:7500].reshape(50, 6, 5, 5), l2[7500:],
            l3.reshape(100, 1251), l4.reshape(n, 101))


def images(seed):
    """Image 0: random grey; 1: random black and white; 2: all white; 3: a
    black bar. Samples indexed [x, y]."""
    r = NetRandom(seed)
    grey = np.array([[r.next() >> 24 for _ in range(29)] for _ in range(29)], dtype=float)
    bw = np.array([[255.0 if (r.next() >> 31) else 0.0 for _ in range(29)] for _ in range(29)])
    white = np.full((29, 29), 255.0)
    bar = np.full((29, 29), 255.0)
    bar[12:17, 3:26] = 0.0  # columns 12 to 16, rows 3 to 25
    return [grey, bw, white, bar]


def forward(net, samples):
    w1, b1, w2, b2, l3, l4 = net
    inp = 1.0 - samples / 128.0
    out1 = np.zeros((6, 13, 13))
    for m in range(6):
        s = np.zeros((13, 13))
        for kx in range(5):
            for ky in range(5):
                s += w1[m, 0, kx, ky] * inp[kx:kx + 25:2, ky:ky + 25:2]
        out1[m] = np.tanh(s + b1[m])
    out2 = np.zeros((50, 5, 5))
    for m in range(50):
        s = np.zeros((5, 5))
        for p in range(6):
            for kx in range(5):
                for ky in range(5):
                    s += w2[m, p, kx, ky] * out1[p, kx:kx + 9:2, ky:ky + 9:2]
        out2[m] = np.tanh(s + b2[m])
    out3 = np.tanh(l3[:, :1250] @ out2.reshape(1250) + l3[:, 1250])
    return np.tanh(l4[:, :100] @ out3 + l4[:, 100])


def main():
    net = random_net(OUTPUTS, SEED)
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "data", "net_reference.txt"), "w") as out:
        out.write("# seed %d, image seed %d, %d outputs; one image per line\n" % (SEED, IMAGE_SEED, OUTPUTS))
        for samples in images(IMAGE_SEED)[:IMAGES]:
            out.write(" ".join("%.12e" % v for v in forward(net, samples)) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Trains the networks on the samples of regenerate.py and writes their
weight files.

    train.py WORKDIR NETWORK... [--seed S] [--epochs E] [--draws D] [--turn T]

Every network has the one fixed shape the library runs: a 29 x 29 input,
six 13 x 13 maps of 5 x 5 kernels, fifty 5 x 5 maps of 5 x 5 kernels over
all six, 100 neurons, N outputs, each layer followed by the plain hyperbolic
tangent and no pooling (both convolutions step by 2). The images are fed
transposed (x as the first axis), so that the kernels and the neurons come
out in the library's order (column outer, row inner) without reordering.
With --turn T every training window is turned about its centre by an angle
of its own within +-T degrees before it is shown (the character network's,
whose text pages are never turned); without it the windows are shown as
they were cut. The thread count (TRAIN_THREADS, default 3) changes the
trained weights: a network is made again only on the thread count it was
trained with.

For each network it writes weights/<network> (the weight file: the header
that names the network and its number of outputs, then the four layers) and
records in WORKDIR/results/<network>.json the held-out accuracies, clean and
scan-like, as the library's own forward pass (varnok_samples outputs)
computes them on the same samples, and the largest difference between the
trainer's and the library's outputs.
"""
import argparse
import glob
import hashlib
import json
import os
import struct
import subprocess
import sys

import numpy as np
import torch
from torch import nn

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import samples  # noqa: E402
from regenerate import TOOL  # noqa: E402

torch.set_num_threads(int(os.environ.get("TRAIN_THREADS", "3")))


class Net(nn.Module):
    def __init__(self, n):
        super().__init__()
        self.c1 = nn.Conv2d(1, 6, 5, stride=2)
        self.c2 = nn.Conv2d(6, 50, 5, stride=2)
        self.f3 = nn.Linear(1250, 100)
        self.f4 = nn.Linear(100, n)

    def forward(self, x):
        x = torch.tanh(self.c1(x))
        x = torch.tanh(self.c2(x))
        x = torch.tanh(self.f3(x.flatten(1)))
        return torch.tanh(self.f4(x))


def inputs(images):
    """Samples (n, 29 rows, 29 columns) of grey 0..255 as the network's input:
    1 - p / 128, transposed to (n, 1, x, y)."""
    x = images.astype(np.float32) * np.float32(-0.0078125) + np.float32(1.0)
    return torch.from_numpy(np.ascontiguousarray(x.transpose(0, 2, 1)[:, None]))


def weight_array(net, n):
    """The four layers in the library's layout (headers as floats)."""
    parts = []
    w1 = net.c1.weight.detach().numpy()  # (6, 1, 5 kx, 5 ky)
    parts += [np.array([6, 13, 13, 5, 5, 1, 29, 29, 0], np.float32), w1.ravel(), net.c1.bias.detach().numpy()]
    w2 = net.c2.weight.detach().numpy()
    parts += [np.array([50, 5, 5, 5, 5, 6, 13, 13, 0], np.float32), w2.ravel(), net.c2.bias.detach().numpy()]
    for layer, m in ((net.f3, 1250), (net.f4, 100)):
        w = layer.weight.detach().numpy()
        b = layer.bias.detach().numpy()
        parts += [np.array([w.shape[0], m, 0], np.float32), np.hstack([w, b[:, None]]).ravel()]
    a = np.concatenate([p.astype(np.float32).ravel() for p in parts])
    assert a.size == 132830 + 101 * n, a.size
    return a


def weight_file(name, n, array):
    head = b"VNWF" + name.encode().ljust(32, b"\0") + struct.pack("<II", n, array.size)
    return head + array.astype("<f4").tobytes()


def load(work, split, name):
    """The samples of a split for a network, from the engraved pages and the
    text pages together."""
    paths = sorted(glob.glob(os.path.join(work, "samples", "%s-%s.npz" % (split, name))) +
                   glob.glob(os.path.join(work, "samples", "%s-%s-*.npz" % (split, name))))
    xs, ys = [np.zeros((0, 29, 29), np.uint8)], [np.zeros(0, np.int64)]
    for path in paths:
        d = np.load(path)
        xs.append(d["x"])
        ys.append(d["y"])
    return np.concatenate(xs), np.concatenate(ys)


def library_outputs(weights_path, name, n, images, work):
    raw = os.path.join(work, "results", name + ".check.raw")
    images.astype(np.uint8).tofile(raw)
    out = subprocess.run([TOOL, "outputs", weights_path, name, str(n), raw], check=True, capture_output=True,
                         text=True).stdout
    os.remove(raw)
    return np.array([[float(v) for v in line.split()] for line in out.splitlines()], np.float32).reshape(-1, n)


def size_as_one_accuracy(name, outputs, labels):
    """For the character network, the accuracy with the characters that
    differ only in size counted as one (text.SIZE_ONLY); nothing for the
    other networks."""
    if name != "all":
        return {}
    import text  # the text pages' module: its fonts and tables, no pages drawn
    right = text.size_as_one(outputs.argmax(1)) == text.size_as_one(labels)
    return {"accuracy_size_as_one": float(right.mean())}


# A white pixel as the network's input (grey 255): what a turned window
# shows where it takes in ground from outside the window.
WHITE = 1.0 - 255 / 128


def turned(x, degrees):
    """The windows x (n, 1, 29, 29) each turned about its centre by its own
    random angle within +-degrees (bilinear, white outside the window), as a
    page scanned a little turned shows its characters. The angles are drawn
    from torch's seeded generator."""
    a = (torch.rand(x.shape[0]) * 2 - 1) * degrees * np.pi / 180
    cos, sin = torch.cos(a), torch.sin(a)
    theta = torch.zeros(x.shape[0], 2, 3)
    theta[:, 0, 0], theta[:, 0, 1], theta[:, 1, 0], theta[:, 1, 1] = cos, -sin, sin, cos
    grid = nn.functional.affine_grid(theta, list(x.shape), align_corners=False)
    return nn.functional.grid_sample(x - WHITE, grid, mode="bilinear", padding_mode="zeros",
                                     align_corners=False) + WHITE


def train(work, name, seed, epochs, outdir, draws=0, turn=0.0):
    n = len(samples.NETWORKS[name])
    torch.manual_seed(seed)
    rng = np.random.default_rng(seed)
    x, y = load(work, "train", name)
    # A twentieth of the training samples picks the best epoch.
    order = rng.permutation(len(y))
    val = order[: len(y) // 20]
    tr = order[len(y) // 20:]
    xt, yt = inputs(x[tr]), torch.from_numpy(y[tr])
    xv, yv = inputs(x[val]), torch.from_numpy(y[val])
    counts = np.bincount(y[tr], minlength=n).astype(np.float64)
    # Every class drawn about equally often (a class without samples never),
    # but the reject output of a network that has one at least a third of the
    # time: the rejects are many shapes, each class one.
    share = np.full(n, 1.0 / n)
    if samples.NETWORKS[name][-1] == 171:
        share[-1] = max(share[-1], 1.0 / 3)
        share[:-1] = (1 - share[-1]) / (n - 1)
    weights = np.where(counts[y[tr]] > 0, share[y[tr]] / np.maximum(counts[y[tr]], 1), 0.0)
    # Draws an epoch: the training samples' count, within 12,000 to 20,000,
    # unless given.
    draws = draws or max(12000, min(20000, len(tr)))
    sampler = torch.utils.data.WeightedRandomSampler(torch.from_numpy(weights), draws, replacement=True,
                                                     generator=torch.Generator().manual_seed(seed))
    net = Net(n)
    opt = torch.optim.Adam(net.parameters(), lr=2e-3)
    sched = torch.optim.lr_scheduler.CosineAnnealingLR(opt, epochs)
    loss_fn = nn.CrossEntropyLoss()
    best = (-1.0, None)
    for epoch in range(epochs):
        net.train()
        idx = torch.tensor(list(sampler))
        for i in range(0, len(idx), 128):
            b = idx[i:i + 128]
            opt.zero_grad()
            xb = xt[b]
            if turn > 0:
                # Drawn only when turning, so that a network trained
                # without it draws exactly what it drew before.
                xb = turned(xb, turn)
            loss = loss_fn(net(xb) * 4.0, yt[b])
            loss.backward()
            opt.step()
        sched.step()
        net.eval()
        with torch.no_grad():
            pred = net(xv).argmax(1)
        # Accuracy averaged over the classes, so that a rare class counts.
        acc = np.mean([(pred[yv == k] == k).float().mean().item() for k in range(n) if (yv == k).any()])
        print("%s epoch %d balanced validation accuracy %.4f" % (name, epoch, acc), flush=True)
        if acc >= best[0]:
            best = (acc, {k: v.clone() for k, v in net.state_dict().items()})
    net.load_state_dict(best[1])
    net.eval()
    array = weight_array(net, n)
    path = os.path.join(outdir, name)
    data = weight_file(name, n, array)
    with open(path, "wb") as f:
        f.write(data)
    result = {"network": name, "outputs": n, "seed": seed, "epochs": epochs, "draws": draws, "turn": turn,
              "threads": torch.get_num_threads(), "floats": int(array.size),
              "bytes": len(data),
              "sha256": hashlib.sha256(data).hexdigest(), "train_samples": int(len(y)),
              "train_counts": np.bincount(y, minlength=n).tolist()}
    for split in ("heldout-clean", "heldout-scan"):
        hx, hy = load(work, split, name)
        if len(hy) == 0:
            continue
        with torch.no_grad():
            mine = net(inputs(hx)).numpy()
        lib = library_outputs(path, name, n, hx, work)
        result[split] = {"samples": int(len(hy)), "counts": np.bincount(hy, minlength=n).tolist(),
                         "accuracy": float((lib.argmax(1) == hy).mean()),
                         "trainer_accuracy": float((mine.argmax(1) == hy).mean()),
                         "max_output_difference": float(np.abs(mine - lib).max())}
        result[split].update(size_as_one_accuracy(name, lib, hy))
    with open(os.path.join(work, "results", name + ".json"), "w") as f:
        json.dump(result, f, indent=1)
    print(json.dumps({k: v for k, v in result.items() if k.startswith("heldout")}), flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("workdir")
    ap.add_argument("networks", nargs="+")
    ap.add_argument("--seed", type=int, default=68)
    ap.add_argument("--epochs", type=int, default=12)
    ap.add_argument("--draws", type=int, default=0, help="samples drawn an epoch (default: as many as there are, "
                    "within 12,000 to 20,000)")
    ap.add_argument("--turn", type=float, default=0.0,
                    help="turn every training window by a random angle within +-T degrees (default: none)")
    ap.add_argument("--out", default=os.path.join(HERE, "weights"))
    a = ap.parse_args()
    os.makedirs(os.path.join(a.workdir, "results"), exist_ok=True)
    os.makedirs(a.out, exist_ok=True)
    for name in a.networks:
        train(os.path.abspath(a.workdir), name, a.seed, a.epochs, a.out, a.draws, a.turn)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Measures the text engine on rendered text lines that training never saw:
faces of fonts-urw-base35, which make_tables.py leaves out of training,
sizes of 8 to 24 points at 300 dpi (training draws none of these pixel
sizes), and lines of words drawn with a seed from the word list below.
Each line is read as the page's text stage reads it (`ocr_samples lines`:
document area, blobs, the engine, lines and words) and scored per
character.

    measure_text_lines.py OCR_SAMPLES WORKDIR [SVM.tab LIMITS.tab]
    measure_text_lines.py --fixture

The second form writes the tests' held-out lines instead
(recognition/ocr/tests/data/heldout-lines.pbm and .txt): the first clean
line of each face at 10 points.

Prints a table per face and size of the characters read right, clean and
scan-like (blur with a low or a high threshold, grey noise, a rotation of up
to 1 degree), the most frequent confusions, the errors by kind (a character
read as another, read as a rejection mark, lost, or a piece too many), and
the classifier's share: every character of the lines drawn alone in the
same face, size and variant and read by the classification stage
(`ocr_samples classify`), its capital or small form and l, 1 and I counted
right (the line stage decides those by height and by the word); and the
errors stage by stage (`ocr_samples stages`): the blob stage's by kind, and
what the line stage and the word stage mend or spoil. A character is right when
the line's text without spaces, aligned to the truth by edit distance,
holds it; the figure is 1 - distance / length."""

import os
import random
import subprocess
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
URW = "/usr/share/fonts/opentype/urw-base35/"
# Faces of fonts-urw-base35, which make_tables.py leaves out of training.
FACES = ["NimbusRoman-Regular", "NimbusRoman-Italic", "NimbusRoman-Bold", "NimbusSans-Regular", "NimbusSans-Italic",
         "NimbusSans-Bold", "C059-Roman", "C059-Italic", "C059-Bold", "URWGothic-Book"]
POINTS = [8, 10, 12, 16, 24]
DPI = 300
SEED = 7701
LINES_PER_CELL = 10

# Words of the kind a printed score carries: titles, tempo and expression
# words, lyrics in English and German, names, numbers and marks.
WORDS = """
Andante Allegro Adagio Moderato Presto Largo Lento Vivace Grave Maestoso cantabile dolce espressivo legato
staccato sostenuto leggiero tranquillo animato con moto molto poco piu meno assai sempre subito rit. rall.
accel. cresc. dim. a tempo Fine Coda Trio Menuet Sonata Rondo Etude Prelude Fugue Waltz March Hymn Song Suite
Symphony Concerto Overture Nocturne Ballade Scherzo Variations Theme Part Book Op. No. Vol. Ped. Solo Tutti
Piano Violin Viola Cello Flute Oboe Clarinet Horn Trumpet Voice Soprano Alto Tenor Bass Organ Guitar Harp Drums
the and of to in for with from by over under night day light heart home love sing praise glory joy peace morning
evening river mountain valley field garden winter summer spring autumn star moon sun sky sea shore bells
children people father mother brother sister friend shepherd king queen angels hills forest little great
holy silent gently softly slowly quickly rising falling wait walk run come go stay hear see know think dream
Words Music by arranged traditional anonymous Brown Smith Miller Taylor Wilson Clark Young Hughes Parker Lewis
Mary John James Anna Thomas Paul Peter Clara Robert Johann Franz Felix Henry Grace Emily
und der die das ein eine mit auf aus bei zum zur nicht ist sind wir ihr sie Herz Licht Nacht Morgen Abend
Freude Liebe Himmel Erde Wald Feld Lied Stimme singen klingen leise froh still heute immer wieder
1 2 3 4 5 6 7 8 9 10 12 14 16 20 24 27 32 48 64 100 1st 2nd 3rd (1) (2) (fine) 1. 2. 3. 4. I. II. III. IV.
Dal D.C. D.S. al & - ! ? ; : / % = 'tis o'er e'en ev'ry
""".split()


def faces():
    return [(f, URW + f + ".otf") for f in FACES if os.path.exists(URW + f + ".otf")]


def line_text(rng):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 6)))


def render(font_path, pixels, text, rng, variant):
    """The line as a bool array (True = ink), its height three times the
    font's size."""
    font = ImageFont.truetype(font_path, pixels)
    width = int(font.getlength(text)) + 2 * pixels
    canvas = Image.new("L", (width, 3 * pixels), 255)
    ImageDraw.Draw(canvas).text((pixels, pixels // 2), text, font=font, fill=0)
    threshold = 128
    if variant == "rotate":
        canvas = canvas.rotate(rng.uniform(-1.0, 1.0), resample=Image.BICUBIC, fillcolor=255)
    elif variant == "thick":
        canvas = canvas.filter(ImageFilter.GaussianBlur(rng.uniform(0.6, 1.1)))
        threshold = rng.randint(175, 200)
    elif variant == "thin":
        canvas = canvas.filter(ImageFilter.GaussianBlur(rng.uniform(0.6, 1.0)))
        threshold = rng.randint(60, 85)
    elif variant == "noise":
        canvas = canvas.filter(ImageFilter.GaussianBlur(0.7))
    a = np.asarray(canvas, dtype=np.float64)
    if variant == "noise":
        a = a + np.random.default_rng(rng.randint(0, 1 << 30)).normal(0.0, 22.0, a.shape)
    return a < threshold


def write_page(strips, pbm_path, strips_path):
    width = max(s.shape[1] for s in strips)
    height = sum(s.shape[0] for s in strips)
    page = np.zeros((height, width), dtype=bool)
    rows = []
    y = 0
    for s in strips:
        page[y:y + s.shape[0], :s.shape[1]] = s
        rows.append("%d %d" % (y, y + s.shape[0]))
        y += s.shape[0]
    with open(pbm_path, "wb") as f:
        f.write(b"P4\n%d %d\n" % (width, height))
        f.write(np.packbits(page, axis=1).tobytes())
    with open(strips_path, "w") as f:
        f.write("\n".join(rows) + "\n")


def alignment(a, b):
    """Edit distance of a (read) to b (truth) and the substitutions."""
    n, m = len(a), len(b)
    d = np.zeros((n + 1, m + 1), dtype=np.int32)
    d[:, 0] = np.arange(n + 1)
    d[0, :] = np.arange(m + 1)
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            d[i, j] = min(d[i - 1, j] + 1, d[i, j - 1] + 1, d[i - 1, j - 1] + (a[i - 1] != b[j - 1]))
    subs = []
    i, j = n, m
    while i > 0 and j > 0:
        if d[i, j] == d[i - 1, j - 1] + (a[i - 1] != b[j - 1]):
            if a[i - 1] != b[j - 1]:
                subs.append((b[j - 1], a[i - 1]))
            i, j = i - 1, j - 1
        elif d[i, j] == d[i - 1, j] + 1:
            subs.append(("", a[i - 1]))
            i -= 1
        else:
            subs.append((b[j - 1], ""))
            j -= 1
    subs += [("", a[k]) for k in range(i)] + [(b[k], "") for k in range(j)]
    return int(d[n, m]), subs


# What the line stage writes for a rejected character.
REJECTION_MARKS = set("@~$^*")


def error_kinds(results):
    """Per clean / scan-like, the aligned errors by kind."""
    kinds = {}
    for _, _, variant, text, got in results:
        _, subs = alignment(got.replace(" ", ""), text.replace(" ", ""))
        for truth, read in subs:
            if truth and read:
                kind = "rejected" if read in REJECTION_MARKS else "read as another"
            elif truth:
                kind = "lost"
            else:
                kind = "a piece too many"
            key = ("clean" if variant == "clean" else "scan-like", kind)
            kinds[key] = kinds.get(key, 0) + 1
    return kinds


def classifier_share(tool, work, cells, tables):
    """The characters of the lines that the classification stage reads
    right when each is drawn alone, per clean / scan-like."""
    sys.path.insert(0, HERE)
    import make_tables
    pics, keys = [], []
    for name, pt, variant, text, _ in cells:
        path = URW + name + ".otf"
        rng = random.Random("%s %d %s" % (name, pt, text))
        for ch in text.replace(" ", ""):
            pic = make_tables.draw(path, round(pt * DPI / 72), ch, rng, variant)
            if pic is not None and pic.shape[0] < make_tables.SLOT - 4 and pic.shape[1] < make_tables.SLOT - 4:
                pics.append(pic)
                keys.append((variant == "clean", ch))
    got = make_tables.classify(tool, work, "alone", pics, tables[0], tables[1])
    same = [set("l1I")]
    share = {True: [0, 0], False: [0, 0]}
    for g, (clean, ch) in zip(got, keys):
        want = make_tables.expected(ch)
        right = g == want or g.lower() == want.lower() or any(g in s and ch in s for s in same) or \
            (ch in "0O" and g.lower() == "o")
        share[clean][0] += 1
        share[clean][1] += right
    return share


# The blob and line stages read capitals by their small letters' shapes and
# l, 1, I, 0, O alike; the word stage decides them.
FOLD = str.maketrans("1I|0O", "llloo")


def fold(text):
    return text.lower().translate(FOLD)


def print_stage_budget(stages):
    """Prints which stage costs how many characters, per variant: the errors
    of the blob stage (segmentation, the tree and re-recognition on the area;
    capitals and l, 1, I, 0, O folded) by kind, what the line stage (merging,
    joining pieces, corrections by place) mends (negative) or spoils of them,
    what its case and l, 1, I decisions cost, what the word stage costs, and
    the blob stage's most frequent confusions."""
    budget = {}
    for variant, text, blobs, characters, words in stages:
        want = text.replace(" ", "")
        b = budget.setdefault(variant, {"n": 0, "tree": 0, "rejected": 0, "pieces": 0, "lost": 0, "line": 0,
                                        "case": 0, "word": 0, "confusions": {}})
        b["n"] += len(want)
        blob_errors, subs = alignment(fold(blobs), fold(want))
        for truth, read in subs:
            if truth and read:
                b["rejected" if read == "*" else "tree"] += 1
                b["confusions"][(truth, read)] = b["confusions"].get((truth, read), 0) + 1
            else:
                b["pieces" if read else "lost"] += 1
        line_folded = alignment(fold(characters), fold(want))[0]
        line_exact = alignment(characters, want)[0]
        b["line"] += line_folded - blob_errors
        b["case"] += line_exact - line_folded
        b["word"] += alignment(words.replace(" ", ""), want)[0] - line_exact
    for variant, b in sorted(budget.items()):
        n = b["n"]
        print("%s stages (%d characters): blob stage read as another %d, rejected %d, a piece too many %d, lost %d; "
              "the line stage %+d, its case and height decisions %+d; the word stage %+d; blob stage confusions %s" %
              (variant, n, b["tree"], b["rejected"], b["pieces"], b["lost"], b["line"], b["case"], b["word"],
               sorted(b["confusions"].items(), key=lambda kv: -kv[1])[:12]))


def cells_of(rng):
    cells = []
    for name, path in faces():
        for pt in POINTS:
            pixels = round(pt * DPI / 72)
            for k in range(LINES_PER_CELL):
                variant = "clean" if k % 2 == 0 else rng.choice(["thick", "thin", "noise", "rotate"])
                text = line_text(rng)
                cells.append((name, pt, variant, text, render(path, pixels, text, rng, variant)))
    return cells


def write_fixture():
    data = os.path.join(ROOT, "recognition", "ocr", "tests", "data")
    picked = []
    for c in cells_of(random.Random(SEED)):
        if c[1] == 10 and c[2] == "clean" and not any(p[0] == c[0] and p[1] == c[1] for p in picked):
            picked.append(c)
    strips = os.path.join(data, "heldout-lines.strips")
    write_page([c[4] for c in picked], os.path.join(data, "heldout-lines.pbm"), strips)
    with open(strips) as f:
        rows = f.read().splitlines()
    os.remove(strips)
    with open(os.path.join(data, "heldout-lines.txt"), "w") as f:
        f.write("# top bottom face points text (rendered by recognition/ocr/training/measure_text_lines.py --fixture)\n")
        for r, c in zip(rows, picked):
            f.write("%s %s %d %s\n" % (r, c[0], c[1], c[3]))


def main():
    if sys.argv[1:] == ["--fixture"]:
        write_fixture()
        return
    tool, work = sys.argv[1], sys.argv[2]
    tables = sys.argv[3:5] if len(sys.argv) >= 5 else [os.path.join(ROOT, "resources", "ocr", "ocr-svm.tab"),
                                                       os.path.join(ROOT, "resources", "ocr", "ocr-svm-limits.tab")]
    os.makedirs(work, exist_ok=True)
    cells = cells_of(random.Random(SEED))
    jobs = []
    for i, (name, pt) in enumerate(sorted({(c[0], c[1]) for c in cells})):
        part = [c for c in cells if c[0] == name and c[1] == pt]
        pbm = os.path.join(work, "lines-%03d.pbm" % i)
        strips = os.path.join(work, "lines-%03d.strips" % i)
        write_page([c[4] for c in part], pbm, strips)
        jobs.append((part, [tool, "stages"] + tables + [pbm, strips]))
    results = []
    stages = []
    for i in range(0, len(jobs), 3):
        procs = [(part, subprocess.Popen(cmd, stdout=subprocess.PIPE)) for part, cmd in jobs[i:i + 3]]
        for part, p in procs:
            out, _ = p.communicate()
            if p.returncode != 0:
                raise RuntimeError("the sample reader failed")
            got = [g.split("\t") for g in out.decode("latin-1").splitlines()]
            for c, g in zip(part, got):
                results.append((c[0], c[1], c[2], c[3], g[-1]))
                stages.append((c[2], c[3], g[0], g[1], g[-1]) if len(g) == 3 else (c[2], c[3], "", "", g[-1]))
    table = {}
    confusions = {}
    for name, pt, variant, text, got in results:
        want = text.replace(" ", "")
        dist, subs = alignment(got.replace(" ", ""), want)
        key = (name, pt, variant == "clean")
        t = table.setdefault(key, [0, 0])
        t[0] += len(want)
        t[1] += dist
        for s in subs:
            confusions[s] = confusions.get(s, 0) + 1
    print("| face | " + " | ".join("%d pt" % p for p in POINTS) + " |")
    print("|---|" + "---|" * len(POINTS))
    total = {True: [0, 0], False: [0, 0]}
    for name, _ in faces():
        row = []
        for pt in POINTS:
            cell = []
            for clean in (True, False):
                n, e = table.get((name, pt, clean), [0, 0])
                total[clean][0] += n
                total[clean][1] += e
                cell.append("%.1f" % (100.0 * (1 - e / n)) if n else "-")
            row.append(" / ".join(cell))
        print("| %s | %s |" % (name, " | ".join(row)))
    for clean in (True, False):
        n, e = total[clean]
        print("%s: %d characters, %.2f %% right" % ("clean" if clean else "scan-like", n, 100.0 * (1 - e / n)))
    by_variant = {}
    for name, pt, variant, text, got in results:
        want = text.replace(" ", "")
        v = by_variant.setdefault(variant, [0, 0])
        v[0] += len(want)
        v[1] += alignment(got.replace(" ", ""), want)[0]
    print("by variant:", ", ".join("%s %.2f %%" % (k, 100.0 * (1 - e / n)) for k, (n, e) in sorted(by_variant.items())))
    n = total[True][0] + total[False][0]
    e = total[True][1] + total[False][1]
    print("all: %d characters, %.2f %% right" % (n, 100.0 * (1 - e / n)))
    print("most frequent confusions (truth -> read):",
          sorted(confusions.items(), key=lambda kv: -kv[1])[:30])
    kinds = error_kinds(results)
    for variant in ("clean", "scan-like"):
        n = total[variant == "clean"][0]
        print("%s errors by kind:" % variant, ", ".join(
            "%s %d (%.2f %% of the characters)" % (k, c, 100.0 * c / n)
            for (v, k), c in sorted(kinds.items(), key=lambda kv: -kv[1]) if v == variant))
    print_stage_budget(stages)
    share = classifier_share(tool, work, cells, tables)
    for clean in (True, False):
        n, r = share[clean]
        print("%s: the classifier alone reads %.2f %% of the lines' characters drawn one by one"
              % ("clean" if clean else "scan-like", 100.0 * r / n))
    if os.environ.get("SHOW_LINES"):
        for r in results:
            if r[3] != r[4]:
                print(r[0], r[1], r[2], repr(r[3]), "->", repr(r[4]))


if __name__ == "__main__":
    main()

// Accidentals found in front of drawn noteheads on a stave of height 80
// (line distance 20): each kind alone, pairs that make one accidental,
// chords whose accidentals compete, and the overlap measure that settles them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/symbols/tests/DrawnPage.h"

namespace {

constexpr int kH = 80, kA = 2 * kH / 5;

StaveDescr MakeStave() {
  StaveDescr s{};
  s.w[StaveDescr::kSpacing] = 20;
  s.w[StaveDescr::kLineThickness] = 3;
  s.w[StaveDescr::kCutCount] = 1;
  s.cut[0].x = 10;
  s.cut[0].lineCount = 5;
  for (int k = 0; k < 5; ++k) s.cut[0].y[k] = 160 + 20 * k;
  return s;
}

// The staff step of a row: 128 the bottom line (row 240), 10 rows a step.
int Step(int yc) { return 128 + (240 - yc) / 10; }

void Sharp(InkPage& p, int x, int yc) {
  p.Fill(x + 5, yc - kA + 4, x + 8, yc + kA);
  p.Fill(x + 14, yc - kA, x + 17, yc + kA - 4);
  p.Slant(x, yc - 10 + 3, x + 21, yc - 10 - 3, 7);
  p.Slant(x, yc + 10 + 3 - 6, x + 21, yc + 10 - 3 - 6, 7);
}

void Natural(InkPage& p, int x, int yc) {
  p.Fill(x + 3, yc - kA, x + 6, yc + 14);
  p.Fill(x + 16, yc - 14, x + 19, yc + kA);
  p.Slant(x + 3, yc - 10 + 2, x + 18, yc - 10 - 2, 7);
  p.Slant(x + 3, yc + 10 + 2 - 6, x + 18, yc + 10 - 2 - 6, 7);
}

// A flat: its stem from well above, and a bowl whose right side is the
// heavy part, falling to the stem's foot.
void Flat(InkPage& p, int x, int yc) {
  p.Fill(x, yc - 45, x + 3, yc + 14);
  for (int y = 0; y < 22; ++y) {
    const int outer = y < 3 ? 10 + 2 * y : y < 9 ? 16 : std::max(3, 16 - (y - 8));
    p.Fill(x + 3, yc - 8 + y, x + outer, yc - 8 + y + 1);
    if (y > 3 && y < 16) p.Fill(x + 4, yc - 8 + y, std::max(x + 4, x + outer - 5), yc - 8 + y + 1, false);
  }
}

void DoubleSharp(InkPage& p, int x, int yc) {
  p.Slant(x, yc - 8, x + 15, yc + 3, 6);
  p.Slant(x, yc + 3, x + 15, yc - 8, 6);
  for (int cx : {x, x + 12})
    for (int cy : {yc - 9, yc + 5}) p.Fill(cx, cy, cx + 5, cy + 5);
}

void Head(InkPage& p, int x, int yc) { p.Ellipse(x, yc - 9, 24, 18); }

// The noteheads (left edge 126, 24 wide, 18 tall) at the rows given, each
// with its staff step; the accidentals found, their codes and boxes.
struct Found {
  int result;
  std::vector<unsigned long> codes;
  std::vector<QZRECT> boxes;
};

Found Search(const std::function<void(InkPage&)>& draw, const std::vector<int>& rows) {
  InkPage page(400, 400);
  draw(page);
  for (int yc : rows) Head(page, 126, yc);
  CRecogRoutines rr;
  EXPECT_TRUE(page.LoadImageOnly(rr));
  const StaveDescr s = MakeStave();
  std::vector<int16_t> proj(2000);
  Found f;
  f.codes.resize(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    f.boxes.push_back(QZRECT{126, int16_t(rows[i] - 9), 150, int16_t(rows[i] + 9)});
    f.codes[i] = (unsigned long)Step(rows[i]);
  }
  f.result = rr.CheckForAccidentals(f.boxes.data(), f.codes.data(), int(rows.size()), proj.data(), &s);
  return f;
}

}  // namespace

TEST(NoteAccidentals, EachKindBeforeOneNotehead) {
  struct Case {
    const char* what;
    std::function<void(InkPage&)> draw;
    unsigned long code;
    int left, right;  // the box found (0 when none)
  };
  const Case cases[] = {
      {"a sharp", [](InkPage& p) { Sharp(p, 100, 200); }, 0x80, 100, 122},
      {"a natural", [](InkPage& p) { Natural(p, 100, 200); }, 0x08, 103, 119},
      {"a flat", [](InkPage& p) { Flat(p, 104, 200); }, 0x20, 104, 120},
      {"a double sharp", [](InkPage& p) { DoubleSharp(p, 104, 200); }, 0xC0, 104, 120},
      {"two flats side by side make a double flat covering both",
       [](InkPage& p) { Flat(p, 104, 200); Flat(p, 85, 200); }, 0x30, 85, 120},
      {"two flats too far apart stay one flat", [](InkPage& p) { Flat(p, 104, 200); Flat(p, 82, 200); }, 0x20,
       104, 120},
      {"a natural right before a flat stays a flat covering both",
       [](InkPage& p) { Flat(p, 104, 200); Natural(p, 83, 200); }, 0x20, 86, 120},
      {"a flat standing too far from the head", [](InkPage& p) { Flat(p, 70, 200); }, 0, 0, 0},
      {"a lone vertical stroke", [](InkPage& p) { p.Fill(110, 170, 113, 230); }, 0, 0, 0},
      {"nothing", [](InkPage&) {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Found f = Search(c.draw, {200});
    EXPECT_EQ(f.result, c.code ? 1 : 0);
    EXPECT_EQ(f.codes[0], c.code);
    if (c.code) {
      EXPECT_EQ(f.boxes[0].left, c.left);
      EXPECT_EQ(f.boxes[0].right, c.right);
    } else {
      EXPECT_EQ(f.boxes[0].right, Step(200)) << "the search leaves the step code in the right edge";
    }
  }
}

TEST(NoteAccidentals, CloseNoteheadsSearchLeftOfAFoundAccidental) {
  // The lower head has a sharp; the upper one's flat stands beyond the
  // reach of its own first search, left of the sharp.
  struct Case {
    const char* what;
    int upper;  // row of the upper head
    unsigned long upperCode;
  };
  const Case cases[] = {
      {"three steps apart: the upper head searches again left of the sharp", 170, 0x20},
      {"six steps apart: it does not", 140, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int upper = c.upper;
    const Found f = Search([upper](InkPage& p) { Sharp(p, 100, 200); Flat(p, 70, upper); }, {upper, 200});
    EXPECT_EQ(f.codes[1], 0x80u);
    EXPECT_EQ(f.codes[0], c.upperCode);
    if (c.upperCode) { EXPECT_LT(f.boxes[0].right, f.boxes[1].left); }
  }
}

TEST(NoteAccidentals, ASecondApartKeepsBothAccidentalsApart) {
  // A sharp before the lower head, a flat further left at the upper head's
  // row: the two heads end with their own accidentals, never the same one.
  const Found f = Search([](InkPage& p) { Sharp(p, 100, 200); Flat(p, 74, 190); }, {190, 200});
  EXPECT_EQ(f.codes[1], 0x80u);
  EXPECT_EQ(f.codes[0], 0x20u);
  EXPECT_LE(f.boxes[0].right, f.boxes[1].left);
}

TEST(NoteAccidentals, OverlapOfTwoBoxes) {
  struct Case {
    const char* what;
    QZRECT a, b;
    int overlap;
  };
  const Case cases[] = {
      {"the same box", {0, 0, 10, 10}, {0, 0, 10, 10}, 1000},
      {"half of a", {0, 0, 10, 10}, {5, 0, 15, 10}, 500},
      {"b inside a", {0, 0, 10, 10}, {2, 2, 4, 4}, 40},
      {"a inside b", {2, 2, 4, 4}, {0, 0, 10, 10}, 1000},
      {"a cross without a corner inside the other", {0, 4, 10, 6}, {4, 0, 6, 10}, 0},
      {"apart", {0, 0, 10, 10}, {20, 0, 30, 10}, 0},
      {"touching edges count as inside", {0, 0, 10, 10}, {10, 0, 20, 10}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CRecogRoutines::CheckIfRectColission(&c.a, &c.b), c.overlap);
  }
}

TEST(NoteAccidentals, ChoiceAmongOneNoteheadsCandidates) {
  // Candidates as (code, confidence) for the sharp-or-natural, flat and
  // double-sharp entries; the boxes lie apart, so no flat is taken back.
  struct Case {
    const char* what;
    int16_t first, firstConf, flatConf, doubleConf;
    int result;
    int16_t code;
  };
  const Case cases[] = {
      {"a double sharp of any confidence wins", 0x80, 900, 0, 1, 1, 0xC0},
      {"a stronger flat beats a natural", 0x08, 500, 600, 0, 1, 0x20},
      {"a tie keeps the sharp", 0x80, 500, 500, 0, 1, 0x80},
      {"no candidate", 0x80, 0, 0, 0, 0, 0x80},
  };
  CRecogRoutines rr;
  int16_t proj[100];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRecogRoutines::ACCDATA acc{};
    acc.e[0] = {1, {100, 168, 122, 232}, c.first, 200, c.firstConf};
    acc.e[1] = {0, {60, 180, 76, 220}, int16_t(c.flatConf ? 0x20 : 0), 200, c.flatConf};
    acc.e[2] = {0, {104, 190, 120, 210}, int16_t(c.doubleConf ? 0xC0 : 0), 200, c.doubleConf};
    EXPECT_EQ(rr.SelectAccidentalForNote(&acc, proj), c.result);
    EXPECT_EQ(acc.e[0].code, c.code);
  }
}

// Sharps, flats and naturals drawn on a page at a stave of height 80 (line
// distance 20), each scored by its own shape test and by the others; and
// the profile helpers the tests share.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/symbols/tests/DrawnPage.h"

namespace {

constexpr int kH = 80, kYc = 200, kA = 2 * kH / 5, kL = 100, kHw = 11;

void Sharp(InkPage& p) {
  p.Fill(kL + 5, kYc - kA + 4, kL + 8, kYc + kA);       // left stroke, reaching lower
  p.Fill(kL + 14, kYc - kA, kL + 17, kYc + kA - 4);     // right stroke, reaching higher
  p.Slant(kL, kYc - 10 + 3, kL + 2 * kHw - 1, kYc - 10 - 3, 7);
  p.Slant(kL, kYc + 10 + 3 - 6, kL + 2 * kHw - 1, kYc + 10 - 3 - 6, 7);
}

void Natural(InkPage& p) {
  p.Fill(kL + 3, kYc - kA, kL + 6, kYc + 14);           // left stroke, the taller above
  p.Fill(kL + 16, kYc - 14, kL + 19, kYc + kA);         // right stroke, the taller below
  p.Slant(kL + 3, kYc - 10 + 2, kL + 18, kYc - 10 - 2, 7);
  p.Slant(kL + 3, kYc + 10 + 2 - 6, kL + 18, kYc + 10 - 2 - 6, 7);
}

void Flat(InkPage& p) {
  p.Fill(kL, kYc - 45, kL + 3, kYc + 14);               // the stem from above the rectangle
  for (int y = 0; y < 22; ++y) {                         // a bowl falling to the stem's foot
    const int right = kL + 3 + std::max(2, 12 - (y > 8 ? (y - 8) : 0) - (y < 4 ? 4 - y : 0));
    const int inner = kL + 3 + std::max(0, 8 - (y > 6 ? (y - 6) : 0) - (y < 5 ? 5 - y : 0));
    p.Fill(kL + 3, kYc - 8 + y, right, kYc - 8 + y + 1);
    if (y > 3 && y < 16) p.Fill(kL + 5, kYc - 8 + y, inner, kYc - 8 + y + 1, false);
  }
}

struct Scores {
  int sharp, flat, natural;
};

Scores Score(const std::function<void(InkPage&)>& draw, const QZRECT& r, bool emptyRow = false) {
  InkPage page(300, 400);
  draw(page);
  if (emptyRow) page.Fill(0, kYc + 2, 300, kYc + 3, false);
  CRecogRoutines rr;
  EXPECT_TRUE(page.LoadImageOnly(rr));
  int16_t proj[1200];
  QZRECT out{};
  return {rr.CheckForSharpInRectangle(r, &out, kYc, kHw, kA, kH, proj),
          rr.CheckForFlatInRectangle(r, &out, kYc, kH, proj),
          rr.CheckForNaturalInRectangle(r, &out, kYc, kHw, kA, kH, proj)};
}

}  // namespace

TEST(Accidentals, EachShapeScoresInItsOwnTest) {
  const QZRECT box{kL, kYc - kA, kL + 2 * kHw, kYc + kA};
  const Scores sharp = Score(Sharp, box), natural = Score(Natural, box);
  const Scores flat = Score(Flat, QZRECT{kL, kYc - 20, kL + 16, kYc + 14});
  EXPECT_GT(sharp.sharp, 0);
  EXPECT_EQ(sharp.flat, 0);
  EXPECT_EQ(sharp.natural, 0) << "a sharp's strokes are equally tall in both halves";
  EXPECT_GT(flat.flat, 0);
  EXPECT_EQ(flat.sharp, 0);
  EXPECT_EQ(flat.natural, 0);
  EXPECT_GT(natural.natural, 0);
  EXPECT_EQ(natural.flat, 0);
  EXPECT_LE(sharp.sharp, 1000);
  EXPECT_LE(flat.flat, 1000);
  EXPECT_LE(natural.natural, 1000);
  EXPECT_EQ(Score(Sharp, box, true).sharp, 0) << "an empty row in the middle half";
}

TEST(Accidentals, ProfileHelpers) {
  const int16_t p[] = {1, 5, 2, 9};
  EXPECT_EQ(CRecogRoutines::zv_FindVal_max(p, 4, 9, 5), 1) << "the peak 5 lies above 9 - 5, then 2 falls below";
  EXPECT_EQ(CRecogRoutines::zv_FindVal_max(p, 4, 9, 3), 3);
  EXPECT_EQ(CRecogRoutines::zv_FindVal_max_toleft(p, 3, 9, 5), 3);
  EXPECT_EQ(CRecogRoutines::zv_FindVal_max_toleft(p, 2, 9, 5), 1) << "from index 2 leftwards: 5 is the best";
  EXPECT_EQ(CRecogRoutines::zv_FindVal_max_toleft(p, 2, 9, 1), -1) << "nothing above 9 - 1";
  EXPECT_EQ(CRecogRoutines::zv_Min(p, 1, 4), 2);
  EXPECT_EQ(CRecogRoutines::zv_Min(p, 3, 3), 9);
}

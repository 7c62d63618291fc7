// Chord diagrams: the grid's geometry at size 100, the marks above the nut
// and on the frets, the starting-fret label, the name alone, the text colour
// rule and the defaults of an empty layout word.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "score-drawing/CGuitarChordChunkDrawer.h"
#include "score-base/chord-symbols/CGuitarChunkData.h"

namespace {

LOGFONT nameFont() {
  LOGFONT lf{};
  lf.lfHeight = -13;
  std::strcpy(lf.lfFaceName, "Arial");
  return lf;
}

bool inkIn(DrawingCanvas& canvas, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (canvas.at(x, y) != kWhitePixel) return true;
  return false;
}

}  // namespace

TEST(GuitarChord, GridMarksAndLabelAtSize100) {
  CGuitarChunkData chord;
  chord.m_gridSize = 0x65;      // 6 strings, 5 rows
  chord.m_gridPosition = 5;     // starting fret 5
  chord.m_strings[0] = 0x20;    // muted
  chord.m_strings[1] = 0x13;    // dot on fret 3
  chord.m_strings[5] = 0x10;    // open
  DrawingCanvas canvas(320, 260);
  CGuitarChordChunkDrawer drawer(&chord, CString("C"), nameFont(), 0);
  int xs[6], ys[5];
  drawer.Draw(&canvas.dc(), nullptr, 150, 200, 100, 100.0, xs, ys, 0, 0, 0, 1);
  // Sw = 18, Fh = 20: 90 wide, 80 high, the nut at y 120.
  for (int s = 0; s < 6; ++s) EXPECT_EQ(xs[s], 105 + 18 * s);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(ys[k], 120 + 20 * k);
  EXPECT_EQ(canvas.row(117, 105, 196), std::string(91, '#'));  // the nut, 3 thick
  EXPECT_EQ(canvas.row(119, 105, 196), std::string(91, '#'));
  EXPECT_FALSE(canvas.at(150, 116).dark());
  EXPECT_EQ(canvas.row(140, 106, 122), std::string(16, '#'));  // a one-pixel fret line
  EXPECT_FALSE(canvas.at(150, 141).dark());
  // Open string: a ring 12 above the nut (plus the drop of 1), white inside.
  EXPECT_GT(canvas.at(195, 109).r, 240);
  EXPECT_TRUE(canvas.at(195, 105).dark() || canvas.at(195, 104).dark());
  // Muted string: a cross there.
  EXPECT_TRUE(canvas.at(105, 108).dark());
  // Fretted string: a filled dot in the middle of its fret.
  EXPECT_TRUE(canvas.at(123, 171).dark());
  // The label "5fr." right of the grid at the nut's height.
  EXPECT_TRUE(inkIn(canvas, 204, 100, 320, 121));
}

TEST(GuitarChord, ANameAloneGoesBelowAndFlagsChooseItsColour) {
  CGuitarChunkData chord;  // no rows or strings: 5 and 6, written back
  DrawingCanvas canvas(320, 260);
  CGuitarChordChunkDrawer drawer(&chord, CString("Am"), nameFont(), RGB(0, 200, 0));
  drawer.Draw(&canvas.dc(), nullptr, 150, 200, 100, 100.0, nullptr, nullptr, RGB(200, 0, 0), 0,
              8 | 0x80, 2);
  EXPECT_EQ(chord.m_gridSize, 0x65);
  EXPECT_FALSE(inkIn(canvas, 0, 0, 320, 150));  // no grid, no marks
  bool black = false;
  for (int y = 150; y < 215; ++y)
    for (int x = 100; x < 200; ++x) {
      const Rgba p = canvas.at(x, y);
      EXPECT_EQ(p.r, p.g) << "only grey, no red or green";
      black = black || p.dark();
    }
  EXPECT_TRUE(black);
}

TEST(GuitarChord, AStartingFretOfOneHasNoLabelAndUnitModeOneScalesByCentimetres) {
  CGuitarChunkData chord;
  chord.m_gridSize = 0x65;
  chord.m_gridPosition = 1;
  DrawingCanvas canvas(320, 260);
  CGuitarChordChunkDrawer drawer(&chord, CString(""), nameFont(), 0);
  drawer.Draw(&canvas.dc(), nullptr, 150, 200, 100, 100.0, nullptr, nullptr, 0, 0, 0, 1);
  EXPECT_FALSE(inkIn(canvas, 200, 0, 320, 260));
  drawer.SetUnitMode(1);
  EXPECT_EQ(drawer.Scale(1.0), 28);
  drawer.SetUnitMode(2);
  EXPECT_EQ(drawer.Scale(100.0), 0);
}

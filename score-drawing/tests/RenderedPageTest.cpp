// A page drawn through the real drawing context and music font at two staff
// sizes: the sheet and its furniture, a braced and bracketed system, clefs,
// notes, rests and signs, slurs and ties, and chord diagrams. The pages are
// saved as PNG pictures in the build folder for a person to look at; pixel
// probes check what the eye would: noteheads centred on their staff line's
// pixel row, a bracket bar left of the system, a slur's band.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "framework/drawing/CPen.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "score-drawing/CArcDrawer.h"
#include "score-drawing/CGuitarChordChunkDrawer.h"
#include "score-drawing/CScoreDC.h"
#include "score-base/chord-symbols/CGuitarChunkData.h"

namespace {

const COLORREF kColours[19] = {0x000000, 0xffaaff, 0x000000, 0x0000cc, 0x00cc00, 0xcc0000,
                               0x999999, 0x999999, 0x9999ff, 0xc0ffff, 0x99ff99, 0xff9999,
                               0x408080, 0x00ffff, 0xffffff, 0xffd639, 0xf9edd7, 0x808080,
                               0x804000};

class PageDC : public CScoreDC {
 public:
  void Paint(CDC* dc) {
    BeginPainting(dc, false, false);
    for (int i = 0; i < 19; ++i) m_colors[i] = kColours[i];
  }
};

int g_page;
int g_staves[3];

// One staff space S in device units: the page is laid out in layout units
// with a line distance of 914 (a tenth of an inch) at the zoom that makes it
// S device units.
const int U = 914;

struct Page {
  explicit Page(int s) : S(s), canvas(56 * s, 40 * s) {}

  int S;
  double zoom = 0;
  DrawingCanvas canvas;
  PageDC dc;
  // The row of the line of a probed notehead, and its left column.
  int probeRow[2] = {0, 0};
  int probeColumn[2] = {0, 0};

  int X(double spaces) const { return int(spaces * S); }

  void Lay() {
    const std::list<CQVFOssiaEnds> none;
    zoom = (S + 0.5) * 100 / U;
    dc.SetZoom(zoom);
    dc.BeginCalculations(4);
    dc.CalculatePage(&g_page, 52 * U, 36 * U, 4 * U, 3 * U, 3 * U, 3 * U, 2 * U, 0, true);
    for (int i = 0; i < 3; ++i)
      dc.CalculateStaff(i, &g_staves[i], 3 * U, i == 0 ? 4 * U : 3 * U, U, 3 * U, 3, i > 0, i < 2,
                        i == 0, i == 2, false, none, 32776, 32768);
    dc.FinishCalculations();
    ASSERT_EQ(dc.GetPageInfo(0)->m_staves[0].m_nLineDistance, S);
  }

  int Y(int staff, int pitch) {
    dc.SetCurrentStaff(&g_staves[staff]);
    return dc.GetScaledPosForPitch(pitch);
  }

  void StaffLines(int staff) {
    dc.SetCurrentStaff(&g_staves[staff]);
    dc.SetupDrawingPositionForStaff();
    const int x0 = dc.Zoomed(dc.GetOriginX()), x1 = X(51);
    const int t = std::max(1, S / 10);
    for (int p = 32768; p <= 32776; p += 2)
      canvas.dc().FillSolidRect(x0, Y(staff, p) - t / 2, x1 - x0, t, 0);
    canvas.dc().FillSolidRect(x0, Y(staff, 32776), t, 4 * S + t, 0);
    canvas.dc().FillSolidRect(x1 - t, Y(staff, 32776), t, 4 * S + t, 0);
  }

  // A note with a stem up on the staff: head left-aligned at x, stem at its
  // right edge, flags at the stem's tip.
  void Note(int staff, int x, int pitch, int flags, bool hollow = false) {
    const int y = Y(staff, pitch);
    const int w = S * 13 / 10;
    dc.DrawNoteHead(x, y, 0, false, hollow, w);
    const int stemX = x + w - 1;
    const int tip = y - 3 * S - S / 2;
    canvas.dc().FillSolidRect(stemX - std::max(1, S / 8), tip, std::max(1, S / 8), y - tip, 0);
    if (flags > 0) dc.DrawNoteFlag(stemX - std::max(1, S / 8), tip, flags, false);
  }

  void Draw() {
    CDC& cdc = canvas.dc();
    dc.Paint(&cdc);
    dc.PageRectangle(&g_page, false);
    dc.DrawMargins(&g_page, 3 * U, 3 * U, 4 * U, 3 * U);
    dc.DrawPageNumber(&g_page, false, 2 * U, 4 * U, 3 * U, 0, 7);
    for (int i = 0; i < 3; ++i) StaffLines(i);
    // The system: a bracket round all three, a brace round the lower two.
    dc.DrawBrace(&g_staves[0], &g_staves[2]);
    dc.DrawGrandStaff(&g_staves[1], &g_staves[2], true);

    dc.Use(&cdc, S, S, zoom);
    // The music font's own members, in device coordinates.
    CMarcantoFont& font = dc;
    cdc.SetTextColor(0);
    const int x0 = dc.Zoomed(dc.GetOriginX());
    // Clefs, key and time.
    font.DrawClef(1, false, x0 + S / 2, Y(0, 32770));
    font.DrawClef(1, false, x0 + S / 2, Y(1, 32770));
    font.DrawClef(2, false, x0 + S / 2, Y(2, 32774));
    font.DrawAccidental(x0 + X(4), Y(0, 32776), 128, false);
    font.DrawAccidental(x0 + X(5), Y(0, 32773), 128, false);
    font.DrawTimeSignature(x0 + X(7), Y(0, 32772), 4, 4);
    font.DrawTimeSignature(x0 + X(7), Y(1, 32772), 0, 0);
    font.DrawTimeSignature(x0 + X(7), Y(2, 32772), 2, 0);
    // Notes on lines and spaces, flags, dots and accidentals.
    Note(0, x0 + X(10), 32772, 0);
    probeRow[0] = Y(0, 32772);
    probeColumn[0] = x0 + X(10);
    Note(0, x0 + X(12.5), 32773, 1);
    dc.DrawDot(x0 + X(15), Y(0, 32773));
    Note(0, x0 + X(16), 32770, 2, false);
    font.DrawAccidental(x0 + X(16) - S / 4, Y(0, 32771), 32, true);
    Note(0, x0 + X(19), 32768, 3);
    Note(0, x0 + X(22), 32774, 0, true);
    dc.DrawWholeNote(x0 + X(25), Y(0, 32776), 2, false);
    probeRow[1] = Y(0, 32768);
    probeColumn[1] = x0 + X(19);
    dc.DrawWholeNote(x0 + X(28), Y(0, 32770), 1, false);
    // Rests from the middle line.
    for (int d = 2; d <= 9; ++d) font.DrawRest(x0 + X(30 + 2.2 * (d - 2)), Y(0, 32772), d);
    // A slur over the first notes, a tie between two heads.
    const int sy = Y(0, 32776) - S;
    CPoint slur[4] = {{x0 + X(10.5), sy}, {x0 + X(12), sy - 2 * S}, {x0 + X(18), sy - 2 * S},
                      {x0 + X(19.5), sy}};
    CPoint tie[4] = {{x0 + X(22.5), Y(0, 32773) + S}, {x0 + X(23.5), Y(0, 32773) + 2 * S},
                     {x0 + X(25), Y(0, 32773) + 2 * S}, {x0 + X(26), Y(0, 32773) + S}};
    const int thickness = S <= 11 ? 1 : S / 6;
    dc.SetDefaultColor(8 | 0x100, -1, 0);
    CArcDrawer::Draw(&cdc, slur, thickness, true);
    CArcDrawer::Draw(&cdc, tie, thickness, true);
    dc.RestoreColor(1);
    // Second staff: grace note, tremolo, arpeggio, articulations, trill.
    Note(1, x0 + X(10), 32771, 0);
    dc.DrawTremolo(x0 + X(10) + S * 13 / 10 - 1, Y(1, 32771) - 3 * S - S / 2, 3, false);
    dc.DrawGraceNoteHead(x0 + X(13), Y(1, 32774), false, S);
    dc.DrawGraceNoteFlag(x0 + X(13) + S * 6 / 10, Y(1, 32774) - 2 * S, 1, false);
    font.DrawArpeggio(x0 + X(16), Y(1, 32776), Y(1, 32768), true);
    Note(1, x0 + X(16.5), 32768, 0);
    Note(1, x0 + X(16.5), 32772, 0);
    for (int code = 0; code <= 9; ++code)
      dc.DrawArticulationSign(x0 + X(20 + 1.8 * code), Y(1, 32780), code, true);
    dc.DrawTrillSymbol(x0 + X(39), Y(1, 32782), 128);
    dc.DrawTrillWave(x0 + X(42), Y(1, 32781), 8 * S);
    dc.DrawMultiMeasureRestSymbol(x0 + X(45), Y(1, 32772));
    // Third staff: pedal, breath, repeat, rehearsal marks, segno and coda.
    font.DrawRest(x0 + X(10), Y(2, 32772), 4);
    font.DrawPedalSymbol(x0 + X(10), Y(2, 32764), 1);
    font.DrawPedalSymbol(x0 + X(15), Y(2, 32764), 0);
    font.DrawBreathSymbol(x0 + X(17), Y(2, 32776));
    dc.DrawRepeatLastMeasureSymbol(x0 + X(20), Y(2, 32772));
    font.DrawRehearsalSymbol(x0 + X(23), Y(2, 32782), 0, false);
    font.DrawRehearsalSymbol(x0 + X(27), Y(2, 32782), 1, true);
    dc.DrawSegno(x0 + X(32), Y(2, 32780));
    dc.DrawCoda(x0 + X(35), Y(2, 32780));
    font.DrawDynaSymbol(x0 + X(38), Y(2, 32764), 7);
    cdc.SetTextAlign(TA_BASELINE);
    font.DrawTempoMark(x0 + X(24), Y(0, 32786), 5, 1, 90);
    // Chord diagrams above the first staff.
    CGuitarChunkData c;
    c.m_gridSize = 0x65;
    c.m_gridPosition = 0;
    const unsigned short cShape[6] = {0x20, 0x13, 0x12, 0x10, 0x11, 0x10};
    for (int s = 0; s < 6; ++s) c.m_strings[s] = cShape[s];
    CGuitarChunkData f = c;
    f.m_gridPosition = 5;
    const unsigned short fShape[6] = {0x11 | 0x80 | 0x100 | 0x5000, 0x13, 0x13, 0x12, 0x11, 0x11};
    for (int s = 0; s < 6; ++s) f.m_strings[s] = fShape[s];
    CGuitarChordChunkDrawer cDrawer(&c, CString("C7"), LOGFONT{}, 0);
    CGuitarChordChunkDrawer fDrawer(&f, CString("Bb7#5"), LOGFONT{}, 0);
    const int size = S * 100 / 18;  // strings a staff space apart
    cDrawer.Draw(&cdc, &dc, x0 + X(36), Y(0, 32786), size, 100.0, nullptr, nullptr, 0, 0, 0, 0);
    fDrawer.Draw(&cdc, &dc, x0 + X(44), Y(0, 32786), size, 100.0, nullptr, nullptr, 0, 0, 0, 0);
  }

  // The first and last rows between y0 and y1 with a dark pixel between
  // columns x0 and x1.
  std::pair<int, int> Rows(int x0, int x1, int y0, int y1) {
    int first = -1, last = -1;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (canvas.at(x, y).dark()) {
          if (first < 0) first = y;
          last = y;
          break;
        }
    return {first, last};
  }
};

}  // namespace

TEST(RenderedPage, FurnitureSymbolsSlursAndChordDiagramsAtTwoStaffSizes) {
  for (int S : {8, 30}) {
    Page page(S);
    page.Lay();
    page.Draw();
    const std::string file =
        std::string(ORKENNA_BINARY_DIR) + "/score-page-S" + std::to_string(S) + ".png";
    EXPECT_TRUE(page.canvas.Save(file));

    // Noteheads on a line are centred on its pixel row within one pixel.
    for (int n = 0; n < 2; ++n) {
      const int r = page.probeRow[n];
      // The head's columns, short of its stem; rows short of the next lines.
      const int x = page.probeColumn[n];
      const auto ink = page.Rows(x, x + S * 6 / 10, r - S + 2, r + S - 2);
      ASSERT_GE(ink.first, 0) << S;
      EXPECT_NEAR((ink.first + ink.second) / 2.0, page.probeRow[n], 1.0) << "S " << S << " n " << n;
      EXPECT_NEAR(ink.second - ink.first + 1, S, 2) << S;  // a head is a staff space tall
    }
    // The bracket's bar stands 3 to 2 bar widths left of the system, over
    // all three staves.
    page.dc.SetCurrentStaff(&g_staves[0]);
    const int t = std::max(1, page.dc.Zoomed(274));
    const int barX = page.dc.Zoomed(page.dc.GetPageInfo(0)->m_staves[0].m_nOriginX) - 3 * t + t / 2;
    EXPECT_TRUE(page.canvas.at(barX, page.Y(0, 32772)).dark()) << S;
    EXPECT_TRUE(page.canvas.at(barX, page.Y(2, 32772)).dark()) << S;
    // The slur is drawn in the slur colour (blue-brown 0x804000; a one-pixel
    // slur is smoothed, so only its hue is certain).
    bool slurColour = false;
    const int sx = page.dc.Zoomed(page.dc.GetPageInfo(0)->m_staves[0].m_nOriginX) + page.X(15);
    for (int y = page.Y(0, 32776) - 4 * S; y < page.Y(0, 32776) - S; ++y) {
      const Rgba p = page.canvas.at(sx, y);
      slurColour = slurColour || (p.b > p.r + 40 && p.b > p.g);
    }
    EXPECT_TRUE(slurColour) << S;
  }
}

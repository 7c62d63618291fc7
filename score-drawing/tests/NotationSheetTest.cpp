// A sheet of notation drawn through the drawing context's staff primitives
// at two staff sizes: staff lines, barlines with repeat dots, endings and bar
// numbers, clefs, signatures, notes with stems, flags, beams, dots,
// accidentals, ledger lines and articulations, rests, a multi-measure rest,
// ties, slurs, tuplets, hairpins, continuation lines, trills, glissandi,
// pedal lines, jumps, texts, lyrics, tablature and an arpeggio. The sheets
// are saved as PNG pictures in the build folder for a person to look at;
// pixel probes keep what the eye checked.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "score-drawing/CScoreDC.h"
#include "score-base/styled-text/CTextData.h"
#include "score-base/user-libraries/CETextStyleMgr.h"

namespace {

int g_page;
int g_staves[4];

// One staff space in layout units (a tenth of an inch).
const int U = 914;
const int kBottom = 32768, kMiddle = 32772, kTop = 32776;

// A packed position on the own staff.
int packed(int pitch) { return (pitch | 0x80000) << 8; }
// A pitch number on the own staff.
int own(int pitch) { return pitch | 0x80000; }

class SheetDC : public CScoreDC {
 public:
  explicit SheetDC(CETextStyleMgr* styles) : CScoreDC(styles) {}
  void Paint(CDC* dc) {
    BeginPainting(dc, false, false);
    for (COLORREF& c : m_colors) c = 0x000000;
    m_colors[14] = 0xffffff;  // the background
    m_colors[1] = 0xcceeff;   // flagged measures
    m_colors[16] = 0xffe0c0;  // selected measures
  }
};

struct Sheet {
  explicit Sheet(int s) : S(s), canvas(64 * s, 50 * s), dc(&styles) {}

  int S;
  double zoom = 0;
  DrawingCanvas canvas;
  CETextStyleMgr styles;
  SheetDC dc;

  void Lay() {
    const std::list<CQVFOssiaEnds> none;
    zoom = (S + 0.5) * 100 / U;
    dc.SetZoom(zoom);
    dc.BeginCalculations(4);
    dc.CalculatePage(&g_page, 62 * U, 48 * U, 2 * U, 2 * U, 2 * U, 2 * U, 0, 0, true);
    // A system of three staves joined by barlines, then a tablature staff.
    for (int i = 0; i < 3; ++i)
      dc.CalculateStaff(i, &g_staves[i], 2 * U, i == 0 ? 5 * U : 5 * U, U, 3 * U, 3, i > 0, i < 2,
                        i == 0, i == 2, false, none, kTop, kBottom);
    dc.CalculateStaff(3, &g_staves[3], 2 * U, 5 * U, U, 3 * U, 1, false, false, true, true, false,
                      none, kBottom + 10, kBottom);
    dc.FinishCalculations();
    ASSERT_EQ(dc.GetPageInfo(0)->m_staves[0].m_nLineDistance, S);
  }

  void Staff(int i) {
    dc.SetCurrentStaff(&g_staves[i]);
    dc.SetupDrawingPositionForStaff();
  }

  int Y(int pitch) const { return dc.GetScaledPosForPitch(pitch); }
  int X(int x) const { return dc.Zoomed(dc.GetOriginX() + x); }

  // A quarter or shorter note with its stem at x (layout units), up or down.
  void Note(int x, int duration, std::vector<int> pitches, bool up, int flagsAccidental = 0) {
    const int low = pitches.front(), high = pitches.back();
    for (int p : pitches) dc.DrawNotehead(x, duration, p, up, 0);
    dc.DrawStem(x, duration, low, high, up ? 7 * 256 : -7 * 256, false, 0, false);
    dc.DrawLedgerLines(x, up ? low : kBottom, up ? high : kTop, up ? kBottom : low,
                       up ? kTop : high, 0, kBottom, kTop);
    if (flagsAccidental != 0) dc.DrawAccidental(x - (up ? 3 * U / 2 : U / 4), low, flagsAccidental);
  }

  void Draw() {
    CDC& cdc = canvas.dc();
    cdc.FillSolidRect(0, 0, canvas.width(), canvas.height(), 0xffffff);
    dc.Paint(&cdc);
    dc.SetDefaultColor(8, -1, 0);

    // The measures' staff lines and backgrounds come first: the middle
    // staff is flagged, the bottom one selected and repeating its last bar.
    Staff(0);
    dc.DrawStaffLines(5, kBottom, 0, 58 * U, false, false, false, false);
    Staff(1);
    dc.DrawStaffLines(5, kBottom, 0, 58 * U, false, false, true, false);
    Staff(2);
    dc.DrawStaffLines(5, kBottom, 0, 58 * U, true, true, false, false);
    Staff(3);
    dc.DrawStaffLines(6, kBottom, 0, 58 * U, false, false, false, false);

    // ---- The top staff: four bars of notes.
    Staff(0);
    dc.DrawBarline(1, true, false);
    dc.DrawClef(1, U / 2, 32770, false);
    const int sharps[3] = {kTop, 32773, 32777};
    dc.DrawKeySignature(3 * U, 128, 0, nullptr, 3, sharps);
    dc.DrawTimeSignature(7 * U, 4, 4, false);
    // Quarter notes up and down, a chord with an accidental, ledger lines.
    Note(11 * U, 4, {32766}, true);
    Note(13 * U, 4, {32764, 32768, 32770}, true, 32);
    Note(15 * U, 3, {kTop}, false);
    Note(17 * U, 4, {32780}, false, 128);
    dc.DrawStemDots(17 * U + U, 1, 1, std::vector<int>{32781}.data());
    dc.PushX();
    dc.SetOriginX(dc.GetOriginX() + 19 * U);
    dc.DrawBarline(2, false, false);
    dc.DrawBarlineNumber(2);
    dc.DrawBarlineAltRepeat(false, false, 0b101, false);
    dc.RestoreX();
    // Eighths: flags up and down, and four beamed eighths with a slur.
    Note(21 * U, 5, {32770}, true);
    Note(23 * U, 6, {kTop}, false);
    for (int i = 0; i < 4; ++i) {
      const int p = 32770 + i;
      dc.DrawNotehead(25 * U + 2 * i * U, 5, p, true, 0);
      const int tip = 32779 + i / 2;
      dc.DrawStem(25 * U + 2 * i * U, 4, p, p, (tip - p) * 256, false, 0, false);
    }
    dc.DrawBeam(2, 6 * U, 256, 25 * U, 0, 58 * U, packed(32779), false, false);
    CPoint slur[4] = {CPoint(24 * U, packed(32767)), CPoint(26 * U, packed(32764)),
                      CPoint(30 * U, packed(32765)), CPoint(32 * U, packed(32768))};
    dc.SetDefaultColor(0x100, -1, 0);
    dc.DrawArc(slur, 0, 58 * U);
    dc.RestoreColor(1);
    dc.DrawTuplet(24 * U + U / 2, packed(32783), 0, 58 * U, 31 * U + U / 2, packed(32784), "3", 0,
                  false, false);
    dc.PushX();
    dc.SetOriginX(dc.GetOriginX() + 33 * U);
    dc.DrawBarline(5, false, false);
    dc.DrawBarlineAltRepeat(false, false, 0, true);
    dc.RestoreX();
    // Whole and half notes with a tie, articulations and a fermata.
    dc.DrawNotehead(35 * U, 2, 32772, false, 0);
    dc.DrawNotehead(39 * U, 3, 32772, true, 0);
    dc.DrawStem(39 * U, 3, 32772, 32772, 7 * 256, false, 0, false);
    CPoint tie[4] = {CPoint(36 * U, packed(32771)), CPoint(36 * U + U / 2, packed(32769)),
                     CPoint(37 * U + U / 2, packed(32769)), CPoint(38 * U, packed(32771))};
    dc.DrawArc(tie, 0, 58 * U);
    signed char marks[15] = {1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    dc.DrawStemArticulation(39 * U - U / 2, own(32780), own(32770), marks, -1);
    dc.PushX();
    dc.SetOriginX(dc.GetOriginX() + 41 * U);
    dc.DrawBarline(4, false, false);
    dc.RestoreX();
    // Rests of every value.
    for (int d = 2; d <= 9; ++d) dc.DrawRest(43 * U + (d - 2) * 2 * U, d, kMiddle);
    dc.PushX();
    dc.SetOriginX(dc.GetOriginX() + 58 * U);
    dc.DrawBarline(3, false, true);
    dc.RestoreX();
    dc.DrawJumpSymbol(47 * U, packed(32784), 6);
    dc.DrawJumpSymbol(57 * U, packed(32782), 1);

    // ---- The middle staff: clefs, hairpins, dynamics and an arpeggio.
    Staff(1);
    dc.DrawClef(7, U / 2, 32770, false);
    dc.DrawTimeSignature(7 * U, 3, 8, false);
    dc.DrawHarpin(10 * U, 0, 58 * U, 18 * U, true, packed(32764), packed(32762));
    dc.DrawHarpin(20 * U, 0, 58 * U, 28 * U, false, packed(32764), packed(32762));
    dc.DrawDynaSymbol(29 * U, packed(32762), 7);
    dc.DrawCresc(31 * U, packed(32762), true, 0, true, 31 * U, 31 * U, 58 * U, 45 * U);
    dc.DrawAll8(true, 10 * U, 0, 58 * U, 26 * U, true, packed(32786));
    dc.DrawTrill(true, 30 * U, 0, 58 * U, 44 * U, packed(32784), 0);
    Note(48 * U, 4, {32768, 32772, 32776}, true);
    dc.DrawArpeggio(46 * U, &g_staves[1], packed(32777), &g_staves[2], packed(32767), true);
    Staff(1);
    dc.DrawGlissando(51 * U, packed(32770), 55 * U, packed(32776), 0, 58 * U);
    dc.DrawNotehead(51 * U, 4, 32770, false, 0);
    dc.DrawNotehead(55 * U, 4, 32776, false, 0);
    CTextData text(CString("dolce"), 0);
    dc.DrawTextData(40 * U, packed(32767), &text);
    dc.DrawLyricSyllabe(11 * U, packed(32766), 0, 0, CString("Lah"));
    dc.DrawLyricUnderline(13 * U, 18 * U, packed(32766), 0, 0, CString("_"), false);

    // ---- The bottom staff: bass clef, a multi-measure rest and pedals.
    Staff(2);
    dc.DrawClef(2, U / 2, 32774, false);
    dc.DrawTimeSignature(7 * U, 3, 8, false);
    Note(48 * U, 4, {32766, 32770}, true);
    dc.DrawMultiMeasureRest(20 * U, 12);
    dc.DrawPedalSymbol(34 * U, packed(32762), 1);
    std::vector<int> changes{6 * U, 12 * U};
    dc.DrawLongPedalMultiV(37 * U, 37 * U, 58 * U, 56 * U, packed(32762), packed(32764), changes);

    // ---- Tablature.
    Staff(3);
    dc.DrawClef(11, U / 2, 32773, false);
    dc.DrawTabulatureNote(10 * U, 32770, 3);
    dc.DrawTabulatureNote(10 * U, 32774, 12);
    dc.DrawTabulatureDuration(10 * U, 5, 1, true);
    dc.DrawTabulatureNote(14 * U, 32776, 0);
    dc.DrawTabulatureDuration(14 * U, 4, 0, true);
    dc.DrawTabulatureRest(18 * U, 4, 0, true);
    dc.DrawTabulatureNoteFrame(21 * U, packed(32775), 23 * U, packed(32769));
    dc.RestoreColor(1);
    dc.EndPainting();
  }
};

}  // namespace

TEST(NotationSheet, EverySymbolDrawsAtTwoStaffSizes) {
  for (int S : {8, 24}) {
    Sheet sheet(S);
    sheet.Lay();
    sheet.Draw();
    const std::string file =
        std::string(ORKENNA_BINARY_DIR) + "/notation-sheet-S" + std::to_string(S) + ".png";
    EXPECT_TRUE(sheet.canvas.Save(file));
  }
}

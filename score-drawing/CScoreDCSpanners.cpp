// CScoreDC: what spans horizontally or is text: beams and two-note tremolo
// strokes, arcs, tuplet brackets, hairpins, written crescendo, accelerando
// and octave lines with their dashed continuations, trills, glissandi, pedal
// lines, jump words and signs, multi-line texts, chord symbols and lyrics.
// Each spanner is laid out over its whole span and clipped to the piece the
// calling measure owns, so that the pieces of one spanner join.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "framework/drawing/CPen.h"
#include "score-drawing/CArcDrawer.h"
#include "score-drawing/CGuitarChordChunkDrawer.h"
#include "score-drawing/CScoreDC.h"
#include "score-drawing/CTextDataDrawer.h"
#include "score-base/styled-text/CTextData.h"
#include "score-base/user-libraries/CETextStyleMgr.h"

namespace {

// Beam thickness and spacing in packed units (256 a step).
const int kBeamThickness = 187;
const int kGraceBeamThickness = 93;
// The spacing is about twice the thickness, so the gap matches the beam: 375 - 187 = 188, and 187
// - 93 = 94 for grace notes.
const int kBeamSpacing = 375;
const int kGraceBeamSpacing = 187;
// The packed position of the middle line of a staff's own range: hooks of
// continuation lines point toward it, tuplet brackets below it hang down.
const int kMiddlePacked = 0x8800400;

// The hook of a continuation line points toward the middle of the staff.
int hookFor(int pos) { return pos <= kMiddlePacked ? pos + 256 : pos - 256; }

}  // namespace

// ---------------------------------------------------------------------------
// Beams

void CScoreDC::DrawBeamLine(int length, int rise, int x, int clipL, int clipR, int pos, bool grace,
                            bool inner) {
  // Draws one stroke as a slanted four-cornered shape. The position is its upper edge and the
  // thickness extends downward. The corners come from the whole span and only the clip from the
  // piece, so every measure computes the same edges.
  if (m_pDC == nullptr || clipL >= clipR || length <= 0) return;
  int T = grace ? kGraceBeamThickness : kBeamThickness;
  if (inner) T /= 2;
  const int d = GetLineDistance();
  const int XA = ZX(x), XB = ZX(x + length);
  int cl = ZX(clipL), cr = ZX(clipR);
  // Inner strokes stop half a line distance short of each side of the piece.
  if (inner) {
    cl += d / 2;
    cr -= d / 2;
  }
  const int y1 = GetScaledPosForPitchEx(pos), y2 = GetScaledPosForPitchEx(pos + rise);
  int y3 = GetScaledPosForPitchEx(pos + rise - T), y4 = GetScaledPosForPitchEx(pos - T);
  const int top = std::min({y1, y2, y3, y4}) - 1, bottom = std::max({y1, y2, y3, y4}) + 1;
  // The thinner end gains the pixel rounding took.
  if (y2 - y3 < y1 - y4)
    y4 += 1;
  else if (y1 - y4 < y2 - y3)
    y3 += 1;
  ClipTo(cl, top, cr, bottom);
  // The corners run around the shape: upper left, upper right, lower right, lower left. The ends
  // were rounded separately and may differ by a pixel: with y1 = 100, y4 = 103, y2 = 90 and y3 =
  // 94 the left end is thinner, so y4 became 104.
  const POINT stroke[4] = {{XA, y1}, {XB, y2}, {XB, y3}, {XA, y4}};
  m_pDC->Polygon(stroke, 4);
  Unclip();
}

void CScoreDC::DrawBeam(int count, int length, int rise, int x, int clipL, int clipR, int pos,
                        bool down, bool grace) {
  const int S = grace ? kGraceBeamSpacing : kBeamSpacing;
  for (int i = 0; i < count; ++i) {
    // Half the spacing equals the beam thickness (375 / 2 = 187, 187 / 2 = 93), so in the down
    // case the first beam's lower edge lies exactly on pos and the others stack upward. Otherwise
    // its upper edge lies on pos and the others stack downward.
    const int p = down ? pos + S / 2 + S * i : pos - S * i;
    DrawBeamLine(length, rise, x, clipL, clipR, p, grace, false);
  }
}

void CScoreDC::DrawLongTremolo(int count, int length, int rise, int x, int clipL, int clipR, int pos,
                               bool down) {
  for (int i = 0; i < count; ++i) {
    const int p = down ? pos + kBeamSpacing / 2 + kBeamSpacing * i : pos - kBeamSpacing * i;
    // Only the first stroke has full thickness and length; the rest are drawn as inner strokes.
    // There is no grace form.
    DrawBeamLine(length, rise, x, clipL, clipR, p, false, i > 0);
  }
}

// ---------------------------------------------------------------------------
// Arcs and brackets

void CScoreDC::DrawArc(CPoint* points, int clipL, int clipR) {
  if (m_pDC == nullptr || points == nullptr) return;
  CPoint p[4];
  int top = 0, bottom = 0;
  for (int i = 0; i < 4; ++i) {
    // The points hold unscaled x and packed y values, converted into a local copy so the caller's
    // array is not changed.
    p[i] = CPoint(ZX(points[i].x), GetScaledPosForPitchEx(points[i].y));
    top = i == 0 ? p[i].y : std::min(top, int(p[i].y));
    bottom = i == 0 ? p[i].y : std::max(bottom, int(p[i].y));
  }
  const int d = GetLineDistance();
  // One pixel up to a line distance of 11, then a sixth of it: 12 gives 2, 18 gives 3.
  const int thickness = d > 11 ? std::max(1, d / 6) : 1;
  ClipTo(ZX(clipL), top - 5, ZX(clipR), bottom + 5);
  CArcDrawer::Draw(m_pDC, p, thickness, true);
  Unclip();
}

void CScoreDC::DrawTuplet(int x1, int pos1, int clipL, int clipR, int x2, int pos2,
                          const std::string& label, int style, bool small, bool flip) {
  if (m_pDC == nullptr) return;
  const int d = GetLineDistance();
  const int XA = ZX(x1), XB = ZX(x2);
  const int Y1 = GetScaledPosForPitchEx(pos1), Y2 = GetScaledPosForPitchEx(pos2);
  // The hook length is the height of two steps, one line distance. It is positive, so hooks point
  // down from a bracket above the staff; the sign is reversed for one below.
  int h = Y1 - GetScaledPosForPitchEx(pos1 + 0x200);
  if (small) h /= 2;
  const bool below = pos1 < kMiddlePacked;
  if (below) h = -h;
  const int t = Zoomed(45);
  // Pitch 0 lies far below every staff: only the horizontal clip matters.
  ClipTo(ZX(clipL), 0, ZX(clipR) + 1, GetScaledPosForPitch(0));
  if (style == 2) {
    // The inner points sit at a quarter and three quarters of the width, moved one line distance
    // away from the staff.
    const int q = (XB - XA) / 4, dy = below ? d : -d;
    CPoint arc[4] = {CPoint(XA, Y1), CPoint(XA + q, Y1 + dy), CPoint(XB - q, Y2 + dy), CPoint(XB, Y2)};
    CArcDrawer::Draw(m_pDC, arc, d > 9 ? d / 5 : 1, true);
  } else {
    // The bracket is a filled outline: the outer edge with both hook ends first, then back along
    // the inner edge, t pixels in.
    const POINT bracket[8] = {{XA, Y1 + h},     {XA, Y1},         {XB, Y2},         {XB, Y2 + h},
                              {XB - t, Y2 + h}, {XB - t, Y2 + t}, {XA + t, Y1 + t}, {XA + t, Y1 + h}};
    m_pDC->Polygon(bracket, 8);
  }
  if (!label.empty()) {
    UseStaffFont(small ? d / 2 : d);
    const int cx = (XA + XB) / 2, cy = (Y1 + Y2) / 2;
    // The label goes on the side away from the staff, and flip moves it to the other side. The arc
    // needs a whole line distance where the bracket needs half, because its curve bulges toward
    // the label.
    if (below != flip)
      DrawTopCenteredText(cx, cy + (style == 2 ? d : d / 2), 8, label.c_str());
    else
      DrawCenteredText(cx, cy - (style == 2 && !flip ? d : d / 2), 8, label.c_str());
  }
  Unclip();
}

void CScoreDC::DrawHarpin(int x1, int clipL, int clipR, int x2, bool opening, int posA, int posB) {
  if (m_pDC == nullptr || m_pDC->GetCurrentPen() == nullptr) return;
  const int XA = ZX(x1), XB = ZX(x2);
  const int ya = GetScaledPosForPitchEx(posA), yb = GetScaledPosForPitchEx(posB);
  // The middle line and half the opening. With ya = 120 and yb = 100 the wedge closes at 110 and
  // opens to 100 and 120. It does not matter which position is the higher one, since e is both
  // added and subtracted.
  const int c = (ya + yb) / 2, e = ya - c;
  const int t = std::max(1, Zoomed(91));
  LOGPEN current;
  m_pDC->GetCurrentPen()->GetLogPen(&current);
  ClipTo(ZX(clipL), std::min(ya, yb) - t - 1, ZX(clipR), std::max(ya, yb) + t + 1);
  // Keeps the colour and style of the pen already selected and replaces only its width, so the
  // caller's colour has to be set before.
  SetPen(current.lopnColor, t, int(current.lopnStyle));
  const int open = opening ? XB : XA, closed = opening ? XA : XB;
  const POINT wedge[3] = {{open, c - e}, {closed, c}, {open, c + e}};
  m_pDC->Polyline(wedge, 3);
  RestorePen(1);
  Unclip();
}

// ---------------------------------------------------------------------------
// Continuation lines and the words that open them

void CScoreDC::DrawDashes(int x0, int clipL, int clipR, int x1, int pos, int hookPos, int gap) {
  if (m_pDC == nullptr) return;
  const int Y = GetScaledPosForPitchEx(pos), Y2 = GetScaledPosForPitchEx(hookPos);
  const int k = std::abs(Y2 - Y) + 1;
  // The text colour stands in when no pen is selected.
  LOGPEN current{PS_SOLID, {0, 0}, m_pDC->GetTextColor()};
  if (m_pDC->GetCurrentPen() != nullptr) m_pDC->GetCurrentPen()->GetLogPen(&current);
  const int width = current.lopnWidth.x;
  // One extra pixel on the right, so a hook standing exactly on the piece's edge is still drawn.
  ClipTo(ZX(clipL), std::min(Y, Y2) - k, ZX(clipR) + 1, std::max(Y, Y2) + k);
  // The gap is in device pixels and leaves room for the word or sign that opens the line.
  const int start = ZX(x0) + gap, end = ZX(x1);
  SetPen(current.lopnColor, width, PS_DASH);
  // Each piece draws the line from the start of the whole span, which keeps the dash pattern in
  // step across measures. When the word takes up all the space, the line is left out and the hook
  // remains.
  if (start < end) Line(start, Y, end, Y);
  RestorePen(1);
  SetPen(current.lopnColor, width, PS_SOLID);
  Line(end, Y, end, Y2);
  RestorePen(1);
  Unclip();
}

// Draws the dashes and tells the caller whether to draw the opening word. That is true only for
// the piece in which the span begins, and the staff font is then already selected.
bool CScoreDC::DrawWordDashes(int pos, unsigned long flags, bool dashes, int x0, int pieceLeft, int pieceRight,
                              int x1, int gap) {
  if (m_pDC == nullptr) return false;
  if (dashes) {
    // DrawDashes takes its colour from the selected pen, so this must come first. Flag 16 selects
    // 1558 unless a flag of higher priority is set. The restore gives the word the caller's colour
    // again.
    SetDefaultColor(flags | 16, -1, 0);
    DrawDashes(x0, pieceLeft, pieceRight, x1, pos, hookFor(pos), gap);
    RestoreColor(1);
  }
  if (x0 != pieceLeft) return false;
  UseStaffFont();
  return true;
}

void CScoreDC::DrawCresc(int x, int pos, bool crescendo, unsigned long flags, bool dashes, int x0,
                         int pieceLeft, int pieceRight, int x1) {
  // Ten line distances are kept free for the word, against five for accelerando.
  if (DrawWordDashes(pos, flags, dashes, x0, pieceLeft, pieceRight, x1, 10 * GetLineDistance()))
    DrawCrescendoSymbol(ZX(x), GetScaledPosForPitchEx(pos), crescendo);
}

void CScoreDC::DrawCrescUncommon(int x, int pos, const CString& text, unsigned long flags,
                                 bool dashes, int x0, int pieceLeft, int pieceRight, int x1) {
  // A free text has no fixed width, so one line distance is kept per character: 8 characters at a
  // distance of 10 keep 80 pixels free.
  if (DrawWordDashes(pos, flags, dashes, x0, pieceLeft, pieceRight, x1, GetLineDistance() * text.GetLength()))
    CMarcantoFont::DrawDynaSymbolUncommon(ZX(x), GetScaledPosForPitchEx(pos), text);
}

void CScoreDC::DrawAccelerando(int x, int pos, int kind, unsigned long flags, bool dashes, int x0,
                               int pieceLeft, int pieceRight, int x1) {
  if (DrawWordDashes(pos, flags, dashes, x0, pieceLeft, pieceRight, x1, 5 * GetLineDistance()))
    DrawAccelerandoSymbol(ZX(x), GetScaledPosForPitchEx(pos), kind);
}

void CScoreDC::DrawAccelerandoUncommon(int x, int pos, const CString& text, unsigned long flags,
                                       bool dashes, int x0, int pieceLeft, int pieceRight, int x1) {
  if (DrawWordDashes(pos, flags, dashes, x0, pieceLeft, pieceRight, x1, GetLineDistance() * text.GetLength()))
    CMarcantoFont::DrawTempoSymbolUncommon(ZX(x), GetScaledPosForPitchEx(pos), text);
}

void CScoreDC::DrawAll8(bool symbol, int x0, int clipL, int clipR, int x1, bool up, int pos) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  if (symbol) DrawAll8Symbol(ZX(x0), GetScaledPosForPitchEx(pos), up);
  // Drawn with the pen the caller has selected. The gap is three and a half line distances, 35
  // pixels at a distance of 10.
  DrawDashes(x0, clipL, clipR, x1, pos, hookFor(pos), 7 * GetLineDistance() / 2);
}

void CScoreDC::DrawTrill(bool symbol, int x, int clipL, int clipR, int x1, int pos,
                         unsigned char accidental) {
  if (m_pDC == nullptr) return;
  const int d = GetLineDistance();
  const int X = ZX(x), Y = GetScaledPosForPitchEx(pos);
  UseStaffFont();
  if (symbol) DrawTrillSymbol(X, Y, accidental);
  // The wave starts two line distances past x even when the sign is not drawn, so all pieces share
  // one start. If the span is shorter than that, only the sign appears.
  const int start = X + 2 * d, length = ZX(x1) - start;
  if (length <= 0) return;
  ClipTo(ZX(clipL), Y - d, ZX(clipR), Y + d);
  DrawTrillWave(start, Y, length);
  Unclip();
}

void CScoreDC::DrawGlissando(int x1, int pos1, int x2, int pos2, int clipL, int clipR) {
  if (m_pDC == nullptr) return;
  const int XA = ZX(x1), XB = ZX(x2);
  const int Y1 = GetScaledPosForPitchEx(pos1), Y2 = GetScaledPosForPitchEx(pos2);
  ClipTo(ZX(clipL), std::min(Y1, Y2) - 10, ZX(clipR), std::max(Y1, Y2) + 10);
  // A glissando takes the text colour, not the colour of the selected pen.
  SetPen(m_pDC->GetTextColor(), Zoomed(2), PS_SOLID);
  Line(XA, Y1, XB, Y2);
  RestorePen(1);
  Unclip();
}

void CScoreDC::DrawLongPedalN(int x0, int clipL, int clipR, int x1, int posLine, int posEnd) {
  if (m_pDC == nullptr) return;
  const int yL = GetScaledPosForPitchEx(posLine), yE = GetScaledPosForPitchEx(posEnd);
  const int X0 = ZX(x0), XE = ZX(x1);
  ClipTo(ZX(clipL) - 1, std::min(yL, yE) - 1, ZX(clipR) + 1, std::max(yL, yE) + 1);
  // The order of the points gives the N shape: a vertical at the start, a diagonal across the
  // span, a vertical at the end. The clip is a pixel wider on both sides so verticals on the edge
  // are not cut.
  const POINT line[4] = {{X0, yE}, {X0, yL}, {XE, yE}, {XE, yL}};
  m_pDC->Polyline(line, 4);
  Unclip();
}

void CScoreDC::DrawLongPedalMultiV(int x0, int clipL, int clipR, int x1, int posLine, int posEnd,
                                   std::vector<int>& steps) {
  if (m_pDC == nullptr) return;
  const int d = GetLineDistance();
  const int yL = GetScaledPosForPitchEx(posLine), yE = GetScaledPosForPitchEx(posEnd);
  const int X0 = ZX(x0), XE = ZX(x1);
  std::vector<POINT> line{{X0, yE}, {X0, yL}};
  for (int s : steps) {
    // The steps are unscaled offsets from the left of this piece, not from the start of the span.
    // They must ascend, or the line would run back on itself.
    const int Xs = ZX(clipL + s);
    line.push_back({Xs - d, yL});
    // Each step is a notch two line distances wide that goes halfway toward yE: at Xs = 200 and d
    // = 10 it runs from 190 to 210. Without steps a plain bracket remains.
    line.push_back({Xs, (yL + yE) / 2});
    line.push_back({Xs + d, yL});
  }
  line.push_back({XE, yL});
  line.push_back({XE, yE});
  ClipTo(ZX(clipL) - 1, std::min(yL, yE) - 1, ZX(clipR) + 1, std::max(yL, yE) + 1);
  m_pDC->Polyline(line.data(), int(line.size()));
  Unclip();
}

// ---------------------------------------------------------------------------
// Jumps

void CScoreDC::DrawJumpSymbol(int x, int pos, int kind) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  const int d = GetLineDistance();
  const int X = ZX(x), Y = GetScaledPosForPitchEx(pos);
  // Indexed by kind. The null entries are kinds that must not reach the text case: 0 draws nothing
  // and 6 is a sign.
  static const char* const kWords[8] = {nullptr,        "d.c. al coda",  "d.s. al coda",
                                        "d.c. al fine", "d.c. al segno", "Fine",
                                        nullptr,        "d.s. al fine"};
  switch (kind) {
    case 1: case 2: case 3: case 4: case 5: case 7:
      // Right aligned, so these words end one line distance past x and extend to the left.
      DrawRightAlignedText(X + d, Y, 10, kWords[kind]);
      break;
    case 6: DrawSegno(X, Y); break;
    case 8: DrawCoda(X, Y); break;
    case 9: DrawToCoda(X, Y); break;
    case 11: DrawCenteredText(X, Y, 10, "D.C."); break;
    case 12: DrawCenteredText(X, Y, 10, "D.S."); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Texts, chord symbols and lyrics

void CScoreDC::DrawTextData(int x, int pos, CTextData* text) {
  if (m_pDC == nullptr || text == nullptr) return;
  CTextDataDrawer drawer(m_pDC, text, m_pTextStyleMgr, m_dZoom, false);
  drawer.Draw(ZX(x), GetScaledPosForPitchEx(pos));
}

void CScoreDC::DrawGuitarChord(int x, int pos, int size, CGuitarChordChunkDrawer* drawer,
                               unsigned long flags, unsigned long extra) {
  if (m_pDC == nullptr || drawer == nullptr) return;
  UseStaffFont();
  const COLORREF k = GetDefaultColor(-1, flags, 0);
  drawer->Draw(m_pDC, this, ZX(x), GetScaledPosForPitchEx(pos), size, m_dZoom, nullptr, nullptr, k, k,
               flags, int(extra));
}

COLORREF CScoreDC::LyricColour() const {
  // In monochrome painting the colour of the lyric style is ignored.
  return m_bMonochrome ? 0x000000 : TextStyleColour(1);
}

void CScoreDC::DrawLyricSyllabe(int x, int pos, int line, int shift, const CString& text) {
  if (m_pDC == nullptr) return;
  CTextData data(text, TextStyle(1));
  CTextDataDrawer drawer(m_pDC, &data, m_pTextStyleMgr, m_dZoom, true);
  // The position is the bottom of the row, so the text height is subtracted before drawing.
  // Syllables and underlines use the same row calculation and therefore line up.
  const int bottom = GetLyricPositionToDraw(pos, line, shift);
  const COLORREF old = m_pDC->SetTextColor(LyricColour());
  drawer.Draw(ZX(x), bottom - drawer.GetTextHeight());
  m_pDC->SetTextColor(old);
}

void CScoreDC::DrawLyricUnderline(int x1, int x2, int pos, int line, int shift, const CString& fill,
                                  bool snap) {
  if (m_pDC == nullptr) return;
  CTextData one(fill, TextStyle(1));
  CTextDataDrawer measure(m_pDC, &one, m_pTextStyleMgr, m_dZoom, false);
  const int w = measure.GetLineWidthFast(0);
  // A fill without width cannot be repeated to any length.
  if (w <= 0) return;
  int XA = ZX(x1), XB = ZX(x2);
  if (snap) {
    // Moves both ends onto a grid of fill widths, so that separate underlines repeat in step. With
    // w = 8, XA = 21 becomes 24 and XB = 50 becomes 48. An XA already on the grid moves on by a
    // full width.
    XA += w - XA % w;
    XB -= XB % w;
  }
  std::string repeated;
  const std::string piece(fill.GetString(), size_t(fill.GetLength()));
  // The extra copy makes the row reach XB even when the width does not divide evenly: from 21 to
  // 50 with w = 8 there are 29 / 8 + 1 = 4 copies, ending at 53. An end lying a full width or more
  // left of the start gives none.
  for (int i = (XB - XA) / w + 1; i > 0; --i) repeated += piece;
  CTextData data(CString(repeated.c_str(), int(repeated.size())), TextStyle(1));
  CTextDataDrawer drawer(m_pDC, &data, m_pTextStyleMgr, m_dZoom, false);
  const int bottom = GetLyricPositionToDraw(pos, line, shift);
  const COLORREF old = m_pDC->SetTextColor(LyricColour());
  drawer.Draw(XA, bottom - drawer.GetTextHeight());
  m_pDC->SetTextColor(old);
}

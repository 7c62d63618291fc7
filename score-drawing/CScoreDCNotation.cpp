// CScoreDC: the notation that sits on a staff (staff lines, barlines, bar
// numbers and endings, clefs and signatures, noteheads, stems, dots,
// articulation stacks, ledger lines, rests, multi-measure rests, tablature,
// arpeggios and cross-staff lines). Glyph shapes are the music font's; what
// is placed here is where each glyph goes and what is drawn as rectangles.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CPen.h"
#include "framework/drawing/CRgn.h"
#include "score-drawing/CScoreDC.h"

namespace {

// Line widths in layout units: thin, middle and thick strokes.
const int kThin = 91;
const int kMiddle = 182;
const int kThick = 274;
// The middle line and the step two and a half spaces above it.
const int kMiddleLine = 32772;
const int kAboveMiddle = 32777;
// Own-staff packed positions the mordent signs keep outside the staff.
const int kMordentAbove = 0x8800b;
// The low 16 bits, 0x7ffd here and 0x800b above, lie seven steps either side of kMiddleLine
// (0x8004). DrawStemArticulation compares whole values with these, so its upper and lower must
// come in the same packing.
const int kMordentBelow = 0x87ffd;

}  // namespace

// ---------------------------------------------------------------------------
// Helpers

void CScoreDC::UseStaffFont() { UseStaffFont(GetLineDistance()); }

// Glyph methods call this before drawing because the size changes between calls: tempo marks use
// three quarters of a staff space, small time signatures and tablature durations use half.
void CScoreDC::UseStaffFont(int staffSpace) {
  Use(m_pDC, staffSpace, m_nReferenceLineDistance, m_dZoom);
}

// Corners may come in either order, which DrawStem and DrawAltRepeatEnd rely on. The right and
// bottom edges are exclusive, so x2 - x1 is the width in pixels. With no current brush the text
// colour is used.
void CScoreDC::Fill(int x1, int y1, int x2, int y2) {
  if (m_pDC == nullptr) return;
  CRect r(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  CBrush* brush = m_pDC->GetCurrentBrush();
  if (brush != nullptr)
    m_pDC->FillRect(&r, brush);
  else
    m_pDC->FillSolidRect(&r, m_pDC->GetTextColor());
}

// Clips do not nest: a second call first puts back the saved clip through Unclip, which clears
// m_bPaintClipHeld, so the repeated call takes the saving branch and goes no deeper.
void CScoreDC::ClipTo(int left, int top, int right, int bottom) {
  if (m_pDC == nullptr) return;
  if (!m_bPaintClipHeld) {
    m_paintClip.CopyRgn(&m_pDC->m_clipRgn);
    // Kept apart from the copied region because Unclip has to choose between selecting that copy
    // and selecting null, which lifts clipping altogether.
    m_bPaintClipUnlimited = m_pDC->m_clipRgn.m_bNullRegion;
    m_bPaintClipHeld = true;
  } else {
    Unclip();
    return ClipTo(left, top, right, bottom);
  }
  // The rectangle is moved by the viewport origin before it is intersected: with an origin of (10,
  // 20), a left of 5 becomes 15 and a top of 5 becomes 25.
  const CPoint org = m_pDC->GetViewportOrg();
  const CRect piece(left + org.x, top + org.y, right + org.x, bottom + org.y);
  m_pDC->IntersectClipRect(&piece);
}

// Puts back the clip that ClipTo saved, or removes clipping if there was none. Clearing the held
// flag makes the next ClipTo save the region afresh.
void CScoreDC::Unclip() {
  if (m_pDC == nullptr) return;
  if (m_bPaintClipHeld && !m_bPaintClipUnlimited)
    m_pDC->SelectClipRgn(&m_paintClip);
  else
    m_pDC->SelectClipRgn(nullptr);
  m_bPaintClipHeld = false;
}

int CScoreDC::BottomLineY(const CDCStaffInfo& s) {
  // Lines are two steps apart, so the step difference is halved to count spaces: 8 steps at a
  // distance of 10 give 40 pixels below m_nTop.
  return ((s.m_nTopLine - s.m_nBottomLine) * s.m_nLineDistance) / 2 + s.m_nTop;
}

// ---------------------------------------------------------------------------
// Glyphs at a staff position

void CScoreDC::DrawRest(int x, int duration, int pitch) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  // The qualifier matters: both DrawRest methods take three ints, so a plain call would find this
  // method again and recurse without end.
  CMarcantoFont::DrawRest(ZX(x), GetScaledPosForPitch(pitch), duration);
}

void CScoreDC::DrawAccidental(int x, int pitch, unsigned char code) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  CMarcantoFont::DrawAccidental(ZX(x), GetScaledPosForPitch(pitch), code, true);
}

void CScoreDC::DrawAccidentalGrace(int x, int pitch, unsigned char code) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  CMarcantoFont::DrawGraceAccidental(ZX(x), GetScaledPosForPitch(pitch), code, true);
}

void CScoreDC::DrwaNoteheadGrace(int x, int pitch, bool headLeft) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  // Starting half a pen width left of x gives the head the same left edge that DrawStem gives the
  // stem.
  DrawGraceNoteHead(ZX(x) - m_nPenWidth / 2, GetScaledPosForPitch(pitch), headLeft, m_nPenWidth);
}

void CScoreDC::DrawRehearsalSymbol(int x, int pos, int index) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  // Here pos is in 256ths of a pitch step, hence the Ex conversion; the methods that take a pitch
  // work in whole steps.
  CMarcantoFont::DrawRehearsalSymbol(ZX(x), GetScaledPosForPitchEx(pos), index, m_bRehearsalStyle);
}

void CScoreDC::DrawPedalSymbol(int x, int pos, int kind) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  CMarcantoFont::DrawPedalSymbol(ZX(x), GetScaledPosForPitchEx(pos), kind);
}

void CScoreDC::DrawBreathSymbol(int x, int pos) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  CMarcantoFont::DrawBreathSymbol(ZX(x), GetScaledPosForPitchEx(pos));
}

void CScoreDC::DrawExpressionSymbol(int x, int pos, const CString& text) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  DrawExpression(ZX(x), GetScaledPosForPitchEx(pos), text);
}

void CScoreDC::DrawTempoSymbol(int x, int pos, int index) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  CMarcantoFont::DrawTempoSymbol(ZX(x), GetScaledPosForPitchEx(pos), index);
}

void CScoreDC::DrawTempoSymbolUncommon(int x, int pos, const CString& text) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  CMarcantoFont::DrawTempoSymbolUncommon(ZX(x), GetScaledPosForPitchEx(pos), text);
}

void CScoreDC::DrawDynaSymbol(int x, int pos, int index) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  CMarcantoFont::DrawDynaSymbol(ZX(x), GetScaledPosForPitchEx(pos), index);
}

void CScoreDC::DrawDynaSymbolUncommon(int x, int pos, const CString& text) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  CMarcantoFont::DrawDynaSymbolUncommon(ZX(x), GetScaledPosForPitchEx(pos), text);
}

void CScoreDC::DrawTempoMark(int x, int pos, int duration, int dots, int bpm) {
  if (m_pDC == nullptr) return;
  UseStaffFont(3 * GetLineDistance() / 4);
  CMarcantoFont::DrawTempoMark(ZX(x), GetScaledPosForPitchEx(pos), duration, dots, bpm);
}

// ---------------------------------------------------------------------------
// Staff lines

void CScoreDC::DrawStaffLines(int lines, int firstLine, unsigned long hiddenMask, int width,
                              bool repeatLastMeasure, bool selected, bool flagged,
                              bool clearBackground) {
  const CDCStaffInfo* s = CurrentStaffInfo();
  if (m_pDC == nullptr || s == nullptr) return;
  // The thickness never falls below one pixel, so staff lines stay visible at small zooms.
  const int X = Zoomed(m_nOriginX), W = Zoomed(width), t = std::max(1, Zoomed(kThin));
  const int d = s->m_nLineDistance;
  // The flagged background is left out of monochrome and print rendering; the selected and cleared
  // backgrounds do not depend on this test.
  const bool flaggedOnScreen = flagged && !m_bMonochrome && !m_bPrintRendering;
  if (selected || flaggedOnScreen || clearBackground) {
    // When several reasons apply, selection wins over the flag, and the flag over plain clearing.
    const COLORREF back = selected          ? GetPreferenceColor(1568)
                          : flaggedOnScreen ? GetPreferenceColor(1553)
                                            : GetPreferenceColor(1566);
    const CRect r(X, s->m_nTop, X + W, s->m_nTop + ((s->m_nTopLine - s->m_nBottomLine) / 2) * d);
    m_pDC->FillSolidRect(&r, back);
  }
  for (int i = 0; i < lines; ++i) {
    if (i < 32 && (hiddenMask >> i) & 1) continue;
    const int y = GetScaledPosForPitch(firstLine + 2 * i);
    // The line is centred on y: a thickness of 3 covers y - 1 to y + 1. The added pixel on the
    // right fills column X + W, which the exclusive edge would otherwise leave out.
    Fill(X, y - t / 2, X + W + 1, y - t / 2 + t);
  }
  if (repeatLastMeasure) {
    UseStaffFont();
    DrawRepeatLastMeasureSymbol(Zoomed(width / 2 + m_nOriginX), GetScaledPosForPitch(kMiddleLine));
  }
}

// ---------------------------------------------------------------------------
// Barlines

void CScoreDC::DrawBarline(int style, bool atLineStart, bool atLineEnd) {
  if (m_pDC == nullptr || style == 0) return;
  // At the start of a line these styles all shrink to a single thin line, which atLineStart then
  // carries through all staves of the system.
  if (atLineStart && style >= 2 && style <= 8) style = 1;
  // At the end of a line the right-hand half of a repeat is dropped: 4 becomes a plain line and 6
  // keeps only its left dots as 5. Styles 7 and 8 become 2 and 3.
  if (atLineEnd) {
    if (style == 4) style = 1;
    else if (style == 6) style = 5;
    else if (style == 7) style = 2;
    else if (style == 8) style = 3;
  }
  // This has to follow the line-end cases, which still need to tell 7 and 8 apart from 4.
  if (style == 7 || style == 8) style = 4;

  const int X = Zoomed(m_nOriginX);
  const int T91 = Zoomed(kThin), T182 = Zoomed(kMiddle), T274 = Zoomed(kThick);
  // The minimums keep thin and thick strokes distinguishable at small zooms: the thick one never
  // drops below three pixels.
  const int t1 = std::max(1, T91), m = std::max(1, T182), t3 = std::max(3, T274);
  // The h values are rounded half widths used to centre the strokes on X. With zoomed widths of 2,
  // 4 and 6 they come to h1 = 1, hm = 2 and h3 = 3.
  const int h1 = T91 + 1 < 4 ? 1 : (T91 + 1) >> 1;
  const int hm = T182 + 1 < 4 ? 1 : (T182 + 1) >> 1;
  const int h3 = T274 + 1 < 6 ? 2 : (T274 + 1) >> 1;
  const int g = std::max(2, T182);
  switch (style) {
    case 1:
      DrawBarlineLine(X, t1, atLineStart);
      break;
    case 2:
      // With zoomed widths 2, 4 and 6, the two thin lines start at X - 3 and X + 2, one on each
      // side of X.
      DrawBarlineLine(X - hm - h1, t1, atLineStart);
      DrawBarlineLine(X - hm + m, t1, atLineStart);
      break;
    case 3:
    case 4:
    case 5:
    case 6:
      // The thick stroke sits on X and the rest is mirrored around it. With zoomed widths 2, 4 and
      // 6 it starts at X - 3, the thin lines at X + 7 and X - 9, and the dots go to X + 17 and X -
      // 17.
      DrawBarlineLine(X - h3, t3, atLineStart);
      if (style == 4 || style == 6) {
        DrawBarlineLine(X + h3 + m, t1, atLineStart);
        DrawBarlineDots(X + h3 + 2 * m + t1 + g);
      }
      if (style != 4) DrawBarlineLine(X - h3 - m - t1, t1, atLineStart);
      if (style == 5 || style == 6) DrawBarlineDots(X - h3 - 2 * m - t1 - g);
      break;
    default:
      break;
  }
}

// Draws one stroke of a barline on each shown staff, counting m_nStavesInSystem downward from the
// current staff. For each staff it works out how many staves up the stroke must reach to join the
// one above.
void CScoreDC::DrawBarlineLine(int X, int width, bool throughAll) {
  const CDCStaffInfo* cur = CurrentStaffInfo();
  if (m_pDC == nullptr || cur == nullptr) return;
  const CDCPageInfo& page = m_pages[size_t(m_nCurPage)];
  const int first = m_nCurStaff;
  const int last = std::min(int(page.m_staves.size()), first + cur->m_nStavesInSystem) - 1;
  // OssiaHide is asked about a position relative to the current staff's origin, not to the page.
  const int x = m_nOriginX - cur->m_nOriginX;
  for (int k = first; k <= last; ++k) {
    const CDCStaffInfo& s = page.m_staves[size_t(k)];
    if (s.OssiaHide(x)) continue;
    int j = 0;
    // Flag bit 4 joins a staff to the one above; throughAll joins them regardless of flags. The
    // first staff has nothing above it in this range, so it never joins upward.
    if (k > first && (throughAll || (s.m_nFlags & 4) != 0)) {
      if (!page.m_staves[size_t(k - 1)].OssiaHide(x)) {
        j = 1;
      } else {
        // Over hidden ossias to the nearest shown staff above, as long as
        // the staves are joined.
        for (int a = k - 1; a >= first; --a) {
          const CDCStaffInfo& above = page.m_staves[size_t(a)];
          // Bit 8 is tested before visibility, so the shown staff that ends the search must carry
          // it too. If staff 3 is joined over hidden staff 2 to shown staff 1, j becomes 2; if the
          // chain breaks, j stays 0.
          if (!throughAll && (above.m_nFlags & 8) == 0) break;
          if (!above.OssiaHide(x)) {
            j = k - a;
            break;
          }
        }
      }
    }
    DrawBarlineLineForStaff(k, X, width, j);
  }
}

// The stroke runs from the top line of the staff joinUp places higher down to this staff's bottom
// line, covering the gap and any hidden staves between. A joinUp of 0 stays within the staff.
void CScoreDC::DrawBarlineLineForStaff(int staff, int X, int width, int joinUp) {
  const CDCStaffInfo* s = StaffInfo(m_nCurPage, staff);
  const CDCStaffInfo* top = StaffInfo(m_nCurPage, staff - joinUp);
  if (m_pDC == nullptr || s == nullptr || top == nullptr) return;
  const int T91 = Zoomed(kThin);
  // Half a thin line is added at both ends because staff lines are centred on their position, so
  // their outer edge lies beyond it.
  const int e = T91 > 1 ? T91 >> 1 : 0;
  Fill(X, top->m_nTop - e, X + width, BottomLineY(*s) + e);
}

void CScoreDC::DrawBarlineDots(int X) {
  const CDCStaffInfo* cur = CurrentStaffInfo();
  if (m_pDC == nullptr || cur == nullptr) return;
  UseStaffFont();
  const CDCPageInfo& page = m_pages[size_t(m_nCurPage)];
  const int last = std::min(int(page.m_staves.size()), m_nCurStaff + cur->m_nStavesInSystem) - 1;
  const int x = m_nOriginX - cur->m_nOriginX;
  for (int k = m_nCurStaff; k <= last; ++k) {
    const CDCStaffInfo& s = page.m_staves[size_t(k)];
    if (s.OssiaHide(x)) continue;
    const int d = s.m_nLineDistance;
    // The dots fall in the second and third spaces from the top: with d = 10 they are 15 and 25
    // below the top line, either side of the line at 20.
    for (int i = 1; i <= 2; ++i) DrawDot(X, s.m_nTop + i * d + d / 2);
  }
}

void CScoreDC::DrawBarlineNumber(int number) { DrawBarlineNumberAbove(number, 0); }

void CScoreDC::DrawBarlineNumberAbove(int number, int above) {
  const CDCStaffInfo* s = CurrentStaffInfo();
  if (m_pDC == nullptr || s == nullptr || number <= 0) return;
  UseStaffFont();
  char text[16];
  std::snprintf(text, sizeof text, "%i", number);
  int y = (2 * s->m_nTop - s->m_nLineDistance) / 2;
  // Smaller y is higher on the page, so the number takes the higher of its normal place and one
  // staff space above the given position. An above of 0 means there is nothing to clear.
  if (above != 0) y = std::min(y, GetScaledPosForPitchEx(above) - s->m_nLineDistance);
  DrawCenteredText(Zoomed(m_nOriginX), y, 4, text);
}

void CScoreDC::DrawBarlineAltRepeat(bool atLineStart, bool atLineEnd, unsigned long endings,
                                    bool closes) {
  if (m_pDC == nullptr) return;
  const int t = std::max(1, Zoomed(kThin));
  const int X = Zoomed(m_nOriginX);
  // A bracket is not opened where the line ends, nor closed where it starts. The closing hook is
  // set a middle stroke's width left of the barline.
  if (endings != 0 && !atLineEnd) DrawAltRepeatBeg(X, endings, t);
  if (closes && !atLineStart) DrawAltRepeatEnd(X - std::max(1, Zoomed(kMiddle)), t);
}

namespace {

// The bracket's lower end and its top edge above a staff whose top line is
// at `top`, d apart.
int altBottom(int top, int d) { return (4 * top - d) / 4; }
// This reduces to 4.25 spaces above the top line, while altBottom is a quarter space above it.
// With top = 100 and d = 8 the bracket runs from 66 to 98.
int altTop(int top, int d) { return (top - 5 * d + 3 * (top - 4 * d)) / 4; }

}  // namespace

void CScoreDC::DrawAltRepeatBeg(int X, unsigned long endings, int thickness) {
  const CDCStaffInfo* s = CurrentStaffInfo();
  if (m_pDC == nullptr || s == nullptr) return;
  const int d = s->m_nLineDistance, top = s->m_nTop;
  UseStaffFont();
  std::string text;
  // Bit i - 1 stands for ending i, so a mask of 5 gives the text " 1. 3.".
  for (int i = 1; i <= 32; ++i) {
    if ((endings >> (i - 1)) & 1) {
      char number[16];
      std::snprintf(number, sizeof number, " %i.", i);
      text += number;
    }
  }
  DrawLeftAlignedText(X, top - 2 * d, 5, text.c_str());
  const int yb = altBottom(top, d), yt = altTop(top, d);
  Fill(X, yb, X + thickness, yt);
  Fill(X, yt, X + 4 * d, yt + thickness);
}

void CScoreDC::DrawAltRepeatEnd(int X, int thickness) {
  const CDCStaffInfo* s = CurrentStaffInfo();
  if (m_pDC == nullptr || s == nullptr) return;
  const int d = s->m_nLineDistance, top = s->m_nTop;
  const int yb = altBottom(top, d), yt = altTop(top, d);
  Fill(X, yb, X + thickness, yt);
  // The top edge runs leftward from the hook, so x2 is less than x1 here; Fill sorts them.
  Fill(X, yt, X - 2 * d, yt + thickness);
}

// ---------------------------------------------------------------------------
// Clefs and signatures

void CScoreDC::DrawClef(int clefType, int x, int pitch, bool small) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  const int X = ZX(x), Y = GetScaledPosForPitch(pitch);
  const int d = GetLineDistance();
  int base = clefType;
  // Types 6 to 9 are drawn as base clef 1 or 2 plus a separate "8", above the clef for 6 and 8 and
  // below it for 7 and 9.
  if (clefType >= 6 && clefType <= 9) {
    // The offset of the "8" shrinks with a small clef: with d = 8, type 6 puts it 24 pixels above
    // Y at full size and 12 when small.
    const int dd = !small ? d : clefType == 6 ? d / 2 : 3 * d / 4;
    int ex = X, ey = Y;
    switch (clefType) {
      case 6: ex = X + dd / 2; ey = Y - 3 * dd; base = 1; break;
      case 7: ex = X + 2 * dd + dd / 2; ey = Y + 2 * dd + dd / 2; base = 1; break;
      case 8: ex = X + dd / 2; ey = Y - dd; base = 2; break;
      default: ex = X + 2 * dd; ey = Y + 3 * dd; base = 2; break;
    }
    DrawCenteredText(ex, ey, 2, "8");
  }
  CMarcantoFont::DrawClef(base, small, X, Y);
}

void CScoreDC::DrawKeySignature(int x, unsigned char code, int cancelCount,
                                const int* cancelPitches, int count, const int* pitches) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  const int d = GetLineDistance();
  int X = ZX(x) + d / 2;
  // X carries on from this loop into the next, so cancelling signs come before the new ones. With
  // d = 8, two cancels and one new sign are placed 4, 12 and 20 pixels from x. A null array draws
  // nothing.
  for (int i = 0; i < cancelCount && cancelPitches != nullptr; ++i, X += d)
    CMarcantoFont::DrawAccidental(X, GetScaledPosForPitch(cancelPitches[i]), 8, false);
  for (int i = 0; i < count && pitches != nullptr; ++i, X += d)
    CMarcantoFont::DrawAccidental(X, GetScaledPosForPitch(pitches[i]), code, false);
}

void CScoreDC::DrawTimeSignature(int x, int numerator, int denominator, bool small) {
  const CDCStaffInfo* s = CurrentStaffInfo();
  if (m_pDC == nullptr || s == nullptr) return;
  const int d = s->m_nLineDistance;
  int Y = GetScaledPosForPitch(kMiddleLine);
  if (small) {
    // A small signature stands one and a half spaces above the top line at half size instead of on
    // the middle line.
    Y = s->m_nTop - d - d / 2;
    UseStaffFont(d / 2);
  } else {
    UseStaffFont(d);
  }
  CMarcantoFont::DrawTimeSignature(ZX(x), Y, numerator, denominator);
}

// ---------------------------------------------------------------------------
// Notes

void CScoreDC::DrawNotehead(int x, int duration, int pitch, bool headLeft, int noteHeadType) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  const int X = ZX(x), y = GetScaledPosForPitch(pitch), pw = m_nPenWidth;
  // Durations of 1 and 2 have no stem in DrawStem either, and take the whole-note glyphs. Of the
  // stemmed ones only 3 sets the flag argument.
  if (duration > 2)
    DrawNoteHead(X - pw / 2, y, noteHeadType, headLeft, duration <= 3, pw);
  else
    DrawWholeNote(X - pw / 2 + pw, y, duration, headLeft);
}

void CScoreDC::DrawSimpleNotehead(int x, int pitch) {
  if (m_pDC == nullptr) return;
  const int X = ZX(x) - GetLineDistance() / 2;
  const int y1 = GetScaledPosForPitch(pitch + 1), y2 = GetScaledPosForPitch(pitch - 1);
  // The two sampled steps are one staff space apart, so the radius is 0.4 of a space. For h = 10,
  // r is 4 and the box runs from X - 4 to X + 5; an odd h adds one more pixel.
  const int h = std::abs(y1 - y2), c = (y1 + y2) / 2, r = int(h / 2.5);
  const int extra = h % 2 == 0 ? 1 : 2;
  m_pDC->Ellipse(X - r, c - r, X + extra + r, c + extra + r);
}

void CScoreDC::DrawStem(int x, int duration, int lowPitch, int highPitch, int stem, bool grace,
                        int tremolo, bool tremoloInside) {
  if (m_pDC == nullptr) return;
  const int pw = m_nPenWidth, d = GetLineDistance();
  const int X = ZX(x) - pw / 2;
  int tip, base;
  // The stem's length is measured from the outermost note on the tip side, and the base is at the
  // opposite extreme, so the stem passes every head of the chord. A stem of 1792 puts the tip
  // seven steps above highPitch, since a step is 256.
  if (stem >= 1) {
    tip = GetScaledPosForPitchEx(stem + highPitch * 256);
    base = GetScaledPosForPitch(lowPitch);
  } else {
    tip = GetScaledPosForPitchEx(stem + lowPitch * 256);
    base = GetScaledPosForPitch(highPitch);
  }
  if (duration > 2) Fill(X, tip, X + pw, base);
  UseStaffFont();
  // The first flagged duration is 5, which passes 1 to the flag glyph; 6 passes 2.
  if (duration > 4) {
    if (grace)
      DrawGraceNoteFlag(X, tip, duration - 4, stem < 0);
    else
      DrawNoteFlag(X, tip, duration - 4, stem < 0);
  }
  if (tremolo != 0 && !grace) {
    int t = tip;
    // With no stem the tip is at the low note itself, so the tremolo is lifted one space. With a
    // stem, tremoloInside moves it a space from the tip toward the heads.
    if (stem == 0) t -= d;
    if (tremoloInside) t += stem > 0 ? d : stem < 0 ? -d : 0;
    DrawTremolo(X, t, tremolo, stem <= 0);
  }
}

void CScoreDC::DrawStemDots(int x, int dots, int count, const int* pitches) {
  if (m_pDC == nullptr || pitches == nullptr) return;
  UseStaffFont();
  const int d = GetLineDistance();
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < dots; ++j) DrawDot(ZX(x) + (3 * d * j) / 4, GetScaledPosForPitch(pitches[i]));
}

// Stacks signs outward from a chord: a negative field goes above and a positive one below. Because
// each sign starts where the last one ended, the order of the blocks is the order on the page. A
// non-null array needs at least 15 entries, as fields 13 and 14 are read.
void CScoreDC::DrawStemArticulation(int x, int upper, int lower, const signed char* a,
                                    char fermata) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  const int X = ZX(x);
  auto sign = [&](int pitch, int code, bool above) {
    DrawArticulationSign(X, GetScaledPosForPitch(pitch), code, above);
  };
  auto grace = [&](int pitch, int code) {
    DrawGraceAccidental(X, GetScaledPosForPitch(pitch), code, false);
  };
  // U and D are the next free steps above and below. U2 and D2 hold the same after the turn, so a
  // fermata still has a starting place when the array is null.
  int U = upper, D = lower, U2 = upper, D2 = lower;
  if (a != nullptr) {
    // Fields 4, 0, 1 and 2: one sign each, stacked outward.
    static const int kSimple[4][2] = {{4, 1}, {0, 0}, {1, 2}, {2, 3}};
    for (const auto& f : kSimple) {
      const int v = a[f[0]];
      if (v < 0) {
        sign(U, f[1], true);
        U += 2;
      } else if (v > 0) {
        // Below the notes, fields 1 and 2 need an extra step of room. With lower = L and fields 4
        // and 1 both positive, the signs go to L and L - 3, leaving D at L - 5.
        if (f[0] == 1 || f[0] == 2) {
          sign(D - 1, f[1], false);
          D -= 3;
        } else {
          sign(D, f[1], false);
          D -= 2;
        }
      }
    }
    // Field 5: upper mordent, its accidental of field 13 above it.
    if (a[5] < 0) {
      const int P = std::max(U, kMordentAbove);
      sign(P, 5, true);
      U = P + 2;
      if (a[13] != 0) {
        grace(P + 3, a[13]);
        U = P + 5;
      }
    } else if (a[5] > 0) {
      // The accidental belongs above the sign, so below the staff it is placed first. From P it
      // goes at P, the sign at P - 3, and the next free step is P - 5.
      int P = std::min(D, kMordentBelow);
      if (a[13] != 0) {
        grace(P, a[13]);
        P -= 2;
      }
      sign(P - 1, 5, false);
      D = P - 3;
    }
    // Field 6: lower mordent, its accidental of field 14 below it.
    if (a[6] < 0) {
      // Mirrors field 5: this accidental belongs below the sign, so above the staff it comes first
      // and pushes the sign two steps up.
      int P = std::max(U, kMordentAbove);
      if (a[14] != 0) {
        grace(P, a[14]);
        P += 2;
      }
      sign(P, 4, true);
      U = P + 2;
    } else if (a[6] > 0) {
      const int P = std::min(D, kMordentBelow);
      sign(P - 1, 4, false);
      D = P - 3;
      if (a[14] != 0) {
        grace(P - 3, a[14]);
        D = P - 5;
      }
    }
    U2 = U;
    D2 = D;
    // Field 3: the turn, between its two accidentals.
    if (a[3] < 0) {
      // From the outside in, the order above is field 13, the turn, field 14. With both
      // accidentals and U at u, they go at u + 5 and u with the turn at u + 2, and U2 ends at u +
      // 7.
      if (a[14] != 0) {
        grace(U, a[14]);
        U += 2;
      }
      sign(U, 8, true);
      U2 = U + 3;
      if (a[13] != 0) {
        grace(U + 3, a[13]);
        U2 = U + 5;
      }
    } else if (a[3] > 0) {
      if (a[13] != 0) {
        grace(D, a[13]);
        D -= 2;
      }
      sign(D - 1, 8, false);
      D2 = D - 3;
      if (a[14] != 0) {
        grace(D - 3, a[14]);
        D2 = D - 5;
      }
    }
    // Field 8: the stroke signs.
    switch (a[8]) {
      case -1: sign(U2, 6, true); U2 += 2; break;
      case 1: sign(D2, 6, false); D2 -= 2; break;
      case -2: sign(U2, 7, true); break;
      case 2: sign(D2, 7, false); break;
      default: break;
    }
  }
  if (fermata < 0) {
    sign(U2, 9, true);
  } else if (fermata > 0) {
    sign(D2 - 2, 9, false);
    D2 -= 4;
  }
  // This comes last because the dynamic goes below everything else, two steps under the final D2,
  // which a fermata below has already lowered by four.
  if (a != nullptr && (a[9] == 1 || a[9] == 2))
    CMarcantoFont::DrawDynaSymbol(X, GetScaledPosForPitch(D2 - 2), a[9] == 1 ? 11 : 12);
}

void CScoreDC::DrawLedgerLines(int x, int lowLeft, int highLeft, int lowRight, int highRight,
                               int widthType, int bottomLine, int topLine) {
  if (m_pDC == nullptr) return;
  const int t = std::max(1, Zoomed(kThin)), d = GetLineDistance(), X = ZX(x);
  // Limiting pitches to 50 steps beyond the staff keeps the loops below to at most 25 lines on
  // each side.
  auto clamp = [&](int p) { return std::clamp(p, bottomLine - 50, topLine + 50); };
  lowLeft = clamp(lowLeft);
  lowRight = clamp(lowRight);
  highLeft = clamp(highLeft);
  highRight = clamp(highRight);
  const int reach = widthType == 1 ? 3 * d / 4 : widthType == 2 ? 7 * d / 4 : 6 * d / 4;
  auto line = [&](int step, int left, int right) {
    const int y = GetScaledPosForPitch(step) - t / 2;
    if (t == 1)
      Fill(X - left, y, X + right, y + 1);
    else
      Fill(X - left, y, X + right, y + t);
  };
  // Lines continue to the farther of the two columns, but a side whose note is not that far out
  // gets only a half-space stub. With lowLeft four steps under the bottom line and lowRight two,
  // the second line is short on the right. A note one step below the staff gets none.
  for (int s = bottomLine - 2; s >= std::min(lowLeft, lowRight); s -= 2)
    line(s, s < lowLeft ? d / 2 : reach, s < lowRight ? d / 2 : reach);
  for (int s = topLine + 2; s <= std::max(highLeft, highRight); s += 2)
    line(s, s > highLeft ? d / 2 : reach, s > highRight ? d / 2 : reach);
}

void CScoreDC::DrawMultiMeasureRest(int x, int count) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  const int X = ZX(x);
  DrawMultiMeasureRestSymbol(X, GetScaledPosForPitch(kMiddleLine));
  char text[16];
  std::snprintf(text, sizeof text, "%i", count);
  DrawCenteredText(X, GetScaledPosForPitch(kAboveMiddle), 7, text);
}

// ---------------------------------------------------------------------------
// Tablature

void CScoreDC::DrawTabulatureNote(int x, int pitch, int fret) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  const int X = ZX(x), y = GetScaledPosForPitch(pitch);
  // The number is drawn twice at the same spot: first in a temporary colour with a nonzero last
  // argument, then in the restored colour. The order matters, as the second pass must end up on
  // top.
  SetDefaultColor(32, -1, 0);
  DrawTabulatureNumber(X, y, fret, Zoomed(kThin) + 1);
  RestoreColor(1);
  DrawTabulatureNumber(X, y, fret, 0);
}

void CScoreDC::DrawSpecialTabClef(int x, int pitch, CString& text) {
  if (m_pDC == nullptr) return;
  UseStaffFont();
  const int X = ZX(x), y = GetScaledPosForPitch(pitch);
  SetDefaultColor(32, -1, 0);
  DrawTabulatureText(X, y, text, Zoomed(kThin) + 1);
  RestoreColor(1);
  DrawTabulatureText(X, y, text, 0);
}

void CScoreDC::DrawTabulatureNoteFrame(int x1, int top, int x2, int bottom) {
  if (m_pDC == nullptr) return;
  SetPen(0x0000aa, Zoomed(kMiddle), PS_SOLID);
  const int l = ZX(x1), r = ZX(x2);
  const int t = GetScaledPosForPitchEx(top), b = GetScaledPosForPitchEx(bottom);
  // Polyline does not close a figure, so the first corner is repeated as the fifth point.
  const POINT outline[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
  m_pDC->Polyline(outline, 5);
  RestorePen(1);
}

void CScoreDC::DrawTabulatureDuration(int x, int duration, int dots, bool above) {
  const CDCStaffInfo* s = CurrentStaffInfo();
  if (m_pDC == nullptr || s == nullptr) return;
  const int pw = m_nPenWidth, d = s->m_nLineDistance;
  const int X0 = ZX(x) - pw / 2 + (above ? d / 2 : 0), X1 = X0 + pw;
  // The half-size head sits one space outside the staff and the stem ends one and a half spaces
  // further out: above with d = 8, h is 8 and e is 20 pixels over the top line.
  const int h = above ? s->m_nTop - d : BottomLineY(*s) + d;
  const int e = above ? h - d - d / 2 : h + d + d / 2;
  if (duration > 2) Fill(X0, h, X1, e);
  UseStaffFont(d / 2);
  if (duration >= 5) {
    DrawNoteFlag(X0, e, duration - 4, !above);
    DrawNoteHead(X0, h, 0, above, false, pw);
  } else if (duration == 4) {
    DrawNoteHead(X0, h, 0, above, false, pw);
  } else if (duration == 3) {
    DrawNoteHead(X0, h, 0, above, true, pw);
  } else {
    DrawWholeNote(X0, h, duration, above);
  }
  // Dots advance by three eighths of a space. With d = 16 they lie 3 and 9 pixels right of X1
  // above the staff, and 12 and 18 below it.
  for (int k = 1; k <= dots; ++k) {
    if (above)
      DrawDot(X1 - (3 * d) / 16 + (d * 3 * k) / 8, (d + 5) / 6 + h);
    else
      DrawDot(X1 + (5 * d) / 12 + (d * 3 * k) / 8, h - d / 6);
  }
}

void CScoreDC::DrawTabulatureRest(int x, int duration, int dots, bool above) {
  const CDCStaffInfo* s = CurrentStaffInfo();
  if (m_pDC == nullptr || s == nullptr) return;
  const int d = s->m_nLineDistance;
  const int X = ZX(x) + d / 2;
  // One and a half spaces from the staff, the rest falls between the head and stem end that
  // DrawTabulatureDuration uses.
  const int y = above ? s->m_nTop - d - d / 2 : BottomLineY(*s) + d + d / 2;
  UseStaffFont(d / 2);
  CMarcantoFont::DrawRest(X, y, duration);
  for (int k = 1; k <= dots; ++k) DrawDot(X + (d * (3 + 3 * k)) / 8, y);
}

// ---------------------------------------------------------------------------
// Lines between staves

void CScoreDC::DrawArpeggio(int x, void* topStaff, int topPos, void* bottomStaff, int bottomPos,
                            bool kind) {
  if (m_pDC == nullptr) return;
  // The two ends may lie on different staves, so each y is worked out with its own staff current.
  // The caller's staff is remembered to be set again afterwards, and X is taken before the first
  // switch.
  void* previous = m_pCurStaffKey;
  const int X = ZX(x);
  SetCurrentStaff(topStaff);
  const int yTop = GetScaledPosForPitchEx(topPos);
  UseStaffFont();
  SetCurrentStaff(bottomStaff);
  const int yBottom = GetScaledPosForPitchEx(bottomPos);
  CMarcantoFont::DrawArpeggio(X, yTop, yBottom, kind);
  if (previous != nullptr) SetCurrentStaff(previous);
}

void CScoreDC::DrawCrossStaffVoicingLine(int x1, int pos1, int x2, int pos2, bool dotted, int voice,
                                         unsigned long flags) {
  if (m_pDC == nullptr) return;
  const int d = GetLineDistance();
  SetPen(GetDefaultColor(voice, flags, 0), m_nPenWidth, PS_SOLID);
  // Both ends are drawn in by half a staff space, so x1 is expected to lie left of x2.
  const int xa = ZX(x1) + d / 2, xb = ZX(x2) - d / 2;
  const int y1 = GetScaledPosForPitchEx(pos1), y2 = GetScaledPosForPitchEx(pos2);
  if (dotted)
    DrawDotedLine(xa, y1, xb, y2, d / 2);
  else
    Line(xa, y1, xb, y2);
  // Pairs with the SetPen above, so later drawing does not inherit the voice's pen.
  RestorePen(1);
}

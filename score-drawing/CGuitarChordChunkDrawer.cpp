/*
 * Draws a chord diagram from lines, ellipses and Bezier curves, all scaled from one size, zoom and
 * unit mode. Draw stores the settings of the call through Prepare, works out the origin m_nX0,
 * m_nY0 and then runs the part methods, which read that shared state. DrawMid and DrawMidY only
 * move the anchor and hand over to Draw. Outside a Draw call m_pDC is null, and the grid, mark,
 * arc and text methods then return at once; the two line helpers do not test it.
 */
#include "score-drawing/CGuitarChordChunkDrawer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CPen.h"
#include "score-drawing/CEFontStack.h"
#include "score-drawing/CMarcantoFont.h"
#include "score-base/chord-symbols/CGuitarChunkData.h"

namespace {

const double kPointsPerCentimetre = 28.346456692913385;

// Selects a pen and a brush for one drawing step and puts the previous ones
// back.
class PenAndBrush {
 public:
  // The pen and brush are members, so they live until the destructor body has taken them out of
  // the context again.
  PenAndBrush(CDC* dc, int width, COLORREF pen, COLORREF brush)
      : dc_(dc), pen_(PS_SOLID, width, pen), brush_(brush) {
    oldPen_ = dc_->SelectObject(&pen_);
    oldBrush_ = dc_->SelectObject(&brush_);
  }
  ~PenAndBrush() {
    // Without a previous tool a stock one goes in, so that the context does not keep pointing at
    // pen_ or brush_ once they are destroyed.
    if (oldPen_ != nullptr) dc_->SelectObject(oldPen_);
    else dc_->SelectStockObject(BLACK_PEN);
    if (oldBrush_ != nullptr) dc_->SelectObject(oldBrush_);
    else dc_->SelectStockObject(WHITE_BRUSH);
  }
  PenAndBrush(const PenAndBrush&) = delete;
  PenAndBrush& operator=(const PenAndBrush&) = delete;

 private:
  CDC* dc_;
  CPen pen_;
  CBrush brush_;
  CPen* oldPen_;
  CBrush* oldBrush_;
};

}  // namespace

CGuitarChordChunkDrawer::CGuitarChordChunkDrawer()
    : m_nUnitMode(0),
      m_pChord(nullptr),
      m_ownColour(0),
      m_pDC(nullptr),
      m_dZoom(100.0),
      m_nSize(0),
      m_nX0(0),
      m_nY0(0),
      m_gridColour(0),
      m_markColour(0),
      m_textColour(0) {
  std::memset(&m_nameFont, 0, sizeof m_nameFont);
}

CGuitarChordChunkDrawer::CGuitarChordChunkDrawer(CGuitarChunkData* chord, CString name,
                                                 LOGFONT font, unsigned long colour)
    : CGuitarChordChunkDrawer() {
  // Only the pointer is kept: the chord must outlive the drawer, and ApplyDefaults may write to
  // it.
  m_pChord = chord;
  m_strName = name;
  m_nameFont = font;
  m_ownColour = colour;
}

CGuitarChordChunkDrawer::~CGuitarChordChunkDrawer() = default;

// Truncates, so spacings shrink to whole units: a value of 18 at zoom 55 in mode 0 is 9.9 and
// becomes 9.
int CGuitarChordChunkDrawer::Scale(double value) const {
  const double factor = m_nUnitMode == 0 ? 1.0 : m_nUnitMode == 1 ? kPointsPerCentimetre : 0.0;
  return int(value * factor * m_dZoom / 100);
}

// Rounds up, so that a small positive size is still at least one unit.
int CGuitarChordChunkDrawer::Scale_ceil(double value) const {
  const double factor = m_nUnitMode == 0 ? 1.0 : m_nUnitMode == 1 ? kPointsPerCentimetre : 0.0;
  return int(std::ceil(value * factor * m_dZoom / 100));
}

// Without a chord the grid has the same 5 rows and 6 strings as the defaults; a grid size of 0x65
// gives just that.
int CGuitarChordChunkDrawer::Rows() const { return m_pChord != nullptr ? m_pChord->m_gridSize & 15 : 5; }
int CGuitarChordChunkDrawer::Strings() const {
  return m_pChord != nullptr ? m_pChord->m_gridSize >> 4 : 6;
}
int CGuitarChordChunkDrawer::StartingFret() const {
  return m_pChord != nullptr ? m_pChord->m_gridPosition & 15 : 0;
}
// The minimum of 1 also covers a scaled size of 0. In mode 0 at zoom 100, size 100 gives 0.5 and
// so 1, size 300 gives 1.5 and so 2.
int CGuitarChordChunkDrawer::LineWidth() const {
  const int w = Scale_ceil(m_nSize * 0.005);
  return w < 1 ? 1 : w;
}

// Each half is filled in by itself: 0x40 becomes 0x45, and 0 becomes 0x65. A second run changes
// nothing, so both Draw and its DrawMid callers can apply it.
void CGuitarChordChunkDrawer::ApplyDefaults() {
  if (m_pChord == nullptr) return;
  if ((m_pChord->m_gridSize & 15) == 0) m_pChord->m_gridSize = (m_pChord->m_gridSize & 0xF0) | 5;
  if ((m_pChord->m_gridSize >> 4) == 0) m_pChord->m_gridSize = (m_pChord->m_gridSize & 0x0F) | 0x60;
}

void CGuitarChordChunkDrawer::Prepare(CDC* dc, double zoom, int size, unsigned long gridColour,
                                      unsigned long markColour, unsigned long flags) {
  m_pDC = dc;
  m_dZoom = zoom;
  m_nSize = size;
  m_gridColour = gridColour;
  m_markColour = markColour;
  m_textColour = gridColour;
  if (flags & 8) m_textColour = m_ownColour;
  if (flags & 0x80) m_textColour = 0;
  ApplyDefaults();
}

void CGuitarChordChunkDrawer::Draw(CDC* dc, CMarcantoFont* font, int x, int y, int size,
                                   double zoom, int* stringXs, int* fretYs,
                                   unsigned long gridColour, unsigned long markColour,
                                   unsigned long flags, int mode) {
  if (dc == nullptr) return;
  // Has to come before the spacings and counts, which read the zoom, the size and the defaulted
  // chord.
  Prepare(dc, zoom, size, gridColour, markColour, flags);
  const int Sw = GetStringSpacing(), Fh = GetFretSpacing();
  const int strings = Strings(), rows = Rows();
  // The origin is where the left-most string meets the nut. With 6 strings 18 apart and 5 rows 20
  // apart it lies at x - 45, y - 80.
  m_nX0 = x - int((strings - 1) * 0.5 * Sw);
  m_nY0 = y - (rows - 1) * Fh;
  if (mode == 0 || mode == 1) {
    DrawGuitarChordGrid(stringXs, fretYs);
    // The string count comes from four bits and can reach 15, hence the second bound on the index.
    for (int s = 0; m_pChord != nullptr && s < strings && s < CGuitarChunkData::kStrings; ++s) {
      // One word per string: bits 0-3 the fret, 4-5 the mark, 7 the barre flag, 8-11 the barre's
      // fret, 12-15 its last string. On string 0, 0x5192 is a dot at fret 2 and a barre at fret 1
      // reaching string 5.
      const unsigned short cell = m_pChord->m_strings[s];
      const int fret = cell & 15;
      const int mark = (cell >> 4) & 3;
      // A dot lies between the lines fret - 1 and fret, and the last line is rows - 1, so a larger
      // fret would fall below the grid.
      if (fret < rows) {
        if (mark == 1) {
          if (fret == 0)
            DrawGuchO(s);
          else
            DrawGuchOFilled(s, fret);
        } else if (mark == 2) {
          DrawGuchX(s);
        }
      }
      // The barre is independent of the mark: a string may start one without having a dot.
      const int barreFret = (cell >> 8) & 15;
      if ((cell & 0x80) && barreFret < rows) DrawArc(s, cell >> 12, barreFret);
    }
    DrawFretShift();
  }
  if (mode == 0) DrawChordName(font, 0, true);
  if (mode == 2) DrawChordName(font, 1, false);
  // The origin stays behind for GetX0 and GetY0; only the borrowed context is dropped.
  m_pDC = nullptr;
}

void CGuitarChordChunkDrawer::DrawMidY(CDC* dc, CMarcantoFont* font, int x, int y, int size,
                                       double zoom, int* stringXs, int* fretYs,
                                       unsigned long gridColour, unsigned long markColour,
                                       unsigned long flags) {
  // Zoom, size and defaults are needed here already, as the anchor below is built from the
  // spacings.
  m_dZoom = zoom;
  m_nSize = size;
  ApplyDefaults();
  const int Sw = GetStringSpacing(), Fh = GetFretSpacing();
  // The x shift is the one Draw subtracts, so the first string lands exactly on x. With 5 rows 20
  // apart the last line is y + 40 and the nut y - 40.
  Draw(dc, font, x + int((Strings() - 1) * 0.5 * Sw), y + (Rows() - 1) * Fh / 2, size, zoom,
       stringXs, fretYs, gridColour, markColour, flags, 0);
}

void CGuitarChordChunkDrawer::DrawMid(CDC* dc, CMarcantoFont* font, int x, int y, int size,
                                      double zoom, int* stringXs, int* fretYs,
                                      unsigned long gridColour, unsigned long markColour,
                                      unsigned long flags) {
  m_dZoom = zoom;
  m_nSize = size;
  ApplyDefaults();
  // x goes through unchanged, because Draw itself centres the grid on it.
  Draw(dc, font, x, y + (Rows() - 1) * GetFretSpacing() / 2, size, zoom, stringXs, fretYs,
       gridColour, markColour, flags, 0);
}

void CGuitarChordChunkDrawer::DrawHorzLine(int x1, int y, int x2, int width) {
  if (std::abs(width) < 2) {
    m_pDC->MoveTo(x1, y);
    m_pDC->LineTo(x2, y);
  } else {
    // A thick line grows upwards from y, so the nut's lower edge stays on the grid's top line. The
    // thin case uses the pen the caller selected.
    m_pDC->FillSolidRect(CRect(x1, y - width, x2, y), m_gridColour);
  }
}

void CGuitarChordChunkDrawer::DrawVertLine(int x, int y1, int y2, int width) {
  if (std::abs(width) < 2) {
    m_pDC->MoveTo(x, y1);
    m_pDC->LineTo(x, y2);
  } else {
    // A thick string grows to the right of x, which is why the marks are centred at w / 2 beyond
    // it.
    m_pDC->FillSolidRect(CRect(x, y1, x + width, y2), m_gridColour);
  }
}

void CGuitarChordChunkDrawer::DrawGuitarChordGrid(int* stringXs, int* fretYs) {
  if (m_pDC == nullptr) return;
  PenAndBrush tools(m_pDC, 1, m_gridColour, m_gridColour);
  const int Sw = GetStringSpacing(), Fh = GetFretSpacing(), w = LineWidth();
  const int strings = Strings(), rows = Rows();
  // The line width is added so that fret lines reach the far edge of the last string.
  const int xe = m_nX0 + (strings - 1) * Sw + w;
  const int last = m_nY0 + (rows - 1) * Fh;
  DrawHorzLine(m_nX0, m_nY0, xe, Scale_ceil(m_nSize * 0.03));
  if (fretYs != nullptr) fretYs[0] = m_nY0;
  for (int k = 1; k < rows; ++k) {
    DrawHorzLine(m_nX0, m_nY0 + k * Fh, xe, w);
    if (fretYs != nullptr) fretYs[k] = m_nY0 + k * Fh;
  }
  for (int s = 0; s < strings; ++s) {
    DrawVertLine(m_nX0 + s * Sw, m_nY0, last, w);
    if (stringXs != nullptr) stringXs[s] = m_nX0 + s * Sw;
  }
}

void CGuitarChordChunkDrawer::DrawGuchX(int string) {
  if (m_pDC == nullptr) return;
  const int w = LineWidth(), r = Scale_ceil(m_nSize * 0.05), u = Scale_ceil(m_nSize * 0.12);
  // The cross is centred u above the nut: at r = 5 and u = 12 it spans 17 to 7 units above it.
  const int cx = m_nX0 + string * GetStringSpacing() + w / 2;
  const int extra = w < 2 ? 1 : 0;  // a thin line's far end pixel
  PenAndBrush tools(m_pDC, w < 2 ? 1 : w, m_markColour, m_markColour);
  m_pDC->MoveTo(cx - r, m_nY0 - r - u);
  m_pDC->LineTo(cx + r + extra, m_nY0 + r - u + extra);
  m_pDC->MoveTo(cx - r, m_nY0 + r - u);
  m_pDC->LineTo(cx + r + extra, m_nY0 - r - u - extra);
}

void CGuitarChordChunkDrawer::DrawGuchO(int string) {
  if (m_pDC == nullptr) return;
  const int w = LineWidth(), r = Scale_ceil(m_nSize * 0.05), u = Scale_ceil(m_nSize * 0.12);
  const int d = Scale_ceil(m_nSize * 0.01);
  const int cx = m_nX0 + string * GetStringSpacing() + w / 2;
  const int cy = m_nY0 - u + d;
  // The white brush leaves the ring open inside, while the filled dot uses the mark colour for
  // both tools.
  PenAndBrush tools(m_pDC, w, m_markColour, 0xFFFFFF);
  m_pDC->Ellipse(cx - r, cy - r, cx + r, cy + r);
}

void CGuitarChordChunkDrawer::DrawGuchOFilled(int string, int fret) {
  if (m_pDC == nullptr) return;
  const int w = LineWidth(), r = Scale_ceil(m_nSize * 0.05), d = Scale_ceil(m_nSize * 0.01);
  const int cx = m_nX0 + string * GetStringSpacing() + w / 2;
  // Half a fret spacing above the fret's own line: for fret 1 with a spacing of 20, w = 1 and d =
  // 1 the centre is 11 below the nut.
  const int cy = m_nY0 + int((fret - 0.5) * GetFretSpacing() - w / 2) + d;
  PenAndBrush tools(m_pDC, 1, m_markColour, m_markColour);
  m_pDC->Ellipse(cx - r, cy - r, cx + r, cy + r);
}

void CGuitarChordChunkDrawer::DrawArc(int firstString, int lastString, int fret) {
  if (m_pDC == nullptr || firstString >= lastString) return;
  // The last string comes from four bits of the chord and may lie beyond the grid.
  if (lastString > Strings() - 1) lastString = Strings() - 1;
  const int Sw = GetStringSpacing(), Fh = GetFretSpacing();
  const int left = m_nX0 + firstString * Sw, right = m_nX0 + lastString * Sw;
  const int base = m_nY0 + Fh * fret - Fh / 2;
  int h = Fh / 2;
  const int width = right - left;
  // Wide barres get a higher arc: 90 wide with h = 10 gives 22. At fret 0 this happens only above
  // a width of 96.
  if (width / 4 > h && (fret != 0 || width > 96)) h = width / 4;
  PenAndBrush tools(m_pDC, 1, m_markColour, m_markColour);
  const int curves = h < 4 ? 3 : 5;
  // Each further curve lies one unit higher with its control points drawn in, and together they
  // make the thickness.
  for (int n = 0; n < curves; ++n) {
    const POINT points[4] = {{left, base - n},
                             {left + width / 3 + n, base - h - n},
                             {right - width / 3 - n, base - h - n},
                             {right, base - n}};
    m_pDC->PolyBezier(points, 4);
  }
}

void CGuitarChordChunkDrawer::DrawFretShift() {
  // Starting frets 0 and 1 need no label, as the grid then begins at the nut.
  if (m_pDC == nullptr || StartingFret() < 2) return;
  const int Sw = GetStringSpacing();
  char text[16];
  const int n = std::snprintf(text, sizeof text, "%dfr.", StartingFret());
  CEFontStack stack(m_pDC, int(Sw * 212.8 / 100), m_nameFont, TA_BASELINE, m_textColour);
  // Half a string spacing to the right of the last string: with 6 strings 18 apart, 99 against 90.
  m_pDC->TextOut(m_nX0 + int((Strings() - 0.5) * Sw), m_nY0, text, n);
}

void CGuitarChordChunkDrawer::DrawChordName(CMarcantoFont* font, int position, bool small) {
  if (m_pDC == nullptr) return;
  const int Sw = GetStringSpacing(), Fh = GetFretSpacing();
  const int x = m_nX0 + int((Strings() * 0.5 - 0.5) * Sw) + 1;
  const int y = position == 1 ? m_nY0 + 4 * Fh : m_nY0 - int(1.5 * Fh);
  if (font != nullptr) {
    // DrawGuchLabel writes in whatever text colour the context has, so it is set and put back
    // here.
    const COLORREF previous = m_pDC->SetTextColor(m_textColour);
    font->DrawGuchLabel(x, y, m_strName, small);
    m_pDC->SetTextColor(previous);
    return;
  }
  // The sign of lfHeight does not matter, thanks to abs: with a string spacing of 18, both 13 and
  // -13 give 47.
  const int height = int(Sw * std::abs(double(m_nameFont.lfHeight)) / 13 * 266 / 100);
  CEFontStack stack(m_pDC, height, m_nameFont, TA_BASELINE | TA_CENTER, m_textColour);
  m_pDC->TextOut(x, y, m_strName);
}

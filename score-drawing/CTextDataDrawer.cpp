/*
 * Builds one scaled font from the text's style on construction, then measures, hit-tests and
 * paints with it. Line widths, hit test, caret and selection take their column positions from
 * GetXCarretPos, so they agree with one another and follow an override of it. The font is selected
 * through a counted pair of calls, and the pair held around a loop spares a reselection for each
 * line.
 */
#include "score-drawing/CTextDataDrawer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CPen.h"
#include "framework/foundation/WinGdi.h"
#include "score-base/styled-text/CTextData.h"
#include "score-base/user-libraries/CETextStyleMgr.h"

namespace {

// The raster mode the caret is drawn in (the pen's colour combined with the
// screen by exclusive or), so that drawing it twice takes it away.
const int kCaretRasterMode = 7;

int lineLength(const CTextData* text, int line) {
  return text != nullptr ? text->GetLine(line).GetLength() : 0;
}

}  // namespace

CTextDataDrawer::CTextDataDrawer(CDC* dc, CTextData* text, const CETextStyleMgr* styles, double zoom,
                                 bool centred)
    : m_pText(text),
      m_pStyles(styles),
      m_pDC(dc),
      m_bCentered(centred),
      m_pOldFont(nullptr),
      m_nFontUsage(0) {
  std::memset(&m_logFont, 0, sizeof m_logFont);
  if (styles != nullptr && styles->GetSize() > 0) {
    const int index = text != nullptr ? text->GetStyle() : 0;
    m_logFont = styles->GetAt(index >= 0 && index < styles->GetSize() ? index : 0).lf;
  }
  // The sign survives the scaling, hence the absolute value in GetLineHeight: -12 at zoom 100
  // gives -12 x 127 x 100 x 0.75 / 100 = -1143.
  m_logFont.lfHeight = LONG(m_logFont.lfHeight * 127 * zoom * 0.75 / 100);
  m_font.CreateFontIndirect(&m_logFont);
}

// Closes pairs still open, so that the font is off the device context before it is deleted.
// Without a context the count never rises and the loop does not run.
CTextDataDrawer::~CTextDataDrawer() {
  while (m_nFontUsage > 0) EndFontUsage();
  m_font.DeleteObject();
}

void CTextDataDrawer::BeginFontUsage() {
  if (m_pDC == nullptr) return;
  // Only the step from 0 to 1 saves the previous font; a nested call would otherwise record the
  // drawer's own font as the one to restore.
  if (m_nFontUsage++ == 0) m_pOldFont = m_pDC->SelectObject(&m_font);
}

void CTextDataDrawer::EndFontUsage() {
  if (m_pDC == nullptr || m_nFontUsage == 0) return;
  if (--m_nFontUsage == 0) {
    if (m_pOldFont != nullptr) m_pDC->SelectObject(m_pOldFont);
    m_pOldFont = nullptr;
  }
}

int CTextDataDrawer::GetLineHeight() const { return std::abs(int(m_logFont.lfHeight)); }

int CTextDataDrawer::GetTextHeight() const {
  return (m_pText != nullptr ? m_pText->GetLineCount() : 0) * GetLineHeight();
}

// Clamping gives out-of-range columns a meaning: the -1 of GetCarretPosForPoint measures as column
// 0, the INT_MAX of DrawSelection as the line's end.
int CTextDataDrawer::GetXCarretPos(int line, int col) {
  if (m_pDC == nullptr || m_pText == nullptr) return 0;
  const CString s = m_pText->GetLine(line);
  const int n = std::clamp(col, 0, s.GetLength());
  BeginFontUsage();
  const int w = m_pDC->GetTextExtent(s.GetString(), n).cx;
  EndFontUsage();
  return w;
}

int CTextDataDrawer::GetLineWidth(int line) { return GetXCarretPos(line, lineLength(m_pText, line)); }

int CTextDataDrawer::GetTextWidth() {
  int w = 0;
  BeginFontUsage();
  for (int i = 0; m_pText != nullptr && i < m_pText->GetLineCount(); ++i)
    w = std::max(w, GetLineWidth(i));
  EndFontUsage();
  return w;
}

// Asks the device context directly, so an override of GetXCarretPos has no effect here, unlike in
// GetLineWidth.
int CTextDataDrawer::GetLineWidthFast(int line) {
  if (m_pDC == nullptr || m_pText == nullptr) return 0;
  BeginFontUsage();
  const int w = m_pDC->GetTextExtent(m_pText->GetLine(line)).cx;
  EndFontUsage();
  return w;
}

int CTextDataDrawer::GetTextWidthFast() {
  int w = 0;
  BeginFontUsage();
  for (int i = 0; m_pText != nullptr && i < m_pText->GetLineCount(); ++i)
    w = std::max(w, GetLineWidthFast(i));
  EndFontUsage();
  return w;
}

void CTextDataDrawer::Draw(int x, int y) {
  if (m_pDC == nullptr || m_pText == nullptr) return;
  BeginFontUsage();
  // Bottom alignment makes y a line's lower edge: from y 100 with a line height of 20 the lines go
  // to 120, 140 and so on.
  const UINT oldAlign = m_pDC->SetTextAlign(TA_BOTTOM | (m_bCentered ? TA_CENTER : TA_LEFT));
  const int oldMode = m_pDC->SetBkMode(TRANSPARENT);
  const int h = GetLineHeight();
  for (int i = 0; i < m_pText->GetLineCount(); ++i) DrawTextLine(i, x, y + (i + 1) * h);
  m_pDC->SetBkMode(oldMode);
  m_pDC->SetTextAlign(oldAlign);
  EndFontUsage();
}

void CTextDataDrawer::DrawTextLine(int line, int x, int y) {
  if (m_pDC == nullptr || m_pText == nullptr) return;
  m_pDC->TextOut(x, y, m_pText->GetLine(line));
}

void CTextDataDrawer::GetCarretPosForPoint(int x, int y, int& col, int& line) {
  // A font height of 0 would otherwise divide by zero.
  const int h = std::max(1, GetLineHeight());
  line = y / h;
  if (x <= 0) {
    col = -1;
    return;
  }
  const int n = lineLength(m_pText, line);
  BeginFontUsage();
  col = n;
  // With columns ending at 8, 16 and 24, an x of 10 gives column 1, as 16 is the first end to
  // reach it; an x of 30 keeps the length, 3.
  for (int c = 0; c < n; ++c) {
    if (GetXCarretPos(line, c + 1) >= x) {
      col = c;
      break;
    }
  }
  EndFontUsage();
}

int CTextDataDrawer::BandTop(int y, int line) const {
  const int h = GetLineHeight();
  return y + line * h - h / 10;
}

int CTextDataDrawer::BandHeight() const {
  const int h = GetLineHeight();
  return h + h / 5;
}

void CTextDataDrawer::DrawCarret(int x, int y, int col, int line, bool on) {
  if (m_pDC == nullptr) return;
  const COLORREF colour = on ? 0x000000 : 0xFFFFFFFF;
  CPen pen(PS_SOLID, 1, colour);
  CBrush brush(colour);
  CPen* oldPen = m_pDC->SelectObject(&pen);
  CBrush* oldBrush = m_pDC->SelectObject(&brush);
  const int oldMode = m_pDC->GetROP2();
  m_pDC->SetROP2(kCaretRasterMode);
  const int cx = x + GetXCarretPos(line, col) - 1;
  const int top = BandTop(y, line), bottom = top + BandHeight();
  for (int i = 0; i < 2; ++i) {
    m_pDC->MoveTo(cx + i, top);
    m_pDC->LineTo(cx + i, bottom);
  }
  // The pen and brush are locals, so they must leave the context before the scope destroys them.
  m_pDC->SetROP2(oldMode);
  m_pDC->SelectObject(oldBrush);
  m_pDC->SelectObject(oldPen);
}

// Widths are measured on the drawer's own context, while the rectangles go to dc. The start line
// must not lie below the end line, as the loop between them only counts upwards.
void CTextDataDrawer::DrawSelection(CDC* dc, int x, int y, int startCol, int startLine, int endCol,
                                    int endLine) {
  if (dc == nullptr) return;
  BeginFontUsage();
  auto band = [&](int line, int fromCol, int toCol) {
    const int l = x + GetXCarretPos(line, fromCol) - 1, r = x + GetXCarretPos(line, toCol) - 1;
    const int top = BandTop(y, line);
    dc->Rectangle(l, top, r, top + BandHeight());
  };
  if (startLine == endLine) {
    band(startLine, startCol, endCol);
  } else {
    band(startLine, startCol, INT_MAX);
    for (int line = startLine + 1; line < endLine; ++line) band(line, 0, INT_MAX);
    band(endLine, 0, endCol);
  }
  EndFontUsage();
}

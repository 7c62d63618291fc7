// CScoreDC: painting state (the attached device context, colours and the
// stacks that restore pens, brushes, text colours and raster modes), page
// furniture and the editing aids.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <string>

#include "framework/drawing/CBitmap.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CPen.h"
#include "framework/foundation/Win32Memory.h"
#include "platform/graphics/GraphicsContext.h"
#include "score-drawing/CScoreDC.h"
#include "score-drawing/CTextDataDrawer.h"
#include "score-drawing/IScoreTextDrawer.h"
#include "score-base/styled-text/CTextData.h"
#include "services/CGProperties.h"
#include "score-base/user-libraries/CETextStyleMgr.h"

namespace {

// The colour preferences are read as one run of consecutive ids, 1552 to 1570, and cached in that
// order. GetDefaultColor asks for ids up to 1570, so a smaller count would turn the highest ones
// into the fallback 0.
const int kFirstColour = 1552;
const int kColours = 19;

// Weights one third c and two thirds w. The sum is formed as int, so 255 + 2 * 255 = 765 does not
// wrap before the division brings it back to 255.
BYTE mix(BYTE c, BYTE w) { return BYTE((c + 2 * w) / 3); }

// Takes back the last n pens or brushes pushed: each displaced object is
// selected again and the one the drawing context made for it is freed.
template <class T>
void restoreObjects(CDC* dc, std::list<T*>& displaced, std::list<T*>& own, int n) {
  // Both lists have their newest entry at the front and grow together, so the two fronts belong to
  // the same push. The old object is selected before ours is deleted, because GDI objects must not
  // be deleted while selected. An n larger than the stack ends when the stack is empty.
  for (; n > 0 && !displaced.empty(); --n) {
    dc->SelectObject(displaced.front());
    delete own.front();
    own.pop_front();
    displaced.pop_front();
  }
}

}  // namespace

// Only the objects made by SetPen and SetBrush are freed. The displaced lists are left alone:
// after two SetPen calls m_penStack holds the first pen and the context's original one, so
// deleting from it would free the first pen twice and a pen that is not ours.
CScoreDC::~CScoreDC() {
  // Pens and brushes still selected are the caller's imbalance; free ours.
  for (CPen* pen : m_ownPens) delete pen;
  for (CBrush* brush : m_ownBrushes) delete brush;
}

// ---------------------------------------------------------------------------
// Painting

void CScoreDC::BeginPainting(CDC* pDC, bool monochrome, bool printRendering) {
  // The context is borrowed, not owned, and must outlive the painting up to EndPainting. A null
  // one is accepted and makes the methods that test m_pDC do nothing.
  m_pDC = pDC;
  m_hDC = pDC != nullptr ? pDC->GetSafeHdc() : nullptr;
  m_bMonochrome = monochrome;
  m_bPrintRendering = printRendering;
  // Copies the preferences once per painting. A colour changed later shows up only after the next
  // BeginPainting.
  for (int i = 0; i < kColours; ++i)
    m_colors[i] = g_Properties->GetPropertyValue_dword(UINT(kFirstColour + i));
  // At least one pixel, so that small zooms do not round the width down to nothing.
  m_nPenWidth = std::max(1, Zoomed(60));
  Reset();
}

// Drops the context without unwinding the stacks. The Restore methods do nothing once m_pDC is
// null, so whatever was pushed has to be restored before this call.
void CScoreDC::EndPainting() {
  m_hDC = nullptr;
  m_pDC = nullptr;
}

void CScoreDC::SetDocument(IPropertiesOwner* documentProperties) {
  m_pDoc = documentProperties;
  SetFontDocument(documentProperties);
}

// Takes the preference id itself, not an index: 1554 reads m_colors[2]. Ids outside the cached run
// give 0, which is black.
COLORREF CScoreDC::GetPreferenceColor(int preference) const {
  const int i = preference - kFirstColour;
  return i >= 0 && i < kColours ? m_colors[i] : 0;
}

// The flags are tested in order of priority, so the first match decides: 128, 32, 4, 2, 1, 0x100,
// then 16, and only then 64 or the voice. With flags 2 and 4 both set, for example, 1567 is taken
// and not 1565.
COLORREF CScoreDC::GetDefaultColor(int voice, unsigned long flags, unsigned long colour) const {
  // Returns at once, so this black is never blended toward the background below.
  if (flags & 128) return 0x000000;
  // Voice colours need both the setting and a voice from 0 to 3; callers pass -1 for things that
  // belong to no voice. The range test also protects the table index further down.
  const bool voiced = voice >= 0 && voice <= 3 && m_bVoiceColors;
  COLORREF c;
  if (flags & 32) {
    c = GetPreferenceColor(1566);
  } else if (flags & 4) {
    c = GetPreferenceColor(1567);
  } else if (flags & 2) {
    c = GetPreferenceColor(1565);
  } else if (flags & 1) {
    c = GetPreferenceColor(1564);
  } else if (flags & 0x100) {
    c = GetPreferenceColor(1570);
  } else if ((flags & 16) == 0) {
    // The passed colour counts only when flag 64 is set and no flag tested earlier applies.
    // Otherwise voice 2 gives 1556, and no voice gives 1552.
    c = (flags & 64) ? colour : voiced ? GetPreferenceColor(1554 + voice) : GetPreferenceColor(1552);
  } else {
    // A table, because these ids are not consecutive: 1561 is the paper colour PageRectangle uses
    // for image pages.
    static const int kHidden[4] = {1560, 1562, 1563, 1564};
    c = voiced ? GetPreferenceColor(kHidden[voice]) : GetPreferenceColor(1558);
  }
  // Any of flags 1, 2, 8 and 32 keeps the colour at full strength. All other results are blended,
  // those of flags 4 and 0x100 included, which is why drawing code here passes 8 for a plain
  // colour. Black on a white 1566 becomes (0 + 2 * 255) / 3 = 170 in each channel.
  if (flags & (8 | 1 | 2 | 32)) return c;
  // Symbols of inactive staves: one third strength, toward the background.
  const COLORREF w = GetPreferenceColor(1566);
  return RGB(mix(GetRValue(c), GetRValue(w)), mix(GetGValue(c), GetGValue(w)),
             mix(GetBValue(c), GetBValue(w)));
}

void CScoreDC::SetDefaultColor(unsigned long flags, int voice, unsigned long colour) {
  SetColor(GetDefaultColor(voice, flags, colour));
}

// Pushes one entry on each of the pen, brush and text colour stacks, so one RestoreColor(1) undoes
// one call. Width 0 gives a pen one pixel wide at any zoom.
void CScoreDC::SetColor(unsigned long colour) {
  SetPen(colour, 0, PS_SOLID);
  SetBrush(colour);
  SetTextColor(colour);
}

void CScoreDC::RestoreColor(int n) {
  RestoreTextColor(n);
  RestoreBrush(n);
  RestorePen(n);
}

// Remembers the pen that was selected and keeps the new one for deletion in RestorePen. A pen that
// cannot be created leaves the selection and both lists as they were.
void CScoreDC::SetPen(unsigned long colour, int width, int style) {
  if (m_pDC == nullptr) return;
  CPen* pen = new CPen;
  if (!pen->CreatePen(style, width, colour)) {
    delete pen;
    return;
  }
  m_penStack.push_front(m_pDC->SelectObject(pen));
  m_ownPens.push_front(pen);
}

// Gives the pen the latest SetPen displaced, not the one selected now. Null when nothing is
// pushed.
CPen* CScoreDC::GetPen() const { return m_penStack.empty() ? nullptr : m_penStack.front(); }

void CScoreDC::RestorePen(int n) {
  if (m_pDC != nullptr) restoreObjects(m_pDC, m_penStack, m_ownPens, n);
}

// Works like SetPen, with its own pair of lists, so pens and brushes may be restored in either
// order.
void CScoreDC::SetBrush(unsigned long colour) {
  if (m_pDC == nullptr) return;
  CBrush* brush = new CBrush;
  if (!brush->CreateSolidBrush(colour)) {
    delete brush;
    return;
  }
  m_brushStack.push_front(m_pDC->SelectObject(brush));
  m_ownBrushes.push_front(brush);
}

CBrush* CScoreDC::GetBrush() const {
  return m_brushStack.empty() ? nullptr : m_brushStack.front();
}

void CScoreDC::RestoreBrush(int n) {
  if (m_pDC != nullptr) restoreObjects(m_pDC, m_brushStack, m_ownBrushes, n);
}

void CScoreDC::SetTextColor(unsigned long colour) {
  if (m_pDC == nullptr) return;
  // The context hands back the colour it had, and that is what gets stacked. Colours are plain
  // values, so unlike pens they need no second list.
  m_textColorStack.push_front(m_pDC->SetTextColor(colour));
}

void CScoreDC::RestoreTextColor(int n) {
  if (m_pDC == nullptr) return;
  for (; n > 0 && !m_textColorStack.empty(); --n) {
    m_pDC->SetTextColor(m_textColorStack.front());
    m_textColorStack.pop_front();
  }
}

void CScoreDC::SetROP2(int mode) {
  if (m_pDC == nullptr) return;
  // The mode to return to comes from m_nROP2, not from the context. A raster mode set directly on
  // the context would therefore be lost at the next restore.
  m_rop2Stack.push_front(m_nROP2);
  m_nROP2 = mode;
  m_pDC->SetROP2(mode);
}

void CScoreDC::RestoreROP2(int n) {
  if (m_pDC == nullptr) return;
  for (; n > 0 && !m_rop2Stack.empty(); --n) {
    m_nROP2 = m_rop2Stack.front();
    m_pDC->SetROP2(m_nROP2);
    m_rop2Stack.pop_front();
  }
}

COLORREF CScoreDC::GetBackSystemColor() const {
  // One part ink colour 1552 to seven parts background 1566. Black on white gives 7 * 255 / 8 =
  // 223 per channel, a light tint that score symbols still stand out from.
  const COLORREF c = GetPreferenceColor(1552), w = GetPreferenceColor(1566);
  return RGB((GetRValue(c) + 7 * GetRValue(w)) / 8, (GetGValue(c) + 7 * GetGValue(w)) / 8,
             (GetBValue(c) + 7 * GetBValue(w)) / 8);
}

// ---------------------------------------------------------------------------
// Basic drawing

void CScoreDC::Line(int x1, int y1, int x2, int y2) {
  // Takes device pixels and does not test m_pDC, so callers must do that first. GDI leaves out the
  // end point of the line.
  m_pDC->MoveTo(x1, y1);
  m_pDC->LineTo(x2, y2);
}

void CScoreDC::Rectangle(int left, int top, int right, int bottom) {
  if (m_pDC == nullptr) return;
  const int x = Zoomed(left), y = Zoomed(top);
  // The size is zoomed on its own rather than as the difference of two zoomed edges, so boxes of
  // equal size come out equal wherever they stand. The minimum of one keeps thin boxes from
  // vanishing.
  const int w = std::max(1, Zoomed(right - left)), h = std::max(1, Zoomed(bottom - top));
  m_pDC->Rectangle(x, y, x + w, y + h);
}

void CScoreDC::DrawDotedLine(int x1, int y1, int x2, int y2, int dash) {
  // With a dash of zero or less the loop below would not move toward its end.
  if (m_pDC == nullptr || dash <= 0) return;
  // Steps along the longer axis and computes the other coordinate from it, which keeps steep and
  // flat lines equally even.
  const bool alongY = std::abs(y2 - y1) >= std::abs(x2 - x1);
  const int a1 = alongY ? y1 : x1, a2 = alongY ? y2 : x2;
  const int b1 = alongY ? x1 : y1, b2 = alongY ? x2 : y2;
  const int dir = a2 >= a1 ? 1 : -1;
  const int span = a2 - a1;
  // Linear interpolation in whole pixels. The span is zero only when both ends coincide, since it
  // is the longer of the two distances.
  auto other = [&](int a) { return span == 0 ? b1 : b1 + (b2 - b1) * (a - a1) / span; };
  // Dash and gap have equal length, and dir lets the same test serve both directions. Only the
  // start of a dash is compared with the end: from 0 to 14 with dash 3 the dashes are 0-3, 6-9 and
  // 12-15.
  for (int a = a1; dir * (a2 - a) >= 0; a += 2 * dash * dir) {
    const int e = a + dash * dir;
    if (alongY)
      Line(other(a), a, other(e), e);
    else
      Line(a, other(a), e, other(e));
  }
}

void CScoreDC::DrawDragRect(CRect* rect) {
  if (m_pDC == nullptr || rect == nullptr) return;
  // Works on a copy, so normalising a rectangle dragged up or to the left does not alter the
  // caller's.
  CRect r = *rect;
  r.NormalizeRect();
  m_pDC->Mac_DragRect(&r);
}

// ---------------------------------------------------------------------------
// Page furniture

void CScoreDC::PageRectangle(void* page, bool imagePage) {
  const CDCPageInfo* p = PageOf(page);
  if (m_pDC == nullptr || p == nullptr) return;
  const CRect r = ZoomedRect(p->m_rect);
  // The extra pixel keeps the shadow visible when the page gap rounds to zero.
  const int s = Zoomed(m_nPageGap) + 1;
  SetPen(0x000000, 0, PS_SOLID);
  // Flag 32 selects preference 1566 unblended, the same colour that inactive symbols are mixed
  // toward.
  SetBrush(imagePage ? GetPreferenceColor(1561) : GetDefaultColor(-1, 32, 0));
  m_pDC->Rectangle(r.left, r.top, r.right, r.bottom);
  RestoreBrush(1);
  RestorePen(1);
  // The two strips form a shadow shifted right and down by s. A page of 100 by 200 at the origin
  // with s = 3 gets one strip over x 3-103, y 200-203 and one over x 100-103, y 3-203.
  m_pDC->FillSolidRect(CRect(r.left + s, r.bottom, r.right + s, r.bottom + s), 0x888888);
  m_pDC->FillSolidRect(CRect(r.right, r.top + s, r.right + s, r.bottom + s), 0x888888);
}

void CScoreDC::DrawMargins(void* page, int top, int bottom, int left, int right) {
  const CDCPageInfo* p = PageOf(page);
  if (m_pDC == nullptr || p == nullptr) return;
  const int x0 = Zoomed(p->m_rect.left + left);
  const int x1 = x0 + Zoomed(p->m_rect.Width() - left - right);
  const int y0 = Zoomed(p->m_rect.top + top);
  const int y1 = y0 + Zoomed(p->m_rect.Height() - top - bottom);
  SetPen(GetPreferenceColor(1569), 0, PS_SOLID);
  // Polyline does not close a figure, so the first corner is repeated.
  const POINT outline[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  m_pDC->Polyline(outline, 5);
  RestorePen(1);
}

void CScoreDC::DrawPageNumber(void* page, bool atTop, int offset, int leftMargin, int rightMargin,
                              int align, int number) {
  const CDCPageInfo* p = PageOf(page);
  if (m_pDC == nullptr || p == nullptr) return;
  char text[16];
  std::snprintf(text, sizeof text, "%i", number);
  // The number is placed between the margins, not across the full page width. The offset counts
  // inward from whichever edge atTop selects.
  const int xl = Zoomed(p->m_rect.left + leftMargin);
  const int xr = xl + Zoomed(p->m_rect.Width() - leftMargin - rightMargin);
  const int y = atTop ? Zoomed(p->m_rect.top + offset) : Zoomed(p->m_rect.bottom - offset);
  // The music font's size units for the number: 10 x z, which makes it
  // 10 x z x 160 / 75 device units tall (17 on a 75-dpi screen at 0.82 %).
  const int size = int(10 * m_dZoom);
  Use(m_pDC, size, size, m_dZoom);
  SetTextColor(GetPreferenceColor(1552));
  // Zero centres, a negative value aligns left, a positive one right.
  if (align == 0)
    DrawCenteredText((xl + xr) / 2, y, 12, text);
  else if (align < 0)
    DrawLeftAlignedText(xl, y, 12, text);
  else
    DrawRightAlignedText(xr, y, 12, text);
  RestoreTextColor(1);
}

void CScoreDC::DrawPageImage(void* page, CBitmap* image, CRect* clip) {
  (void)clip;
  const CDCPageInfo* p = PageOf(page);
  if (m_pDC == nullptr || p == nullptr || image == nullptr || image->GetImage() == nullptr) return;
  plat::GraphicsContext* gc = AfxContextFromHdc(m_pDC->GetSafeHdc());
  if (gc == nullptr) return;
  // The zoomed bitmap is made at the page's zoom: drawn pixel for pixel
  // from the page's corner.
  BITMAP size{};
  if (!image->GetBitmap(&size)) return;
  // The image goes straight to the graphics context instead of through the device context, so the
  // viewport origin is added by hand.
  const CPoint org = m_pDC->GetViewportOrg();
  const plat::Rect r{{double(Zoomed(p->m_rect.left) + org.x), double(Zoomed(p->m_rect.top) + org.y)},
                     {double(size.bmWidth), double(size.bmHeight)}};
  gc->drawImageTopDown(r, image->GetImage());
}

void CScoreDC::DrawPageImageAltText(void* page, const CString& text, CRect* clip) {
  const CDCPageInfo* p = PageOf(page);
  if (m_pDC == nullptr || p == nullptr) return;
  const CRect r = ZoomedRect(p->m_rect);
  // Only the right and bottom edges of the clip are used; text still starts at the page's own left
  // and top.
  const int right = clip != nullptr ? std::min(r.right, clip->right) : r.right;
  const int bottom = clip != nullptr ? std::min(r.bottom, clip->bottom) : r.bottom;
  const std::string all(static_cast<const char*>(text), size_t(text.GetLength()));
  int top = r.top + 20;
  size_t start = 0;
  // Splits at each CR or LF and skips empty pieces, so "\r\n" does not yield a blank row: "a\r\nb"
  // puts a at r.top + 20 and b at r.top + 40. The <= lets the last piece through, and end + 1 then
  // passes the size and ends the loop.
  while (start <= all.size()) {
    size_t end = all.find_first_of("\r\n", start);
    if (end == std::string::npos) end = all.size();
    const std::string piece = all.substr(start, end - start);
    if (!piece.empty()) {
      if (top >= bottom) break;
      CRect band(r.left, top, right, top + 20);
      m_pDC->DrawText(piece.c_str(), int(piece.size()), &band, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
      top += 20;
    }
    start = end + 1;
  }
}

// ---------------------------------------------------------------------------
// The score's texts

int CScoreDC::TextStyle(int style) const {
  // Falls back to style 0 when there is no style manager or the index lies past its end. With
  // three styles, 4 becomes 0.
  return m_pTextStyleMgr != nullptr && style < m_pTextStyleMgr->GetSize() ? style : 0;
}

COLORREF CScoreDC::TextStyleColour(int style) const {
  // An empty manager has not even style 0 to fall back to, so black is returned before anything is
  // looked up.
  if (m_pTextStyleMgr == nullptr || m_pTextStyleMgr->GetSize() == 0) return 0;
  return m_pTextStyleMgr->GetAt(TextStyle(style)).crColor;
}

// The arguments use different units: y is unscaled, counted from the top margin, and marks the
// bottom of the text, while x is already in device pixels and is the centre or, if not centred,
// the right edge.
void CScoreDC::DrawPageText(int y, const CString& text, int style, int x, bool centred) {
  const CDCPageInfo* p = GetPageInfo(m_nCurPage);
  if (m_pDC == nullptr || p == nullptr) return;
  style = TextStyle(style);
  const CSize size = MeasureStyledText(text, style, m_dZoom);
  const int top = Zoomed(y + p->m_rect.top + p->m_nTopMargin) - size.cy;
  const int left = centred ? x - size.cx / 2 : x - size.cx;
  DrawStyledText(text, style, m_dZoom, left, top, TextStyleColour(style));
}

CSize CScoreDC::MeasureStyledText(const CString& text, int style, double zoom) {
  // Measuring and drawing must choose between the external drawer and CTextDataDrawer by the same
  // test, or texts would be placed by sizes that do not fit them.
  if (m_pTextDrawer != nullptr)
    return m_pTextDrawer->MeasureText(m_pDC, text, style, m_pTextStyleMgr, zoom);
  CTextData data(text, style);
  CTextDataDrawer drawer(m_pDC, &data, m_pTextStyleMgr, zoom, false);
  return CSize(drawer.GetTextWidthFast(), drawer.GetTextHeight());
}

void CScoreDC::DrawStyledText(const CString& text, int style, double zoom, int x, int y,
                              COLORREF colour) {
  if (m_pTextDrawer != nullptr) {
    m_pTextDrawer->DrawText(m_pDC, text, style, m_pTextStyleMgr, zoom, x, y, colour);
    return;
  }
  if (m_pDC == nullptr) return;
  CTextData data(text, style);
  CTextDataDrawer drawer(m_pDC, &data, m_pTextStyleMgr, zoom, false);
  // Put back directly after drawing, so the text colour stack is not involved.
  const COLORREF old = m_pDC->SetTextColor(colour);
  drawer.Draw(x, y);
  m_pDC->SetTextColor(old);
}

void CScoreDC::DrawTitle(int y, const CString& text) {
  const CDCPageInfo* p = GetPageInfo(m_nCurPage);
  // Centres on the whole page, whatever its margins are.
  if (p != nullptr) DrawPageText(y, text, 2, Zoomed((p->m_rect.left + p->m_rect.right) / 2), true);
}

void CScoreDC::DrawComposer(int y, const CString& text) {
  const CDCPageInfo* p = GetPageInfo(m_nCurPage);
  if (p != nullptr) DrawPageText(y, text, 3, Zoomed(p->m_rect.right - p->m_nRightMargin), false);
}

void CScoreDC::DrawStaffName(void* staff, const CString& name, int x, bool small) {
  if (m_pDC == nullptr) return;
  // Sets the current page as well as the staff, so it must come before the two lookups below. The
  // staff stays current afterwards.
  SetCurrentStaff(staff);
  const CDCStaffInfo* s = CurrentStaffInfo();
  const CDCPageInfo* p = GetPageInfo(m_nCurPage);
  if (s == nullptr || p == nullptr) return;
  const int style = TextStyle(4);
  // Small names are measured and drawn at three quarters of the zoom; using one value for both
  // keeps them centred on the staff.
  const double zoom = small ? m_dZoom * 0.75 : m_dZoom;
  const CSize size = MeasureStyledText(name, style, zoom);
  DrawStyledText(name, style, zoom, Zoomed(x + p->m_rect.left), s->GetScaledMiddle() - size.cy / 2,
                 TextStyleColour(style));
}

int CScoreDC::GetLyricPositionToDraw(int packedPosition, int line, int shift) {
  const int h = MeasureStyledText(CString(""), TextStyle(1), m_dZoom).cy;
  return int(h * line + (GetScaledPosForPitchExF(packedPosition) - (h * shift) / 8));
}

// ---------------------------------------------------------------------------
// Braces and brackets

void CScoreDC::DrawGrandStaff(int x, int top, int bottom) {
  if (m_pDC == nullptr) return;
  LOGFONT lf{};
  // The brace is a "{" stretched by its font: the height follows the span at 10/9 of it, the width
  // depends on the zoom alone. A span of 90 gives a height of 100.
  lf.lfHeight = MulDiv(bottom - top, 10, 9);
  lf.lfWidth = Zoomed(1524);
  lf.lfCharSet = DEFAULT_CHARSET;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Times New Roman");
  CFont font;
  if (!font.CreateFontIndirect(&lf)) return;
  CFont* previous = m_pDC->SelectObject(&font);
  const int mode = m_pDC->SetBkMode(TRANSPARENT);
  m_pDC->SetTextAlign(TA_BASELINE | TA_RIGHT);
  // The baseline sits 24 % of the span above the bottom, since the glyph reaches below its
  // baseline. TA_RIGHT makes x the right edge of the brace.
  m_pDC->TextOut(x, bottom - int((bottom - top) * 0.24), "{", 1);
  m_pDC->SetBkMode(mode);
  // The local font must be out of the context before it is destroyed at the end of this function.
  m_pDC->SelectObject(previous != nullptr ? previous : AfxGetDefaultFont());
}

// The staff form of the brace and the bracket: x, top and bottom line.
static bool staffSpan(const CDCStaffInfo* a, const CDCStaffInfo* b, int* top, int* bottom) {
  // The bottom line is found from the line pitches, two steps to a line distance: a difference of
  // 8 at a distance of 10 lies 40 below m_nTop. On false the outputs are not written.
  if (a == nullptr || b == nullptr) return false;
  *top = a->m_nTop;
  *bottom = b->m_nTop + ((b->m_nTopLine - b->m_nBottomLine) / 2) * b->m_nLineDistance;
  return true;
}

void CScoreDC::DrawGrandStaff(void* topStaff, void* bottomStaff, bool besideBracket) {
  if (m_pDC == nullptr) return;
  // The bottom staff is looked up first so that the top one is current when the method ends. The
  // other methods taking two staves keep this order.
  SetCurrentStaff(bottomStaff);
  const CDCStaffInfo* b = CurrentStaffInfo();
  SetCurrentStaff(topStaff);
  const CDCStaffInfo* a = CurrentStaffInfo();
  int top, bottom;
  if (!staffSpan(a, b, &top, &bottom)) return;
  int x = Zoomed(a->m_nOriginX);
  // Clears the bracket, whose bar starts three thicknesses of Zoomed(274) left of the same x.
  if (besideBracket) x -= std::max(4, 4 * Zoomed(274));
  DrawGrandStaff(x, top, bottom);
}

void CScoreDC::DrawBrace(int x, int top, int bottom) {
  if (m_pDC == nullptr) return;
  const int t = std::max(1, Zoomed(274));
  SetDefaultColor(8, -1, 0);
  // The bar is one thickness wide and ends two thicknesses short of x: with t = 2 and x = 100 it
  // covers 94 to 96. The two end glyphs start at the bar's left edge.
  m_pDC->FillSolidRect(CRect(x - 3 * t, top, x - 2 * t, bottom), GetDefaultColor(-1, 8, 0));
  Use(m_pDC, Zoomed(914), m_nReferenceLineDistance, m_dZoom);
  CMarcantoFont::DrawBrace(true, x - 3 * t, top);
  CMarcantoFont::DrawBrace(false, x - 3 * t, bottom);
  RestoreColor(1);
}

void CScoreDC::DrawBrace(void* topStaff, void* bottomStaff) {
  if (m_pDC == nullptr) return;
  SetCurrentStaff(bottomStaff);
  const CDCStaffInfo* b = CurrentStaffInfo();
  SetCurrentStaff(topStaff);
  const CDCStaffInfo* a = CurrentStaffInfo();
  int top, bottom;
  if (!staffSpan(a, b, &top, &bottom)) return;
  DrawBrace(Zoomed(a->m_nOriginX), top, bottom);
}

void CScoreDC::DrawSystemRect(void* firstStaff, void* lastStaff) {
  if (m_pDC == nullptr) return;
  SetCurrentStaff(lastStaff);
  const CDCStaffInfo* b = CurrentStaffInfo();
  SetCurrentStaff(firstStaff);
  const CDCStaffInfo* a = CurrentStaffInfo();
  const CDCPageInfo* p = GetPageInfo(m_nCurPage);
  int top, bottom;
  if (p == nullptr || !staffSpan(a, b, &top, &bottom)) return;
  // The staff's distances are added unzoomed because they are already in device pixels, like
  // m_nTop. The 10 pixels at each side are fixed too.
  m_pDC->FillSolidRect(CRect(Zoomed(p->m_rect.left) + 10, top - a->m_nTopDistance,
                             Zoomed(p->m_rect.right) - 10, bottom + b->m_nBottomDistance),
                       GetBackSystemColor());
}

void CScoreDC::DrawSpacings(void* firstStaff, void* lastStaff) {
  if (m_pDC == nullptr) return;
  SetCurrentStaff(lastStaff);
  // Must be saved here, as the next SetCurrentStaff overwrites both.
  const int lastPage = m_nCurPage, last = m_nCurStaff;
  SetCurrentStaff(firstStaff);
  const CDCPageInfo* p = GetPageInfo(m_nCurPage);
  if (p == nullptr) return;
  // If the last staff is on another page, the lines run to the final staff of the first one's
  // page. Starting at staff 2 of 5, that means staves 2, 3 and 4.
  const int end = lastPage == m_nCurPage ? last : int(p->m_staves.size()) - 1;
  const COLORREF colour = GetDefaultColor(0, 2, 0);
  const int x0 = Zoomed(p->m_rect.left) + 10, x1 = Zoomed(p->m_rect.right) - 10;
  for (int i = m_nCurStaff; i >= 0 && i <= end && size_t(i) < p->m_staves.size(); ++i) {
    const CDCStaffInfo& s = p->m_staves[size_t(i)];
    const int below = s.m_nTop + ((s.m_nTopLine - s.m_nBottomLine) / 2) * s.m_nLineDistance +
                      s.m_nBottomDistance;
    const int above = s.m_nTop - s.m_nTopDistance;
    m_pDC->FillSolidRect(CRect(x0, below - 1, x1, below + 1), colour);
    m_pDC->FillSolidRect(CRect(x0, above - 1, x1, above + 1), colour);
  }
}

// ---------------------------------------------------------------------------
// Editing aids

void CScoreDC::DrawRect(const CRect& rect, int anchorX) {
  if (m_pDC == nullptr) return;
  const int x0 = Zoomed(m_nOriginX + rect.left), x1 = Zoomed(m_nOriginX + rect.right);
  // The rectangle's top and bottom are packed staff positions, while left and right are distances
  // from m_nOriginX.
  const int top = GetScaledPosForPitchEx(rect.top), bottom = GetScaledPosForPitchEx(rect.bottom);
  SetPen(0xff0000, 0, PS_SOLID);
  const POINT outline[5] = {{x0, top}, {x1, top}, {x1, bottom}, {x0, bottom}, {x0, top}};
  m_pDC->Polyline(outline, 5);
  const int ax = Zoomed(m_nOriginX + anchorX);
  // The anchor line covers the middle half of the height: between 100 and 140 it runs from 110 to
  // 130.
  Line(ax, (3 * top + bottom) / 4, ax, (top + 3 * bottom) / 4);
  RestorePen(1);
}

CRect CScoreDC::DrawStaffPropRect(int x, int dy) {
  const CDCStaffInfo* s = CurrentStaffInfo();
  if (m_pDC == nullptr || s == nullptr) return CRect(0, 0, 0, 0);
  const int X = Zoomed(m_nOriginX + x);
  // The offset dy is scaled by zoom / 100 and measured down from the top line. The marker itself
  // keeps its pixel size at any zoom.
  const int Y = GetScaledPosForPitch(s->m_nTopLine) + int(dy * m_dZoom / 100);
  SetBrush(GetDefaultColor(-1, 2, 0));
  SetPen(GetDefaultColor(-1, 8, 0), 0, PS_SOLID);
  const POINT corners[3] = {{X - 10, Y - 7}, {X - 3, Y}, {X - 10, Y + 7}};
  m_pDC->Polygon(corners, 3);
  RestorePen(1);
  RestoreBrush(1);
  // The box around the triangle just drawn; when nothing is drawn the result is an empty
  // rectangle.
  return CRect(X - 10, Y - 7, X - 3, Y + 7);
}

CPoint CScoreDC::DrawEditShapePoint(int x, int position) {
  const int X = Zoomed(m_nOriginX + x);
  const int Y = GetScaledPosForPitchEx(position);
  // The position is computed first, so callers get it even without a context.
  if (m_pDC == nullptr) return CPoint(X, Y);
  SetPen(0x555555, 0, PS_SOLID);
  SetBrush(GetDefaultColor(-1, 2, 0));
  // GDI leaves out the right and bottom edges, so -2 to +3 gives a square of 5 by 5 pixels centred
  // on the point.
  m_pDC->Rectangle(X - 2, Y - 2, X + 3, Y + 3);
  RestoreBrush(1);
  RestorePen(1);
  return CPoint(X, Y);
}

void CScoreDC::DrawEditShapePointConnection(CPoint from, CPoint to) {
  if (m_pDC == nullptr) return;
  // Dotted pens work only at a width of one pixel or less. The points are device pixels, as
  // DrawEditShapePoint returns them.
  SetPen(GetDefaultColor(-1, 2, 0), 0, PS_DOT);
  Line(from.x, from.y, to.x, to.y);
  RestorePen(1);
}

void CScoreDC::DrawVLine(int x, int top, int bottom) {
  if (m_pDC == nullptr) return;
  SetPen(0x00ff00, 0, PS_SOLID);
  const int X = Zoomed(m_nOriginX + x);
  Line(X, GetScaledPosForPitchEx(top), X, GetScaledPosForPitchEx(bottom));
  RestorePen(1);
}

void CScoreDC::DrawVLineForGrctController(int x, int top, int bottom) {
  if (m_pDC == nullptr) return;
  // A COLORREF holds red in its lowest byte, so this is orange. The width of 3 is in pixels and
  // does not follow the zoom.
  SetPen(0x0080ff, 3, PS_SOLID);
  const int X = Zoomed(m_nOriginX + x);
  Line(X, GetScaledPosForPitchEx(top), X, GetScaledPosForPitchEx(bottom));
  RestorePen(1);
}

void CScoreDC::DrawVLineForGrctController(int x, int top) {
  if (m_pDC == nullptr) return;
  SetPen(0x00aa00, 3, PS_SOLID);
  const int X = Zoomed(m_nOriginX + x);
  // The lower end is a fixed packed position instead of an argument.
  Line(X, GetScaledPosForPitchEx(top), X, GetScaledPosForPitchEx(0x7ff900));
  RestorePen(1);
}

void CScoreDC::DrawHLineForGrctController(int x1, int x2, int y) {
  if (m_pDC == nullptr) return;
  SetPen(0x0080ff, 3, PS_SOLID);
  const int Y = GetScaledPosForPitchEx(y);
  Line(Zoomed(m_nOriginX + x1), Y, Zoomed(m_nOriginX + x2), Y);
  RestorePen(1);
}

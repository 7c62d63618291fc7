/*
 * Draws Win32 shapes through a plat::GraphicsContext whose reference-counted pointer serves as the
 * HDC. Pens, brushes and fonts are selected as plain pointers; a shape adds the viewport origin to
 * its coordinates, loads pen and brush into the context and then paints. A shared list of living
 * CDC objects leads from an HDC back to its CDC, which the handle-based selection needs. The clip
 * is kept as a region and applied inside one saved graphics state, which has to be popped before
 * another clip is applied or the context is given up.
 */
#include "framework/drawing/CDC.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdlib>
#include <vector>

#include "framework/drawing/CBitmap.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CPalette.h"
#include "framework/drawing/CPen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

IMPLEMENT_DYNAMIC(CDC, CObject)

CPtrList* CDC::sm_contextsList = nullptr;
BOOL (*CDC::sm_pfnGetClientRect)(CWnd*, LPRECT) = nullptr;
BOOL (*CDC::sm_pfnGetViewOpacity)(CWnd*, float*) = nullptr;

namespace {

// The clip of a context that has none: no limit.
const CRect kUnlimited(-0x20000000, -0x20000000, 0x20000000, 0x20000000);

plat::Rect toPlat(double x, double y, double w, double h) { return plat::makeRect(x, y, w, h); }

// The symmetric difference of two sets of rectangles, as disjoint rectangles:
// the cells of the grid of all their edges covered by exactly one set, joined
// along each row.
std::vector<CRect> xorRects(const std::vector<CRect>& a, const std::vector<CRect>& b) {
  std::vector<LONG> xs, ys;
  for (const auto* set : {&a, &b}) {
    for (const CRect& r : *set) {
      if (!r.IsRectEmpty()) {
        xs.insert(xs.end(), {r.left, r.right});
        ys.insert(ys.end(), {r.top, r.bottom});
      }
    }
  }
  // Sorted and without duplicates, neighbouring lines always enclose a cell of positive width and
  // height.
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  auto covers = [](const std::vector<CRect>& set, LONG x, LONG y) {
    return std::any_of(set.begin(), set.end(), [&](const CRect& r) {
      return !r.IsRectEmpty() && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    });
  };
  std::vector<CRect> out;
  for (size_t j = 0; j + 1 < ys.size(); ++j) {
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      // No edge runs through the inside of a cell, so testing its top left corner decides for the
      // whole cell.
      if (covers(a, xs[i], ys[j]) == covers(b, xs[i], ys[j])) {
        continue;
      }
      // Only a cell that touches the last rectangle in the same row extends it; a covered cell in
      // between leaves a gap and starts a new rectangle.
      if (!out.empty() && out.back().top == ys[j] && out.back().right == xs[i]) {
        out.back().right = xs[i + 1];
      } else {
        out.emplace_back(xs[i], ys[j], xs[i + 1], ys[j + 1]);
      }
    }
  }
  return out;
}

// The region of a drag frame: the rectangle minus its interior shrunk by size.
void frameRegion(CRgn& rgn, LPCRECT lpRect, SIZE size) {
  CRect outer(lpRect);
  outer.NormalizeRect();
  CRect inner = outer;
  inner.DeflateRect(size.cx, size.cy);
  rgn.SetRectRgn(0, 0, 0, 0);
  // If size is so large that no interior is left, xorRects passes over the empty inner rectangle
  // and the region is the full outer one.
  rgn.m_rects = xorRects({outer}, {inner});
}

// A rounded rectangle path: corners are quarter ellipses of radii rx, ry.
void addRoundedRect(plat::GraphicsContext* gc, double x, double y, double w, double h, double rx,
                    double ry) {
  // ShapeRect answers -1 for a side whose two coordinates are equal; x = 5, w = -1 becomes x = 4,
  // w = 1 here.
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  // Radii beyond half a side would make neighbouring corners overlap.
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  // A zero radius would scale the matrix to nothing below, so square corners take the plain
  // rectangle.
  if (rx <= 0 || ry <= 0) {
    gc->addRect(toPlat(x, y, w, h));
    return;
  }
  struct Corner {
    double cx, cy, from;
  } corners[] = {{x + w - rx, y + ry, -std::numbers::pi / 2},
                 {x + w - rx, y + h - ry, 0},
                 {x + rx, y + h - ry, std::numbers::pi / 2},
                 {x + rx, y + ry, std::numbers::pi}};
  // The start lies on the top edge just right of the top left corner. The last arc, around (x +
  // rx, y + ry) up to angle 3/2 pi, ends at this same point, so the outline closes without an
  // extra edge.
  gc->moveToPoint(x + rx, y);
  for (const Corner& c : corners) {
    // A unit circle under a scaled matrix gives the quarter ellipse. Restoring after each arc
    // keeps the scales from multiplying over the corners and from distorting a later stroke.
    gc->saveGState();
    gc->translateCTM(c.cx, c.cy);
    gc->scaleCTM(rx, ry);
    gc->addArc(0, 0, 1, c.from, c.from + std::numbers::pi / 2, false);
    gc->restoreGState();
  }
  gc->closePath();
}

CGdiObject* makeStockObject(int nIndex) {
  CGdiObject* object = nullptr;
  if ((nIndex >= WHITE_BRUSH && nIndex <= NULL_BRUSH) || nIndex == DC_BRUSH) {
    object = new CBrush;
  } else if ((nIndex >= WHITE_PEN && nIndex <= NULL_PEN) || nIndex == DC_PEN) {
    object = new CPen;
  } else if (nIndex >= OEM_FIXED_FONT && nIndex <= DEFAULT_GUI_FONT) {
    object = new CFont;
  } else {
    return nullptr;
  }
  // The object fills itself in according to the index, so the ranges above need only pick the
  // right class.
  object->CreateStockObject(nIndex);
  return object;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared objects

CGdiObject* AfxGetStockObject(int nIndex) {
  // Each object is made when first asked for and then shared by all callers, so nobody may delete
  // one. An index without an object stays null in the table and is tried again at the next call.
  static CGdiObject* objects[DC_PEN + 1] = {};
  if (nIndex < 0 || nIndex > DC_PEN) {
    return nullptr;
  }
  if (objects[nIndex] == nullptr) {
    objects[nIndex] = makeStockObject(nIndex);
  }
  return objects[nIndex];
}

HGDIOBJ GetStockObject(int nIndex) { return AfxGetStockObject(nIndex); }

CFont* AfxGetDefaultFont() {
  static CFont* font = [] {
    auto* f = new CFont;
    f->CreateFont(10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Geneva");
    return f;
  }();
  return font;
}

// Works because a handle is the address of its CGdiObject. The casts to the exact class matter:
// passing the base pointer would choose CDC::SelectObject(CGdiObject*), which calls back here
// without end. A context that no living CDC holds selects nothing.
CGdiObject* SelectGdiObject(HDC hdc, HGDIOBJ hObject) {
  CDC* dc = hdc != nullptr ? CDC::FromHandle(hdc) : nullptr;
  if (hObject == nullptr || dc == nullptr) {
    return nullptr;
  }
  auto* object = static_cast<CGdiObject*>(hObject);
  if (object->IsKindOf(RUNTIME_CLASS(CBrush))) {
    return dc->SelectObject(static_cast<CBrush*>(object));
  }
  if (object->IsKindOf(RUNTIME_CLASS(CPen))) {
    return dc->SelectObject(static_cast<CPen*>(object));
  }
  if (object->IsKindOf(RUNTIME_CLASS(CFont))) {
    return dc->SelectObject(static_cast<CFont*>(object));
  }
  return nullptr;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject) { return SelectGdiObject(hdc, hObject); }

BOOL DeleteDC(HDC hdc) {
  if (hdc == nullptr) {
    return FALSE;
  }
  // Gives up one reference; the context lives on while another holder has retained it.
  AfxContextFromHdc(hdc)->release();
  return TRUE;
}

BOOL DeleteObject(HGDIOBJ) { return 0; }

void MacApplyClipRgn(CDC* pDC, CRgn* pRgn) {
  if (pDC == nullptr || pDC->m_hDC == nullptr) {
    return;
  }
  plat::GraphicsContext* gc = AfxContextFromHdc(pDC->m_hDC);
  // Clipping can only narrow the current state, so a new clip first pops the state of the previous
  // one. The pop also takes back colours, line width and dashes set since the push, which is why
  // shapes load pen and brush anew for every drawing.
  if (pDC->m_bClipPushed) {
    gc->restoreGState();
    pDC->m_bClipPushed = false;
  }
  // A null region means no clip, and the context is then left without a pushed state.
  if (pRgn == nullptr || pRgn->m_bNullRegion) {
    return;
  }
  gc->saveGState();
  pDC->m_bClipPushed = true;
  std::vector<plat::Rect> rects;
  // Clip rectangles are used as context coordinates; unlike shapes they are not moved by the
  // viewport origin.
  for (const CRect& r : pRgn->GetRects()) {
    rects.push_back(toPlat(r.left, r.top, r.Width(), r.Height()));
  }
  gc->clipToRects(rects.data(), rects.size());
}

// ---------------------------------------------------------------------------
// Construction and contexts

CDC::CDC()
    : m_hDC(nullptr),
      m_hAttribDC(nullptr),
      m_pWnd(nullptr),
      m_pPen(nullptr),
      m_pBrush(nullptr),
      m_pFont(AfxGetDefaultFont()),
      m_bClipPushed(false),
      m_nBkMode(OPAQUE),
      m_crTextColor(0),
      m_crBkColor(0xFFFFFF),
      m_nTextAlign(0),
      m_ptCurrent(0, 0),
      m_ptViewportOrg(0, 0),
      m_pOffscreenBits(nullptr),
      m_nOffscreenWidth(0),
      m_nOffscreenHeight(0),
      m_bBitmapDC(false),
      m_bPrinting(FALSE) {
  ResetClipRegion();
  AddSelfToList();
}

// The context is retained because the destructor releases it through DeleteDC. Handle and window
// are set before the two calls that read them, and the opacity is set before a clip can be pushed,
// so it belongs to the outer state and survives later clip changes.
CDC::CDC(CWnd* pWnd, HDC context) : CDC() {
  if (context != nullptr) {
    AfxContextFromHdc(context)->retain();
  }
  m_hDC = m_hAttribDC = context;
  m_pWnd = pWnd;
  Mac_SetupTransparency();
  if (pWnd != nullptr) {
    SelectClipRgn(nullptr);
  }
}

CDC::~CDC() {
  // The context goes before the offscreen buffer at the end, because it may still be drawing into
  // those bytes.
  if (m_hDC != nullptr) {
    DeleteDC();
  }
  Mac_DeleteRecycledBitmaps();
  RemoveSelfFromList();
  delete[] static_cast<BYTE*>(m_pOffscreenBits);
}

void CDC::AddSelfToList() {
  if (sm_contextsList == nullptr) {
    sm_contextsList = new CPtrList;
  }
  sm_contextsList->AddTail(this);
}

void CDC::RemoveSelfFromList() {
  if (sm_contextsList == nullptr) {
    return;
  }
  POSITION pos = sm_contextsList->Find(this);
  if (pos != nullptr) {
    sm_contextsList->RemoveAt(pos);
  }
  // The list is deleted with its last entry, and AddSelfToList makes a new one when needed.
  if (sm_contextsList->IsEmpty()) {
    delete sm_contextsList;
    sm_contextsList = nullptr;
  }
}

CDC* CDC::FromHandle(HDC hDC) {
  if (hDC == nullptr || sm_contextsList == nullptr) {
    return nullptr;
  }
  // Contexts are added at the tail, so when several objects hold the same handle the oldest one is
  // found. Only the output handle is compared, not the attribute one.
  for (POSITION pos = sm_contextsList->GetHeadPosition(); pos != nullptr;) {
    auto* dc = static_cast<CDC*>(sm_contextsList->GetNext(pos));
    if (dc->m_hDC == hDC) {
      return dc;
    }
  }
  return nullptr;
}

plat::GraphicsContext* CDC::Context() const { return AfxContextFromHdc(m_hDC); }

HDC CDC::GetSafeHdc() const { return AfxIsNullObject(this) ? nullptr : m_hDC; }

// Takes over the caller's reference without retaining. A handle already held is overwritten and
// not released, so Detach or DeleteDC comes first. The new context carries no state pushed by this
// object, hence the cleared flag.
BOOL CDC::Attach(HDC hDC) {
  if (hDC == nullptr) {
    return FALSE;
  }
  m_hDC = hDC;
  m_bClipPushed = false;
  SetAttribDC(hDC);
  return TRUE;
}

HDC CDC::Detach() {
  // The clip this device context pushed does not go with the context.
  MacApplyClipRgn(this, nullptr);
  ReleaseAttribDC();
  HDC hDC = m_hDC;
  // Nothing is released: the reference passes to the caller, who ends it with DeleteDC.
  m_hDC = nullptr;
  return hDC;
}

BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) {
    return FALSE;
  }
  // The clip is popped while m_hDC is still set, since MacApplyClipRgn returns early without it. A
  // flag left true would make the next context restore a state that was never saved on it.
  MacApplyClipRgn(this, nullptr);
  ReleaseAttribDC();
  HDC hDC = m_hDC;
  m_hDC = nullptr;
  return ::DeleteDC(hDC);
}

void CDC::SetAttribDC(HDC hDC) { m_hAttribDC = hDC; }
void CDC::SetOutputDC(HDC hDC) { m_hDC = hDC; }
void CDC::ReleaseAttribDC() { m_hAttribDC = nullptr; }
void CDC::ReleaseOutputDC() { m_hDC = nullptr; }

int CDC::GetDeviceCaps(int nIndex) const {
  if (nIndex == LOGPIXELSX || nIndex == LOGPIXELSY) {
    // Printing reports 7200 dots per inch and the screen 75; any other capability answers 0.
    return m_bPrinting ? 7200 : 75;
  }
  return 0;
}

// Draws straight into the bitmap's own pixels, which are not copied, so the bitmap must outlive
// the context. The new context is made before the old one is dropped, and a failure therefore
// leaves this object as it was.
BOOL CDC::Mac_CreateBitmapDC(CBitmap* pBitmap) {
  if (pBitmap == nullptr || pBitmap->m_pPixels == nullptr || pBitmap->m_image == nullptr) {
    return FALSE;
  }
  plat::Image* image = pBitmap->m_image;
  int w = image->width(), h = image->height();
  plat::GraphicsContext* gc =
      plat::GraphicsContext::CreateBitmap(pBitmap->m_pPixels, w, h, size_t(w) * 4);
  if (gc == nullptr) {
    return FALSE;
  }
  // Turns the y axis so that it runs down from the top of the picture: with h = 100, y = 0 lands
  // at 100 and y = 100 at 0.
  gc->translateCTM(0, h);
  gc->scaleCTM(1, -1);
  if (m_hDC != nullptr) {
    DeleteDC();
  }
  m_hDC = m_hAttribDC = AfxHdcFromContext(gc);
  m_bBitmapDC = true;
  // Has to follow the new handle, because the bounds come from the context's bitmap size when
  // there is no window.
  ResetClipRegion();
  return TRUE;
}

BOOL CDC::Mac_CreateOffscreenDC(int w, int h) {
  if (w <= 0 || h <= 0) {
    return FALSE;
  }
  // The parentheses zero the buffer, so the picture starts fully transparent. Widening before the
  // multiplication matters for large sizes: 30000 x 30000 x 4 is 3.6 billion, more than an int
  // holds.
  auto* bits = new BYTE[size_t(w) * size_t(h) * 4]();
  plat::GraphicsContext* gc = plat::GraphicsContext::CreateBitmap(bits, w, h, size_t(w) * 4);
  if (gc == nullptr) {
    delete[] bits;
    return FALSE;
  }
  if (m_hDC != nullptr) {
    DeleteDC();
  }
  // The old buffer is freed only after DeleteDC has given up the context that drew into it.
  delete[] static_cast<BYTE*>(m_pOffscreenBits);
  m_pOffscreenBits = bits;
  m_nOffscreenWidth = w;
  m_nOffscreenHeight = h;
  m_hDC = m_hAttribDC = AfxHdcFromContext(gc);
  ResetClipRegion();
  return TRUE;
}

// Without a window, a context or an opacity function, or when that function answers FALSE, the
// context keeps its current alpha.
void CDC::Mac_SetupTransparency() {
  float alpha = 1.0f;
  if (m_pWnd != nullptr && m_hDC != nullptr && sm_pfnGetViewOpacity != nullptr &&
      sm_pfnGetViewOpacity(m_pWnd, &alpha)) {
    Context()->setAlpha(alpha);
  }
}

void CDC::Mac_MakeOpaque() {
  if (m_hDC != nullptr) {
    Context()->setAlpha(1.0);
  }
}

void CDC::Mac_DeleteRecycledBitmaps() {
  for (POSITION pos = m_recycledBitmaps.GetHeadPosition(); pos != nullptr;) {
    auto* bitmap = static_cast<CBitmap*>(m_recycledBitmaps.GetNext(pos));
    bitmap->DeleteObject();
    delete bitmap;
  }
  // The entries now point at deleted bitmaps; emptying the list makes a second call harmless.
  m_recycledBitmaps.RemoveAll();
}

// ---------------------------------------------------------------------------
// Selection and state

CPen* CDC::SelectObject(CPen* pPen) {
  CPen* old = m_pPen;
  m_pPen = pPen;
  return old;
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
  CBrush* old = m_pBrush;
  m_pBrush = pBrush;
  return old;
}

CFont* CDC::SelectObject(CFont* pFont) {
  CFont* old = m_pFont;
  m_pFont = pFont;
  return old;
}

CBitmap* CDC::SelectObject(CBitmap*) { return nullptr; }

int CDC::SelectObject(CRgn*) { return 0; }

CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
  if (pObject == nullptr) {
    return nullptr;
  }
  // Goes by the object's handle, so one that was never created, such as a default CBrush, selects
  // nothing.
  return SelectGdiObject(m_hDC, pObject->m_hHandle);
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
  CGdiObject* object = AfxGetStockObject(nIndex);
  CGdiObject* old = nullptr;
  // With equal handles the object is selected once, through the attribute handle. Selecting twice
  // would return the new object as the old one.
  if (m_hDC != m_hAttribDC) {
    old = SelectGdiObject(m_hDC, object);
  }
  if (m_hAttribDC != nullptr) {
    old = SelectGdiObject(m_hAttribDC, object);
  }
  return old;
}

COLORREF CDC::SetBkColor(COLORREF crColor) {
  COLORREF old = m_crBkColor;
  m_crBkColor = crColor;
  return old;
}

int CDC::SetBkMode(int nBkMode) {
  int old = m_nBkMode;
  m_nBkMode = nBkMode;
  return old;
}

COLORREF CDC::SetTextColor(COLORREF crColor) {
  COLORREF old = m_crTextColor;
  m_crTextColor = crColor;
  return old;
}

UINT CDC::SetTextAlign(UINT nFlags) {
  m_nTextAlign = nFlags;
  return 0;
}

CPoint CDC::SetViewportOrg(int x, int y) {
  CPoint old = m_ptViewportOrg;
  m_ptViewportOrg = CPoint(x, y);
  return old;
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight) {
  CPoint old = m_ptViewportOrg;
  m_ptViewportOrg.Offset(nWidth, nHeight);
  return old;
}

// The origin is added when the point is stored, so a later SetViewportOrg does not move it. With
// origin (10, 20), MoveTo(5, 5) stores (15, 25); the returned old point includes its origin too.
CPoint CDC::MoveTo(int x, int y) {
  CPoint old = m_ptCurrent;
  m_ptCurrent = CPoint(x + m_ptViewportOrg.x, y + m_ptViewportOrg.y);
  return old;
}

// ---------------------------------------------------------------------------
// Clipping

void CDC::ResetClipRegion() {
  CRect bounds = kUnlimited;
  if (m_pWnd != nullptr && sm_pfnGetClientRect != nullptr) {
    CRect client;
    if (sm_pfnGetClientRect(m_pWnd, &client)) {
      bounds = client;
    }
  } else if (m_hDC != nullptr && Context()->bitmapWidth() > 0) {
    bounds.SetRect(0, 0, Context()->bitmapWidth(), Context()->bitmapHeight());
  }
  m_clipRgn.SetRectRgn(&bounds);
  // Marks the region as no clip for MacApplyClipRgn, while the rectangle stays available to
  // GetClipBox and IntersectClipRect.
  m_clipRgn.m_bNullRegion = true;
}

// The region is copied, so the caller may destroy its own afterwards. Null goes back to the window
// or bitmap bounds and pops any clip pushed on the context.
int CDC::SelectClipRgn(CRgn* pRgn) {
  if (pRgn != nullptr) {
    m_clipRgn.CopyRgn(pRgn);
    m_clipRgn.m_bNullRegion = false;
  } else {
    ResetClipRegion();
  }
  MacApplyClipRgn(this, &m_clipRgn);
  return 1;
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
  CRect r(x1, y1, x2, y2);
  return IntersectClipRect(&r);
}

int CDC::IntersectClipRect(LPCRECT lpRect) {
  m_clipRgn.MacIntersectWithRect(lpRect);
  MacApplyClipRgn(this, &m_clipRgn);
  return 1;
}

int CDC::OffsetClipRgn(int x, int y) {
  m_clipRgn.OffsetRgn(x, y);
  MacApplyClipRgn(this, &m_clipRgn);
  return 1;
}

int CDC::OffsetClipRgn(SIZE size) { return OffsetClipRgn(size.cx, size.cy); }

int CDC::GetClipBox(LPRECT lpRect) const { return m_clipRgn.GetRgnBox(lpRect); }

// Asks the context for the clip really in force, where GetClipBox answers from the stored region.
// Rounding goes outwards so that partly covered pixels count: 0.5 to 9.5 becomes 0 to 10.
BOOL CDC::GetOutputClipBox(LPRECT lpRect) const {
  plat::GraphicsContext* gc = m_hDC != nullptr ? Context() : nullptr;
  if (gc == nullptr || lpRect == nullptr) return FALSE;
  const plat::Rect box = gc->getClipBoundingBox();
  lpRect->left = static_cast<LONG>(std::floor(box.minX()));
  lpRect->top = static_cast<LONG>(std::floor(box.minY()));
  lpRect->right = static_cast<LONG>(std::ceil(box.maxX()));
  lpRect->bottom = static_cast<LONG>(std::ceil(box.maxY()));
  return TRUE;
}

// ---------------------------------------------------------------------------
// Shapes

BOOL CDC::ApplyPen(const CPen* pPen) {
  if (pPen == nullptr) {
    return TRUE;
  }
  if (pPen->m_nStyle == PS_NULL) {
    return FALSE;
  }
  Context()->setStrokeColor(plat::Color{pPen->m_fRed, pPen->m_fGreen, pPen->m_fBlue, 1.0});
  Context()->setLineWidth(pPen->m_fWidth);
  // Styled pens stroke the patterns of the cosmetic pens, in pixels scaled
  // by the pen's width; every other pen is solid.
  static const double kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6},
                      kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  const double* pattern = nullptr;
  size_t count = 0;
  switch (pPen->m_nStyle) {
    case PS_DASH: pattern = kDash; count = 2; break;
    case PS_DOT: pattern = kDot; count = 2; break;
    case PS_DASHDOT: pattern = kDashDot; count = 4; break;
    case PS_DASHDOTDOT: pattern = kDashDotDot; count = 6; break;
    default: break;
  }
  // Six entries hold the longest pattern. A PS_DASH pen of width 2 gets 36 on and 12 off; widths
  // below 1 keep the unscaled pattern.
  double lengths[6];
  const double scale = std::max(1.0, double(pPen->m_fWidth));
  for (size_t i = 0; i < count; ++i) lengths[i] = pattern[i] * scale;
  // A count of 0 is passed on as well, to clear the dashes an earlier pen left in the context.
  Context()->setLineDash(0, count > 0 ? lengths : nullptr, count);
  return TRUE;
}

void CDC::ApplyBrush(const CBrush* pBrush) {
  if (pBrush != nullptr) {
    Context()->setFillColor(plat::Color{pBrush->m_fRed, pBrush->m_fGreen, pBrush->m_fBlue, 1.0});
  }
}

namespace {
// No brush still fills, with the context's current colour, because ApplyBrush leaves that alone;
// only the hollow brush prevents it.
bool fills(const CBrush* pBrush) { return pBrush == nullptr || !pBrush->IsHollow(); }
}  // namespace

// Orders the corners, adds the origin and leaves out the right and bottom edges as Win32 does.
// (10,10)-(20,30) gives x = 10, y = 10, w = 9, h = 19; an outline shifted by half a pixel then
// covers columns 10 to 19.
void CDC::ShapeRect(int x1, int y1, int x2, int y2, double* x, double* y, double* w,
                    double* h) const {
  *x = std::min(x1, x2) + m_ptViewportOrg.x;
  *y = std::min(y1, y2) + m_ptViewportOrg.y;
  *w = std::abs(x2 - x1) - 1;
  *h = std::abs(y2 - y1) - 1;
}

BOOL CDC::LineTo(int x, int y) {
  CPoint end(x + m_ptViewportOrg.x, y + m_ptViewportOrg.y);
  if (m_hDC != nullptr && ApplyPen(m_pPen)) {
    plat::GraphicsContext* gc = Context();
    gc->beginPath();
    // Half a pixel moves the line onto pixel centres, so a width of 1 fills one pixel row instead
    // of smearing over two.
    gc->moveToPoint(m_ptCurrent.x + 0.5, m_ptCurrent.y + 0.5);
    gc->addLineToPoint(end.x + 0.5, end.y + 0.5);
    gc->strokePath();
  }
  // The current point moves even when nothing is drawn, so a chain of LineTo calls stays in step.
  m_ptCurrent = end;
  return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
  if (m_hDC == nullptr) {
    return TRUE;
  }
  double x, y, w, h;
  ShapeRect(x1, y1, x2, y2, &x, &y, &w, &h);
  plat::GraphicsContext* gc = Context();
  if (fills(m_pBrush)) {
    ApplyBrush(m_pBrush);
    gc->fillRect(toPlat(x, y, w, h));
  }
  // ApplyPen with null would reuse the colour of some earlier shape, so a black pen stands in for
  // a missing one.
  CPen black(PS_SOLID, 0, RGB(0, 0, 0));
  if (ApplyPen(m_pPen != nullptr ? m_pPen : &black)) {
    gc->strokeRect(toPlat(x + 0.5, y + 0.5, w, h));
  }
  return TRUE;
}

BOOL CDC::Rectangle(LPCRECT lpRect) {
  return lpRect != nullptr && Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) {
  if (m_hDC == nullptr) {
    return TRUE;
  }
  double x, y, w, h;
  ShapeRect(x1, y1, x2, y2, &x, &y, &w, &h);
  plat::Rect r = toPlat(x + 0.5, y + 0.5, w, h);
  plat::GraphicsContext* gc = Context();
  if (fills(m_pBrush)) {
    ApplyBrush(m_pBrush);
    gc->fillEllipseInRect(r);
  }
  // Without a selected pen the outline is black, as for Rectangle.
  CPen black(PS_SOLID, 0, RGB(0, 0, 0));
  if (ApplyPen(m_pPen != nullptr ? m_pPen : &black)) {
    gc->strokeEllipseInRect(r);
  }
  return TRUE;
}

BOOL CDC::Ellipse(LPCRECT lpRect) {
  return lpRect != nullptr && Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  if (m_hDC == nullptr) {
    return TRUE;
  }
  double x, y, w, h;
  ShapeRect(x1, y1, x2, y2, &x, &y, &w, &h);
  // The last two arguments are the full width and height of the corner ellipse: 10 gives a radius
  // of 5. Their sign does not matter.
  double rx = std::abs(x3) / 2.0, ry = std::abs(y3) / 2.0;
  plat::GraphicsContext* gc = Context();
  if (fills(m_pBrush)) {
    ApplyBrush(m_pBrush);
    gc->beginPath();
    addRoundedRect(gc, x, y, w, h, rx, ry);
    gc->fillPath();
  }
  CPen black(PS_SOLID, 0, RGB(0, 0, 0));
  if (ApplyPen(m_pPen != nullptr ? m_pPen : &black)) {
    gc->beginPath();
    addRoundedRect(gc, x + 0.5, y + 0.5, w, h, rx, ry);
    gc->strokePath();
  }
  return TRUE;
}

BOOL CDC::RoundRect(LPCRECT lpRect, POINT point) {
  return lpRect != nullptr &&
         RoundRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, point.x, point.y);
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  if (m_hDC == nullptr) {
    return TRUE;
  }
  double x, y, w, h;
  ShapeRect(x1, y1, x2, y2, &x, &y, &w, &h);
  // Sides less than 2 apart leave a radius of 0 or less, by which the angles below would be
  // divided.
  if (w <= 0 || h <= 0) {
    return FALSE;
  }
  if (!ApplyPen(m_pPen)) {
    return TRUE;
  }
  double rx = w / 2, ry = h / 2;
  double cx = x + 0.5 + rx, cy = y + 0.5 + ry;
  // Dividing by the radii maps the ellipse to a unit circle. Only the direction from the centre
  // counts, so the given points need not lie on the ellipse.
  auto angle = [&](int px, int py) {
    return std::atan2((py + m_ptViewportOrg.y + 0.5 - cy) / ry,
                      (px + m_ptViewportOrg.x + 0.5 - cx) / rx);
  };
  double from = angle(x3, y3), to = angle(x4, y4);
  // From the right (0) to the top (-pi/2) already decreases and draws a quarter. From the right to
  // the bottom (pi/2), the end becomes -3/2 pi and three quarters are drawn. Equal angles give the
  // whole ellipse.
  if (to >= from) {
    to -= 2 * std::numbers::pi;  // counter-clockwise as seen: decreasing angles
  }
  plat::GraphicsContext* gc = Context();
  gc->beginPath();
  gc->saveGState();
  gc->translateCTM(cx, cy);
  gc->scaleCTM(rx, ry);
  gc->addArc(0, 0, 1, from, to, true);
  // Restored before the stroke, or the pen's width would be stretched by the radii.
  gc->restoreGState();
  gc->strokePath();
  return TRUE;
}

BOOL CDC::Arc(LPCRECT lpRect, POINT ptStart, POINT ptEnd) {
  return lpRect != nullptr && Arc(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom,
                                  ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount) {
  if (lpPoints == nullptr || nCount < 1) {
    return FALSE;
  }
  if (m_hDC == nullptr) {
    return TRUE;
  }
  bool stroke = ApplyPen(m_pPen);
  bool fill = fills(m_pBrush);
  ApplyBrush(m_pBrush);
  plat::GraphicsContext* gc = Context();
  gc->beginPath();
  for (int i = 0; i < nCount; ++i) {
    double px = lpPoints[i].x + m_ptViewportOrg.x + 0.5;
    double py = lpPoints[i].y + m_ptViewportOrg.y + 0.5;
    if (i == 0) {
      gc->moveToPoint(px, py);
    } else {
      gc->addLineToPoint(px, py);
    }
  }
  // Painting uses up the path, so fill and outline of the same path go in one call.
  if (fill && stroke) {
    gc->drawPath(plat::PathDrawingMode::FillStroke);
  } else if (fill) {
    gc->fillPath();
  } else if (stroke) {
    gc->strokePath();
  } else {
    // With a hollow brush and a null pen, this drops the points collected above.
    gc->beginPath();
  }
  return TRUE;
}

BOOL CDC::Polyline(const POINT* lpPoints, int nCount) {
  if (lpPoints == nullptr || nCount < 2) {
    return FALSE;
  }
  if (m_hDC == nullptr || !ApplyPen(m_pPen)) {
    return TRUE;
  }
  plat::GraphicsContext* gc = Context();
  gc->beginPath();
  gc->moveToPoint(lpPoints[0].x + m_ptViewportOrg.x + 0.5, lpPoints[0].y + m_ptViewportOrg.y + 0.5);
  for (int i = 1; i < nCount; ++i) {
    gc->addLineToPoint(lpPoints[i].x + m_ptViewportOrg.x + 0.5,
                       lpPoints[i].y + m_ptViewportOrg.y + 0.5);
  }
  gc->strokePath();
  return TRUE;
}

BOOL CDC::PolyBezier(const POINT* lpPoints, int nCount) {
  if (lpPoints == nullptr || nCount < 1) {
    return FALSE;
  }
  if (m_hDC == nullptr || !ApplyPen(m_pPen)) {
    return TRUE;
  }
  auto px = [&](int i) { return lpPoints[i].x + m_ptViewportOrg.x + 0.5; };
  auto py = [&](int i) { return lpPoints[i].y + m_ptViewportOrg.y + 0.5; };
  plat::GraphicsContext* gc = Context();
  gc->beginPath();
  gc->moveToPoint(px(0), py(0));
  // Each curve takes two control points and an end point. Seven points give two curves; with six,
  // the last two points are ignored.
  for (int i = 1; i + 2 < nCount; i += 3) {
    gc->addCurveToPoint(px(i), py(i), px(i + 1), py(i + 1), px(i + 2), py(i + 2));
  }
  gc->strokePath();
  return TRUE;
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
  if (m_hDC == nullptr || lpRect == nullptr || !fills(pBrush)) {
    return;
  }
  // Whole pixels, as Rectangle fills: shifted by half a pixel the fill
  // would smear every edge over two pixels at half strength.
  ApplyBrush(pBrush);
  Context()->fillRect(toPlat(lpRect->left + m_ptViewportOrg.x, lpRect->top + m_ptViewportOrg.y,
                             lpRect->right - lpRect->left, lpRect->bottom - lpRect->top));
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  // The selected brush is untouched, but the colour stays in the context as its current fill.
  CBrush brush(clr);
  FillRect(lpRect, &brush);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  CRect r(x, y, x + cx, y + cy);
  FillSolidRect(&r, clr);
}

// The raster operation is ignored: whatever the code, the selected brush is painted plainly over
// the area.
BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD) {
  CRect r(x, y, x + nWidth, y + nHeight);
  FillRect(&r, m_pBrush);
  return TRUE;
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) {
  if (m_hDC == nullptr || lpRect == nullptr) {
    return;
  }
  plat::GraphicsContext* gc = Context();
  if (pBrush != nullptr) {
    // The brush colour goes into the stroke, since the frame is a line one pixel wide and not a
    // fill.
    gc->setStrokeColor(plat::Color{pBrush->m_fRed, pBrush->m_fGreen, pBrush->m_fBlue, 1.0});
  }
  gc->setLineWidth(1.0);
  double x, y, w, h;
  ShapeRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, &x, &y, &w, &h);
  gc->strokeRect(toPlat(x + 0.5, y + 0.5, w, h));
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  if (lpRect != nullptr) {
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
               lpRect->bottom - lpRect->top, clrTopLeft, clrBottomRight);
  }
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft,
                     COLORREF clrBottomRight) {
  FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
  FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
  // The negative width makes the strip reach back from x + cx: with x = 10 and cx = 20 it covers
  // column 29. FillRect passes the size on unchanged, so fillRect must accept negative sizes. The
  // top and left strips stop one pixel short and leave the corners to these two.
  FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
  FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

void CDC::Mac_DragRect(CRect* pRect) {
  if (m_hDC == nullptr || pRect == nullptr) {
    return;
  }
  plat::GraphicsContext* gc = Context();
  double x = pRect->left + 0.5 + m_ptViewportOrg.x;
  double y = pRect->top + 0.5 + m_ptViewportOrg.y;
  gc->setFillColor(plat::Color{0.5, 0.5, 1.0, 0.2});
  gc->fillRect(toPlat(x, y, pRect->Width(), pRect->Height()));
  gc->setStrokeColor(plat::Color{0.5, 0.5, 1.0, 0.9});
  gc->setLineWidth(2.0);
  gc->strokeRect(toPlat(x, y, pRect->Width() - 1, pRect->Height() - 1));
}

void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast,
                       CBrush* pBrush, CBrush* pBrushLast) {
  if (lpRect == nullptr) {
    return;
  }
  if (pBrushLast == nullptr) {
    pBrushLast = pBrush;
  }
  CRgn rgnNew, rgnLast, rgnUpdate;
  frameRegion(rgnNew, lpRect, size);
  CRgn* pUpdate = nullptr;
  if (lpRectLast != nullptr) {
    frameRegion(rgnLast, lpRectLast, sizeLast);
    // With one brush for both frames, only the area where they differ is painted and their overlap
    // stays untouched. With different brushes, the old frame is painted separately first.
    if (pBrush == pBrushLast) {
      rgnUpdate.SetRectRgn(0, 0, 0, 0);
      rgnUpdate.m_rects = xorRects(rgnLast.GetRects(), rgnNew.GetRects());
      pUpdate = &rgnUpdate;
    }
  }
  CRect box;
  if (pBrush != pBrushLast && lpRectLast != nullptr) {
    SelectClipRgn(&rgnLast);
    GetClipBox(&box);
    CBrush* old = SelectObject(pBrushLast);
    PatBlt(box.left, box.top, box.Width(), box.Height(), PATINVERT);
    SelectObject(old);
  }
  // The full new frame is used when there is no previous rectangle or the brushes differ.
  SelectClipRgn(pUpdate != nullptr ? pUpdate : &rgnNew);
  GetClipBox(&box);
  CBrush* old = SelectObject(pBrush);
  PatBlt(box.left, box.top, box.Width(), box.Height(), PATINVERT);
  SelectObject(old);
  // Leaves the default clip, not the one in force before the call; a caller with its own clip has
  // to select it again.
  SelectClipRgn(nullptr);
}

// CScoreDC: page and staff geometry (the calculation pass, pages, staves and
// the conversions between staff positions and device y). Painting is in
// CScoreDCPaint.cpp.
#include "score-drawing/CScoreDC.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "framework/drawing/CRgn.h"

namespace {

const int kCanvasMargin = 3600;  // 10 mm from the canvas corner
// A staff position carries its step number in the low 16 bits and a staff selector in the bits
// above. Selector values other than kBelow and kAbove, kOwn included, mean the current staff.
const int kSelectorMask = 0x2f0000;
const int kBelow = 0x10000;
const int kAbove = 0x200000;
const int kOwn = 0x80000;

}  // namespace

// Half the staff height added to its top, with the top doubled so that only one division is made
// at the end. With line positions 8 apart, a line distance of 10 and a top of 100: (4 x 10 + 200)
// / 2 = 120.
int CDCStaffInfo::GetScaledMiddle() const {
  return (((m_nTopLine - m_nBottomLine) / 2) * m_nLineDistance + 2 * m_nTop) / 2;
}

// The ends are inclusive and an ossia shows only inside them, so an ossia staff with an empty list
// is hidden at every x. Other staves are never hidden.
bool CDCStaffInfo::OssiaHide(int x) const {
  if (!m_bOssia) return false;
  for (const CQVFOssiaEnds& e : m_ossiaEnds)
    if (e.m_nStart <= x && x <= e.m_nEnd) return false;
  return true;
}

CScoreDC::CScoreDC(CETextStyleMgr* textStyles)
    : m_pDoc(nullptr),
      m_dZoom(100.0),
      m_nExtentHeight(0),
      m_nExtentWidth(0),
      m_hDC(nullptr),
      m_pDC(nullptr),
      m_bMonochrome(false),
      m_bPrintRendering(false),
      m_nPenWidth(1),
      m_nReferenceLineDistance(0),
      m_nPageGap(457),
      m_bRehearsalStyle(false),
      m_bVoiceColors(true),
      m_nROP2(13),
      m_nCurPage(0),
      m_nCurStaff(0),
      m_pCurStaffKey(nullptr),
      m_pTextStyleMgr(textStyles),
      m_pTextDrawer(nullptr),
      m_nOriginX(0),
      m_nCursorY(0),
      m_nNextPageX(kCanvasMargin),
      m_nNextPageY(kCanvasMargin),
      m_nRowHeight(0),
      m_nPagesInRow(0),
      m_viewMode(0) {
  for (COLORREF& c : m_colors) c = 0;
}

// ---------------------------------------------------------------------------
// The calculation pass

void CScoreDC::BeginCalculations(ViewModeType mode) {
  // Must come before the first CalculatePage. Clearing the pages invalidates every page or staff
  // record pointer handed out earlier, and the two maps go with them because they hold indices
  // into the pages.
  m_pages.clear();
  m_staffMap.clear();
  m_pageMap.clear();
  m_nNextPageX = m_nNextPageY = mode == 4 ? 0 : kCanvasMargin;
  m_nOriginX = 0;
  m_nCursorY = 0;
  m_nExtentHeight = m_nExtentWidth = 0;
  m_nRowHeight = 0;
  m_nPagesInRow = 0;
  m_viewMode = mode;
}

// Places one page and moves the corner for the next one. Everything here is in unzoomed layout
// units. The page becomes the current one, so the CalculateStaff calls that follow add their
// staves to it.
void CScoreDC::CalculatePage(void* page, int width, int height, int leftMargin, int topMargin,
                             int rightMargin, int bottomMargin, int titleSpace, int composerSpace,
                             bool endsRow) {
  const int X = m_nNextPageX, Y = m_nNextPageY;
  m_nOriginX = X + leftMargin;
  // The staff cursor starts below the top margin and the title and composer space; CalculateStaff
  // then moves it down staff by staff.
  m_nCursorY = Y + topMargin + titleSpace + composerSpace;
  m_nCurPage = int(m_pages.size());
  m_nCurStaff = -1;
  m_pageMap[page] = m_nCurPage;
  CDCPageInfo info;
  info.m_rect = CRect(X, Y, X + width, Y + height);
  info.m_nTopMargin = topMargin;
  info.m_nLeftMargin = leftMargin;
  info.m_nBottomMargin = bottomMargin;
  info.m_nRightMargin = rightMargin;
  m_pages.push_back(info);
  m_nExtentHeight = std::max(m_nExtentHeight, Y + height);
  m_nExtentWidth = std::max(m_nExtentWidth, X + width);
  // The tallest page so far sets the row height, so that the next row clears every page of this
  // one.
  m_nRowHeight = std::max(m_nRowHeight, height);
  m_nPagesInRow += 1;
  const int gap = 3 * m_nPageGap;
  // Mode 0 puts the pages in one row, 1 and 3 in one column, 2 in rows of two. Any other mode lays
  // every page at (0, 0).
  switch (m_viewMode) {
    case 0:
      m_nNextPageX = X + width + gap;
      break;
    case 1:
    case 3:
      m_nNextPageY = Y + m_nRowHeight + gap;
      m_nRowHeight = 0;
      break;
    case 2:
      // endsRow lets a page stand alone in its row; otherwise the second page closes it.
      if (endsRow || m_nPagesInRow > 1) {
        m_nNextPageX = kCanvasMargin;
        m_nNextPageY = Y + m_nRowHeight + gap;
        m_nRowHeight = 0;
        m_nPagesInRow = 0;
      } else {
        m_nNextPageX = X + width + gap;
      }
      break;
    default:
      m_nNextPageX = m_nNextPageY = 0;
      m_nRowHeight = 0;
      m_nPagesInRow = 0;
      break;
  }
}

// Appends a staff to the current page. The cursor stays in layout units and only the stored values
// are zoomed, so rounding does not add up from staff to staff. The staff's x origin is the
// exception: it is stored unzoomed, and its users zoom it together with their own offset.
void CScoreDC::CalculateStaff(int staffNumber, void* staff, int systemIndent, int topDistance,
                              int lineDistance, int bottomDistance, int stavesInSystem,
                              bool joinedAbove, bool joinedBelow, bool firstInSystem,
                              bool lastInSystem, bool ossia, const std::list<CQVFOssiaEnds>& ends,
                              int topLine, int bottomLine) {
  if (m_pages.empty()) return;  // a staff needs a page
  std::vector<CDCStaffInfo>& staves = m_pages[size_t(m_nCurPage)].m_staves;
  m_nCurStaff = int(staves.size());
  // Indices are kept rather than a pointer, since adding a further staff may move the records of
  // the vector.
  m_staffMap[staff] = {m_nCurPage, m_nCurStaff};
  staves.emplace_back();
  CDCStaffInfo& s = staves.back();
  // The top distance comes before the staff, so it is added first and m_nTop is the y of the top
  // line itself.
  m_nCursorY += topDistance;
  s.m_nOriginX = systemIndent + m_nOriginX;
  s.m_nTop = Zoomed(m_nCursorY);
  // At least 2, so that half a line distance, the step between two neighbouring positions, is
  // never below one device unit. The fractional distance on the next line has no such floor.
  s.m_nLineDistance = std::max(2, Zoomed(lineDistance));
  s.m_dLineDistance = lineDistance * m_dZoom / 100;
  s.m_nStavesInSystem = stavesInSystem;
  s.m_nTopDistance = Zoomed(topDistance);
  s.m_nBottomDistance = Zoomed(bottomDistance);
  s.m_nStaffNumber = staffNumber;
  s.m_bOssia = ossia;
  s.m_ossiaEnds = ends;
  s.m_nTopLine = topLine;
  s.m_nBottomLine = bottomLine;
  // Bits 1 and 2 mark the first and last staff of a system. GetStaffPitchNumber reads them so as
  // not to reach into the neighbouring system.
  s.m_nFlags = (joinedAbove ? 4 : 0) | (joinedBelow ? 8 : 0) | (firstInSystem ? 1 : 0) |
               (lastInSystem ? 2 : 0);
  // Two positions make one line distance. With positions 8 apart and a line distance of 600, the
  // cursor moves 2400 plus the bottom distance.
  m_nCursorY += (lineDistance * (topLine - bottomLine)) / 2 + bottomDistance;
}

// Runs after the last CalculateStaff. The reference is the truncated mean of the line distances
// without those equal to the smallest or largest: 6, 10, 11 and 14 give 21 / 2 = 10. With only one
// or two different distances nothing is left to average, and the smallest is taken.
void CScoreDC::FinishCalculations() {
  int smallest = INT_MAX, largest = INT_MIN;
  for (const CDCPageInfo& page : m_pages)
    for (const CDCStaffInfo& s : page.m_staves) {
      smallest = std::min(smallest, s.m_nLineDistance);
      largest = std::max(largest, s.m_nLineDistance);
    }
  long long sum = 0;
  int count = 0;
  for (const CDCPageInfo& page : m_pages)
    for (const CDCStaffInfo& s : page.m_staves)
      if (s.m_nLineDistance != smallest && s.m_nLineDistance != largest) {
        sum += s.m_nLineDistance;
        ++count;
      }
  m_nReferenceLineDistance = count > 0 ? int(sum / count) : smallest;
}

// ---------------------------------------------------------------------------
// Pages

const CDCPageInfo* CScoreDC::GetPageInfo(int page) const {
  // Negative indices are refused before the cast to size_t, so the -1 GetPageIndex returns for an
  // unknown page gives null here.
  return page >= 0 && size_t(page) < m_pages.size() ? &m_pages[size_t(page)] : nullptr;
}

int CScoreDC::GetPageIndex(void* page) const {
  auto it = m_pageMap.find(page);
  return it == m_pageMap.end() ? -1 : it->second;
}

const CDCPageInfo* CScoreDC::PageOf(void* page) const { return GetPageInfo(GetPageIndex(page)); }

CRect CScoreDC::ZoomedRect(const CRect& r) const {
  return CRect(Zoomed(r.left), Zoomed(r.top), Zoomed(r.right), Zoomed(r.bottom));
}

// An invalid index gives (0, 0) rather than reading outside the pages.
CPoint CScoreDC::GetPageOrigin(int page) const {
  const CDCPageInfo* p = GetPageInfo(page);
  return p != nullptr ? CPoint(p->m_rect.left, p->m_rect.top) : CPoint(0, 0);
}

CPoint CScoreDC::GetPageZoomedOrigin(int page) const {
  const CDCPageInfo* p = GetPageInfo(page);
  return p != nullptr ? CPoint(Zoomed(p->m_rect.left), Zoomed(p->m_rect.top)) : CPoint(0, 0);
}

CSize CScoreDC::GetPagePos(int page) const {
  const CDCPageInfo* p = GetPageInfo(page);
  return p != nullptr ? CSize(Zoomed(p->m_rect.left), Zoomed(p->m_rect.top)) : CSize(0, 0);
}

CRect CScoreDC::GetPageWithoutShadowRect(int page) const {
  const CDCPageInfo* p = GetPageInfo(page);
  return p != nullptr ? ZoomedRect(p->m_rect) : CRect(0, 0, 0, 0);
}

CRect CScoreDC::GetPageWithShadowRect(int page) const {
  const CDCPageInfo* p = GetPageInfo(page);
  if (p == nullptr) return CRect(0, 0, 0, 0);
  CRect r = ZoomedRect(p->m_rect);
  // The shadow is one page gap wide, while CalculatePage leaves three between pages.
  const int s = Zoomed(m_nPageGap) + 1;
  r.right += s;
  r.bottom += s;
  return r;
}

// The point is in layout units, as the stored page rectangles are unzoomed. Right and bottom edges
// do not belong to the page. Where pages overlap, as in the modes that stack them at (0, 0), the
// first match wins.
int CScoreDC::FindPageForPoint(const CPoint& point) const {
  for (size_t i = 0; i < m_pages.size(); ++i) {
    const CRect& r = m_pages[i].m_rect;
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
      return int(i);
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Staves

void CScoreDC::SetCurrentStaff(void* staff) {
  // operator[] enters an unknown key at page 0, staff 0.
  const std::pair<int, int>& place = m_staffMap[staff];
  m_nCurPage = place.first;
  m_nCurStaff = place.second;
  m_pCurStaffKey = staff;
}

void CScoreDC::SetupDrawingPositionForStaff() {
  // Without a valid current staff the old origin stays in force.
  if (const CDCStaffInfo* info = CurrentStaffInfo()) m_nOriginX = info->m_nOriginX;
}

void CScoreDC::RestoreX() {
  if (m_xStack.empty()) return;
  m_nOriginX = m_xStack.front();
  m_xStack.pop_front();
}

const CDCStaffInfo* CScoreDC::StaffInfo(int page, int staff) const {
  const CDCPageInfo* p = GetPageInfo(page);
  if (p == nullptr || staff < 0 || size_t(staff) >= p->m_staves.size()) return nullptr;
  return &p->m_staves[size_t(staff)];
}

const CDCStaffInfo* CScoreDC::CurrentStaffInfo() const { return StaffInfo(m_nCurPage, m_nCurStaff); }

// The band includes the space above and below the staff, in device units. The lookup uses find, so
// unlike GetStaffPos and GetStaffHeight it neither enters an unknown key nor changes the current
// staff. On false, top and bottom are left untouched.
bool CScoreDC::GetStaffBand(void* staff, int& top, int& bottom) const {
  const auto place = m_staffMap.find(staff);
  const CDCStaffInfo* s = place != m_staffMap.end() ? StaffInfo(place->second.first, place->second.second) : nullptr;
  if (s == nullptr) return false;
  top = s->m_nTop - s->m_nTopDistance;
  bottom = BottomLineY(*s) + s->m_nBottomDistance;
  return true;
}

// Makes the staff current as a side effect, and later calls that work on the current staff will
// use it.
CPoint CScoreDC::GetStaffPos(void* staff) {
  SetCurrentStaff(staff);
  const CDCStaffInfo* s = CurrentStaffInfo();
  const CDCPageInfo* p = GetPageInfo(m_nCurPage);
  if (s == nullptr || p == nullptr) return CPoint(0, 0);
  return CPoint(Zoomed(p->m_rect.left) + 10, s->m_nTop - s->m_nTopDistance);
}

int CScoreDC::GetStaffHeight(void* staff) {
  SetCurrentStaff(staff);
  const CDCStaffInfo* s = CurrentStaffInfo();
  return s != nullptr ? ((s->m_nTopLine - s->m_nBottomLine) / 2) * s->m_nLineDistance : 0;
}

CRect CScoreDC::GetStaffRect() const {
  const CDCStaffInfo* s = CurrentStaffInfo();
  const CDCPageInfo* p = GetPageInfo(m_nCurPage);
  if (s == nullptr || p == nullptr) return CRect(0, 0, 0, 0);
  return CRect(Zoomed(p->m_rect.left), s->m_nTop, Zoomed(p->m_rect.right),
               s->m_nTop + ((s->m_nTopLine - s->m_nBottomLine) / 2) * s->m_nLineDistance);
}

int CScoreDC::GetLineDistance() const {
  const CDCStaffInfo* s = CurrentStaffInfo();
  return s != nullptr ? s->m_nLineDistance : 2;
}

int CScoreDC::GetLinePos(int n) const {
  const CDCStaffInfo* s = CurrentStaffInfo();
  const int z = int(m_dZoom);
  if (s == nullptr || z == 0) return 0;
  return int((n * s->m_nLineDistance + s->m_nTop) * 100.0 / z);
}

int CScoreDC::GetScaledStaffYCenter() const {
  const CDCStaffInfo* s = CurrentStaffInfo();
  if (s == nullptr) return 0;
  return (GetScaledPosForPitch(s->m_nTopLine) + GetScaledPosForPitch(s->m_nBottomLine)) / 2;
}

void CScoreDC::SetOssiaDataForStaff(const std::list<CQVFOssiaEnds>& ends) {
  const CDCStaffInfo* s = CurrentStaffInfo();
  // The lookup returns a const pointer, but the record belongs to this object's own pages, so the
  // cast only restores write access.
  if (s != nullptr) const_cast<CDCStaffInfo*>(s)->m_ossiaEnds = ends;
}

// Limits drawing to the horizontal strips of the ends. Only one paint clip is kept, so calls must
// not nest, and each one needs its FinishOssiaDrawing before the next.
void CScoreDC::SetupOssiaDrawingRegion(const std::list<CQVFOssiaEnds>& ends) {
  if (m_pDC == nullptr) return;
  // The ossia draws in its strips within the clip of the paint (the update
  // area), which FinishOssiaDrawing gives back.
  m_ossiaPaintClip.CopyRgn(&m_pDC->m_clipRgn);
  m_bOssiaPaintClipUnlimited = m_pDC->m_clipRgn.m_bNullRegion;
  m_bOssiaPaintClipHeld = true;
  const std::vector<CRect> paint = m_ossiaPaintClip.GetRects();
  const int vx = m_pDC->GetViewportOrg().x;
  CRgn region;
  // CombineRgn needs an existing region as its target, so the union starts from an empty one. With
  // no ends it stays empty and nothing gets drawn.
  region.CreateRectRgn(0, 0, 0, 0);
  const auto add = [&region](const CRect& r) {
    CRgn piece;
    piece.CreateRectRgnIndirect(&r);
    region.CombineRgn(&region, &piece, RGN_OR);
  };
  for (const CQVFOssiaEnds& e : ends) {
    // Clip regions are in device coordinates and ignore the viewport origin, so its x is added by
    // hand. The strip is tall because only x is to be limited.
    const CRect strip(Zoomed(m_nOriginX + e.m_nStart) + vx, 0, Zoomed(m_nOriginX + e.m_nEnd) + vx, 32000);
    // An unlimited clip has no rectangles to intersect with, so the whole strip is taken.
    if (m_bOssiaPaintClipUnlimited) {
      add(strip);
      continue;
    }
    for (const CRect& p : paint) {
      CRect within;
      if (within.IntersectRect(&strip, &p)) add(within);
    }
  }
  m_pDC->SelectClipRgn(&region);
}

void CScoreDC::FinishOssiaDrawing() {
  if (m_pDC == nullptr) return;
  // Selecting a null region removes the clip, which is the right restoration when the paint had
  // none.
  if (m_bOssiaPaintClipHeld && !m_bOssiaPaintClipUnlimited)
    m_pDC->SelectClipRgn(&m_ossiaPaintClip);
  else
    m_pDC->SelectClipRgn(nullptr);
  m_bOssiaPaintClipHeld = false;
}

// Tells whether a rectangle, in layout units from the current origin, may touch the device clip.
// It is widened by its own width on both sides: 100 to 140 counts as 60 to 180. A missing
// rectangle or clip counts as visible.
bool CScoreDC::CheckLeftRight(const CRect* rect, const CRect* clip) const {
  if (rect == nullptr || clip == nullptr) return true;
  const int xl = Zoomed(m_nOriginX + rect->left);
  const int xr = Zoomed(m_nOriginX + rect->right);
  const int w = std::abs(xr - xl);
  return xl - w <= clip->right && xr + w >= clip->left;
}

// ---------------------------------------------------------------------------
// Staff positions

const CDCStaffInfo* CScoreDC::SelectedStaff(int selector, int* shift) const {
  *shift = 0;
  const CDCPageInfo* p = GetPageInfo(m_nCurPage);
  if (p == nullptr || p->m_staves.empty()) return nullptr;
  int i = m_nCurStaff;
  if (selector == kBelow) i += 1;
  if (selector == kAbove) i -= 1;
  const int last = int(p->m_staves.size()) - 1;
  // A neighbour beyond the first or last staff is replaced by that edge staff, with a shift by its
  // outer distance. With staff 0 current, kAbove gives staff 0 moved up by its top distance.
  if (i < 0) {
    i = 0;
    *shift = -p->m_staves[0].m_nTopDistance;
  } else if (i > last) {
    i = last;
    *shift = p->m_staves[size_t(last)].m_nBottomDistance;
  }
  return &p->m_staves[size_t(i)];
}

int CScoreDC::GetScaledPosForPitch(int pitch) const {
  int shift;
  const CDCStaffInfo* s = SelectedStaff(pitch & kSelectorMask, &shift);
  if (s == nullptr) return 0;
  // Higher positions lie higher on the page, half a line distance each. The product is halved
  // last, so with an odd distance of 9 one step gives 4 and two give the full 9.
  return ((s->m_nTopLine - (pitch & 0xffff)) * s->m_nLineDistance) / 2 + s->m_nTop + shift;
}

double CScoreDC::GetScaledPosForPitchF(int pitch) const {
  int shift;
  const CDCStaffInfo* s = SelectedStaff(pitch & kSelectorMask, &shift);
  if (s == nullptr) return 0;
  return s->m_nTop + (s->m_nTopLine - (pitch & 0xffff)) * s->m_dLineDistance * 0.5 + shift;
}

// The packed selector one byte higher than the plain one.
static int packedSelector(int packed) {
  // The packed form is a plain position shifted left by 8, with a fraction of a step in the low
  // byte, so this mask is kSelectorMask shifted by 8.
  const int sel = packed & 0x2f000000;
  return sel == 0x1000000 ? kBelow : sel == 0x20000000 ? kAbove : 0;
}

int CScoreDC::GetScaledPosForPitchEx(int packed) const {
  int shift;
  const CDCStaffInfo* s = SelectedStaff(packedSelector(packed), &shift);
  if (s == nullptr) return 0;
  return GetScaledPosForPitch(packed >> 8) - ((packed & 255) * (s->m_nLineDistance / 2)) / 255 +
         shift;
}

double CScoreDC::GetScaledPosForPitchExF(int packed) const {
  int shift;
  const CDCStaffInfo* s = SelectedStaff(packedSelector(packed), &shift);
  if (s == nullptr) return 0;
  return GetScaledPosForPitchF(packed >> 8) -
         ((packed & 255) * int(0.5 * s->m_dLineDistance)) / 255 + shift;
}

// The inverse of GetScaledPosForPitch for one staff. Above the top line the quotient is negative
// and the cast truncates towards zero, so one is added. With line distance 10, top 100 and y 90,
// int(-1.5) is -1, and the result is the top line plus 2. The mask keeps the selector bits free.
int CScoreDC::Step(const CDCStaffInfo& s, int y) const {
  const double h = std::max(1.0, s.m_nLineDistance * 0.5);
  int step = s.m_nTopLine - int((y - s.m_nTop) / h + 0.5);
  if (y < s.m_nTop) step += 1;
  return step & 0xffff;
}

int CScoreDC::GetStaffPitchNumber(int y, int page, int staff) const {
  const CDCStaffInfo* s = StaffInfo(page, staff);
  return s != nullptr ? Step(*s, y) : 0;
}

// Finds the position for y on the current staff or, with neighbours set, on an adjacent staff of
// the same system, and marks which staff it counts from. The result can be passed back as previous
// on the next call, which keeps a moving point from flipping between staves.
int CScoreDC::GetStaffPitchNumber(int y, bool neighbours, int previous) const {
  const CDCStaffInfo* s = CurrentStaffInfo();
  if (s == nullptr) return kOwn;
  const int p = Step(*s, y);
  if (!neighbours) return p | kOwn;
  previous &= kSelectorMask;  // a whole position names its staff by its selector
  const CDCPageInfo& page = m_pages[size_t(m_nCurPage)];
  if (m_nCurStaff >= 1 && (s->m_nFlags & 1) == 0) {
    const CDCStaffInfo& above = page.m_staves[size_t(m_nCurStaff - 1)];
    // Only a staff with the adjoining staff number counts as a neighbour, not merely the next
    // record on the page.
    if (above.m_nStaffNumber == s->m_nStaffNumber - 1) {
      const int a = Step(above, y);
      // The point goes to the upper staff once it reaches 32769 there. If it was there already, it
      // also stays while its position on the own staff is 32777 or more. The staff below mirrors
      // this with 32775 and 32767.
      if ((p >= 32777 && previous == kAbove) || a >= 32769) return a | kAbove;
    }
  }
  if (size_t(m_nCurStaff) + 1 < page.m_staves.size() && (s->m_nFlags & 2) == 0) {
    const CDCStaffInfo& below = page.m_staves[size_t(m_nCurStaff + 1)];
    if (below.m_nStaffNumber == s->m_nStaffNumber + 1) {
      const int b = Step(below, y);
      if ((p <= 32767 && previous == kBelow) || b <= 32775) return b | kBelow;
    }
  }
  return p | kOwn;
}

// Adds the fraction of a step to the position. If n lies at 120 with steps of 5, y 122 gives n x
// 256 - 102, which is position n - 1 with a low byte of 154. GetScaledPosForPitchEx turns that
// into 125 - 154 x 5 / 255 = 122.
int CScoreDC::GetStaffPitchExNumber(int y, bool neighbours, int previousPacked) const {
  const int n = GetStaffPitchNumber(y, neighbours, previousPacked >> 8);
  const int y0 = GetScaledPosForPitch(n);
  // At least 1, as it is the divisor below.
  const int d = std::max(1, GetScaledPosForPitch(n - 1) - y0);
  return (n << 8) - ((y - y0) << 8) / d;
}

int CScoreDC::GetTabulaturePitchNumber(int y, int page, int staff) const {
  const CDCStaffInfo* s = StaffInfo(page, staff);
  if (s == nullptr) return 0;
  // Tablature uses the lines only, so y is rounded to whole line distances and each counts two
  // positions. With top 100 and distance 10, y 112 gives the top line minus 2.
  int step =
      s->m_nTopLine - 2 * int((y - s->m_nTop) / std::max(1.0, double(s->m_nLineDistance)) + 0.5);
  if (y < s->m_nTop) step += 1;
  return step & 0xffff;
}

int CScoreDC::GetTabulaturePitchNumber(int y) const {
  // Marked as the current staff's own position; neighbouring staves are not tried.
  return GetTabulaturePitchNumber(y, m_nCurPage, m_nCurStaff) | kOwn;
}

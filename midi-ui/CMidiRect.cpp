/*
 * Lays out, hit-tests and draws the event bars of a MIDI view. A CMidiMeasureRect owns the bars of
 * one measure, and their coordinates are relative to its top-left corner; zoom factors turn line
 * units into pixels. Inserting a bar registers it with its event for the view, and removing it
 * undoes that before the bar is deleted. Bars of one note that spans chunks are linked as a tied
 * chain, which is selected and measured as a whole.
 */
#include "midi-ui/CMidiRect.h"

#include <algorithm>

#include "framework/drawing/CDC.h"
#include "framework/drawing/CPen.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiTrackEvent.h"
#include "score-drawing/CMarcantoFont.h"

// Each edge is scaled and truncated by itself, so two bars that share an edge still share it after
// zooming.
CRect ZoomRect(const CRect& r, double xz, double yz) {
  return CRect(static_cast<int>(r.left * xz), static_cast<int>(r.top * yz), static_cast<int>(r.right * xz),
               static_cast<int>(r.bottom * yz));
}

// The right and bottom edges count as hits, unlike in CRect::PtInRect, so a bar zoomed to zero
// width can still be hit.
bool PtInRect(const CRect& r, int x, int y, double xz, double yz) {
  const CRect z = ZoomRect(r, xz, yz);
  return z.left <= x && x <= z.right && z.top <= y && y <= z.bottom;
}

RectFrameState PtInFrame(const CRect& r, int x, int y, int tolerance) {
  if (x < r.left || x > r.right || y < r.top || y > r.bottom) return kFrameOutside;
  RectFrameState s = 0;
  if (x <= r.left + tolerance) s |= kFrameLeft;
  if (y <= r.top + tolerance) s |= kFrameTop;
  if (x >= r.right - tolerance) s |= kFrameRight;
  if (y >= r.bottom - tolerance) s |= kFrameBottom;
  // On a bar too thin to tell opposite edges apart, the hit counts as inside. With left 0, right 6
  // and tolerance 3, x = 3 is near both sides.
  if (s == 0 || s == (kFrameLeft | kFrameRight) || s == (kFrameTop | kFrameBottom)) s = kFrameInside;
  return s;
}

// Only the rectangle is zoomed, so the tolerance stays in pixels at every zoom.
RectFrameState PtInFrame(const CRect& r, int x, int y, int tolerance, double xz, double yz) {
  return PtInFrame(ZoomRect(r, xz, yz), x, y, tolerance);
}

bool MidiRectComparer(const CRect* a, const CRect* b) { return a->left < b->left; }

// ---- CMidiRect

CMidiRect::CMidiRect(CMidiTrackEvent* event) : CRect(0, 0, 0, 0), m_pEvent(event) {}

// A neighbour's link is cleared only if it still points here, since Tie may have joined it to
// another bar meanwhile.
CMidiRect::~CMidiRect() {
  if (m_pPrevTied != nullptr && m_pPrevTied->m_pNextTied == this) m_pPrevTied->m_pNextTied = nullptr;
  if (m_pNextTied != nullptr && m_pNextTied->m_pPrevTied == this) m_pNextTied->m_pPrevTied = nullptr;
}

// Either end may be null: Tie(a, nullptr) just ends the chain after a.
void CMidiRect::Tie(CMidiRect* a, CMidiRect* b) {
  if (a != nullptr) a->m_pNextTied = b;
  if (b != nullptr) b->m_pPrevTied = a;
}

// Selection is a count, not a flag, and it is raised or lowered along the whole chain. Selecting
// both parts of a two-part note gives each a count of 2, so deselecting one part leaves both at 1,
// still selected. The count stops at zero, and the test against this ends the walk on a closed
// ring.
void CMidiRect::SetSelected(bool on) {
  const int step = on ? 1 : -1;
  auto bump = [step](CMidiRect* r) { r->m_nSelected = std::max(0, r->m_nSelected + step); };
  bump(this);
  for (CMidiRect* r = m_pPrevTied; r != nullptr && r != this; r = r->m_pPrevTied) bump(r);
  for (CMidiRect* r = m_pNextTied; r != nullptr && r != this; r = r->m_pNextTied) bump(r);
}

// A bar from 40 to 90 in a chunk whose left is 1000 gives 1040 to 1090.
CRect CMidiRect::GetLogicRect() const {
  CRect r(*this);
  if (m_pOwner != nullptr) r.OffsetRect(m_pOwner->left, m_pOwner->top);
  return r;
}

// Bounding box of all the parts of a tied note, in the coordinates shared by the chunks.
CRect CMidiRect::GetTiedLogicRect() const {
  CRect u = GetLogicRect();
  auto join = [&u](const CRect& r) {
    u.left = std::min(u.left, r.left);
    u.top = std::min(u.top, r.top);
    u.right = std::max(u.right, r.right);
    u.bottom = std::max(u.bottom, r.bottom);
  };
  for (const CMidiRect* r = m_pPrevTied; r != nullptr && r != this; r = r->m_pPrevTied) join(r->GetLogicRect());
  for (const CMidiRect* r = m_pNextTied; r != nullptr && r != this; r = r->m_pNextTied) join(r->GetLogicRect());
  return u;
}

// The owner's offset is truncated separately from the bar, just as CMidiMeasureRect::Draw shifts
// the viewport, so hits match the drawn pixels. At zoom 0.5, an owner at 15 and a bar at 15 give 7
// + 7 = 14, not 15.
int CMidiRect::OwnerX(double xz) const { return m_pOwner != nullptr ? static_cast<int>(m_pOwner->left * xz) : 0; }
int CMidiRect::OwnerY(double yz) const { return m_pOwner != nullptr ? static_cast<int>(m_pOwner->top * yz) : 0; }

bool CMidiRect::PtInRect(int x, int y, double xz, double yz) const {
  return ::PtInRect(*this, x - OwnerX(xz), y - OwnerY(yz), xz, yz);
}

RectFrameState CMidiRect::PtInFrame(int x, int y, int tolerance, double xz, double yz) const {
  RectFrameState s = ::PtInFrame(*this, x - OwnerX(xz), y - OwnerY(yz), tolerance, xz, yz);
  // A joint between tied parts is not an end of the note, so it reports inside instead of an edge.
  if (m_pPrevTied != nullptr && (s & kFrameLeft) != 0) s = kFrameInside;
  if (m_pNextTied != nullptr && (s & kFrameRight) != 0) s = kFrameInside;
  return s;
}

// Expects the viewport origin to be at the owner chunk already. The fill follows the selection
// count or the event's highlight, while the thick frame follows the event's own selected state; an
// unselected bar is framed with whatever pen the caller has selected.
void CMidiRect::Draw(CDC* dc, double xz, double yz, int drawFrame) {
  CRect z = GetZoomedRect(xz, yz);
  const bool highlighted = m_pEvent != nullptr && m_pEvent->IsHighlighted();
  const COLORREF fill = (m_nSelected >= 1 || highlighted) ? m_crSelected : m_crFill;
  // A gap of one pixel before the next event, unless the note goes on.
  if (m_pNextTied == nullptr) z.right -= 1;
  dc->FillSolidRect(&z, fill);
  const bool selected = m_pEvent != nullptr && m_pEvent->IsSelected();
  if (drawFrame == 0 && !selected) return;
  CPen pen(PS_SOLID, 2, m_crFrame);
  CPen* old = selected ? dc->SelectObject(&pen) : nullptr;
  // The joints of a tied note stay open.
  dc->MoveTo(z.left, z.top);
  dc->LineTo(z.right, z.top);
  if (m_pNextTied == nullptr)
    dc->LineTo(z.right, z.bottom);
  else
    dc->MoveTo(z.right, z.bottom);
  dc->LineTo(z.left, z.bottom);
  if (m_pPrevTied == nullptr) dc->LineTo(z.left, z.top);
  // The old pen goes back before the local one is destroyed.
  if (old != nullptr) dc->SelectObject(old);
}

// ---- CMidiMeasureRect

CMidiMeasureRect::CMidiMeasureRect(CMidiMeasure* measure, void* view)
    : CRect(0, 0, 0, 0), m_pMeasure(measure), m_pView(view) {}

CMidiMeasureRect::~CMidiMeasureRect() { Clear(); }

// Takes ownership of the bar. The list is not reordered here; Sort does that.
void CMidiMeasureRect::Insert(Rects::iterator pos, CMidiRect* r) {
  r->m_pOwner = this;
  if (r->m_pEvent != nullptr) r->m_pEvent->SetViewRect(m_pView, r);
  m_rects.insert(pos, r);
}

void CMidiMeasureRect::Remove(Rects::iterator pos) {
  CMidiRect* r = *pos;
  // The event must drop its pointer to the bar before the bar is deleted.
  if (r->m_pEvent != nullptr) r->m_pEvent->RemoveViewRect(m_pView, r);
  delete r;
  m_rects.erase(pos);
}

void CMidiMeasureRect::Clear() {
  while (!m_rects.empty()) Remove(m_rects.begin());
}

void CMidiMeasureRect::Sort() { m_rects.sort([](CMidiRect* a, CMidiRect* b) { return MidiRectComparer(a, b); }); }

CMidiRect* CMidiMeasureRect::FindRect(const CMidiTrackEvent* e) const {
  for (CMidiRect* r : m_rects)
    if (r->m_pEvent == e) return r;
  return nullptr;
}

// Returns end() when the bar is not in the list; Remove dereferences its iterator, so check first.
CMidiMeasureRect::Rects::iterator CMidiMeasureRect::Find(const CMidiRect* r) {
  return std::find(m_rects.begin(), m_rects.end(), r);
}

// Takes a point in line units; where visible bars overlap, the first in list order wins.
CMidiRect* CMidiMeasureRect::FindRect(int x, int y) const {
  const int rx = x - left, ry = y - top;
  for (CMidiRect* r : m_rects)
    if (r->m_bVisible != 0 && r->left <= rx && rx <= r->right && r->top <= ry && ry <= r->bottom) return r;
  return nullptr;
}

CMidiRect* CMidiMeasureRect::FindRect(int x, int y, double xz, double yz) const {
  for (CMidiRect* r : m_rects)
    if (r->PtInRect(x, y, xz, yz)) return r;
  return nullptr;
}

// Only the bar's horizontal extent counts, with y from 0 to 128 below the chunk's top, so a low
// bar can be hit anywhere in its column.
CMidiRect* CMidiMeasureRect::FindRectForVelocityController(int x, int y) const {
  const int rx = x - left, ry = y - top;
  for (CMidiRect* r : m_rects)
    if (r->m_bVisible != 0 && r->left <= rx && rx <= r->right && ry >= 0 && ry < 129) return r;
  return nullptr;
}

void CMidiMeasureRect::Draw(CDC* dc, double xz, double yz) {
  // This pen draws the frames of unselected bars.
  CPen pen(PS_SOLID, 0, 0xFFFFFF);
  CPen* old = dc->SelectObject(&pen);
  if (m_pMeasure != nullptr && m_pMeasure->IsRepeatLastMeasure()) {
    DrawRepeatLastMeasure(dc, xz, yz);
  } else {
    const CPoint origin = dc->GetViewportOrg();
    // Bars draw relative to their chunk, so the origin moves there and is put back for the next
    // chunk.
    dc->OffsetViewportOrg(static_cast<int>(left * xz), static_cast<int>(top * yz));
    for (CMidiRect* r : m_rects) r->Draw(dc, xz, yz, m_bDrawFrames);
    dc->SetViewportOrg(origin);
  }
  dc->SelectObject(old);
}

void CMidiMeasureRect::DrawRepeatLastMeasure(CDC* dc, double xz, double yz) {
  const CRect z = GetZoomedRect(xz, yz);
  const int h = z.Height();
  // Integer division: below 16 pixels of height the font size would be 0. A height of 160 gives
  // size 10.
  if (h / 16 < 1) return;  // too small for the music font
  CMarcantoFont font;
  font.Use(dc, h / 16, h / 16, 100.0);
  font.DrawRepeatLastMeasureSymbol(z.CenterPoint().x, z.CenterPoint().y);
}

void CMidiMeasureRect::DrawMultiMeasureRect(CDC* dc, double xz, double yz, int count) {
  const CRect z = GetZoomedRect(xz, yz);
  const int h = z.Height();
  if (h / 16 < 1) return;
  CMarcantoFont font;
  font.Use(dc, h / 16, h / 16, 100.0);
  const CPoint c = z.CenterPoint();
  font.DrawMultiMeasureRestSymbol(c.x, c.y);
  char text[16];
  snprintf(text, sizeof text, "%d", count);
  // The count stands an eighth of the height above the centre, 20 pixels for a height of 160.
  font.DrawCenteredText(c.x, c.y - h / 8, 7, text);
}

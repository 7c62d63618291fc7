// CNiffRead: the page geometry computed after indexing (page sizes, staff
// and system rectangles, real from the headers or laid out here) and the
// navigation contexts through which the importer walks pages, systems,
// staves, symbols and tags.
#include <algorithm>
#include <cmath>

#include "file-formats/niff/CNiffRead.h"
#include "file-formats/niff/FinChunk.h"
#include "file-formats/niff/NiffShared.h"

namespace {

const int kTagAbsPlace = 0x01;
const int kTagEnding = 0x02;

// The ending numbers a measure start can name.
const int kEndings = 256;

}  // namespace

// Byte 1 of a tag holds its data length and the data starts at byte 2, high byte first. Value i
// needs 2 * i + 2 data bytes; a missing or shorter tag reads as 0, so the result of
// GetSpecifiedTag can be passed in unchecked. The cast restores the sign: bytes FF 38 give -200.
int CNiffRead::TagS16(const BYTE* tag, int i) {
  if (tag == nullptr || tag[1] < 2 * i + 2) return 0;
  return static_cast<int16_t>((tag[2 + 2 * i] << 8) | tag[3 + 2 * i]);
}

// Shares the layout of TagS16 but counts single bytes, so i = 1 needs a length of at least 2.
// Absent data reads as 0 here too.
int CNiffRead::TagU8(const BYTE* tag, int i) {
  if (tag == nullptr || tag[1] < i + 1) return 0;
  return tag[2 + i];
}

// The result tells whether the tag exists, not whether it is complete: a tag too short for both
// values still returns true, with 0 for what it lacks. Without the tag, place is set to the
// origin.
bool CNiffRead::GetAbsPlace(const BYTE* chunk, CPoint& place) const {
  const BYTE* tag = GetSpecifiedTag(chunk, kTagAbsPlace);
  if (tag == nullptr) {
    place = CPoint(0, 0);
    return false;
  }
  place = CPoint(TagS16(tag, 0), TagS16(tag, 1));
  return true;
}

// ---------------------------------------------------------------------------
// Page geometry

int CNiffRead::FillGraphData() {
  // Page sizes have no fallback. SyntheticLayout needs them to fit the staves, so a page without
  // its header, width or height ends the whole computation with an error.
  for (NiffPageRec& page : m_Pages) {
    const BYTE* header = GetNextListChunk(page.list, nullptr);
    if (header == nullptr || ChunkId(header) != FourCC("pghd")) return NIFF_ERR_DATA;
    const BYTE* w = GetSpecifiedTag(header, kTagWidth);
    const BYTE* h = GetSpecifiedTag(header, kTagHeight);
    if (w == nullptr || h == nullptr) return NIFF_ERR_UNITS;
    page.width = TagS16(w, 0);
    page.height = TagS16(h, 0);
  }
  // One staff without a place, width or height is enough to drop the real geometry:
  // SyntheticLayout then lays out the staves of every page and overwrites rectangles already read
  // here. This avoids mixing the two sources.
  bool allPlaced = true;
  for (NiffStaffRec& staff : m_Staves) {
    const BYTE* header = GetNextListChunk(staff.list, nullptr);
    if (header == nullptr || ChunkId(header) != FourCC("sthd")) return NIFF_ERR_DATA;
    const BYTE* place = GetSpecifiedTag(header, kTagAbsPlace);
    const BYTE* w = GetSpecifiedTag(header, kTagWidth);
    const BYTE* h = GetSpecifiedTag(header, kTagHeight);
    if (place == nullptr || w == nullptr || h == nullptr) {
      allPlaced = false;
      continue;
    }
    const int x = TagS16(place, 0), y = TagS16(place, 1);
    // Right and bottom name the last unit inside the staff: x = 100 with a width of 50 gives right
    // = 149.
    staff.rect = CRect(x, y, x + TagS16(w, 0) - 1, y + TagS16(h, 0) - 1);
  }
  if (!allPlaced) {
    const int code = SyntheticLayout();
    if (code != NIFF_OK) return code;
  }
  // System rectangles are derived only after the staff rectangles are final, whichever source they
  // came from. Top comes from the first staff and bottom from the last, which relies on staves
  // being stored from top to bottom; left and right are widened over all staves of the system. A
  // system without staves keeps the rectangle it had.
  for (NiffSystemRec& system : m_Systems) {
    if (system.staves == 0) continue;
    const NiffStaffRec* first = &m_Staves[static_cast<size_t>(system.firstStaff)];
    const NiffStaffRec* last = first + system.staves - 1;
    system.rect = CRect(first->rect.left, first->rect.top, first->rect.right, last->rect.bottom);
    for (const NiffStaffRec* s = first; s <= last; ++s) {
      system.rect.left = std::min(system.rect.left, s->rect.left);
      system.rect.right = std::max(system.rect.right, s->rect.right);
    }
    // For these files the staves of a system are stretched to its common right edge, so this has
    // to follow the loop that finds that edge.
    if (m_bEarlierProduct)
      for (int i = 0; i < system.staves; ++i)
        m_Staves[static_cast<size_t>(system.firstStaff + i)].rect.right = system.rect.right;
  }
  return NIFF_OK;
}

// Every page laid out from the staves' own measures: each staff as wide as
// its widest ending and as high as its measure starts' average height,
// right-aligned against one margin and spread down the page by equal gaps.
int CNiffRead::SyntheticLayout() {
  // One running width for each ending number. The index is a single byte taken from the tag, so
  // 256 entries cover every value it can have. The sums are 64-bit because the 16-bit limit is
  // checked only after a staff has been added up.
  std::vector<long long> sums(kEndings);
  // Each page is handled in two passes. The first measures the staves and collects their sizes,
  // the second places them. Both visit systems and staves in the same order, which is what lets k
  // pair sizes with staves.
  for (const NiffPageRec& page : m_Pages) {
    int staves = 0;
    long long widest = 0, heights = 0;
    std::vector<CSize> sizes;
    for (int s = page.firstSystem; s < page.firstSystem + page.systems; ++s) {
      const NiffSystemRec& system = m_Systems[static_cast<size_t>(s)];
      for (int t = system.firstStaff; t < system.firstStaff + system.staves; ++t) {
        const NiffStaffRec& staff = m_Staves[static_cast<size_t>(t)];
        std::fill(sums.begin(), sums.end(), 0);
        long long vertical = 0;
        long starts = 0;
        for (const BYTE* c = GetNextListChunk(staff.list, nullptr); c != nullptr;
             c = GetNextListChunk(staff.list, c)) {
          const DWORD id = ChunkId(c);
          if (id == FourCC("tmsl")) {
            CPoint place;
            // For a measure start the place is read as an extent: x is the measure's width and y
            // its height. Without it there is nothing to lay out from, so even a start that the
            // next check skips must have one.
            if (!GetAbsPlace(c, place)) return NIFF_ERR_UNITS;
            if (ReadU8(c, 0) != 1) continue;
            const BYTE* ending = GetSpecifiedTag(c, kTagEnding);
            // A measure belonging to one ending widens only that ending, any other measure widens
            // all of them. With a common measure of 300, a first ending of 200 and a second of
            // 250, the sums are 500 and 550, the rest stay at 300, and the staff becomes 550 wide.
            if (ending != nullptr && ending[1] >= 1)
              sums[ending[2]] += place.x;
            else
              for (long long& sum : sums) sum += place.x;
            vertical += place.y;
            ++starts;
          } else if (id == FourCC("stem")) {
            // A stem lacking its height or logical place makes the whole layout fail, although
            // neither value is used for the rectangles.
            if (GetSpecifiedTag(c, kTagHeight) == nullptr || GetSpecifiedTag(c, kTagLogPlace) == nullptr)
              return NIFF_ERR_UNITS;
          }
        }
        // This also keeps the average below from dividing by zero.
        if (starts == 0) return NIFF_ERR_DATA;
        // A negative total is raised to zero, so only the upper limit of the width needs a check.
        const long long width = std::max(0LL, *std::max_element(sums.begin(), sums.end()));
        // The average is rounded to the nearest unit with halves going up: 301 over 2 starts gives
        // 151.
        const long long height =
            static_cast<long long>(std::floor(static_cast<double>(vertical) / static_cast<double>(starts) + 0.5));
        // Sizes beyond the file's 16-bit coordinates cannot be laid out.
        if (width > 0x7FFF || height < 0 || height > 0x7FFF) return NIFF_ERR_DATA;
        sizes.emplace_back(static_cast<int>(width), static_cast<int>(height));
        widest = std::max(widest, width);
        heights += height;
        ++staves;
      }
    }
    if (staves == 0 || page.width < widest || page.height < heights) return NIFF_ERR_DATA;
    // Half of the free width, which centres the widest staff. The same margin is kept at the top
    // and bottom of the page.
    const long long margin = (page.width - widest) >> 1;
    // The number of gaps: one between neighbouring staves, plus one more at each change of system.
    // Two systems of three staves have 6 staves, so 2 + 6 - 2 = 6 gaps, five between staves and
    // one extra. A lone system with a single staff leaves no gap to compute and is refused.
    const long long divisor = page.systems + staves - 2;
    if (divisor <= 0) return NIFF_ERR_DATA;
    // With a page height of 1400, a margin of 100 and six staves of height 100, this is (1400 -
    // 600 - 200) / 6 = 100.
    const long long gap = static_cast<long long>(
        std::floor(static_cast<double>(page.height - heights - 2 * margin) / static_cast<double>(divisor) + 0.5));
    // Staves placed with a gap below 1 would touch or overlap.
    if (gap < 1) return NIFF_ERR_DATA;
    long long cursor = margin;
    size_t k = 0;
    for (int s = page.firstSystem; s < page.firstSystem + page.systems; ++s) {
      const NiffSystemRec& system = m_Systems[static_cast<size_t>(s)];
      for (int t = system.firstStaff; t < system.firstStaff + system.staves; ++t, ++k) {
        const CSize size = sizes[k];
        // Right edges line up at width minus margin. On a page 1000 wide with a margin of 100, a
        // staff of 800 starts at 100 and one of 600 at 300, and both end at 900.
        const int left = static_cast<int>(page.width - margin - size.cx);
        const int top = static_cast<int>(cursor);
        m_Staves[static_cast<size_t>(t)].rect = CRect(left, top, left + size.cx, top + size.cy);
        cursor += gap + size.cy;
      }
      // Together with the gap added after the last staff, this puts two gaps between systems. It
      // is the extra gap that the divisor counts for each change of system.
      cursor += gap;
    }
  }
  return NIFF_OK;
}

// Adjusts the size of a page whose systems do not fit inside it, as happens when width and height
// are recorded for the other orientation. It needs the system rectangles from FillGraphData and
// changes only page sizes, never a rectangle.
void CNiffRead::CorrectGraphData() {
  for (NiffPageRec& page : m_Pages) {
    CRect all(0, 0, 0, 0);
    for (int s = page.firstSystem; s < page.firstSystem + page.systems; ++s) {
      const CRect& r = m_Systems[static_cast<size_t>(s)].rect;
      if (r.IsRectEmpty()) continue;
      // The first real rectangle is copied rather than united, so the initial rectangle at the
      // origin does not stretch the result.
      if (all.IsRectEmpty())
        all = r;
      else
        all.UnionRect(&all, &r);
    }
    // Only the right and bottom edges decide. A page that holds its systems with room to spare is
    // left alone.
    if (all.right >= 0 && all.right < page.width - 1 && all.bottom >= 0 && all.bottom < page.height - 1) continue;
    // Swapping equal sides would change nothing, so a square page is made taller instead: two
    // heights of its last staff are added below the lowest system. A bottom of 1000 with a staff
    // height of 40 gives 1081.
    if (page.width == page.height) {
      if (page.systems == 0) continue;
      const NiffSystemRec& last = m_Systems[static_cast<size_t>(page.firstSystem + page.systems - 1)];
      if (last.staves == 0) continue;
      const CRect& staff = m_Staves[static_cast<size_t>(last.firstStaff + last.staves - 1)].rect;
      page.height = all.bottom + 2 * staff.Height() + 1;
    } else {
      std::swap(page.width, page.height);
    }
  }
}

// ---------------------------------------------------------------------------
// Records by indices

int CNiffRead::GetNumOfSystemsOnPage(int page) const {
  // A result of -1 means there is no such page, as opposed to 0 for a page without systems.
  const NiffPageRec* p = GetPageRec(page);
  return p != nullptr ? p->systems : -1;
}

// The system index counts within the page and is turned into an index over the whole score: with
// firstSystem = 4, system 1 is record 5. The range check matters because a larger index would
// reach a system of the next page.
const NiffSystemRec* CNiffRead::SystemOf(int page, int system) const {
  const NiffPageRec* p = GetPageRec(page);
  if (p == nullptr || system < 0 || system >= p->systems) return nullptr;
  return GetSystemRec(p->firstSystem + system);
}

// Reuses the const lookup. Casting the const away is valid because this overload runs only on a
// non-const object.
NiffSystemRec* CNiffRead::SystemOf(int page, int system) {
  return const_cast<NiffSystemRec*>(static_cast<const CNiffRead*>(this)->SystemOf(page, system));
}

// Resolves page, system and staff in turn. A staff index of -1, as held by a context with no staff
// selected, gives null, so the getters for current items need no check of their own.
const NiffStaffRec* CNiffRead::StaffOf(int page, int system, int staff) const {
  const NiffSystemRec* s = SystemOf(page, system);
  if (s == nullptr || staff < 0 || staff >= s->staves) return nullptr;
  return GetStaffRec(s->firstStaff + staff);
}

int CNiffRead::GetNumOfStavesInSystem(int page, int system) const {
  const NiffSystemRec* s = SystemOf(page, system);
  return s != nullptr ? s->staves : -1;
}

int CNiffRead::GetNumOfStaffLines(int page, int system, int staff) const {
  const NiffStaffRec* s = StaffOf(page, system, staff);
  return s != nullptr ? s->lines : -1;
}

CSize CNiffRead::GetPageSize(int page) const {
  const NiffPageRec* p = GetPageRec(page);
  return p != nullptr ? CSize(p->width, p->height) : CSize(0, 0);
}

CRect CNiffRead::GetSystemRect(int page, int system) const {
  const NiffSystemRec* s = SystemOf(page, system);
  return s != nullptr ? s->rect : CRect(0, 0, 0, 0);
}

CRect CNiffRead::GetSystemBoundBox(int page, int system) const {
  const NiffSystemRec* s = SystemOf(page, system);
  return s != nullptr ? s->boundBox : CRect(0, 0, 0, 0);
}

CRect CNiffRead::GetStaffRect(int page, int system, int staff) const {
  const NiffStaffRec* s = StaffOf(page, system, staff);
  return s != nullptr ? s->rect : CRect(0, 0, 0, 0);
}

CRect CNiffRead::GetStaffBoundBox(int page, int system, int staff) const {
  const NiffStaffRec* s = StaffOf(page, system, staff);
  return s != nullptr ? s->boundBox : CRect(0, 0, 0, 0);
}

// The box is stored normalized, so callers may give its corners in either order. A null rectangle
// is an error and does not clear the old box.
int CNiffRead::SetSystemBoundBox(int page, int system, const CRect* r) {
  NiffSystemRec* s = SystemOf(page, system);
  if (s == nullptr || r == nullptr) return -1;
  s->boundBox = *r;
  s->boundBox.NormalizeRect();
  return 0;
}

int CNiffRead::SetStaffBoundBox(int page, int system, int staff, const CRect* r) {
  auto* s = const_cast<NiffStaffRec*>(StaffOf(page, system, staff));
  if (s == nullptr || r == nullptr) return -1;
  s->boundBox = *r;
  s->boundBox.NormalizeRect();
  return 0;
}

// Resets the boxes set from outside on the page's systems and staves. The rectangles computed by
// FillGraphData stay.
void CNiffRead::EmptyPageBoundBoxes(int page) {
  const NiffPageRec* p = GetPageRec(page);
  if (p == nullptr) return;
  for (int s = p->firstSystem; s < p->firstSystem + p->systems; ++s) {
    NiffSystemRec& system = m_Systems[static_cast<size_t>(s)];
    system.boundBox = CRect(0, 0, 0, 0);
    for (int t = system.firstStaff; t < system.firstStaff + system.staves; ++t)
      m_Staves[static_cast<size_t>(t)].boundBox = CRect(0, 0, 0, 0);
  }
}

void CNiffRead::EmptyScoreBoundBoxes() {
  for (int p = 0; p < GetNumOfPagesInScore(); ++p) EmptyPageBoundBoxes(p);
}

// ---------------------------------------------------------------------------
// Navigation contexts

int CNiffRead::CreateContext() {
  // A handle is the index of a slot in the fixed table m_Ctx. The slot is reset before use, so a
  // new context starts without any position; -3 means all slots are taken.
  for (int i = 0; i < kContexts; ++i) {
    if (m_Ctx[i].inUse) continue;
    m_Ctx[i] = Context();
    m_Ctx[i].inUse = true;
    ++m_nOpenContexts;
    return i;
  }
  return -3;
}

int CNiffRead::CloseContext(int ctx) {
  if (m_nOpenContexts == 0 || !IsValidCtxHandle(ctx)) return -2;
  m_Ctx[ctx] = Context();
  --m_nOpenContexts;
  return 0;
}

// The copy starts at the same page, system, staff, symbol and tag, and then moves independently.
// It needs a free slot and a CloseContext of its own.
int CNiffRead::DuplicateContext(int ctx) {
  if (m_nOpenContexts == 0 || !IsValidCtxHandle(ctx)) return -2;
  const int copy = CreateContext();
  if (copy < 0) return copy;
  m_Ctx[copy] = m_Ctx[ctx];
  return copy;
}

// Codes from 0 up are direct indices and give -4 when out of range; the named moves give -1 when
// there is nowhere to go. With nothing current, next starts at the first item and previous at the
// last. Of 3 items with current 2, next gives -1 and previous gives 1.
int CNiffRead::Select(int code, int current, int count) const {
  if (code >= 0) return code < count ? code : -4;
  switch (code) {
    case NIFF_NAV_LAST: return count > 0 ? count - 1 : -1;
    case NIFF_NAV_NEXT: {
      const int next = current < 0 ? 0 : current + 1;
      return next < count ? next : -1;
    }
    case NIFF_NAV_PREV: {
      const int prev = current < 0 ? count - 1 : current - 1;
      return prev >= 0 ? prev : -1;
    }
    default: return -1;
  }
}

int CNiffRead::SetCurrentPage(int ctx, int code) {
  if (!IsValidCtxHandle(ctx)) return -2;
  Context& c = m_Ctx[ctx];
  if (code == NIFF_NAV_CLEAR) {
    c.page = c.system = c.staff = -1;
    c.symbol = c.tag = nullptr;
    return -1;
  }
  const int page = Select(code, c.page, GetNumOfPagesInScore());
  // A failed move leaves the context where it was. Selecting the page already current also keeps
  // its system, staff and symbol; only a real change drops the lower levels, whose indices would
  // mean something else on the new page.
  if (page < 0 || page == c.page) return page;
  c.page = page;
  c.system = c.staff = -1;
  c.symbol = c.tag = nullptr;
  return page;
}

int CNiffRead::SetCurrentSystem(int ctx, int code) {
  if (!IsValidCtxHandle(ctx)) return -2;
  Context& c = m_Ctx[ctx];
  if (code == NIFF_NAV_CLEAR) {
    c.system = c.staff = -1;
    c.symbol = c.tag = nullptr;
    return -1;
  }
  // With no page chosen yet, the first page is taken. That choice remains even if selecting the
  // system then fails.
  if (c.page < 0 && SetCurrentPage(ctx, 0) < 0) return -1;
  const int system = Select(code, c.system, GetNumOfSystemsOnPage(c.page));
  if (system < 0 || system == c.system) return system;
  c.system = system;
  c.staff = -1;
  c.symbol = c.tag = nullptr;
  return system;
}

int CNiffRead::SetCurrentStaff(int ctx, int code) {
  if (!IsValidCtxHandle(ctx)) return -2;
  Context& c = m_Ctx[ctx];
  if (code == NIFF_NAV_CLEAR) {
    c.staff = -1;
    c.symbol = c.tag = nullptr;
    return -1;
  }
  // Falls back on the first system, which in turn may select the first page, so a next move on a
  // fresh context arrives at page 0, system 0, staff 0.
  if (c.system < 0 && SetCurrentSystem(ctx, 0) < 0) return -1;
  const int staff = Select(code, c.staff, GetNumOfStavesInSystem(c.page, c.system));
  if (staff < 0 || staff == c.staff) return staff;
  c.staff = staff;
  c.symbol = c.tag = nullptr;
  return staff;
}

const NiffPageRec* CNiffRead::GetCurrentPageDescr(int ctx) const {
  return IsValidCtxHandle(ctx) ? GetPageRec(m_Ctx[ctx].page) : nullptr;
}

const NiffSystemRec* CNiffRead::GetCurrentSystemDescr(int ctx) const {
  return IsValidCtxHandle(ctx) ? SystemOf(m_Ctx[ctx].page, m_Ctx[ctx].system) : nullptr;
}

const NiffStaffRec* CNiffRead::GetCurrentStaffDescr(int ctx) const {
  return IsValidCtxHandle(ctx) ? StaffOf(m_Ctx[ctx].page, m_Ctx[ctx].system, m_Ctx[ctx].staff) : nullptr;
}

int CNiffRead::GetNumOfSysOnCurPage(int ctx) const {
  return IsValidCtxHandle(ctx) ? GetNumOfSystemsOnPage(m_Ctx[ctx].page) : -1;
}

int CNiffRead::GetNumOfStvInCurSys(int ctx) const {
  return IsValidCtxHandle(ctx) ? GetNumOfStavesInSystem(m_Ctx[ctx].page, m_Ctx[ctx].system) : -1;
}

CSize CNiffRead::GetCurrentPageSize(int ctx) const {
  return IsValidCtxHandle(ctx) ? GetPageSize(m_Ctx[ctx].page) : CSize(0, 0);
}

CRect CNiffRead::GetCurrentSystemRect(int ctx) const {
  const NiffSystemRec* s = GetCurrentSystemDescr(ctx);
  return s != nullptr ? s->rect : CRect(0, 0, 0, 0);
}

CRect CNiffRead::GetCurrentSystemBoundBox(int ctx) const {
  const NiffSystemRec* s = GetCurrentSystemDescr(ctx);
  return s != nullptr ? s->boundBox : CRect(0, 0, 0, 0);
}

CRect CNiffRead::GetCurrentStaffRect(int ctx) const {
  const NiffStaffRec* s = GetCurrentStaffDescr(ctx);
  return s != nullptr ? s->rect : CRect(0, 0, 0, 0);
}

CRect CNiffRead::GetCurrentStaffBoundBox(int ctx) const {
  const NiffStaffRec* s = GetCurrentStaffDescr(ctx);
  return s != nullptr ? s->boundBox : CRect(0, 0, 0, 0);
}

int CNiffRead::SetCurrentSystemBoundBox(int ctx, const CRect* r) {
  if (!IsValidCtxHandle(ctx)) return -1;
  return SetSystemBoundBox(m_Ctx[ctx].page, m_Ctx[ctx].system, r);
}

int CNiffRead::SetCurrentStaffBoundBox(int ctx, const CRect* r) {
  if (!IsValidCtxHandle(ctx)) return -1;
  return SetStaffBoundBox(m_Ctx[ctx].page, m_Ctx[ctx].system, m_Ctx[ctx].staff, r);
}

int CNiffRead::GetCurrentStaffPartID(int ctx) const {
  const NiffStaffRec* s = GetCurrentStaffDescr(ctx);
  return s != nullptr ? s->partId : -1;
}

// Without a current staff this returns 0, whereas GetNumOfStaffLines returns -1.
int CNiffRead::GetCurrentStaffLines(int ctx) const {
  const NiffStaffRec* s = GetCurrentStaffDescr(ctx);
  return s != nullptr ? s->lines : 0;
}

int CNiffRead::GetCurrentStaffID(int ctx) const {
  const NiffStaffRec* s = GetCurrentStaffDescr(ctx);
  return s != nullptr ? s->staffId : 0;
}

const BYTE* CNiffRead::GetCurrentPageHdrChunk(int ctx) const {
  const NiffPageRec* p = GetCurrentPageDescr(ctx);
  return p != nullptr ? GetNextListChunk(p->list, nullptr) : nullptr;
}

const BYTE* CNiffRead::GetCurrentSystemHdrChunk(int ctx) const {
  const NiffSystemRec* s = GetCurrentSystemDescr(ctx);
  return s != nullptr ? GetNextListChunk(s->list, nullptr) : nullptr;
}

const BYTE* CNiffRead::GetCurrentStaffHdrChunk(int ctx) const {
  const NiffStaffRec* s = GetCurrentStaffDescr(ctx);
  return s != nullptr ? GetNextListChunk(s->list, nullptr) : nullptr;
}

// Code 0 goes to the first symbol and any other code except clear steps forward, so there is no
// way back except restarting. The tag position is dropped on each call with a valid handle, since
// it points into the previous symbol. Null marks the end of the staff.
const BYTE* CNiffRead::SetCurrentSymbolChunk(int ctx, int code) {
  if (!IsValidCtxHandle(ctx)) return nullptr;
  Context& c = m_Ctx[ctx];
  c.tag = nullptr;
  if (code == NIFF_NAV_CLEAR) {
    c.symbol = nullptr;
    return nullptr;
  }
  if (c.staff < 0 && SetCurrentStaff(ctx, 0) < 0) return nullptr;
  const NiffStaffRec* staff = GetCurrentStaffDescr(ctx);
  if (staff == nullptr) return nullptr;
  if (code == 0) {
    // The first chunk of a staff list is its header, so the first symbol is the one after it.
    // Start a walk with code 0 to have the header stepped over.
    const BYTE* header = GetNextListChunk(staff->list, nullptr);
    c.symbol = header != nullptr ? GetNextListChunk(staff->list, header) : nullptr;
  } else {
    c.symbol = GetNextListChunk(staff->list, c.symbol);
  }
  return c.symbol;
}

// Walks the tags of the current symbol as SetCurrentSymbolChunk walks the symbols: 0 restarts,
// other codes advance, null ends. Without a current symbol there is no tag either.
const BYTE* CNiffRead::SetCurrentSymbolTag(int ctx, int code) {
  if (!IsValidCtxHandle(ctx)) return nullptr;
  Context& c = m_Ctx[ctx];
  if (code == NIFF_NAV_CLEAR || c.symbol == nullptr) {
    c.tag = nullptr;
    return nullptr;
  }
  c.tag = GetNextTag(c.symbol, code == 0 ? nullptr : c.tag);
  return c.tag;
}

bool CNiffRead::GetSymbolAbsPlace(int ctx, CPoint& place) const {
  if (!IsValidCtxHandle(ctx)) {
    place = CPoint(0, 0);
    return false;
  }
  return GetAbsPlace(m_Ctx[ctx].symbol, place);
}

// Missing tags are not an error: place and size are then filled with zeros and the result is still
// 0. On -1 or -2 both outputs are left untouched.
int CNiffRead::GetSymbolAbsPlaceSize(int ctx, CPoint& place, CSize& size) const {
  if (!IsValidCtxHandle(ctx)) return -2;
  const BYTE* symbol = m_Ctx[ctx].symbol;
  if (symbol == nullptr) return -1;
  GetAbsPlace(symbol, place);
  size = CSize(TagS16(GetSpecifiedTag(symbol, kTagWidth), 0), TagS16(GetSpecifiedTag(symbol, kTagHeight), 0));
  return 0;
}

const BYTE* CNiffRead::GetSpecifiedSymbolTag(int ctx, int code) const {
  return IsValidCtxHandle(ctx) ? GetSpecifiedTag(m_Ctx[ctx].symbol, code) : nullptr;
}

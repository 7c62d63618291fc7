// The leftover-object scan of a page: cutting the remaining ink into
// rectangles, the recognition chain, the join pass, the whole-note pass and
// the network pass.
#include "recognition/localizers/CLocLostLocalizer.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRLE.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/IRecognitionHost.h"
#include "recognition/localizers/CEmfWholeNote.h"
#include "recognition/localizers/CLocDynamic.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocRest.h"
#include "recognition/localizers/CLocWholeNote.h"
#include "services/CProgressInterface.h"
#include "varnok/Varnok.h"

namespace {
// One atomic pointer holds the installed set for the whole process; nothing here owns or deletes
// what it points to.
std::atomic<const ILeftoverRecognizers*> g_recognizers{nullptr};

// Shared edges count as inside, so two equal rectangles each lie inside the other.
bool Inside(const QZRECT& inner, const QZRECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}
QZRECT Union(const QZRECT& a, const QZRECT& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}
QZRECT ToQZ(const CRect& r) {
  return {int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
}
CRect RectOfQZ(const QZRECT& q) { return CRect(q.left, q.top, q.right, q.bottom); }
bool Empty(const QZRECT& q) { return q.right <= q.left || q.bottom <= q.top; }
// The clamp keeps the index used by BottomLine within y. A cut with a lineCount of 0 is read as
// having one line, so its top and bottom line are both y[0] and its height comes out as 0.
int Lines(const StaveVCut& c) { return std::clamp<int>(c.lineCount, 1, kMaxCutLines); }
// At least 1 and at most kMaxCuts, so cut[CutCount(d) - 1] names an element of the array whatever
// the description holds.
int CutCount(const StaveDescr& d) { return std::clamp<int>(d.w[StaveDescr::kCutCount], 1, kMaxCuts); }
int TopLine(const StaveVCut& c) { return c.y[0]; }
int BottomLine(const StaveVCut& c) { return c.y[Lines(c) - 1]; }
}  // namespace

// A localizer reads this pointer once, in its constructor. Installing another set later does not
// reach localizers that already exist, so the old set has to live until they have finished.
void InstallLeftoverRecognizers(const ILeftoverRecognizers* recognizers) { g_recognizers.store(recognizers); }
const ILeftoverRecognizers* GetInstalledLeftoverRecognizers() { return g_recognizers.load(); }

CLocLostLocalizer::CLocLostLocalizer(CRLE* rle, CStaffCuts* cuts, const RECOGNIZED_PAGE_INFO* info,
                                     const PageDescr* descr, CLocPage* page, CEmfWholeNote* collector)
    : m_rle(rle),
      m_cuts(cuts),
      m_info(info),
      m_descr(descr),
      m_page(page),
      m_collector(collector),
      m_measureRepeat(nullptr, nullptr, nullptr, nullptr),
      m_recognizers(GetInstalledLeftoverRecognizers()) {
  // Without a page both sides are 0, the page rectangle is empty and StartLocalization returns
  // before it looks at any ink.
  const int w = page ? page->GetWidth() : 0, h = page ? page->GetHeight() : 0;
  m_pageRect = CRect(0, 0, w, h);
  // The row buffer serves column profiles of the widest region and the
  // recognisers' rows and columns: the larger page side.
  m_rowSize = std::max({w, h, 1});
  m_row.reset(new int16_t[size_t(m_rowSize)]());
  m_rects.reserve(1000);
}

// CallRecognize deletes the three recognisers itself and sets the pointers to null; these deletes
// do the work when an exception leaves CallRecognize before it gets there.
CLocLostLocalizer::~CLocLostLocalizer() {
  delete m_rest;
  delete m_wholeNote;
  delete m_dynamic;
}

int CLocLostLocalizer::StaveCount() const {
  return m_descr ? std::clamp<int>(m_descr->staveCount, 0, kMaxStaves) : 0;
}

// Null stands for an index out of range, a stave the page does not have and parameters that are
// not set. Callers take it as the sign to skip the steps that need stave measures.
CLocStaveParams* CLocLostLocalizer::Params(int stave) const {
  if (!m_page || stave < 0 || stave >= CLocPage::kMaxStaves) return nullptr;
  const CLocStave* s = static_cast<const CLocPage*>(m_page)->GetLocStave(stave);
  if (!s) return nullptr;
  CLocStave* w = const_cast<CLocStave*>(s);
  return w->GetParams().IsSet() ? &w->GetParams() : nullptr;
}

// Localization.

void CLocLostLocalizer::StartLocalization() {
  const int n = StaveCount();
  const int W = m_pageRect.Width(), H = m_pageRect.Height();
  if (n == 0 || W <= 0 || H <= 0) return;
  auto first = [&](int s) -> const StaveVCut& { return m_descr->stave[s].cut[0]; };
  auto last = [&](int s) -> const StaveVCut& { return m_descr->stave[s].cut[CutCount(m_descr->stave[s]) - 1]; };
  auto height = [&](int s) { return BottomLine(first(s)) - TopLine(first(s)); };
  // With n staves there are 2n + 1 regions from top to bottom: odd k is stave k / 2, even k is the
  // space around the staves. For n = 2 the order is above stave 0, stave 0, the gap, stave 1,
  // below stave 1. Each kind has its own mask bit.
  for (int k = 0; k <= 2 * n; ++k) {
    int left, right, top, bottom, h;
    if (k % 2 == 0) {
      if (!(m_mask & kOutsideStaves)) continue;
      if (k == 0) {
        const StaveDescr& d = m_descr->stave[0];
        left = d.w[StaveDescr::kLeftX];
        right = d.w[StaveDescr::kRightX];
        top = 0;
        bottom = std::min(TopLine(first(0)), TopLine(last(0)));
        h = height(0);
      } else if (k == 2 * n) {
        const StaveDescr& d = m_descr->stave[n - 1];
        left = d.w[StaveDescr::kLeftX];
        right = d.w[StaveDescr::kRightX];
        top = std::max(BottomLine(first(n - 1)), BottomLine(last(n - 1)));
        bottom = H;
        h = height(n - 1);
      } else {
        const int s = k / 2 - 1;
        const StaveDescr& a = m_descr->stave[s];
        const StaveDescr& b = m_descr->stave[s + 1];
        left = std::min(a.w[StaveDescr::kLeftX], b.w[StaveDescr::kLeftX]);
        right = std::max(a.w[StaveDescr::kRightX], b.w[StaveDescr::kRightX]);
        // On a sloping stave the gap starts at the higher end of the upper stave's bottom line and
        // stops at the lower end of the next stave's top line, so it takes in the whole slope and
        // may overlap the stave regions.
        top = std::min(BottomLine(first(s)), BottomLine(last(s)));
        bottom = std::max(TopLine(first(s + 1)), TopLine(last(s + 1)));
        h = (height(s) + height(s + 1)) / 2;
      }
    } else {
      if (!(m_mask & kStaves)) continue;
      const int s = k / 2;
      const StaveDescr& d = m_descr->stave[s];
      h = height(s);
      left = d.w[StaveDescr::kLeftX];
      right = d.w[StaveDescr::kRightX];
      // A stave region reaches half a stave height beyond the outer lines. With a level stave from
      // y = 100 to y = 180, h is 80 and the region runs from 60 to 220. It overlaps the gaps, so
      // the same ink can be found twice; merging in AddRectangle joins the finds that collide.
      top = std::min(TopLine(first(s)), TopLine(last(s))) - h / 2;
      bottom = std::max(BottomLine(first(s)), BottomLine(last(s))) + h / 2;
    }
    // The region is kept on the page: a stave drawn to its edges reaches
    // no further than the image.
    top = std::max(top, 0);
    left = std::max(left, 0);
    right = std::min(right, W);
    bottom = std::min(bottom, H);
    if (right <= left || bottom <= top) continue;
    // Half the stave height is also the limit for the width of one span in the first column scan.
    LocalizeInRect({int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)}, h / 2);
  }
}

// Gathers each unbroken slope of the difference profile into one value: a rise at its first index,
// a fall at its last, zeros elsewhere. For example 2, 3, 0, -1, -4 becomes 5, 0, 0, 0, -5. A
// change of sign ends a slope even without a zero between. The sum is clamped to what int16_t can
// hold.
void CLocLostLocalizer::FindEnds(int16_t* v, int n) {
  int i = 0;
  while (i < n) {
    if (v[i] == 0) {
      ++i;
      continue;
    }
    const bool rise = v[i] > 0;
    int j = i, sum = 0;
    while (j < n && v[j] != 0 && (v[j] > 0) == rise) {
      sum += v[j];
      v[j] = 0;
      ++j;
    }
    v[rise ? i : j - 1] = int16_t(std::clamp(sum, -32768, 32767));
    i = j;
  }
}

void CLocLostLocalizer::LocalizeInRect(const QZRECT& r, int maxWidth) {
  const int width = r.right - r.left;
  // The projection writes one value per column into m_row, so a region wider than m_rowSize must
  // not get past this point.
  if (width <= 0 || r.bottom <= r.top || width > m_rowSize) return;
  int16_t lo, hi, mean;
  int32_t total = 0;
  int16_t* v = m_row.get();
  m_rle->GetVerticalProjection(&r, &lo, &hi, &mean, v, m_rle->ColBuffer(), &total);
  if (total == 0) return;
  // The profile is turned in place into the step from each column to the next; the last column has
  // no neighbour and gets 0. FindEnds then makes a gradual edge count as one step.
  for (int i = 0; i + 1 < width; ++i) v[i] = int16_t(v[i + 1] - v[i]);
  v[width - 1] = 0;
  FindEnds(v, width);
  // The spans go to the next step after the scan: the next steps reuse the
  // row buffer of the recognisers, never this one, but they are kept apart.
  std::vector<QZRECT> spans;
  for (int i = 0; i < width;) {
    // A span opens at a rise of more than 3 and closes at the fall, less than maxWidth columns
    // away, that brings the running sum closest to zero, the first one on a tie. With 10 at index
    // 4, -4 at 12 and -6 at 20 the sums are 6 and 0, so the span is 4 to 20.
    if (v[i] > 3) {
      int sum = v[i], best = i, bestSum = INT_MAX;
      for (int j = i + 1; j < width && j - i < maxWidth; ++j) {
        sum += v[j];
        if (v[j] < 0 && std::abs(sum) < bestSum) {
          best = j;
          bestSum = std::abs(sum);
        }
      }
      if (best - i > 1)
        spans.push_back({int16_t(r.left + i), r.top, int16_t(r.left + best), r.bottom});
      // The scan resumes just past the middle of the span, not at its end, so that an object
      // starting inside it gets a span too. For a span from 4 to 20 that is index 14. Without a
      // matching fall best is still i, and the scan moves on by 2.
      i = std::max((i + best) / 2 + 2, i + 1);
    } else {
      ++i;
    }
  }
  for (const QZRECT& s : spans) LocalizeInRectSt2(s);
}

// Finds the next run in p: a is the first index above the threshold, b the first later one below
// it. A value equal to the threshold neither opens nor closes a run: with threshold 1, the values
// 0, 1, 2, 1, 1, 0 give a = 2 and b = 5. The result is where the next call goes on; a stays -1
// when no run is left.
int CLocLostLocalizer::Scan(int from, int length, int threshold, const int16_t* p, int& a, int& b) {
  a = b = -1;
  int i = std::max(from, 0);
  while (i < length && p[i] <= threshold) ++i;
  if (i >= length) return length;
  a = i;
  for (int j = a + 1; j < length; ++j)
    if (p[j] < threshold) {
      b = j;
      return b;
    }
  // A run still open at the end closes on the last index, and returning length ends the caller's
  // loop. A run that opens on the last index has a equal to b.
  b = length - 1;
  return length;
}

// Makes room for at least needed values. The old contents are dropped and the new ones are not
// set, so a caller has to fill the buffer after this call. A failed allocation is reported as the
// localizer's own exception.
void CLocLostLocalizer::ReallocBuffer(std::unique_ptr<int16_t[]>& buffer, int& size, int needed) {
  if (size > needed) return;
  int16_t* fresh = new (std::nothrow) int16_t[size_t(std::max(needed, 1))];
  if (!fresh) throw CLocLostLocalizerAllocateError();
  buffer.reset(fresh);
  size = needed;
}

// Second cut, by rows: a band opens at a row whose projection is above 1 and ends at the first one
// at 0. Steps two to four each have a buffer in m_proj, so a deeper step does not overwrite the
// profile of the step that called it.
void CLocLostLocalizer::LocalizeInRectSt2(const QZRECT& r) {
  const int n = r.bottom - r.top;
  if (n <= 0 || r.right <= r.left) return;
  ReallocBuffer(m_proj[0], m_projSize[0], n);
  int16_t lo, hi, mean;
  m_rle->GetHorizontalProjection(&r, &lo, &hi, &mean, m_proj[0].get(), m_rle->RowBuffer());
  std::vector<QZRECT> bands;
  for (int from = 0, a, b; from < n;) {
    from = Scan(from, n, 1, m_proj[0].get(), a, b);
    if (a < 0) break;
    bands.push_back({r.left, int16_t(r.top + a), r.right, int16_t(r.top + b)});
  }
  for (const QZRECT& band : bands) LocalizeInRectSt3(band);
}

void CLocLostLocalizer::LocalizeInRectSt3(const QZRECT& r) {
  const int n = r.right - r.left;
  if (n <= 0 || r.bottom <= r.top) return;
  ReallocBuffer(m_proj[1], m_projSize[1], n);
  int16_t lo, hi, mean;
  int32_t total = 0;
  m_rle->GetVerticalProjection(&r, &lo, &hi, &mean, m_proj[1].get(), m_rle->ColBuffer(), &total);
  // The emptiest column sets the base level, so ink that runs through every column, such as a
  // remnant of a horizontal line, does not hold the pieces together. With a minimum of 3 the
  // threshold is 5: a piece opens at 6 and ends at 4 or less.
  const int threshold = *std::min_element(m_proj[1].get(), m_proj[1].get() + n) + 2;
  std::vector<QZRECT> pieces;
  for (int from = 0, a, b; from < n;) {
    from = Scan(from, n, threshold, m_proj[1].get(), a, b);
    if (a < 0) break;
    pieces.push_back({int16_t(r.left + a), r.top, int16_t(r.left + b), r.bottom});
  }
  for (const QZRECT& piece : pieces) LocalizeInRectSt4(piece);
}

// Last cut, by rows again: once neighbouring columns are gone, a piece may show blank rows that
// they had covered. What remains is entered with merging on.
void CLocLostLocalizer::LocalizeInRectSt4(const QZRECT& r) {
  const int n = r.bottom - r.top;
  if (n <= 0 || r.right <= r.left) return;
  ReallocBuffer(m_proj[2], m_projSize[2], n);
  int16_t lo, hi, mean;
  m_rle->GetHorizontalProjection(&r, &lo, &hi, &mean, m_proj[2].get(), m_rle->RowBuffer());
  std::vector<QZRECT> found;
  for (int from = 0, a, b; from < n;) {
    from = Scan(from, n, 1, m_proj[2].get(), a, b);
    if (a < 0) break;
    found.push_back({r.left, int16_t(r.top + a), r.right, int16_t(r.top + b)});
  }
  for (const QZRECT& q : found) AddRectangle(q, true);
}

// Tests the corners of each rectangle against the other, both ways round, so that one lying wholly
// inside the other is noticed too. Edges count: (0,0,10,10) and (10,10,20,20) collide at their
// common corner.
bool CLocLostLocalizer::CheckForRectCollision(const QZRECT& a, const QZRECT& b) {
  auto holds = [](const QZRECT& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; };
  auto corner = [&](const QZRECT& r, const QZRECT& o) {
    return holds(r, o.left, o.top) || holds(r, o.right, o.top) || holds(r, o.left, o.bottom) ||
           holds(r, o.right, o.bottom);
  };
  return corner(a, b) || corner(b, a);
}

// The rectangle is taken by value because merging removes and moves entries of m_rects. With merge
// off it is entered as it is, even over another one.
void CLocLostLocalizer::AddRectangle(QZRECT rect, bool merge) {
  if (merge && AddToSimilarRect(rect)) return;
  if (m_rects.size() == m_rects.capacity()) ReallocateRects();
  m_rects.push_back({rect, false});
}

// Grows the list by 200 places at a time, ahead of the push_back, so that a failure to get memory
// appears here and leaves as the localizer's own exception.
void CLocLostLocalizer::ReallocateRects() {
  try {
    m_rects.reserve(m_rects.capacity() + 200);
  } catch (const std::bad_alloc&) {
    throw CLocLostLocalizerAllocateError();
  } catch (const std::length_error&) {
    throw CLocLostLocalizerAllocateError();
  }
}

// The entry that collides is taken out and the union is entered again with merging on, since the
// larger rectangle may now reach further entries. Every round removes one entry before it adds
// one, so the recursion ends.
bool CLocLostLocalizer::AddToSimilarRect(const QZRECT& rect) {
  for (size_t k = m_rects.size(); k-- > 0;) {
    if (!CheckForRectCollision(rect, m_rects[k].r)) continue;
    const QZRECT joined = Union(rect, m_rects[k].r);
    RemoveAt(k);
    AddRectangle(joined, true);
    return true;
  }
  return false;
}

// The last entry moves into the gap, so the order of the list is not kept and index i names a
// different entry afterwards. Loops that remove must look at i again instead of advancing, and
// stored indices do not outlast a call.
void CLocLostLocalizer::RemoveAt(size_t i) {
  if (i + 1 != m_rects.size()) m_rects[i] = m_rects.back();
  m_rects.pop_back();
}

void CLocLostLocalizer::RemoveConsumed() {
  for (size_t i = 0; i < m_rects.size();) {
    if (m_rects[i].consumed) RemoveAt(i);
    else ++i;
  }
}

// Here right and bottom count as part of the rectangle: (10,20,30,40) comes out 21 wide and 21
// high. Consumed entries are listed as well and nothing is clipped to the page, unlike in
// StoreFoundRects.
void CLocLostLocalizer::FillWithFoundRects(std::vector<varnok::Rect>& out) const {
  out.resize(m_rects.size());
  for (size_t i = 0; i < m_rects.size(); ++i) {
    const QZRECT& q = m_rects[i].r;
    out[i] = varnok::Rect(q.left, q.top, q.right - q.left + 1, q.bottom - q.top + 1);
  }
}

// The list handed to the whole-note pass: consumed entries and those wholly off the page are left
// out, the others are cut to the page.
void CLocLostLocalizer::StoreFoundRects(std::vector<varnok::Rect>& out) const {
  out.clear();
  for (const Entry& e : m_rects) {
    CRect r = RectOfQZ(e.r);
    if (e.consumed) continue;
    CRect clipped;
    if (!clipped.IntersectRect(&r, &m_pageRect)) continue;
    out.push_back(ToVarnokRect(clipped));
  }
}

void CLocLostLocalizer::LocalizeAndFill(std::vector<varnok::Rect>& out) {
  StartLocalization();
  FillWithFoundRects(out);
}

// Recognition.

void CLocLostLocalizer::StartRecognition(CProgressInterface* progress) {
  if (progress) progress->BeginSubproces(2);
  StartLocalization();
  if (progress) progress->Step(1);
  // A cancel during localization skips the recognition but keeps the rectangles found so far; the
  // progress calls below still run, so that the subprocess is closed.
  if (!(progress && progress->WasCancel())) CallRecognize(progress);
  if (progress) {
    progress->Step(1);
    progress->EndSubproces();
  }
}

CLocStoredImageInUse::CLocStoredImageInUse(CLocPage* page) : m_page(page) {
  if (!page || !page->GetStoredBitmap() || !page->m_remover.IsInitialized()) return;
  // The stored bitmap goes into the page image and the working one is kept
  // as the stored one until the swap back.
  const BITMAPINFO* stored = page->GetStoredBitmap();
  page->SwapDIBWithStoredAndUpdateLocRemover();
  // Comparing the stored bitmap's address before and after shows whether the swap took place. Only
  // then are the runs rebuilt from the new image, and only then does the destructor swap back.
  m_swapped = page->GetStoredBitmap() != stored;
  if (m_swapped) page->m_remover.GenerateRLE();
}

// Swaps the working image back and rebuilds its runs at the end of the scope, also when a
// recogniser throws, so that later stages find runs and image in agreement again.
CLocStoredImageInUse::~CLocStoredImageInUse() {
  if (!m_swapped) return;
  m_page->SwapDIBWithStoredAndUpdateLocRemover();
  m_page->m_remover.GenerateRLE();
}

// Creates the recognisers the mask asks for, then runs the passes from the single rectangles to
// the joined pairs, the whole notes and the networks. Each pass works on what the earlier ones
// left, so their order decides who gets a piece of ink. The mask must be set before this call.
void CLocLostLocalizer::CallRecognize(CProgressInterface* progress) {
  if (!m_page) return;
  short* buffer = m_row.get();
  PageDescr* descr = const_cast<PageDescr*>(m_descr);
  if (m_mask & kRests) m_rest = new CLocRest(*m_page, m_rle, m_cuts, m_info, m_descr, buffer);
  if (m_mask & kWholeNotes) m_wholeNote = new CLocWholeNote(m_rle, m_cuts, m_descr, buffer, m_page);
  if (m_mask & kDynamics) {
    m_dynamic = new CLocDynamic(m_rle, m_cuts, m_descr, buffer, m_page);
    // A mark goes under the stave nearest the whole mark, not the piece it
    // was found from.
    m_dynamic->SetStaveFinder([this](const CRect& r) { return FindStave(r); });
  }
  if (m_mask & kMeasureRepeats) m_measureRepeat.Initialize(m_info, m_rle, m_descr, m_cuts);
  (void)descr;
  const int n = StaveCount();
  int dAvg = 0;
  // The average line spacing of the page's staves; it sets the size limit for pairs in the join
  // pass and is 0 without staves.
  for (int s = 0; s < n; ++s) dAvg += m_descr->stave[s].w[StaveDescr::kSpacing];
  dAvg = n > 0 ? dAvg / n : 0;
  if (progress) progress->BeginSubproces(2);
  if (m_recognizers && m_info) m_run = m_recognizers->Start(*m_page, *m_info);

  Recognize_noJoin();
  if (progress) progress->Step(1);
  if ((m_mask & kJoin) && !(progress && progress->WasCancel())) {
    // Removal is possible between the passes only: while a pass runs, indices into m_rects are in
    // use and recognised entries are just marked.
    RemoveConsumed();
    Recognize_withJoin(dAvg, progress);
    RemoveConsumed();
  }
  if (progress) progress->Step(1);
  // The later passes and the caller see only what nobody recognised (with
  // the join pass off, the consumed entries are still listed here).
  RemoveConsumed();

  if ((m_mask & kWholeNotes) && m_run) {
    std::vector<varnok::Rect> leftovers, notes;
    StoreFoundRects(leftovers);
    m_run->RecognizeWholeNotes(leftovers, m_collector, notes);
    DeleteWholeNotesRectangles(notes);
  }
  // The networks answer through the page's library: without it the pass
  // finds nothing, and the stored image is not put in place for nothing.
  if ((m_mask & kRests) && m_page->GetVarnok()) {
    const CLocStoredImageInUse stored(m_page);
    RecognizeRestsWithVarnok();
    RecognizeTrillsWithVarnok();
    const CRecogRoutines* owner = m_page->GetOwner();
    const CLocScoreCreator* creator = owner ? owner->m_pCreator : nullptr;
    if (creator && creator->m_pHost && creator->m_pHost->GetHiddenPropertyValue_bool(kSingleDigitsSetting))
      RecognizeSingleDigitsWithVarnok();
  }
  // The run and the recognisers last for this call only. The pointers go back to null so that the
  // destructor does not delete them a second time.
  m_run.reset();
  delete m_rest;
  delete m_wholeNote;
  delete m_dynamic;
  m_rest = nullptr;
  m_wholeNote = nullptr;
  m_dynamic = nullptr;
  if (progress) progress->EndSubproces();
}

bool CLocLostLocalizer::Recognize_noJoin() {
  bool any = false;
  for (size_t i = 0; i < m_rects.size(); ++i) {
    Entry& e = m_rects[i];
    // Recognising one entry can consume others, such as the piece above a rest or the other parts
    // of a whole note, so the mark is checked anew for each entry. An entry can be empty when Scan
    // closed a run on the index where it opened.
    if (e.consumed || Empty(e.r)) continue;
    CRect r = RectOfQZ(e.r);
    if (RecognizeInRect(r)) {
      m_rects[i].consumed = true;
      any = true;
    }
  }
  return any;
}

// Offers the union of each pair of remaining rectangles to the recognition chain, for objects that
// were cut in two. The union may span at most four average line spacings each way, 80 pixels for a
// spacing of 20. Entries are only marked here, so count and the indices hold throughout.
void CLocLostLocalizer::Recognize_withJoin(int dAvg, CProgressInterface* progress) {
  const int limit = 4 * dAvg;
  const int count = int(m_rects.size());
  if (progress) progress->BeginSubproces(std::max(count - 1, 1));
  for (int i = 0; i + 1 < count; ++i) {
    for (int j = i + 1; j < count && !m_rects[size_t(i)].consumed; ++j) {
      if (m_rects[size_t(j)].consumed || !ShouldConnectRects(m_rects[size_t(i)].r, m_rects[size_t(j)].r, limit))
        continue;
      CRect joined = ConnectRectangles(RectOfQZ(m_rects[size_t(i)].r), m_rects[size_t(j)].r);
      // The chain rewrites joined to the object it found, which may be smaller or larger than the
      // union. Both rectangles are needed afterwards, because other pieces lying inside either of
      // them belong to the recognised object.
      const CRect saved = joined;
      if (joined.Width() <= 0 || joined.Height() <= 0 || !RecognizeInRect(joined)) continue;
      m_rects[size_t(i)].consumed = m_rects[size_t(j)].consumed = true;
      CheckAsToRemoveInRect(joined);
      CheckAsToRemoveInRect(saved);
    }
    if (progress) {
      progress->Step(1);
      if (progress->WasCancel()) break;
    }
  }
  if (progress) progress->EndSubproces();
}

// If one rectangle holds the other, the union is just the larger one, which the first pass has
// already offered on its own.
bool CLocLostLocalizer::ShouldConnectRects(const QZRECT& a, const QZRECT& b, int limit) {
  if (Inside(a, b) || Inside(b, a)) return false;
  const QZRECT u = Union(a, b);
  return u.right - u.left <= limit && u.bottom - u.top <= limit;
}

CRect CLocLostLocalizer::ConnectRectangles(const CRect& r, const QZRECT& q) {
  return CRect(std::min<int>(r.left, q.left), std::min<int>(r.top, q.top), std::max<int>(r.right, q.right),
               std::max<int>(r.bottom, q.bottom));
}

void CLocLostLocalizer::CheckAsToRemoveInRect(const CRect& r) {
  const QZRECT q = ToQZ(r);
  for (Entry& e : m_rects)
    if (!e.consumed && Inside(e.r, q)) e.consumed = true;
}

// Looks for a piece close above r: its sides may stand out by half of r's width and the gap must
// be under half of r's height. For r = (100,200,120,240) that means left from 90, right up to 130
// and bottom from 181 to 200. The first match in list order is taken, not the nearest.
int CLocLostLocalizer::SearchAboveRect(const CRect& r) const {
  const int w = r.Width(), h = r.Height();
  for (size_t i = 0; i < m_rects.size(); ++i) {
    const Entry& c = m_rects[i];
    if (c.consumed) continue;
    if (c.r.bottom <= r.top && c.r.left >= r.left - w / 2 && c.r.right <= r.right + w / 2 &&
        r.top - c.r.bottom < h / 2)
      return int(i);
  }
  return -1;
}

// Returns a squared distance, good for comparing staves only. Beyond an end of the stave it is
// measured to the middle of that end's cut, between the ends only vertically, to the mean of both
// middles. With middles at 100 and 110, a point at y = 125 gives 20 * 20 = 400. The 64-bit sums
// are capped at INT_MAX.
int CLocLostLocalizer::CalculateDistanceFromStave(const CPoint& p, int stave) const {
  const StaveDescr& d = m_descr->stave[stave];
  const StaveVCut& a = d.cut[0];
  const StaveVCut& b = d.cut[CutCount(d) - 1];
  const long long xL = a.x, yL = (TopLine(a) + BottomLine(a)) / 2;
  const long long xR = b.x, yR = (TopLine(b) + BottomLine(b)) / 2;
  long long dist;
  if (p.x < xL) dist = (p.x - xL) * (p.x - xL) + (p.y - yL) * (p.y - yL);
  else if (p.x > xR) dist = (p.x - xR) * (p.x - xR) + (p.y - yR) * (p.y - yR);
  else dist = (p.y - (yL + yR) / 2) * (p.y - (yL + yR) / 2);
  return int(std::min<long long>(dist, INT_MAX));
}

// On equal distances the stave with the lower index wins. The result is 0 also when the page has
// no staves, so callers have to check StaveCount or Params before they use it as an index.
int CLocLostLocalizer::FindStave(const CRect& r) const {
  const CPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  int best = 0, bestDist = INT_MAX;
  for (int s = 0; s < StaveCount(); ++s) {
    const int d = CalculateDistanceFromStave(p, s);
    if (d < bestDist) {
      best = s;
      bestDist = d;
    }
  }
  return best;
}

// Returns a square around the centre of vr whose side is the stave's height at that column. With
// the top at 100 and the bottom at 180 the side is 81 and the square starts 40 to the left of and
// above the centre. An empty rectangle means there is no stave to measure.
varnok::Rect CLocLostLocalizer::CreateSimileNetRect(const varnok::Rect& vr, int stave) const {
  if (!m_cuts || stave < 0 || stave >= StaveCount()) return varnok::Rect(0, 0, 0, 0);
  const int cx = vr.x + vr.width / 2, cy = vr.y + vr.height / 2;
  StaveVCut cut{};
  cut.x = cx;
  cut.lineCount = 5;
  m_cuts->GetStaveCutForDescr(cut, m_descr->stave[stave]);
  const int side = cut.GetBottom(0) - cut.GetTop(0) + 1;
  return varnok::Rect(cx - side / 2, cy - side / 2, side, side);
}

// The recognition chain for one rectangle: rest, whole note, arpeggio, dynamic mark, measure
// repeat. The first that accepts enters its object, sets r to the object's rectangle and ends the
// chain. The first four work on a copy, so that a refusal passes r on unchanged. The first three
// are skipped when the stave has no parameters.
bool CLocLostLocalizer::RecognizeInRect(CRect& r) {
  const int stave = FindStave(r);
  CLocStaveParams* params = Params(stave);
  // Rests, joined with a piece just above when the rest is a flagged one.
  if (m_rest && params) {
    CRect tmp = r;
    int previous = -1, kind = 0, surety = 0, lastKind = 0;
    bool found = false;
    // Each round that succeeds may add a piece found above and try again with the larger
    // rectangle. The piece is marked consumed only when the next round accepts the union; if that
    // fails, the last accepted rectangle and kind stand and the piece stays available.
    while (m_rest->Recognize(tmp, stave, kind, surety)) {
      r = tmp;
      lastKind = kind;
      found = true;
      if (previous >= 0) m_rects[size_t(previous)].consumed = true;
      const int above = (kind >= 5 && kind <= 7) ? SearchAboveRect(tmp) : -1;
      if (above < 0) break;
      tmp = ConnectRectangles(tmp, m_rects[size_t(above)].r);
      previous = above;
    }
    if (found) {
      m_page->m_mgrRest.Add(stave, r, lastKind, varnok::SymbolType(0));
      return true;
    }
  }
  // Whole notes.
  if (m_wholeNote && params) {
    int first = 0, second = 0;
    CRect tmp = r;
    bool taken = false;
    try {
      // A CLocExc thrown in here leaves taken false, and the chain goes on with the next test
      // instead of ending the scan.
      if (m_wholeNote->Recognize(tmp, stave, first, second, *params)) {
        if (m_collector) m_collector->AddWholeNote(stave, *m_wholeNote);
        taken = true;
      }
    } catch (const CLocExc&) {
    }
    if (taken) {
      r = tmp;
      ConsumePiecesOfWholeNotes();
      return true;
    }
  }
  // Arpeggio lines.
  if ((m_mask & kArpeggios) && params && m_page->GetOwner()) {
    CRect tmp = r;
    if (m_page->GetOwner()->IsArpeggioInRect(tmp, m_row.get(), m_rowSize, params->GetStaveHeight() / 4)) {
      r = tmp;
      m_page->m_arpeggio.AddArpeggio(r, short(stave));
      return true;
    }
  }
  // Dynamic marks.
  if (m_dynamic) {
    // CLocDynamic::Recognize may move its rectangle onto a mark found earlier and still answer
    // false. The copy keeps that rectangle from reaching the measure-repeat test.
    CRect copy = r;
    if (m_dynamic->Recognize(copy, stave)) {
      r = copy;
      return true;
    }
  }
  // Measure repeats, confirmed by the simile network.
  if ((m_mask & kMeasureRepeats) && StaveCount() > 0 && m_measureRepeat.LocalizeAround(stave, r)) {
    const CRect found = m_measureRepeat.GetRect();
    const varnok::Rect S = CreateSimileNetRect(ToVarnokRect(found), stave);
    const varnok::Varnok* facade = m_page->GetVarnok();
    if (S.width > 0 && m_page->IsWithinPageBoundaries(S) && facade &&
        int(facade->recognizeSimileMark(S).type) == kMeasureRepeatType) {
      // The sign's pieces (its dots, its slash) may be left over as
      // rectangles of their own, and each finds the same sign: it is
      // recorded once.
      bool known = false;
      for (int i = 0; i < m_page->m_mgrMeasureRepeat.GetSize() && !known; ++i) {
        const auto* sign = m_page->m_mgrMeasureRepeat.Get(i);
        CRect common;
        known = sign->stave == stave && common.IntersectRect(&sign->rect, &found);
      }
      if (!known) m_page->m_mgrMeasureRepeat.Add(stave, found, m_measureRepeat.IsUncertain());
      // A sign that is already known still counts as a success, so that this piece of it is
      // consumed and not read as something else.
      r = found;
      return true;
    }
  }
  return false;
}

void CLocLostLocalizer::ConsumePiecesOfWholeNotes() {
  // A whole note on a line is left over in pieces (the line removed between
  // its sides): once the localiser has taken the note from one piece, the
  // others are part of it, and no later pass may read them again as a
  // second whole note or as a rest.
  for (int k = 0; k < m_wholeNote->getCount(); ++k) {
    const CRect& n = m_wholeNote->GetNote(k);
    const varnok::Rect note(n.left, n.top, n.right - n.left, n.bottom - n.top);
    for (Entry& e : m_rects) {
      if (e.consumed) continue;
      const varnok::Rect piece(e.r.left, e.r.top, e.r.right - e.r.left, e.r.bottom - e.r.top);
      // A piece belongs to the note when the overlap is at least 40 percent of the smaller area.
      // For a note of 600 pixels and a piece of 200, an overlap of 80 gives 400 and consumes the
      // piece, while 79 gives 395 and leaves it. Entries are only marked, since the passes that
      // lead here are still walking the list by index.
      const long long smaller = std::min<long long>(note.area(), piece.area());
      if (piece.width > 0 && piece.height > 0 && smaller > 0 &&
          (long long)note.intersectionArea(piece) * 1000 / smaller > 399)
        e.consumed = true;
    }
  }
}

// Applies the same 40 percent test to the notes of the whole-note pass, but removes the entries
// outright, as no other loop over the list is running at this point.
void CLocLostLocalizer::DeleteWholeNotesRectangles(const std::vector<varnok::Rect>& notes) {
  for (const varnok::Rect& note : notes) {
    for (size_t i = 0; i < m_rects.size();) {
      const QZRECT& q = m_rects[i].r;
      const varnok::Rect e(q.left, q.top, q.right - q.left, q.bottom - q.top);
      const long long smaller = std::min<long long>(note.area(), e.area());
      if (e.width > 0 && e.height > 0 && smaller > 0 &&
          (long long)note.intersectionArea(e) * 1000 / smaller > 399)
        RemoveAt(i);
      else
        ++i;
    }
  }
}

void CLocLostLocalizer::RecognizeRestsWithVarnok() {
  if (!m_rest) return;
  for (size_t i = 0; i < m_rects.size();) {
    const CRect r = RectOfQZ(m_rects[i].r);
    const int stave = FindStave(r);
    CLocStave* s = Params(stave) ? m_page->GetLocStave(stave) : nullptr;
    int kind = 0;
    // Without stave parameters the network is not asked and the default symbol stands in. A result
    // counts as a rest only when its rectangle has a positive width and height.
    const varnok::SymbolData symbol =
        s ? m_rest->RecognizeWithVarnok(ToVarnokRect(r), *s, kind) : varnok::SymbolData();
    if (s && symbol.rect.width > 0 && symbol.rect.height > 0) {
      const CRect found(symbol.rect.x, symbol.rect.y, symbol.rect.x + symbol.rect.width,
                        symbol.rect.y + symbol.rect.height);
      m_page->m_mgrRest.Add(stave, found, kind, symbol.type);
      RemoveAt(i);
    } else {
      ++i;
    }
  }
}

void CLocLostLocalizer::RecognizeTrillsWithVarnok() {
  if (!m_run) return;
  for (size_t i = 0; i < m_rects.size();) {
    // The network gets only the part of the rectangle that lies on the page; an entry wholly
    // outside is kept and passed over.
    CRect r = RectOfQZ(m_rects[i].r), clipped;
    if (!clipped.IntersectRect(&r, &m_pageRect)) {
      ++i;
      continue;
    }
    const varnok::SymbolData trill = m_run->RecognizeTrill(ToVarnokRect(clipped));
    const CRect t(trill.rect.x, trill.rect.y, trill.rect.x + trill.rect.width, trill.rect.y + trill.rect.height);
    // A trill that collides with one already entered is not added again, and its rectangle stays
    // among the leftovers. The stave is chosen from the trill's own rectangle, not from the piece
    // it was found from.
    if (int(trill.type) == kTrillType && !m_page->m_mgrTrill.IsCollision(t)) {
      m_page->m_mgrTrill.Add(FindStave(t), t);
      RemoveAt(i);
    } else {
      ++i;
    }
  }
}

// Runs after rests and trills, on what they left. Digits are not entered on the page but collected
// in m_digits for the caller; an answer of 0 or less means no digit.
void CLocLostLocalizer::RecognizeSingleDigitsWithVarnok() {
  if (!m_run) return;
  for (size_t i = 0; i < m_rects.size();) {
    const CRect r = RectOfQZ(m_rects[i].r);
    const int stave = FindStave(r);
    CLocStaveParams* params = StaveCount() > 0 ? Params(stave) : nullptr;
    const int digit = params ? m_run->RecognizeSingleDigit(ToVarnokRect(r), stave, *params) : 0;
    if (digit > 0) {
      m_digits.push_back({ToVarnokRect(r), digit});
      RemoveAt(i);
    } else {
      ++i;
    }
  }
}

void RecognizeLeftoverObjects(CLocPage& page, RECOGNIZED_PAGE_INFO* info, PageDescr* descr,
                              std::vector<varnok::Rect>* found, CProgressInterface* progress) {
  if (!info || !descr || !page.GetRLE()) return;
  CEmfWholeNote collector(page.GetStaffCuts(), &page);
  try {
    CLocLostLocalizer scan(page.GetRLE(), page.GetStaffCuts(), info, descr, &page, &collector);
    // Dynamic marks are switched off for this entry point, so their ink stays among the leftovers
    // reported in found.
    scan.SetMask(scan.GetMask() & ~(CLocLostLocalizer::kBit20 | CLocLostLocalizer::kDynamics));
    if (progress) progress->BeginSubproces(2);
    scan.StartRecognition(progress);
    if (found) scan.FillWithFoundRects(*found);
    if (progress) progress->Step(1);
    // The stems come last, when the collector has received the whole notes of all passes. A
    // CLocExc before this point skips them, while objects already entered on the page stay there
    // and the progress is still closed.
    collector.InsertStems();
  } catch (const CLocExc&) {
  }
  if (progress) {
    progress->Step(1);
    progress->EndSubproces();
  }
}

namespace {

// Wraps a scan and its optional collector for callers that know only the interface. Options have
// to be set before StartRecognition, because the recognisers are created from the mask during that
// call.
class PageLeftoverLocalizer : public ILeftoverLocalizer {
 public:
  PageLeftoverLocalizer(CLocPage& page, RECOGNIZED_PAGE_INFO* info, PageDescr* descr, bool wholeNotes)
      : m_collector(wholeNotes ? std::make_unique<CEmfWholeNote>(page.GetStaffCuts(), &page) : nullptr),
        m_scan(page.GetRLE(), page.GetStaffCuts(), info, descr, &page, m_collector.get()) {}
  int GetOptions() const override { return m_scan.GetMask(); }
  void SetOptions(int options) override { m_scan.SetMask(options); }
  void StartRecognition(CProgressInterface* progress) override {
    try {
      m_scan.StartRecognition(progress);
      if (m_collector) m_collector->InsertStems();
    } catch (const CLocExc&) {
    }
  }
  void FillWithFoundRects(std::vector<varnok::Rect>& out) const override { m_scan.FillWithFoundRects(out); }
  void GetSingleDigits(std::vector<ITupletNumberReader::TDigit>& out) const override {
    out.clear();
    for (const CLocLostLocalizer::Digit& d : m_scan.GetSingleDigits()) out.push_back({d.rect, d.value});
  }

 private:
  // Must stay declared before m_scan: members are initialised in this order, and m_scan takes the
  // collector's pointer in its constructor.
  std::unique_ptr<CEmfWholeNote> m_collector;
  CLocLostLocalizer m_scan;
};

}  // namespace

// Returns null when the info, the description or the page's runs are missing, so callers must test
// the result. The localizer keeps pointers to the page, info and description, which therefore have
// to outlive it.
std::unique_ptr<ILeftoverLocalizer> MakeLeftoverLocalizer(CLocPage& page, RECOGNIZED_PAGE_INFO* info,
                                                          PageDescr* descr, bool wholeNotes) {
  if (!info || !descr || !page.GetRLE()) return nullptr;
  try {
    return std::make_unique<PageLeftoverLocalizer>(page, info, descr, wholeNotes);
  } catch (const CLocExc&) {
    return nullptr;
  }
}

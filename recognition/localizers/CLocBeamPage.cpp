// The beam group of a recognition page and its sub-beam iterator; see
// CLocBeamPage.h.
#include "recognition/localizers/CLocBeamPage.h"

#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStaveParams.h"

namespace {

CRect Union(const CRect& a, const CRect& b) {
  CRect r;
  r.UnionRect(&a, &b);
  return r;
}

}  // namespace

bool CLocBeamPage::StemInfo::ContainsNote(int id) const {
  for (int i = 0; i < noteheadCount; ++i)
    if (noteheads[i] == id) return true;
  return false;
}

CLocBeamPage::CLocBeamPage(const CLocPage* page) : CLocBeam(page) {
  m_allowVisiting[0] = m_allowVisiting[1] = 1;
  Clear();
}

// Only the beam's own fields are replaced; the stem entries and the visiting flags of the group
// stay.
CLocBeamPage& CLocBeamPage::operator=(const CLocBeam& beam) {
  CLocBeam::operator=(beam);
  return *this;
}

// Resets the group alone. The beam's ends, thickness and slope in the base class are left as they
// are.
void CLocBeamPage::Clear() {
  m_stemCount = 0;
  m_firstBeamStemCount = 0;
  m_beamStave = -1;
  for (StemInfo& s : m_stems) s = StemInfo();
  m_allowVisiting[0] = m_allowVisiting[1] = 1;
}

// With both flags set, or no entries, any stave may join.
bool CLocBeamPage::StaveAllowed(int stave) const {
  if (m_stemCount == 0 || (m_allowVisiting[0] && m_allowVisiting[1])) return true;
  // The lowest and highest stave of the entries, and a third one: the old
  // highest when a new highest arrives, or a stave met strictly between.
  int low = m_stems[0].stave, high = low, third = low;
  for (int i = 1; i < m_stemCount; ++i) {
    const int s = m_stems[i].stave;
    if (s > high) {
      third = high;
      high = s;
    } else if (s < low) {
      low = s;
    } else if (s > low && s < high) {
      third = s;
    }
  }
  // Only the third stave is open here. Entries on staves 0, 1 and 2 in that order make it 1; a
  // group on a single stave admits just that stave.
  if (!m_allowVisiting[0]) return stave == third;
  // Staves outside the present range are refused only once a stave lies strictly between the
  // lowest and highest. With 0, 1 and 2 entered, 3 is refused; with just 0 and 1 it is still
  // allowed.
  return !(third > low && third < high && (stave < low || stave > high));
}

// Returns the new entry's index, or -1 when the list is full or the stave is not allowed.
// Duplicates are not looked for; callers that care must ask ContainsStem first, as
// AddStemsFromBeam does.
int CLocBeamPage::AddStem(int stave, int stem, CLocStem::TVertDirection direction) {
  if (m_stemCount >= kMaxStems) return -1;
  if (!StaveAllowed(stave)) return -1;
  StemInfo& e = m_stems[m_stemCount];
  // RemoveStem leaves old noteheads behind in the freed slot, so the slot is reset before it is
  // used again.
  e = StemInfo();
  e.stave = stave;
  e.stem = stem;
  e.direction = direction;
  return m_stemCount++;
}

bool CLocBeamPage::ContainsStem(int stave, int stem) const {
  for (int i = 0; i < m_stemCount; ++i)
    if (m_stems[i].stave == stave && m_stems[i].stem == stem) return true;
  return false;
}

// Unlike ContainsStem, the direction has to match too, and the result is the entry's index.
int CLocBeamPage::IsStem(int stave, int stem, CLocStem::TVertDirection direction) const {
  for (int i = 0; i < m_stemCount; ++i)
    if (m_stems[i].stave == stave && m_stems[i].stem == stem && m_stems[i].direction == direction) return i;
  return -1;
}

const CLocBeamPage::StemInfo& CLocBeamPage::GetStemInfo(int i) const {
  if (i < 0 || i >= m_stemCount) throw CLocExc_BadNumStem(i);
  return m_stems[i];
}

void CLocBeamPage::GetStemInfo(int i, int& stave, int& stem, CLocStem::TVertDirection& direction) const {
  const StemInfo& e = GetStemInfo(i);
  stave = e.stave;
  stem = e.stem;
  direction = e.direction;
}

// Redirects an existing entry to another stem; its noteheads stay, and the visiting flags are not
// consulted.
void CLocBeamPage::SetStemInfo(int i, int stave, int stem, CLocStem::TVertDirection direction) {
  if (i < 0 || i >= m_stemCount) throw CLocExc_BadNumStem(i);
  m_stems[i].stave = stave;
  m_stems[i].stem = stem;
  m_stems[i].direction = direction;
}

// Later entries move down by one and keep their order, so indices after i held by a caller are out
// of date and a forward loop must not advance after removing.
void CLocBeamPage::RemoveStem(int i) {
  if (i < 0 || i >= m_stemCount) throw CLocExc_BadNumStem(i);
  for (int k = i; k + 1 < m_stemCount; ++k) m_stems[k] = m_stems[k + 1];
  --m_stemCount;
  m_stems[m_stemCount].stave = -1;
  m_stems[m_stemCount].stem = -1;
}

// Keeps entries in step when the stave's stem list is renumbered. With from = 3 and delta = 1,
// stem 3 becomes 4 and stem 2 stays; entries of other staves are untouched.
void CLocBeamPage::UpdateStemIds(int stave, int from, int delta) {
  for (int i = 0; i < m_stemCount; ++i)
    if (m_stems[i].stave == stave && m_stems[i].stem >= from) m_stems[i].stem += delta;
}

// Noteheads are not carried over. A stem that AddStem refuses, because the list is full or its
// stave is not allowed, is left out without notice.
void CLocBeamPage::AddStemsFromBeam(const CLocBeamPage& other) {
  for (int i = 0; i < other.m_stemCount; ++i) {
    const StemInfo& e = other.m_stems[i];
    if (!ContainsStem(e.stave, e.stem)) AddStem(e.stave, e.stem, e.direction);
  }
}

// The stave is the one with the most entries, and a tie goes to the one entered first. The
// direction follows the majority, with two against two counting as down. An empty group throws.
void CLocBeamPage::GetBeamInfo(int& stave, CLocStem::TVertDirection& direction) const {
  if (m_stemCount == 0) throw CLocExc_NoStemsInBeam();
  int best = -1, bestCount = 0, down = 0;
  for (int i = 0; i < m_stemCount; ++i) {
    if (m_stems[i].direction == CLocStem::kDown) ++down;
    int count = 0;
    for (int k = 0; k < m_stemCount; ++k) count += m_stems[k].stave == m_stems[i].stave;
    if (count > bestCount) {
      bestCount = count;
      best = m_stems[i].stave;
    }
  }
  stave = best;
  direction = down >= m_stemCount - down ? CLocStem::kDown : CLocStem::kUp;
}

const CLocStem& CLocBeamPage::GetLocStem(int i) const {
  const StemInfo& e = GetStemInfo(i);
  if (!m_pPage) throw CLocExc_BadNumStave(e.stave);
  return m_pPage->GetLocStem(e.stave, e.stem);
}

// Weighs a box around the beam's ends and all its stems against the boundaries between staves,
// from the first stave on. Returns -1 when there is no page or no stave, or when the position is
// undecided.
int CLocBeamPage::DecideWhichStaveBelongsTo() const {
  if (!m_pPage) return -1;
  int staves = 0;
  while (staves < CLocPage::kMaxStaves && m_pPage->GetLocStave(staves)) ++staves;
  if (staves == 1) return 0;
  if (staves == 0) return -1;
  CRect box(std::min(m_ptLeft.x, m_ptRight.x), std::min(m_ptLeft.y, m_ptRight.y),
            std::max(m_ptLeft.x, m_ptRight.x), std::max(m_ptLeft.y, m_ptRight.y));
  for (int i = 0; i < m_stemCount; ++i) box = Union(box, GetLocStem(i).m_rcStem);
  const long area = long(box.Width()) * box.Height();
  const int cx = (box.left + box.right) / 2;
  for (int s = 0; s < staves; ++s) {
    // The boundary is taken at the box's middle column, since it may differ from column to column.
    const int b = m_pPage->GetStavesBoundary(s, cx);
    if (box.bottom <= b) return s;
    if (box.top <= b) {
      if (area <= 0) return -1;
      // The share of the box above the boundary, in thousandths. For a box 100 high, 70 rows above
      // give 700 and this stave, 30 give 300 and the next one, and 50 leave it undecided.
      const long ratio = long(box.Width()) * (b - box.top) * 1000 / area;
      if (ratio >= 650) return s;
      if (ratio < 351) return s + 1;
      return -1;
    }
  }
  return -1;
}

// Judges whether a stick belongs to this beam and on which side it hangs. The direction is settled
// from where the stick's ends lie relative to the beam, then checked against the stems already in
// the group. It may be written even when the answer is false. The ends are expected in
// left-to-right order.
bool CLocBeamPage::CanBeStem(const CRect& r, int tolerance, CLocStem::TVertDirection& direction,
                             CLocStaveParams& params) const {
  const int x1 = m_ptLeft.x, y1 = m_ptLeft.y, x2 = m_ptRight.x, y2 = m_ptRight.y;
  if (r.left > x2 + tolerance || r.right < x1 - tolerance) return false;
  const int H = params.GetStaveHeight();
  const int t = m_nThickness;
  const int yb = YFromBeam((r.left + 1 + r.right) / 2);
  // Horizontal slack between the beam's end and the stick: 4 pixels at least, and 6 for a stave
  // height of 110.
  const int gap = H + 10 > 79 ? (H + 10) / 20 : 4;
  // A stick further out is accepted only if the piece between it and the beam's end is dark enough
  // to be beam, which covers a beam traced too short.
  if (r.left > x2 + gap || r.right < x1 - gap) {
    const bool right = r.left > x2 + gap;
    const int endY = right ? y2 : y1;
    CRect piece(right ? x2 + 1 : r.right + 1, std::min(endY, yb), right ? r.left - 1 : x1 - 1,
                std::max(endY, yb) + t);
    if (t < 0) piece.NormalizeRect();
    params.CorrectToTiff(piece);
    // CanBeBeamPart is not const, so it is called on a copy.
    CLocBeam probe(*this);
    if (!m_pPage || !probe.CanBeBeamPart(piece, params.GetTrBuf(4))) return false;
  }
  const int half = (t + 1) / 2;
  // Sticks shorter than the stave get twice the slack. With t = 10 the margin is 5 for a tall
  // stick and 10 for a short one.
  const int margin = H <= r.bottom - r.top ? half : 2 * half;
  // The top end lying at the beam makes an up stem, the bottom end a down stem. The up case is
  // tested first and wins when both hold.
  if (yb - half <= r.top && r.top <= yb + t + margin) {
    direction = CLocStem::kUp;
  } else if (yb - margin <= r.bottom && r.bottom <= yb + half + t) {
    direction = CLocStem::kDown;
  } else if (r.top < yb && r.top < yb + t && yb < r.bottom && yb + t < r.bottom) {
    // The stick crosses the beam, so the longer part, measured from the beam's middle, decides;
    // equal parts give down.
    direction = (r.bottom - yb) - t / 2 <= (yb + t / 2) - r.top ? CLocStem::kDown : CLocStem::kUp;
  } else if (r.top <= yb + H && r.bottom >= yb - H) {
    if (!m_pPage) return false;
    int from, to;
    // The stick stops short of the beam by at most a stave height. The rows between the two are
    // scanned across the stick's width.
    if (yb <= r.top) {
      from = yb;
      to = r.top;
      direction = CLocStem::kUp;
    } else {
      from = r.bottom;
      to = yb;
      direction = CLocStem::kDown;
    }
    QZRECT q;
    SetSmallRect(&q, r.left, from, r.right, to);
    const int rows = to - from;
    if (rows > 0) {
      // The projection writes one value per row, so more rows than the trace buffer holds are
      // refused, as is a strip off the page.
      if (q.left < 0 || q.top < 0 || q.right > m_pPage->GetWidth() || q.bottom > m_pPage->GetHeight() ||
          rows > params.GetTrBufEntries())
        return false;
      int16_t lo, hi, mean;
      int16_t* proj = params.GetTrBuf(4);
      const CRLE* rle = m_pPage->GetRLE();
      rle->GetHorizontalProjection(&q, &lo, &hi, &mean, proj, rle->RowBuffer());
      int empty = 0;
      for (int i = 0; i < rows; ++i) empty += proj[i] == 0;
      // Up to a third of the rows may be blank, or margin rows if that is more: 30 rows allow 10
      // blank ones with a margin of 5.
      if (empty > std::max((rows + 2) / 3, margin)) return false;
    }
  } else {
    return false;
  }
  // A stick meeting the beam's band is a stem whatever the others do.
  const int bandTop = std::min(yb, yb + t), bandBottom = std::max(yb, yb + t);
  if (r.left <= x2 && r.right >= x1 && r.top <= bandBottom && r.bottom >= bandTop) return true;
  // A group with stems both ways takes either direction; a group with only up stems takes only up.
  int up = 0, down = 0;
  for (int i = 0; i < m_stemCount; ++i) (m_stems[i].direction == CLocStem::kUp ? up : down) += 1;
  if (up && down) return true;
  if (up) return direction == CLocStem::kUp;
  return direction == CLocStem::kDown;
}

// Orders entries by stave upwards and, within a stave, by stem index downwards: (0, 5), (0, 2),
// (1, 7).
void CLocBeamPage::SortStems() {
  const auto before = [](const StemInfo& a, const StemInfo& b) {
    return a.stave < b.stave || (a.stave == b.stave && a.stem > b.stem);
  };
  for (int i = 0; i + 1 < m_stemCount; ++i) {
    int best = i;
    for (int k = i + 1; k < m_stemCount; ++k)
      if (before(m_stems[k], m_stems[best])) best = k;
    if (best != i) {
      std::swap(m_stems[i].stave, m_stems[best].stave);
      std::swap(m_stems[i].stem, m_stems[best].stem);
      std::swap(m_stems[i].direction, m_stems[best].direction);
    }
  }
}

void CLocBeamPage::RemoveNotehead(int entry, int j) {
  // Called for its range check, which throws on a bad entry. A bad j, by contrast, is ignored.
  GetStemInfo(entry);
  StemInfo& e = m_stems[entry];
  if (j < 0 || j >= e.noteheadCount) return;
  for (int k = j; k + 1 < e.noteheadCount; ++k) e.noteheads[k] = e.noteheads[k + 1];
  --e.noteheadCount;
}

bool CLocBeamPage::HasNoteheads(int entry) const { return GetStemInfo(entry).noteheadCount > 0; }

bool CLocBeamPage::ContainsNote(int id) const {
  for (int i = 0; i < m_stemCount; ++i)
    if (m_stems[i].ContainsNote(id)) return true;
  return false;
}

// CanBeStemBasedOnNoteheads hands out ids that are positions in one stave's notehead list, so the
// same id can turn up on another stave and the stave must match as well.
int CLocBeamPage::FindStemWithNote(int id, int stave) const {
  for (int i = 0; i < m_stemCount; ++i)
    if (m_stems[i].stave == stave && m_stems[i].ContainsNote(id)) return i;
  return -1;
}

bool CLocBeamPage::HasNoteheadFromStave(int stave) const {
  for (int i = 0; i < m_stemCount; ++i)
    if (m_stems[i].stave == stave && m_stems[i].noteheadCount > 0) return true;
  return false;
}

// Ids are looked up in the list of the stave the beam is assigned to; with no such stave nothing
// is sorted.
void CLocBeamPage::SortNoteheads() {
  const int s = DecideWhichStaveBelongsTo();
  if (s < 0 || !m_pPage || !m_pPage->GetLocStave(s)) return;
  const NoteheadsYComparator cmp{&m_pPage->GetLocStave(s)->GetNoteheads()};
  const int n = int(cmp.heads->size());
  for (int i = 0; i < m_stemCount; ++i) {
    StemInfo& e = m_stems[i];
    bool valid = true;
    // The comparator works on positions in that list, so an entry with an id outside it is left in
    // its order.
    for (int k = 0; k < e.noteheadCount; ++k) valid = valid && e.noteheads[k] >= 0 && e.noteheads[k] < n;
    if (valid) std::stable_sort(e.noteheads, e.noteheads + e.noteheadCount, cmp);
  }
}

// Gives true when no stave can be decided, but false for a neighbouring pair with an id outside
// the list. Such an entry therefore still reads as unsorted after SortNoteheads has run.
bool CLocBeamPage::AreNoteheadsSorted() const {
  const int s = DecideWhichStaveBelongsTo();
  if (s < 0 || !m_pPage || !m_pPage->GetLocStave(s)) return true;
  const NoteheadsYComparator cmp{&m_pPage->GetLocStave(s)->GetNoteheads()};
  const int n = int(cmp.heads->size());
  for (int i = 0; i < m_stemCount; ++i) {
    const StemInfo& e = m_stems[i];
    for (int k = 0; k + 1 < e.noteheadCount; ++k) {
      const int a = e.noteheads[k], b = e.noteheads[k + 1];
      if (a < 0 || b < 0 || a >= n || b >= n || cmp(b, a)) return false;
    }
  }
  return true;
}

// Looks for a stem from the noteheads it would carry. The sticks of one column are narrowed to
// those on the notehead side, then a chain of heads is followed outwards from the beam. sticks and
// count are changed in place, even when the result is false, and ids are appended to noteIds
// without clearing it.
bool CLocBeamPage::CanBeStemBasedOnNoteheads(const CLocStave& stave, varnok::Rect* sticks, int& count,
                                             CLocStem::TVertDirection& direction, std::pair<int, int>& yRange,
                                             std::vector<int>& noteIds) const {
  if (count <= 0 || m_stemCount == 0) return false;
  const int I = stave.GetParams().GetLineDistance();
  const int q = I / 4;
  const int t = m_nThickness;
  // The first stick's centre stands for the whole column, so the caller must pass sticks that lie
  // in line.
  const int cx = (2 * sticks[0].x + sticks[0].width) / 2;
  if (cx < m_ptLeft.x - q || cx > m_ptRight.x + q) return false;
  const int y = YFromBeam(cx);
  int staveOfBeam;
  CLocStem::TVertDirection d;
  GetBeamInfo(staveOfBeam, d);

  // Only sticks reaching further from the beam on the notehead side than
  // towards it stay.
  std::vector<varnok::Rect> kept;
  if (d == CLocStem::kUp) {
    // With the beam at row 100, a stick from 95 to 160 reaches 60 below and 5 above, so it stays.
    for (int i = 0; i < count; ++i)
      if (sticks[i].bottom() - y > y - sticks[i].y) kept.push_back(sticks[i]);
  } else {
    std::sort(sticks, sticks + count, varnok::Rect::BottomGreaterComparator());
    for (int i = 0; i < count; ++i)
      if ((y + t) - sticks[i].y > sticks[i].bottom() - (y + t)) kept.push_back(sticks[i]);
  }
  count = int(kept.size());
  std::copy(kept.begin(), kept.end(), sticks);
  if (kept.empty()) return false;
  direction = d;

  // A strip a quarter space wide beside the stem, to its right for a down stem and to its left for
  // an up stem, which is where the heads sit.
  const int xs = d == CLocStem::kDown ? cx : cx - q;
  const int xe = xs + q;  // one past the column
  struct Candidate {
    int id;
    varnok::Rect r;
  };
  std::vector<Candidate> candidates;
  const std::vector<varnok::Rect>& heads = stave.GetNoteheads();
  for (size_t i = 0; i < heads.size(); ++i) {
    const varnok::Rect& h = heads[i];
    // Leaving early relies on the stave's noteheads being ordered by x.
    if (h.x >= xe) break;
    if (10 * h.width >= 18 * I) continue;
    if (d == CLocStem::kDown ? !(h.bottom() + I < y) : !(h.y - I > y + t)) continue;
    if (h.xEnd() <= xs || h.x >= xe) continue;
    // The larger part of the head must lie on the stem's proper side. With cx = 100, a head from
    // 80 to 102 has 20 columns to the left and 2 to the right, which suits an up stem only.
    const int rightOf = std::max(0, h.xEnd() - std::max(h.x, cx)), leftOf = std::max(0, std::min(h.xEnd(), cx) - h.x);
    if (d == CLocStem::kDown ? rightOf <= leftOf : leftOf <= rightOf) continue;
    candidates.push_back({int(i), h});
  }
  // True if one kept stick touches the rows from..to. An empty range counts as covered, so heads
  // close together need no stick between them.
  const auto covered = [&](int from, int to) {
    if (to < from) return true;
    for (const varnok::Rect& s : kept)
      if (s.y <= to && s.bottom() >= from) return true;
    return false;
  };
  std::vector<Candidate> accepted;
  if (d == CLocStem::kUp) {
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return compareY(a.r, b.r); });
    int edge = y + t;
    for (const Candidate& c : candidates) {
      // The chain ends at the first head that overlaps the one before or has no stick in between.
      // With edge = 110, q = 5 and a head top at 150, a stick must touch rows 115 to 145.
      if (c.r.y <= edge || !covered(edge + q, c.r.y - q)) break;
      accepted.push_back(c);
      edge = c.r.bottom();
    }
  } else {
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return compareBottomYGreater(a.r, b.r); });
    int edge = y;
    for (const Candidate& c : candidates) {
      // The same chain upwards, starting from the beam's top edge.
      if (c.r.bottom() >= edge || !covered(c.r.bottom() + q, edge - q)) break;
      accepted.push_back(c);
      edge = c.r.y;
    }
  }
  if (accepted.empty()) return false;
  yRange = d == CLocStem::kUp ? std::make_pair(y, accepted.back().r.bottom())
                              : std::make_pair(accepted.back().r.y, y + t);
  for (const Candidate& c : accepted) noteIds.push_back(c.id);
  return true;
}

// ------------------------------------------------------------ the iterator

CLocBeamIterator CLocBeamPage::Begin(int level) const {
  // The list is shared with copies of the iterator and with End. It holds plain pointers to the
  // page's stems, so it is good only while those stay in place.
  auto cache = std::make_shared<std::vector<const CLocStem*>>();
  CLocBeamIterator it(this, level, cache, 0, 0);
  // With fewer than two stems the list stays empty and the iteration is over at once.
  if (m_stemCount > 1) {
    for (int i = 0; i < m_stemCount; ++i) {
      const CLocStem& stem = GetLocStem(i);
      // Negative levels take stems whose centre lies above the beam, positive levels the others,
      // and level 0 takes both.
      if (level == 0 || (level > 0 && !it.IsUpperStem(stem)) || (level < 0 && it.IsUpperStem(stem)))
        cache->push_back(&stem);
    }
    std::stable_sort(cache->begin(), cache->end(),
                     [](const CLocStem* a, const CLocStem* b) { return a->m_rcStem.left < b->m_rcStem.left; });
  }
  it.GetNextBeam(0);
  return it;
}

CLocBeamIterator CLocBeamPage::End(const CLocBeamIterator& it) const {
  // First and end both at n is the state GetNextBeam leaves when no beam remains.
  const int n = it.m_cache ? int(it.m_cache->size()) : 0;
  return CLocBeamIterator(it.m_beam, it.m_level, it.m_cache, n, n);
}

bool CLocBeamIterator::IsUpperStem(const CLocStem& stem) const {
  const int cx = (stem.m_rcStem.left + stem.m_rcStem.right) / 2, cy = (stem.m_rcStem.top + stem.m_rcStem.bottom) / 2;
  return cy < m_beam->YFromBeam(cx);
}

// Finds the next run of stems joined by the beam of this level, as a half-open range. A run starts
// at a stem with that beam on either side and goes on while each following stem has it on its
// left. If stems 0-1 and 3-4 are joined, the ranges are [0, 2) and [3, 5).
void CLocBeamIterator::GetNextBeam(int from) {
  const int n = m_cache ? int(m_cache->size()) : 0;
  // Level 0 is the main beam, a single range over all stems, so any later start ends the
  // iteration.
  if (m_level == 0) {
    if (from == 0 && n > 0) {
      m_first = 0;
      m_end = n;
    } else {
      m_first = m_end = n;
    }
    return;
  }
  const int k = std::abs(m_level);
  const CLocStem::TVertDirection dir = m_level < 0 ? CLocStem::kDown : CLocStem::kUp;
  int x, a, b;
  int first = -1;
  for (int i = from; i < n; ++i) {
    const CLocStem* s = (*m_cache)[size_t(i)];
    if (first < 0) {
      if (s->GetSingleBeamInfo(dir, CLocStem::kRight, x, a, b, k) ||
          s->GetSingleBeamInfo(dir, CLocStem::kLeft, x, a, b, k))
        first = i;
      continue;
    }
    if (!s->GetSingleBeamInfo(dir, CLocStem::kLeft, x, a, b, k)) {
      m_first = first;
      // The stem that broke the run is not used up; the next search begins with it, as it may
      // start a run of its own.
      m_end = i;
      return;
    }
  }
  if (first >= 0) {
    m_first = first;
    m_end = n;
  } else {
    m_first = m_end = n;
  }
}

CLocBeamIterator& CLocBeamIterator::operator++() {
  GetNextBeam(m_end);
  return *this;
}

// Builds the parallelogram from the outermost stems of the range. An empty one is returned at the
// end of the iteration, when a stem has no beam data, or when the shape is invalid or leaves the
// page.
varnok::HorParlgrm CLocBeamIterator::operator*() const {
  const int n = m_cache ? int(m_cache->size()) : 0;
  if (m_first >= n || m_end <= m_first) return varnok::HorParlgrm();
  const CLocPage* page = m_beam->m_pPage;
  int I = 0;
  try {
    const int mid = m_beam->GetStemCount() / 2;
    const int stave = m_beam->GetStemInfo(mid).stave;
    if (page && page->GetLocStave(stave)) I = page->GetLocStave(stave)->GetParams().GetLineDistance();
  } catch (const CLocExc&) {
  }
  const int k = std::abs(m_level);
  // Taken per stem, because level 0 mixes stems from both sides of the beam.
  const auto dirOf = [&](const CLocStem* s) { return IsUpperStem(*s) ? CLocStem::kDown : CLocStem::kUp; };

  const CLocStem* firstStem = (*m_cache)[size_t(m_first)];
  int fx, fTop, fBottom;
  // A beam on the first stem's left side sticks out past it, so the end is moved one line distance
  // outwards and its rows follow the main beam's slope.
  if (firstStem->GetSingleBeamInfo(dirOf(firstStem), CLocStem::kLeft, fx, fTop, fBottom, k)) {
    const int dy = m_beam->YFromBeam(fx - I) - m_beam->YFromBeam(fx);
    fx -= I;
    fTop += dy;
    fBottom += dy;
  } else if (!firstStem->GetSingleBeamInfo(dirOf(firstStem), CLocStem::kRight, fx, fTop, fBottom, k)) {
    return varnok::HorParlgrm();
  }
  const CLocStem* lastStem = (*m_cache)[size_t(m_end - 1)];
  int lx, lTop, lBottom;
  if (lastStem->GetSingleBeamInfo(dirOf(lastStem), CLocStem::kRight, lx, lTop, lBottom, k)) {
    const int dy = m_beam->YFromBeam(lx + I) - m_beam->YFromBeam(lx);
    lx += I;
    lTop += dy;
    lBottom += dy;
  } else if (!lastStem->GetSingleBeamInfo(dirOf(lastStem), CLocStem::kLeft, lx, lTop, lBottom, k)) {
    return varnok::HorParlgrm();
  }
  // The height is the mean of the two ends, so 9 and 11 rows give 10.
  const varnok::HorParlgrm p(fx, fTop, lx, lTop, ((fBottom - fTop) + (lBottom - lTop)) / 2);
  if (!p.isValid() || !page || !page->IsWithinPageBoundaries(p.toRect())) return varnok::HorParlgrm();
  return p;
}

// The stave's stems from its sticks: storage in right-to-left order, the
// stems added from outside, the scan for filled noteheads and the queries
// other recognisers ask of the stems.
#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRLE.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocMgrBeam.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStick.h"
#include "varnok/SymbolType.h"
#include "varnok/Varnok.h"

namespace {
varnok::Rect ToRect(const CRect& r) { return varnok::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
CRect ToCRect(const varnok::Rect& r) { return CRect(r.x, r.y, r.x + r.width, r.y + r.height); }

// The overlap of two rectangles in per mille of the smaller area; a
// rectangle without area overlaps nothing.
int OverlapPerMille(const varnok::Rect& a, const varnok::Rect& b) {
  // The smaller area is the base, so a 3 x 100 stick inside a 10 x 100 one yields 1000, not 300.
  const long long smaller = std::min<long long>(a.area(), b.area());
  if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0 || smaller <= 0) return 0;
  return int((long long)a.intersectionArea(b) * 1000 / smaller);
}

// The y of a staff level at the cut: level 0 the top line, one level per
// half line distance downwards; beyond the lines the mean distance goes on.
int LevelY(const StaveVCut& cut, int level) {
  const int n = std::clamp<int>(cut.lineCount, 0, kMaxCutLines);
  if (n == 0) return 0;
  if (n == 1) return cut.y[0];
  const int gap2 = 2 * (cut.y[n - 1] - cut.y[0]);  // twice the lines' span
  const int halves = 2 * (n - 1);                  // levels over that span
  // Lines at 100, 120, 140, 160 and 180 put level 3 at (120 + 140) / 2 = 130, level -1 at 90 and
  // level 10 at 200.
  if (level >= 0 && level <= halves) {
    const int i = level / 2;
    return level % 2 == 0 ? cut.y[i] : (cut.y[i] + cut.y[i + 1]) / 2;
  }
  if (level < 0) return cut.y[0] - (-level * gap2 / halves + 1) / 2;
  return cut.y[n - 1] + ((level - halves) * gap2 / halves + 1) / 2;
}
}  // namespace

CLocStem& CLocStave::GetEmptyLocStem() {
  // Stops at 255 stems, while InsertStem may still fill the last slot.
  if (m_nStems >= kMaxStems - 1) throw CLocExc_NoEmptyStem();
  CLocStem& s = m_aStems[m_nStems++];
  s.Clear();
  s.SetLocPage(m_pLocPage);
  return s;
}

void CLocStave::EmptyLocStem() {
  if (m_nStems <= 0) throw CLocExc_NoTakenStem();
  m_aStems[--m_nStems].Clear();
}

// The caller has already counted the new stem, so the walk starts at a spare last slot. With
// sticks at 300, 200 and 100 and x = 150, slot 2 moves to 3 and 2 is returned. Equal left edges
// are not moved, so a newcomer goes behind them. The returned slot may still hold the old stem and
// must be overwritten.
int CLocStave::OpenSortedSlot(int x) {
  int i = m_nStems - 1;
  while (i > 0 && m_aStems[i - 1].m_rcStem.left < x) {
    m_aStems[i] = m_aStems[i - 1];
    --i;
  }
  return i;
}

int CLocStave::InsertStem(const CRect& stick) {
  if (m_nStems >= kMaxStems) throw CLocExc_BadNumStem(m_nStems);
  ++m_nStems;
  const int at = OpenSortedSlot(stick.left);
  CLocStem& s = m_aStems[at];
  s.Clear();
  s.SetLocPage(m_pLocPage);
  s.m_rcStem = s.m_rcFull = stick;
  return at;
}

// The stem must not be one of this stave's own slots, because the shift could overwrite it before
// it is copied. A full stave returns before either stem is marked.
void CLocStave::InsertStemAsDuplication(CLocStem& stem) {
  if (m_nStems >= kMaxStems - 1) return;
  // Marked before the copy, so the duplicate carries the flag too.
  stem.m_bDuplicated = true;
  ++m_nStems;
  const int at = OpenSortedSlot(stem.m_rcStem.left);
  m_aStems[at] = stem;
  m_aStems[at].SetLocPage(m_pLocPage);
}

void CLocStave::InsertExternalStem(const CLocStem& stem) {
  m_vExternalStems.push_back(stem);
  // The earlier stems are already in order, so only the new last one is merged in; on a tie it
  // stays behind the older ones.
  std::inplace_merge(m_vExternalStems.begin(), m_vExternalStems.end() - 1, m_vExternalStems.end(),
                     CLocStem::VerStickComparator());
}

void CLocStave::PrepareAllStemsSortedVector() {
  if (m_vSortedStems.size() == size_t(m_nStems) + m_vExternalStems.size()) return;
  m_vSortedStems.clear();
  for (int i = 0; i < m_nStems; ++i) m_vSortedStems.push_back(&m_aStems[i]);
  for (const CLocStem& s : m_vExternalStems) m_vSortedStems.push_back(&s);
  // Both halves must already be in the comparator's order; on a tie the slot stem comes before the
  // external one.
  std::inplace_merge(m_vSortedStems.begin(), m_vSortedStems.begin() + m_nStems, m_vSortedStems.end(),
                     CLocStem::VerStickComparator());
}

int CLocStave::GetNAllStems() {
  PrepareAllStemsSortedVector();
  return int(m_vSortedStems.size());
}

const CLocStem* CLocStave::GetSortedStemAll(int i) {
  PrepareAllStemsSortedVector();
  return i >= 0 && i < int(m_vSortedStems.size()) ? m_vSortedStems[i] : nullptr;
}

CLocStem* CLocStave::GetLocStem(const CRect& r) {
  for (int i = 0; i < m_nStems; ++i) {
    CRect common;
    if (common.IntersectRect(&m_aStems[i].m_rcFull, &r)) return &m_aStems[i];
  }
  return nullptr;
}

bool CLocStave::AreLocStemsSorted() const {
  for (int i = 0; i + 1 < m_nStems; ++i)
    if (m_aStems[i].m_rcStem.left < m_aStems[i + 1].m_rcStem.left) return false;
  return true;
}

void CLocStave::StoreStems(int16_t* (*traces)[11], const CLocStick& thin, const CLocStick& thick) {
  if (!m_params.IsSet()) throw CLocExc_BadStaveParams();
  const int entries = m_pLocPage ? std::max(m_pLocPage->GetWidth(), m_pLocPage->GetHeight()) : 0;
  // GetTrBuf throws until the buffers are installed, so this comes before the stems are worked on.
  m_params.SetTrBufs(traces, entries);
  // The order matters: StoreAdditionalStems compares the thick sticks with the stems already made
  // from the thin ones, and the first beams are then sought on the complete set.
  StoreThickStems(thick);
  StoreThinStems(thin);
  StoreAdditionalStems();
  RecognizeFirstBeams(false);
}

void CLocStave::StoreThickStems(const CLocStick& thick) {
  for (int i = 0; i < thick.GetCount(); ++i) {
    const QZRECT& q = thick.GetStick(i);
    const varnok::Rect r(q.left, q.top, q.right - q.left, q.bottom - q.top);
    if (r.width >= 1 && r.height >= 1 && m_nThickSticks < kMaxStems) m_aThickSticks[m_nThickSticks++] = r;
  }
}

void CLocStave::StoreThinStems(const CLocStick& thin) {
  // The finder delivers its sticks right to left, so appending keeps the
  // order.
  for (int i = 0; i < thin.GetCount(); ++i) {
    const QZRECT& q = thin.GetStick(i);
    if (IsQZRectEmpty(&q)) continue;
    CLocStem& s = GetEmptyLocStem();
    s.m_rcStem = s.m_rcFull = CRect(q.left, q.top, q.right, q.bottom);
  }
}

void CLocStave::StoreAdditionalStems() {
  // Thick sticks that no stem covers become stems when the stem-middle
  // network sees the middle of a stem in them.
  std::vector<varnok::Rect> extra;
  // Collected before the first insertion, so a thick stick that becomes a stem does not rule out
  // another that overlaps it.
  RetrieveNotThinSticks(extra);
  const varnok::Varnok* net =
      m_pLocPage && m_pLocPage->NetworkUseOn(CLocPage::kStemMiddles) ? m_pLocPage->GetVarnok() : nullptr;
  // The network is asked about a square around the stick's middle: 60 pixels a side at a line
  // distance of 20.
  const int side = 3 * m_params.GetLineDistance();
  for (const varnok::Rect& r : extra) {
    // Without a page, its network or the stem-middle setting, no thick stick is added.
    if (!net) break;
    const varnok::Point m = r.middlePoint();
    const varnok::SymbolData answer = net->recognizeStemMiddle(varnok::Rect::createFromMiddlePoint(m.x, m.y, side, side));
    if (answer.type == varnok::StemMiddle) InsertStem(ToCRect(r));
  }
}

int CLocStave::StoreStem(const CRect& r) {
  if (!m_params.IsSet()) throw CLocExc_BadStaveParams();
  GetEmptyLocStem();
  const int at = OpenSortedSlot(r.left);
  CLocStem& s = m_aStems[at];
  s.Clear();
  s.SetLocPage(m_pLocPage);
  s.m_rcStem = s.m_rcFull = r;
  // The stem is already stored here, so it stays in the stave if this throws.
  s.RecognizeFirstBeams(m_params, false);
  return at;
}

void CLocStave::RecognizeFirstBeams(bool useRecognizer) {
  for (int i = 0; i < m_nStems; ++i) {
    try {
      m_aStems[i].RecognizeFirstBeams(m_params, useRecognizer);
    } catch (const CLocExc&) {
    }
  }
}

void CLocStave::RecognizeStems() {
  // All stems get their candidates before the first one is recognised. This pass has no catch, so
  // an exception here ends the whole call.
  for (int i = 0; i < m_nStems; ++i) m_aStems[i].FindNetNotesTries(m_params);
  for (int i = 0; i < m_nStems; ++i) {
    try {
      m_aStems[i].Recognize(m_params);
    } catch (const CLocExc&) {
    }
  }
}

void CLocStave::RetrieveNotThinSticks(std::vector<varnok::Rect>& out) const {
  for (int k = 0; k < m_nThickSticks; ++k) {
    const varnok::Rect& t = m_aThickSticks[k];
    bool covered = false;
    // 500 per mille of the smaller rectangle is enough, so a narrow stem inside a wide stick rules
    // that stick out.
    for (int i = 0; i < m_nStems && !covered; ++i) covered = OverlapPerMille(ToRect(m_aStems[i].m_rcStem), t) >= 500;
    if (!covered) out.push_back(t);
  }
}

void CLocStave::ReplaceStemsWithThickSticks() {
  m_nStems = 0;
  for (CLocStem& s : m_aStems) s.Clear();
  for (int k = 0; k < m_nThickSticks; ++k) {
    const CRect r = ToCRect(m_aThickSticks[k]);
    if (r.IsRectEmpty()) continue;
    CLocStem& s = GetEmptyLocStem();
    s.m_rcStem = s.m_rcFull = r;
  }
}

void CLocStave::StoreSticksWidth() {
  if (m_nStems == 0) return;
  std::vector<int> widths;
  for (int i = 0; i < m_nStems; ++i) widths.push_back(m_aStems[i].m_rcStem.Width());
  std::sort(widths.begin(), widths.end());
  // An even count takes the upper middle: widths 2, 3, 4 and 9 give 4.
  m_params.SetStickWidth(widths[widths.size() / 2]);
}

bool CLocStave::IsPotencialNoteheadArea(int x, int y) const {
  const CRLE* rle = m_pLocPage ? m_pLocPage->GetRLE() : nullptr;
  const int d = m_params.GetLineDistance();
  if (!rle || x < 0 || x >= m_pLocPage->GetWidth()) return false;
  int16_t s = int16_t(y), e = 0;
  // s goes in as the row and comes back as the start of the run; a result other than 0 is treated
  // as no run.
  if (rle->GetYSectionForPoint(x, &s, &e) != 0) return false;
  const int length = e - s;
  // At a line distance of 20, runs of 10 to 200 rows pass.
  return int(d * 0.5) <= length && length <= 10 * d;
}

void CLocStave::RecognizeNoteheads() {
  const StaveDescr* descr = m_params.GetStaveDescr();
  if (!descr || !m_pLocPage) return;
  const int cuts = std::clamp<int>(descr->w[StaveDescr::kCutCount], 0, kMaxCuts);
  const int n = descr->cut[0].lineCount;
  const int d = m_params.GetLineDistance();
  if (n < 1 || cuts < 2 || d <= 0) return;
  const int span = 2 * n - 2;
  // Five lines give levels -8 to 15: the lines cover 0 to 8, with eight half steps above and seven
  // below.
  for (int level = -span; level <= 2 * span - 1; ++level) {
    for (int k = 0; k + 1 < cuts; ++k) {
      const StaveVCut& a = descr->cut[k];
      const StaveVCut& b = descr->cut[k + 1];
      const int ya = LevelY(a, level), yb = LevelY(b, level);
      for (int x = a.x; x <= b.x - 2; ++x) {
        // Follows the slant between the cuts: from x 100, y 50 to x 199, y 60, column 149 gets 50
        // + 10 * 50 / 100 = 55.
        const int y = ya + (yb - ya) * (x - a.x + 1) / (b.x - a.x + 1);
        if (!IsPotencialNoteheadArea(x, y)) continue;
        CSize size;
        CLocStem::CalculateNoteHeadSize(m_params, a, size);
        const int w = size.cx;
        // For w = 20, d = 20 and the point (100, 50) this spans columns 90 to 110 and rows 41 to
        // 59.
        const CRect trial(x - (w + 1) / 2, y - d / 2 + 1, x + (w + 1) / 2, y + d / 2 - 1);
        CLocNote note(m_pLocPage);
        if (note.Recognize(1, 0, trial, m_params) != 1 || !note.m_solid) continue;
        const varnok::Rect head = ToRect(note.m_notehead);
        if (!m_vNoteheads.empty()) {
          varnok::Rect& last = m_vNoteheads.back();
          // Neighbouring columns can find the same head again. A head 20 wide shifted by 3 columns
          // overlaps by 850 and is joined, while a shift of 6 gives 700 and starts a new entry.
          if (last.y == head.y && last.bottom() == head.bottom() && OverlapPerMille(last, head) > 700) {
            last = last + head;
            continue;
          }
        }
        m_vNoteheads.push_back(head);
      }
    }
  }
  std::sort(m_vNoteheads.begin(), m_vNoteheads.end(), varnok::Rect::ComparatorXY());
  AdjustOverlappingNoteheads();
}

void CLocStave::AdjustOverlappingNoteheads() {
  std::vector<varnok::Rect> resolved;
  for (size_t i = 0; i < m_vNoteheads.size();) {
    varnok::Rect cur = m_vNoteheads[i];
    size_t members = 1;
    // The heads must be sorted by left edge, because the first one starting right of the cluster
    // ends the search.
    for (size_t j = i + 1; j < m_vNoteheads.size() && m_vNoteheads[j].x <= cur.right();) {
      if (m_vNoteheads[j].intersects(cur)) {
        cur = cur + m_vNoteheads[j];
        ++members;
        m_vNoteheads.erase(m_vNoteheads.begin() + long(j));
        // The cluster has grown, so heads passed over before may meet it now.
        j = i + 1;
      } else {
        ++j;
      }
    }
    if (members > 1) {
      // i stays put because the next head has moved into its place. The new heads wait in resolved
      // so that they are not clustered again; if none is found, the cluster disappears.
      m_vNoteheads.erase(m_vNoteheads.begin() + long(i));
      ResolveOverlappingNoteheads(cur, resolved);
    } else {
      ++i;
    }
  }
  m_vNoteheads.insert(m_vNoteheads.end(), resolved.begin(), resolved.end());
  std::sort(m_vNoteheads.begin(), m_vNoteheads.end(), varnok::Rect::ComparatorXY());
}

void CLocStave::ResolveOverlappingNoteheads(const varnok::Rect& r, std::vector<varnok::Rect>& out) {
  // Sticks are right and bottom exclusive: three columns at the edge.
  auto resolveAt = [&](int x) {
    CLocStem stem(m_pLocPage, true);
    stem.m_rcStem = stem.m_rcFull = CRect(x, r.y, x + 3, r.y + r.height);
    try {
      stem.RecognizeQuick(m_params);
    } catch (const CLocExc&) {
    }
    // Runs after a caught exception too, so heads found before it are kept.
    for (int k = 0; k < stem.GetNoteCount(); ++k) out.push_back(ToRect(stem.GetLocNote(k).m_notehead));
  };
  resolveAt(r.x);
  // At a line distance of 20 the second try needs a width above 35.
  if (long(r.width) * 1000 > long(m_params.GetLineDistance()) * 1750) resolveAt(r.x + r.width - 3);
}

void CLocStave::RemoveNoteheadsThatLieOnBeams() {
  const int d = m_params.GetLineDistance();
  for (int i = 0; i < m_nStems; ++i)
    for (CLocStem::TVertDirection end : {CLocStem::kUp, CLocStem::kDown}) {
      const CLocBeam& beam = static_cast<const CLocStem&>(m_aStems[i]).GetFirstBeam(end);
      if (!beam.m_bRecognized) continue;
      const CPoint a = beam.m_ptLeft, b = beam.m_ptRight;
      // Both end columns count: at a line distance of 20, a beam from 100 to 138 is 39 long and is
      // skipped.
      if (b.x - a.x + 1 < 2 * d) continue;
      const int t = beam.m_nThickness;
      // A scanned head on the beam's top or bottom edge, or joined to the
      // beam by ink, is a piece of the beam.
      for (size_t k = m_vNoteheads.size(); k-- > 0;) {
        // Going from the last head to the first, an erase moves only heads already tested.
        const varnok::Rect& h = m_vNoteheads[k];
        const CRect head(h.x, h.y, h.x + h.width, h.y + h.height);
        if (h.intersectsLine(a.x, a.y, b.x, b.y) || h.intersectsLine(a.x, a.y + t, b.x, b.y + t) ||
            beam.CanBeAdjacentBeamPart(head, m_params))
          m_vNoteheads.erase(m_vNoteheads.begin() + long(k));
      }
    }
}

int CLocStave::JoinBrokenStemsWithNoteheads(int stave) const {
  // Each scanned head with what stands over its columns: the other heads,
  // the stems and this stave's beams. The bundles are looked at only; the
  // stave is left as it is.
  const CLocMgrBeam* beams = m_pLocPage ? &m_pLocPage->m_mgrBeam : nullptr;
  for (size_t h = 0; h < m_vNoteheads.size(); ++h) {
    const varnok::Rect& head = m_vNoteheads[h];
    BrokenStemsBundle bundle;
    bundle.rect = head;
    // Both ends are inclusive, and the test is against the head itself, so the growing bundle
    // rectangle draws in nothing further.
    auto overlaps = [&](int x0, int x1) { return x0 <= head.right() && x1 >= head.x; };
    for (size_t k = 0; k < m_vNoteheads.size(); ++k)
      if (k != h && overlaps(m_vNoteheads[k].x, m_vNoteheads[k].right())) {
        bundle.noteheads.push_back(int(k));
        bundle.rect = bundle.rect + m_vNoteheads[k];
      }
    // The stick's right edge is exclusive, hence the - 1 for its last column.
    for (int i = 0; i < m_nStems; ++i)
      if (overlaps(m_aStems[i].m_rcStem.left, m_aStems[i].m_rcStem.right - 1)) {
        bundle.stems.push_back(i);
        bundle.rect = bundle.rect + ToRect(m_aStems[i].m_rcStem);
      }
    for (int b = 0; beams && b < beams->GetSize(); ++b) {
      const CLocBeamPage& beam = beams->GetBeam(b);
      if (beam.GetBeamStave() == stave && overlaps(beam.m_ptLeft.x, beam.m_ptRight.x)) ++bundle.beams;
    }
  }
  return int(m_vNoteheads.size());
}

bool CLocStave::Contains(const CRect& r, int margin) const {
  int top, bottom;
  // Only rows are compared; the stave's left and right ends set no limit here.
  if (!BandAt((r.left + r.right) / 2, top, bottom)) return false;
  return top - margin <= r.top && r.bottom <= bottom + margin;
}

bool CLocStave::UsedVertStick(const CRect& r) const {
  for (int i = 0; i < m_nStems; ++i) {
    CRect common;
    if (common.IntersectRect(&m_aStems[i].m_rcStem, &r)) return true;
  }
  return false;
}

bool CLocStave::IsPartOfStem(const CRect& stick, const CRect& head) const {
  const int h = m_params.GetStaveHeight();
  CRect wide = stick;
  wide.InflateRect(h / 16, 0);
  // Relies on right-to-left order: once a stick starts more than a quarter of the stave height
  // left of the widened one, the rest do too. With height 80 the widening is 5 columns a side and
  // the stop lies 20 further left.
  for (int i = 0; i < m_nStems && m_aStems[i].m_rcStem.left >= wide.left - h / 4; ++i) {
    CRect a, b;
    if (a.IntersectRect(&m_aStems[i].m_rcStem, &wide) && b.IntersectRect(&m_aStems[i].m_rcNotes, &head)) return true;
  }
  return false;
}

bool CLocStave::IntersectsWithAnyStemsFullRect(const varnok::Rect& r) const {
  for (int i = 0; i < m_nStems; ++i) {
    CRect full;
    full.UnionRect(&m_aStems[i].m_rcNotes, &m_aStems[i].m_rcStem);
    if (ToRect(full).intersects(r)) return true;
  }
  return false;
}

const CLocNote* CLocStave::FindNoteForAccidental(const CPoint& pt) {
  PrepareAllStemsSortedVector();
  const int n = int(m_vSortedStems.size());
  int first = 0;
  while (first < n && m_vSortedStems[first]->m_rcStem.left > pt.x) ++first;
  const int pitch = CLocStem::CalculatePitch(m_params, CRect(pt.x, pt.y, pt.x + 1, pt.y + 1));
  const int d = m_params.GetLineDistance();
  // Entries below first start right of the point, so counting down visits them from the nearest
  // outwards. With the point at 100 and a line distance of 20, notes starting beyond 160 end the
  // search.
  for (int i = first - 1; i >= 0; --i) {
    const CLocStem& s = *m_vSortedStems[i];
    if (s.m_rcNotes.left > pt.x + 3 * d) break;
    for (int k = 0; k < s.GetNoteCount(); ++k)
      if (s.GetLocNote(k).m_step == pitch) return &s.GetLocNote(k);
  }
  return nullptr;
}

bool CLocStave::IsFermata(CRect& r) {
  for (int i = 0; i < m_nStems; ++i)
    if (m_aStems[i].IsFermata(r)) return true;
  return false;
}

const CRecogPage* CLocStave::GetRecogPage() const {
  // The page, its owner, the creator and the recognised page are each checked, and a null in the
  // chain becomes -1 in GetSystemNo and GetNumberInSystem.
  const CRecogRoutines* owner = m_pLocPage ? m_pLocPage->GetOwner() : nullptr;
  const CLocScoreCreator* creator = owner ? owner->m_pCreator : nullptr;
  return creator ? creator->GetRecogPage() : nullptr;
}

int CLocStave::GetSystemNo() const {
  const CRecogPage* page = GetRecogPage();
  return page ? page->GetSystemNo(m_nStave) : -1;
}

int CLocStave::GetNumberInSystem() const {
  const CRecogPage* page = GetRecogPage();
  const CRecogStaff* staff = page ? page->GetStaffNo(m_nStave) : nullptr;
  return staff ? staff->NumberInSystem() : -1;
}

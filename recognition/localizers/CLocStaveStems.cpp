// The stave's stems from its sticks: storage in right-to-left order, the
// stems added from outside, the scan for filled noteheads and the queries
// other recognisers ask of the stems.
#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocExc.h"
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
  if (level >= 0 && level <= halves) {
    const int i = level / 2;
    return level % 2 == 0 ? cut.y[i] : (cut.y[i] + cut.y[i + 1]) / 2;
  }
  if (level < 0) return cut.y[0] - (-level * gap2 / halves + 1) / 2;
  return cut.y[n - 1] + ((level - halves) * gap2 / halves + 1) / 2;
}

bool Before(const CLocStem& a, const CLocStem& b) { return a.m_stem.left > b.m_stem.left; }
}  // namespace

CLocStem& CLocStave::GetEmptyLocStem() {
  if (m_stemCount >= kMaxStems - 1) throw CLocExc_NoEmptyStem();
  CLocStem& s = m_stems[m_stemCount++];
  s.Clear();
  s.SetLocPage(m_page);
  return s;
}

void CLocStave::EmptyLocStem() {
  if (m_stemCount <= 0) throw CLocExc_NoTakenStem();
  m_stems[--m_stemCount].Clear();
}

int CLocStave::OpenSortedSlot(int x) {
  int i = m_stemCount - 1;
  while (i > 0 && m_stems[i - 1].m_stem.left < x) {
    m_stems[i] = m_stems[i - 1];
    --i;
  }
  return i;
}

int CLocStave::InsertStem(const CRect& stick) {
  if (m_stemCount >= kMaxStems) throw CLocExc_BadNumStem(m_stemCount);
  ++m_stemCount;
  const int at = OpenSortedSlot(stick.left);
  CLocStem& s = m_stems[at];
  s.Clear();
  s.SetLocPage(m_page);
  s.m_stem = s.m_area = stick;
  return at;
}

void CLocStave::InsertStemAsDuplication(CLocStem& stem) {
  if (m_stemCount >= kMaxStems - 1) return;
  stem.m_duplicate = true;
  ++m_stemCount;
  const int at = OpenSortedSlot(stem.m_stem.left);
  m_stems[at] = stem;
  m_stems[at].SetLocPage(m_page);
}

void CLocStave::InsertExternalStem(const CLocStem& stem) {
  m_externalStems.push_back(stem);
  std::inplace_merge(m_externalStems.begin(), m_externalStems.end() - 1, m_externalStems.end(), Before);
}

void CLocStave::PrepareAllStemsSortedVector() {
  if (m_sortedStems.size() == size_t(m_stemCount) + m_externalStems.size()) return;
  m_sortedStems.clear();
  for (int i = 0; i < m_stemCount; ++i) m_sortedStems.push_back(&m_stems[i]);
  for (const CLocStem& s : m_externalStems) m_sortedStems.push_back(&s);
  std::inplace_merge(m_sortedStems.begin(), m_sortedStems.begin() + m_stemCount, m_sortedStems.end(),
                     [](const CLocStem* a, const CLocStem* b) { return Before(*a, *b); });
}

int CLocStave::GetNAllStems() {
  PrepareAllStemsSortedVector();
  return int(m_sortedStems.size());
}

const CLocStem* CLocStave::GetSortedStemAll(int i) {
  PrepareAllStemsSortedVector();
  return i >= 0 && i < int(m_sortedStems.size()) ? m_sortedStems[i] : nullptr;
}

CLocStem* CLocStave::GetLocStem(const CRect& r) {
  for (int i = 0; i < m_stemCount; ++i) {
    CRect common;
    if (common.IntersectRect(&m_stems[i].m_area, &r)) return &m_stems[i];
  }
  return nullptr;
}

bool CLocStave::AreLocStemsSorted() const {
  for (int i = 0; i + 1 < m_stemCount; ++i)
    if (m_stems[i].m_stem.left < m_stems[i + 1].m_stem.left) return false;
  return true;
}

void CLocStave::StoreStems(int16_t* (*traces)[11], const CLocStick& thin, const CLocStick& thick) {
  if (!m_params.IsSet()) throw CLocExc_BadStaveParams();
  const int entries = m_page ? std::max(m_page->GetWidth(), m_page->GetHeight()) : 0;
  m_params.SetTrBufs(traces, entries);
  for (int i = 0; i < thick.GetCount(); ++i) {
    const QZRECT& q = thick.GetStick(i);
    const varnok::Rect r(q.left, q.top, q.right - q.left, q.bottom - q.top);
    if (r.width >= 1 && r.height >= 1 && m_thickStickCount < kMaxStems) m_thickSticks[m_thickStickCount++] = r;
  }
  for (int i = 0; i < thin.GetCount(); ++i) {
    const QZRECT& q = thin.GetStick(i);
    if (IsQZRectEmpty(&q)) continue;
    CLocStem& s = GetEmptyLocStem();
    s.m_stem = s.m_area = CRect(q.left, q.top, q.right, q.bottom);
  }
  // Thick sticks that no stem covers become stems when the stem-middle
  // network sees the middle of a stem in them.
  std::vector<varnok::Rect> extra;
  RetrieveNotThinSticks(extra);
  const varnok::Varnok* net = m_page && m_page->NetworkUseOn(CLocPage::kStemMiddles) ? m_page->GetVarnok() : nullptr;
  const int side = 3 * m_params.GetLineDistance();
  for (const varnok::Rect& r : extra) {
    if (!net) break;
    const varnok::Point m = r.middlePoint();
    const varnok::SymbolData answer = net->recognizeStemMiddle(varnok::Rect::createFromMiddlePoint(m.x, m.y, side, side));
    if (answer.type == varnok::StemMiddle) InsertStem(ToCRect(r));
  }
  RecognizeFirstBeams(false);
}

int CLocStave::StoreStem(const CRect& r) {
  if (!m_params.IsSet()) throw CLocExc_BadStaveParams();
  GetEmptyLocStem();
  const int at = OpenSortedSlot(r.left);
  CLocStem& s = m_stems[at];
  s.Clear();
  s.SetLocPage(m_page);
  s.m_stem = s.m_area = r;
  s.RecognizeFirstBeams(m_params, false);
  return at;
}

void CLocStave::RecognizeFirstBeams(bool useRecognizer) {
  for (int i = 0; i < m_stemCount; ++i) {
    try {
      m_stems[i].RecognizeFirstBeams(m_params, useRecognizer);
    } catch (const CLocExc&) {
    }
  }
}

void CLocStave::RecognizeStems() {
  for (int i = 0; i < m_stemCount; ++i) m_stems[i].FindNetNotesTries(m_params);
  for (int i = 0; i < m_stemCount; ++i) {
    try {
      m_stems[i].Recognize(m_params);
    } catch (const CLocExc&) {
    }
  }
}

void CLocStave::RetrieveNotThinSticks(std::vector<varnok::Rect>& out) const {
  for (int k = 0; k < m_thickStickCount; ++k) {
    const varnok::Rect& t = m_thickSticks[k];
    bool covered = false;
    for (int i = 0; i < m_stemCount && !covered; ++i) covered = OverlapPerMille(ToRect(m_stems[i].m_stem), t) >= 500;
    if (!covered) out.push_back(t);
  }
}

void CLocStave::ReplaceStemsWithThickSticks() {
  m_stemCount = 0;
  for (CLocStem& s : m_stems) s.Clear();
  for (int k = 0; k < m_thickStickCount; ++k) {
    const CRect r = ToCRect(m_thickSticks[k]);
    if (r.IsRectEmpty()) continue;
    CLocStem& s = GetEmptyLocStem();
    s.m_stem = s.m_area = r;
  }
}

void CLocStave::StoreSticksWidth() {
  if (m_stemCount == 0) return;
  std::vector<int> widths;
  for (int i = 0; i < m_stemCount; ++i) widths.push_back(m_stems[i].m_stem.Width());
  std::sort(widths.begin(), widths.end());
  m_params.SetStickWidth(widths[widths.size() / 2]);
}

bool CLocStave::IsPotencialNoteheadArea(int x, int y) const {
  const CRLE* rle = m_page ? m_page->GetRLE() : nullptr;
  const int d = m_params.GetLineDistance();
  if (!rle || x < 0 || x >= m_page->GetWidth()) return false;
  int16_t s = int16_t(y), e = 0;
  if (rle->GetYSectionForPoint(x, &s, &e) != 0) return false;
  const int length = e - s;
  return int(d * 0.5) <= length && length <= 10 * d;
}

void CLocStave::RecognizeNoteheads() {
  const StaveDescr* descr = m_params.GetStaveDescr();
  if (!descr || !m_page) return;
  const int cuts = std::clamp<int>(descr->w[StaveDescr::kCutCount], 0, kMaxCuts);
  const int n = descr->cut[0].lineCount;
  const int d = m_params.GetLineDistance();
  if (n < 1 || cuts < 2 || d <= 0) return;
  const int span = 2 * n - 2;
  for (int level = -span; level <= 2 * span - 1; ++level) {
    for (int k = 0; k + 1 < cuts; ++k) {
      const StaveVCut& a = descr->cut[k];
      const StaveVCut& b = descr->cut[k + 1];
      const int ya = LevelY(a, level), yb = LevelY(b, level);
      for (int x = a.x; x <= b.x - 2; ++x) {
        const int y = ya + (yb - ya) * (x - a.x + 1) / (b.x - a.x + 1);
        if (!IsPotencialNoteheadArea(x, y)) continue;
        CSize size;
        CLocStem::CalculateNoteHeadSize(m_params, a, size);
        const int w = size.cx;
        const CRect trial(x - (w + 1) / 2, y - d / 2 + 1, x + (w + 1) / 2, y + d / 2 - 1);
        CLocNote note(m_page);
        if (note.Recognize(1, 0, trial, m_params) != 1 || !note.m_solid) continue;
        const varnok::Rect head = ToRect(note.m_notehead);
        if (!m_noteheads.empty()) {
          varnok::Rect& last = m_noteheads.back();
          if (last.y == head.y && last.bottom() == head.bottom() && OverlapPerMille(last, head) > 700) {
            last = last + head;
            continue;
          }
        }
        m_noteheads.push_back(head);
      }
    }
  }
  std::sort(m_noteheads.begin(), m_noteheads.end(), varnok::Rect::ComparatorXY());
  AdjustOverlappingNoteheads();
}

void CLocStave::AdjustOverlappingNoteheads() {
  std::vector<varnok::Rect> resolved;
  for (size_t i = 0; i < m_noteheads.size();) {
    varnok::Rect cur = m_noteheads[i];
    size_t members = 1;
    for (size_t j = i + 1; j < m_noteheads.size() && m_noteheads[j].x <= cur.right();) {
      if (m_noteheads[j].intersects(cur)) {
        cur = cur + m_noteheads[j];
        ++members;
        m_noteheads.erase(m_noteheads.begin() + long(j));
        j = i + 1;
      } else {
        ++j;
      }
    }
    if (members > 1) {
      m_noteheads.erase(m_noteheads.begin() + long(i));
      ResolveOverlappingNoteheads(cur, resolved);
    } else {
      ++i;
    }
  }
  m_noteheads.insert(m_noteheads.end(), resolved.begin(), resolved.end());
  std::sort(m_noteheads.begin(), m_noteheads.end(), varnok::Rect::ComparatorXY());
}

void CLocStave::ResolveOverlappingNoteheads(const varnok::Rect& r, std::vector<varnok::Rect>& out) {
  // Sticks are right and bottom exclusive: three columns at the edge.
  auto resolveAt = [&](int x) {
    CLocStem stem(m_page, true);
    stem.m_stem = stem.m_area = CRect(x, r.y, x + 3, r.y + r.height);
    try {
      stem.RecognizeQuick(m_params);
    } catch (const CLocExc&) {
    }
    for (int k = 0; k < stem.GetNoteCount(); ++k) out.push_back(ToRect(stem.GetLocNote(k).m_notehead));
  };
  resolveAt(r.x);
  if (long(r.width) * 1000 > long(m_params.GetLineDistance()) * 1750) resolveAt(r.x + r.width - 3);
}

int CLocStave::JoinBrokenStemsWithNoteheads(int) const { return int(m_noteheads.size()); }

bool CLocStave::Contains(const CRect& r, int margin) const {
  int top, bottom;
  if (!BandAt((r.left + r.right) / 2, top, bottom)) return false;
  return top - margin <= r.top && r.bottom <= bottom + margin;
}

bool CLocStave::UsedVertStick(const CRect& r) const {
  for (int i = 0; i < m_stemCount; ++i) {
    CRect common;
    if (common.IntersectRect(&m_stems[i].m_stem, &r)) return true;
  }
  return false;
}

bool CLocStave::IsPartOfStem(const CRect& stick, const CRect& head) const {
  const int h = m_params.GetStaveHeight();
  CRect wide = stick;
  wide.InflateRect(h / 16, 0);
  for (int i = 0; i < m_stemCount && m_stems[i].m_stem.left >= wide.left - h / 4; ++i) {
    CRect a, b;
    if (a.IntersectRect(&m_stems[i].m_stem, &wide) && b.IntersectRect(&m_stems[i].m_notesRect, &head)) return true;
  }
  return false;
}

bool CLocStave::IntersectsWithAnyStemsFullRect(const varnok::Rect& r) const {
  for (int i = 0; i < m_stemCount; ++i) {
    CRect full;
    full.UnionRect(&m_stems[i].m_notesRect, &m_stems[i].m_stem);
    if (ToRect(full).intersects(r)) return true;
  }
  return false;
}

const CLocNote* CLocStave::FindNoteForAccidental(const CPoint& pt) {
  PrepareAllStemsSortedVector();
  const int n = int(m_sortedStems.size());
  int first = 0;
  while (first < n && m_sortedStems[first]->m_stem.left > pt.x) ++first;
  const int pitch = CLocStem::CalculatePitch(m_params, CRect(pt.x, pt.y, pt.x + 1, pt.y + 1));
  const int d = m_params.GetLineDistance();
  for (int i = first - 1; i >= 0; --i) {
    const CLocStem& s = *m_sortedStems[i];
    if (s.m_notesRect.left > pt.x + 3 * d) break;
    for (int k = 0; k < s.GetNoteCount(); ++k)
      if (s.GetLocNote(k).m_step == pitch) return &s.GetLocNote(k);
  }
  return nullptr;
}

/*
 * Carries one measure's share of a beam from layout to screen. The beam first calls
 * CorrectStemsHeights, which puts the stems on the line between the two end heights and stores
 * their x, then CalculateDrawingData, which turns note values into beam counts per side; Draw
 * works from that stored result. The shared state is m_DrawingData, with n + 2 entries for n
 * stems: 1 to n are the piece's own, 0 and n + 1 the neighbours in other measures.
 */
#include "score-model/elements/CBeamChunk.h"

#include <algorithm>
#include <cmath>

#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/structure/CMeasure.h"
#include "services/CGProperties.h"

namespace {

// The application preference that draws beams on tablature staves.
const UINT kPrefDrawOnTablature = 72;
// The vertical extent of a piece's hit rectangle.
const int kRectTop = 0x800c00;
const int kRectBottom = 0x800e00;
const ESMoveType kMoveVertical = static_cast<ESMoveType>(1);
const unsigned long kPointFlag = 1;

// The number of beams a note value carries: an eighth 1, a sixteenth 2.
int BeamCount(const CDurationChunk* stem) { return static_cast<int>(stem->GetDuration()) - 4; }

}  // namespace

// m_nSize decides which array Entries() reads, so just that one is filled. Inline entries past
// count keep old values, out of reach of size().
void CBeamDrawingData::AssignFresh(size_t count) {
  m_nSize = count;
  if (count <= kInline) {
    std::fill_n(m_Inline, count, CBeamStemData());
    m_Heap.clear();
  } else {
    m_Heap.assign(count, CBeamStemData());
  }
}

void CBeamPieceStems::reserve(size_t count) {
  if (count > kInline) m_Heap.reserve(count);
}

void CBeamPieceStems::push_back(CDurationChunk* stem) {
  if (m_nSize < kInline) {
    m_Inline[m_nSize] = stem;
  } else {
    // The third stem takes the first two along: with a and b inline the heap becomes a, b, then c,
    // and from size 3 on Stems() reads the heap alone.
    if (m_nSize == kInline) m_Heap.assign(m_Inline, m_Inline + kInline);
    m_Heap.push_back(stem);
  }
  ++m_nSize;
}

void CBeamPieceStems::erase(CDurationChunk* const* at) {
  // The position points into the storage itself, so it becomes an index before anything moves.
  const size_t i = static_cast<size_t>(at - begin());
  if (m_nSize <= kInline) {
    std::copy(m_Inline + i + 1, m_Inline + m_nSize, m_Inline + i);
  } else {
    m_Heap.erase(m_Heap.begin() + static_cast<std::ptrdiff_t>(i));
    // Back to two: they move into the piece, where the count says they are.
    if (m_nSize - 1 == kInline) {
      std::copy(m_Heap.begin(), m_Heap.end(), m_Inline);
      m_Heap.clear();
    }
  }
  --m_nSize;
}

void CBeamPieceStems::clear() {
  m_Heap.clear();
  m_nSize = 0;
}

CBeamChunk::CBeamChunk(unsigned int id, CBeamChunkData* beam)
    : CLongChunk(id, CBeamChunkData::kPieceType), m_pBeam(beam) {}

CBeamChunk::~CBeamChunk() {
  UnassociateAllStems();
  // A null beam means ForgetBeam or ReleaseForDisposal has cut the link, so a beam deleting its
  // own pieces is not called back.
  if (m_pBeam != nullptr) m_pBeam->RemoveMeasureAssociation(this);
}

void CBeamChunk::ReleaseForDisposal() {
  m_Stems.clear();
  m_pBeam = nullptr;
  SetMeasureDirect(nullptr);
}

unsigned int CBeamChunk::GetImportantID() const { return m_pBeam != nullptr ? m_pBeam->GetID() : GetID(); }

CLongChunkData* CBeamChunk::GetLongChunkData() const { return m_pBeam; }

CLongChunkData* CBeamChunk::GetData() const { return m_pBeam; }

bool CBeamChunk::IsFirst() const { return m_pBeam != nullptr && m_pBeam->IsFirst(this); }

bool CBeamChunk::IsLast() const { return m_pBeam != nullptr && m_pBeam->IsLast(this); }

bool CBeamChunk::IsTabulatureBeam() const { return m_pBeam != nullptr && m_pBeam->IsTabulatureBeam(); }

bool CBeamChunk::Remove(CScoreOperator* op, CStaffRect* rect) {
  return m_pBeam != nullptr && m_pBeam->Remove(op, rect);
}

// Stems.

CDurationChunk* CBeamChunk::GetFirstStem() const { return m_Stems.empty() ? nullptr : m_Stems.front(); }

CDurationChunk* CBeamChunk::GetLastStem() const { return m_Stems.empty() ? nullptr : m_Stems.back(); }

void CBeamChunk::AssociateStem(CDurationChunk* stem) {
  if (stem == nullptr) return;
  // The back link is set even for a stem already listed; the search just keeps the list free of
  // duplicates.
  stem->SetBeamChunk(this);
  if (std::find(m_Stems.begin(), m_Stems.end(), stem) == m_Stems.end()) m_Stems.push_back(stem);
}

void CBeamChunk::AssociateNewStem(CDurationChunk* stem) {
  stem->SetBeamChunk(this);
  m_Stems.push_back(stem);
}

void CBeamChunk::UnassociateStem(CDurationChunk* stem) {
  auto it = std::find(m_Stems.begin(), m_Stems.end(), stem);
  if (it == m_Stems.end()) return;
  // A stem that has since joined another piece keeps its newer link.
  if (stem->GetBeamChunk() == this) stem->SetBeamChunk(nullptr);
  m_Stems.erase(it);
}

void CBeamChunk::UnassociateAllStems() {
  for (CDurationChunk* stem : m_Stems)
    if (stem->GetBeamChunk() == this) stem->SetBeamChunk(nullptr);
  m_Stems.clear();
}

// Layout.

bool CBeamChunk::CorrectStemsHeights(KnownXs* known) {
  if (m_Stems.empty() || m_pBeam == nullptr) return false;
  const double left = m_pBeam->GetLeftPitchEx();
  const double right = m_pBeam->GetRightPitchEx();
  // At least 1, so that neither the -1 of a beam not yet laid out nor a zero length reaches the
  // division below.
  const double total = std::max(m_pBeam->GetTotalLength(), 1);
  // The first stem's x is read once: no stem has moved before its round.
  CDurationChunk* first = m_Stems.front();
  // At zero, distances count from the first stem's x. In a later piece they count from the
  // measure, so x0 is 0 and the length before the piece is added instead.
  const int before = GetLengthBefore();
  const int x0 = before != 0                                  ? 0
                 : known != nullptr && first == known->first ? known->firstX
                                                              : first->GetCurrentPos(-1);
  // The drawing data, made afresh, keeps each stem's x as read here: the
  // drawing reads the same x again unless a stem's heads moved (a beam
  // asks every stem's x some five times).
  m_DrawingData.AssignFresh(m_Stems.size() + 2);
  bool kept = true;
  size_t i = 1;
  for (CDurationChunk* stem : m_Stems) {
    CBeamStemData& data = m_DrawingData[i++];
    if (stem->GetType() != CDurationChunk::kStemType) {
      // This entry's x stays 0, so the answer must be false: CalculateDrawingData then reads every
      // stem's x itself.
      kept = false;
      continue;
    }
    const int x = stem == first && before == 0                    ? x0
                  : known != nullptr && stem == known->last ? known->lastX
                                                            : stem->GetCurrentPos(-1);
    data.x = x;
    // With left 2560, right 2816, total 200, x0 30 and before 0, a stem at x 80 lies 50 along: 50
    // * 256 / 200 = 64, so its end goes to 2624.
    const double along = x - x0 + before;
    if (stem->SetBeamPos(static_cast<int>(std::trunc(along * (right - left) / total)) + static_cast<int>(left))) {
      kept = false;
      if (known != nullptr) known->last = nullptr;
    }
  }
  return kept;
}

void CBeamChunk::CalculateDrawingData(CDurationChunk* prev, CDurationChunk* next, bool xsKept) {
  const int n = static_cast<int>(m_Stems.size());
  // With `xsKept` CorrectStemsHeights has just made the data afresh and
  // written only the stems' x into it: every other field, and the x of the
  // neighbours at both ends, is still the zero a fresh entry holds.
  const bool kept = xsKept && m_DrawingData.size() == static_cast<size_t>(n) + 2;
  if (!kept) m_DrawingData.AssignFresh(static_cast<size_t>(n) + 2);
  CBeamDrawingData& e = m_DrawingData;
  if (prev != nullptr) e[0].right = e[0].count = BeamCount(prev);
  if (next != nullptr) {
    e[n + 1].left = e[n + 1].count = BeamCount(next);
    e[n + 1].x = GetEndX() - GetBeginX();
  }
  int i = 1;
  for (CDurationChunk* stem : m_Stems) {
    e[i].count = BeamCount(stem);
    if (!kept) e[i].x = stem->GetCurrentPos(-1);
    e[i].leftPointing = stem->GetHookSide() == 0;
    ++i;
  }
  // Neighbours share as many beams as the one with fewer has: counts 1, 2, 1 give the middle stem
  // left 1 and right 1.
  for (i = 1; i <= n; ++i) {
    e[i].left = std::min(e[i - 1].count, e[i].count);
    e[i].right = std::min(e[i].count, e[i + 1].count);
  }
  // A stem with more beams than it shares on either side shows the surplus on one side: left at
  // the end of the beam, right at its beginning, elsewhere by its hook side. Counts 1, 2 give the
  // second stem left 2; counts 2, 1 give the first stem right 2.
  for (i = 1; i <= n; ++i) {
    if (e[i].count <= e[i].left || e[i].count <= e[i].right) continue;
    if (i == n && next == nullptr)
      e[i].left = e[i].count;
    else if (i == 1 && e[0].right == 0)
      e[i].right = e[i].count;
    else if (e[i].leftPointing)
      e[i].left = e[i].count;
    else
      e[i].right = e[i].count;
  }
}

// Drawing.

void CBeamChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  if (dc == nullptr || rect == nullptr || m_pBeam == nullptr || GetMeasure() == nullptr) return;
  // The data is empty until the first layout; after it, even a piece without stems has its two
  // neighbour entries.
  if (m_DrawingData.size() < 2) return;
  const CRect& r = rect->GetRect();
  CMeasure* measure = GetMeasure();
  // origin is where the whole beam begins, so the slope runs on across measures; m turns an x in
  // the measure into a drawing x.
  const int origin = r.left - GetLengthBefore();
  const int m = r.left - GetBeginX();
  const int edge = r.left != 0 ? r.left : measure->GetCurrentBeginZoneWidth();
  int stub = (measure->GetCurrentLineDistance() * 9) / 8;
  int height = m_pBeam->GetLeftPitchEx();
  int rise = m_pBeam->GetRightPitchEx() - m_pBeam->GetLeftPitchEx();
  const bool tablature = m_pBeam->IsTabulatureBeam();
  const bool inverted = m_pBeam->IsInverted();
  if (tablature) {
    // With the preference off, a tablature beam is drawn in one case only, and then as hidden.
    if (g_Properties->GetPropertyValue_int(kPrefDrawOnTablature) == 0) {
      if ((flags & DRAW_ON_STAFF) == 0 || dc->IsTablatureSpannerSuppressed()) return;
      flags |= DRAW_HIDDEN;
    }
    const int lines = measure->GetFavouriteMeasureParam(4);
    const int base = measure->GetFavouriteMeasureParam(5);
    height = inverted ? (base - 5) * 256 : (base + 3 + 2 * lines) * 256;
    rise = 0;
  }
  const bool small = m_pBeam->IsGrace() || tablature;
  if (small) stub /= 2;
  const int total = std::max(m_pBeam->GetTotalLength(), 1);
  auto run = [&](int count, int x1, int x2) {
    if (count > 0) dc->DrawBeam(count, total, rise, origin, x1, x2, height, inverted, small);
  };
  dc->SetDefaultColor(flags, m_pBeam->GetVoice(), 0);
  const CBeamDrawingData& e = m_DrawingData;
  const int n = static_cast<int>(e.size()) - 2;
  for (int i = 1; i < n; ++i) {
    // Beams both sides agree on span the gap; a surplus becomes a stub drawn with that side's full
    // count. Right 1 against left 2 gives one beam across and a stub of two ending at the second
    // stem.
    const int shared = std::min(e[i].right, e[i + 1].left);
    run(shared, m + e[i].x, m + e[i + 1].x);
    if (e[i].right > shared) run(e[i].right, m + e[i].x, m + e[i].x + stub);
    if (e[i + 1].left > shared) run(e[i + 1].left, m + e[i + 1].x - stub, m + e[i + 1].x);
  }
  if (n == 0) {
    // Without stems of its own the piece lets the beam pass through, from edge to edge.
    run(std::min(e[0].right, e[1].left), edge, r.right);
  } else {
    // Toward a neighbour in another measure the beam runs to the edge, where the adjoining piece
    // continues it. A missing neighbour's entry is zero, so nothing is shared and at most a stub
    // is drawn.
    run(std::min(e[0].right, e[1].left), edge, m + e[1].x);
    run(std::min(e[n].right, e[n + 1].left), m + e[n].x, r.right);
    if (e[n].right > e[n + 1].left) run(e[n].right, m + e[n].x, m + e[n].x + stub);
    if (e[0].right < e[1].left) run(e[1].left, m + e[1].x - stub, m + e[1].x);
  }
  dc->RestoreColor(1);
}

void CBeamChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int, std::list<int>& rects,
                                          unsigned long) {
  if (pool == nullptr) return;
  const int index = pool->GetNew();
  pool->GetAt(index)->Set(this, x + GetBeginX(), kRectTop, x + GetEndX(), kRectBottom, x + GetBeginX());
  rects.push_back(index);
}

void CBeamChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) {
  if (pool == nullptr || rect == nullptr || m_pBeam == nullptr || IsTabulatureBeam()) return;
  auto add = [&](int x, int y, int number) {
    const int index = pool->GetNew();
    CEditShapePoint* point = pool->GetAt(index);
    point->Set(x, y, kMoveVertical, this, number);
    point->SetFlags(kPointFlag);
    point->SetStaff(rect->GetStaff());
    points.push_back(index);
  };
  // The piece of a beam within one measure is both first and last and so gets both handles.
  if (IsFirst()) add(rect->GetRect().left, m_pBeam->GetLeftPitchEx(), BEAM_POINT_LEFT);
  if (IsLast()) add(rect->GetRect().right, m_pBeam->GetRightPitchEx(), BEAM_POINT_RIGHT);
}

void CBeamChunk::RealizeMoveTo(CEditShapePoint* point, int, int y, CScoreOperator* op) {
  if (point == nullptr || m_pBeam == nullptr) return;
  if (point->GetKind() == BEAM_POINT_LEFT)
    m_pBeam->SetLeftPitchEx(op, y);
  else if (point->GetKind() == BEAM_POINT_RIGHT)
    m_pBeam->SetRightPitchEx(op, y);
}

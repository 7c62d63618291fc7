// CQVFStaff: the graphic tempo and velocity controllers. The tempo curve is a
// staircase through the tempo marks and tempo words of the line, drawn over
// its first normal staff; the velocity bars stand in front of every chord or
// note. Values are packed staff positions in a band below the staff
// (GRCT_BAND_BOTTOM .. GRCT_BAND_TOP), x the staff's measure-area x.
#include <algorithm>
#include <iterator>
#include <vector>

#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CCrescendoChunkData.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"

namespace {

// The flag bits of a packed position the controllers ignore.
const int kPositionFlags = 0x2F000000;
// The velocity bar's band with the own-staff flag.
const int kVelocityTop = 0x087FF900;
// Numerically larger than kVelocityTop, because the hit test compares plain integers as top <= y
// <= bottom. Both ends carry the 0x08000000 flag, which kPositionFlags strips.
const int kVelocityBottom = 0x08800F00;
// An event holding exactly this value counts as having no velocity of its own, so a crescendo or
// hairpin may ramp it; other values override the ramp.
const int kDefaultVelocity = 85;

// One BPM is 33 position units. AddAccelerandoTempoRects converts back with (position -
// GRCT_BAND_BOTTOM) / 33 + 30, so the two agree only while GRCT_TEMPO_BASE equals GRCT_BAND_BOTTOM
// - 33 * 30. Change them together.
int tempoPosition(long bpm) { return static_cast<int>(33 * bpm + GRCT_TEMPO_BASE); }

// An event's time position without the grace offset: its first voice's.
unsigned int timeNoGrace(const CVerticalEventChunk* event) {
  // The lowest-numbered occupied voice wins; an event with no stem in any of the four voices falls
  // back to its own time position.
  for (int v = 0; v < 4; ++v)
    if (const CDurationChunk* chunk = event->GetStem(v)) return chunk->GetTimePosNoGrace();
  return event->GetTimePos();
}

// The measure of a stem: its vertical event's.
const CMeasure* measureOf(const CStemChunk* stem) {
  // A stem without an event yields null, so callers that compare measures treat such stems as
  // sharing one null measure.
  const CVerticalEventChunk* event = stem->GetVerticalEvent();
  return event != nullptr ? event->GetMeasure() : nullptr;
}

// Pairs an x with its time, as one end of the linear interpolations in MoveXByTime.
struct TimedX {
  int x;
  unsigned int time;
};

}  // namespace

// ---------------------------------------------------------------------------
// Tempo rectangles

void CQVFStaff::RemoveGrctControllersTempoRectangles() {
  // The indices are copied so the members can be reset before the pool is looked at; even without
  // a pool the staff ends up empty and marked unbuilt. Clearing m_nAccFirst and m_nAccLast lets
  // the next layout accept its first accelerando.
  const std::list<int> indices = m_TempoRects;
  m_TempoRects.clear();
  m_bTempoBuilt = false;
  m_nAccFirst = m_nAccLast = -1;
  if (m_pTempoPool == nullptr) return;
  for (int index : indices) {
    // The rectangle is detached from the staff before its slot goes back to the pool.
    if (CTempoControllerRect* rect = m_pTempoPool->GetAt(index)) rect->SetStaff(nullptr);
    m_pTempoPool->FreeRect(index);
  }
}

// Keeps m_TempoRects sorted by left edge, which the drawing relies on. A rectangle with an equal
// left goes in front of those already there, so at a shared x the earlier inserted one is drawn
// last and sets the tempo that carries on.
void CQVFStaff::InsertTempoRect(int index) {
  const int left = m_pTempoPool->GetAt(index)->GetRect().left;
  auto at = std::find_if(m_TempoRects.begin(), m_TempoRects.end(),
                         [&](int other) { return m_pTempoPool->GetAt(other)->GetRect().left >= left; });
  m_TempoRects.insert(at, index);
}

// Turns x on the other staff into a time within the bar, then that time into an x on this staff,
// by linear interpolation between neighbouring events both times. When either staff lacks the bar,
// or the other has no event on either side of x, x comes back unchanged.
int CQVFStaff::MoveXByTime(const CQVFStaff* other, const CMeasureChunk* chunk, int x) const {
  const CMeasure* measure = chunk->GetMeasure();
  const int otherIndex = other->FindMeasure(measure);
  if (otherIndex < 0) return x;
  // The events on the other staff around the mark, by their rectangles.
  const CQVFStaff* source = other;
  // Prefers the left edge of the laid-out rectangle and falls back to the chunk's x when the event
  // has no rectangle on that staff.
  auto eventX = [](const CQVFStaff* staff, CVerticalEventChunk* event) {
    const int index = const_cast<CQVFStaff*>(staff)->FindStaffRectForVerticalEvent(event);
    CStaffRect* rect = index >= 0 ? staff->GetRectPool()->GetAt(index) : nullptr;
    return rect != nullptr ? rect->GetRect().left : staff->GetChunkX(event);
  };
  bool hasLeft = false, hasRight = false;
  TimedX left{0, 0}, right{0, 0};
  for (CMeasureChunk* c = measure->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
       c = measure->GetNextChunk(c, CVerticalEventChunk::kType)) {
    auto* event = static_cast<CVerticalEventChunk*>(c);
    const int ex = eventX(source, event);
    if (ex < x && (!hasLeft || ex > left.x)) left = {ex, timeNoGrace(event)}, hasLeft = true;
    if (ex > x && (!hasRight || ex < right.x)) right = {ex, timeNoGrace(event)}, hasRight = true;
  }
  if (!hasLeft && !hasRight) return x;
  double time = 0;
  // With no event to the left, time stays 0, so a mark standing before the first event maps to the
  // start of the bar.
  if (hasLeft) {
    if (!hasRight) {
      // Right of the last event, the bar's right edge at the system's full time serves as the
      // second point.
      right.x = other->GetMeasureX(otherIndex) + measure->GetCurrentWidth();
      right.time = measure->GetSystem() != nullptr ? measure->GetSystem()->GetFullTime() : 0;
    }
    // With events at x 100, time 0 and x 200, time 960, a mark at 150 gets time 480. The casts to
    // double keep the unsigned times from wrapping in the subtraction.
    time = right.x == left.x ? left.time
                             : left.time + (static_cast<double>(x) - left.x) / (right.x - left.x) *
                                               (static_cast<double>(right.time) - left.time);
  }
  // The same time on this staff, between its events in the same bar.
  int mine = -1;
  // The bars of two staffs are matched through their shared CSystem, since each staff has its own
  // CMeasure.
  for (int i = 0; i < GetNumMeasures(); ++i)
    if (m_Measures[static_cast<size_t>(i)]->GetSystem() == measure->GetSystem()) mine = i;
  if (mine < 0 || FindFirstVeInStaff() == nullptr) return x;
  const CMeasure* own = m_Measures[static_cast<size_t>(mine)];
  const unsigned int t = static_cast<unsigned int>(time);
  // The bar's own edges, at time 0 and at its full length, stand in for a side that has no event.
  TimedX l{GetMeasureX(mine), 0}, r{GetMeasureX(mine) + own->GetCurrentWidth(), own->GetTimeLength()};
  bool foundL = false, foundR = false;
  for (CMeasureChunk* c = own->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
       c = own->GetNextChunk(c, CVerticalEventChunk::kType)) {
    auto* event = static_cast<CVerticalEventChunk*>(c);
    const unsigned int et = timeNoGrace(event);
    // An event at exactly t counts as the right bound, not the left. At t = 0 no left event can
    // exist, so the result is the bar's left edge.
    if (et < t && (!foundL || et > l.time)) l = {eventX(this, event), et}, foundL = true;
    if (et >= t && (!foundR || et < r.time)) r = {eventX(this, event), et}, foundR = true;
  }
  // Equal times would divide by zero, so they give the left point. With bounds at x 200, time 0
  // and x 300, time 960, t = 480 gives 250.
  const float fraction = r.time == l.time ? 0.0f : (static_cast<float>(t) - l.time) / (static_cast<float>(r.time) - l.time);
  return static_cast<int>(l.x + fraction * static_cast<float>(r.x - l.x));
}

// Lays out an accelerando as eleven steps from its first to its last event, plus one rectangle
// that restores the earlier tempo. Begin and end values are percentages of that earlier tempo.
void CQVFStaff::AddAccelerandoTempoRects(CQVFStaff* staff, CMeasureChunk* piece) {
  auto* data = dynamic_cast<CTempoChunkData*>(static_cast<CAccelerandoChunk*>(piece)->GetData());
  if (data == nullptr) return;
  CVerticalEventChunk* first = data->GetFirstVerticalEvent();
  CVerticalEventChunk* last = data->GetLastVerticalEvent();
  // A ramp needs two different events to run between.
  if (first == nullptr || first == last) return;
  // A span over several measures holds a piece in each: lay it out once.
  const int firstNumber = first->GetMeasure() != nullptr ? first->GetMeasure()->GetInternalNumber() : -1;
  const int lastNumber = last->GetMeasure() != nullptr ? last->GetMeasure()->GetInternalNumber() : -1;
  // Only a pair of different bar numbers counts as a repeat, because a single bar may hold several
  // separate accelerandos. The check looks at just the previous piece, so it relies on pieces of
  // one span arriving one after another.
  const bool seen = firstNumber == m_nAccFirst && lastNumber == m_nAccLast && firstNumber != lastNumber;
  m_nAccFirst = firstNumber;
  m_nAccLast = lastNumber;
  if (seen) return;
  const int xa = staff->GetChunkX(first), xb = staff->GetChunkX(last);
  const int lastRect = FindStaffRectForVerticalEvent(last);
  const int w = lastRect >= 0 ? m_pRectPool->GetAt(lastRect)->GetRect().Width() : 0;
  // The tempo in force before the accelerando: the rectangle just before
  // the first one at or right of its start.
  auto at = std::find_if(m_TempoRects.begin(), m_TempoRects.end(),
                         [&](int other) { return m_pTempoPool->GetAt(other)->GetRect().left >= xa; });
  // The dereference of std::prev is valid only because the begin() case is taken first; with
  // nothing to the left, the default tempo position is used.
  const int base = at == m_TempoRects.begin() ? GRCT_DEFAULT_TEMPO_POS
                                              : m_pTempoPool->GetAt(*std::prev(at))->GetRect().top;
  const int tempo = (base - GRCT_BAND_BOTTOM) / 33 + 30;
  auto clampTempo = [](double t) { return static_cast<int>(std::clamp(t, 30.0, 200.0)); };
  // With a tempo of 120 and values 100 and 150, start is 120 and end 180; dy is then 33 * 60 =
  // 1980 and each step rises by 198. Both ends are held to 30..200 BPM.
  const int start = clampTempo(data->GetBeginValue() / 100.0 * tempo);
  const int end = clampTempo(data->GetEndValue() / 100.0 * tempo);
  const int y0 = tempoPosition(start), dy = tempoPosition(end) - y0;
  // Inserting into a std::list leaves the iterator valid, so successive calls put their rectangles
  // before the same place, in the order they are added.
  auto add = [&](CChunk* chunk, int left, int y, int x) {
    const int index = m_pTempoPool->GetNew();
    m_pTempoPool->GetAt(index)->Set(chunk, left, y, left + 5, y, x);
    m_TempoRects.insert(at, index);
  };
  // dy / 10 is an integer division, so the last step can miss the end position by up to 9 units,
  // less than a third of a BPM: a dy of 33 climbs only 30.
  for (int i = 0; i <= 10; ++i) {
    const int x = static_cast<int>(xa + static_cast<float>(i) * static_cast<float>(xb - xa) / 10.0f);
    add(first, x, y0 + i * (dy / 10), x);
  }
  // After its last event the tempo returns to what it was before.
  add(last, xb + w, base, xb);
}

// Rebuilds from nothing, for all staffs of the line or for this one alone when it has no line.
// Without a pool m_bTempoBuilt stays false, and the next draw tries again.
void CQVFStaff::CalculateGrctControllersTempoRectangles() {
  RemoveGrctControllersTempoRectangles();
  if (m_pTempoPool == nullptr) return;
  std::vector<CQVFStaff*> staves;
  if (m_pLine != nullptr)
    for (int i = 0; i < m_pLine->GetNumOfStaffs(); ++i) staves.push_back(m_pLine->GetStaffOfNum(i));
  else
    staves.push_back(this);
  // Accelerandos go in during a pass of their own, before the marks, because
  // AddAccelerandoTempoRects reads its base tempo from the rectangles already in the list.
  for (CQVFStaff* staff : staves)
    for (CMeasureChunk* chunk = staff->GetNextChunk(nullptr, 0); chunk != nullptr;
         chunk = staff->GetNextChunk(chunk, 0))
      if (chunk->GetType() == CAccelerandoChunk::kType) AddAccelerandoTempoRects(staff, chunk);
  for (CQVFStaff* staff : staves) {
    for (CMeasureChunk* chunk = staff->GetNextChunk(nullptr, 0); chunk != nullptr;
         chunk = staff->GetNextChunk(chunk, 0)) {
      long bpm = 0;
      if (chunk->GetType() == CTempoMarkChunk::kType)
        bpm = static_cast<CTempoMarkChunk*>(chunk)->GetBPM();
      else if (chunk->GetType() == CTempoSymbolChunk::kType)
        bpm = static_cast<CTempoSymbolChunk*>(chunk)->GetBPM();
      else
        continue;
      int x = staff->GetChunkX(chunk);
      // An x from another staff belongs to that staff's spacing, so it is carried over by time;
      // marks on this staff keep theirs.
      if (staff != this) x = MoveXByTime(staff, chunk, x);
      const int y = tempoPosition(bpm);
      const int index = m_pTempoPool->GetNew();
      m_pTempoPool->GetAt(index)->Set(chunk, x, y, x + 5, y, x);
      InsertTempoRect(index);
    }
  }
  for (int index : m_TempoRects) m_pTempoPool->GetAt(index)->SetStaff(this);
  m_bTempoBuilt = true;
}

void CQVFStaff::DrawTempoControllers(CScoreDC* dc, QVFSystemReferences& records, CSystem* firstBar) {
  if (IsOssia()) return;
  if (!m_bTempoBuilt) CalculateGrctControllersTempoRectangles();
  int endX = 0;
  // The curve ends where the bars end, less the warning space in the records. There may be fewer
  // records than bars, and a bar without one loses nothing.
  for (size_t i = 0; i < m_Measures.size(); ++i)
    endX += m_Measures[i]->GetCurrentWidth() - (i < records.size() ? records[i].m_nWarningEnd : 0);
  int y = tempoPosition(firstBar != nullptr ? firstBar->GetBeginningTempo() : 120);
  int x = 0;
  dc->SetCurrentStaff(this);
  dc->SetupDrawingPositionForStaff();
  if (m_pTempoPool != nullptr) {
    // Each rectangle extends the old tempo to its left edge, then jumps to its own. This needs the
    // list in left-to-right order, or the horizontal lines would run backwards.
    for (int index : m_TempoRects) {
      const CRect& rect = m_pTempoPool->GetAt(index)->GetRect();
      dc->DrawHLineForGrctController(x, rect.left, y);
      dc->DrawVLineForGrctController(rect.left, y, rect.top);
      x = rect.left;
      y = rect.top;
    }
  }
  dc->DrawHLineForGrctController(x, endX, y);
}

// Deletes the tempo marks a drag from x1 to x2 passes over; tempo words and accelerandos stay.
// Returns whether anything was removed, and rebuilds the rectangles in that case, as they refer to
// the chunks.
bool CQVFStaff::UpdateTempoController(CScoreOperator* op, int x1, int, int x2) {
  bool removed = false;
  CMeasureChunk* chunk = GetNextChunk(nullptr, 0);
  while (chunk != nullptr) {
    // The successor is fetched first, since the walk can't continue from a chunk that has been
    // removed.
    CMeasureChunk* next = GetNextChunk(chunk, 0);
    if (chunk->GetType() == CTempoMarkChunk::kType) {
      const int x = GetChunkX(chunk);
      // The starting x is excluded and the far end included, in either direction: a drag from 100
      // to 200 removes a mark at 200 but not one at 100. With x1 == x2 nothing matches.
      const bool inside = x1 < x2 ? (x > x1 && x <= x2) : (x2 < x1 && x >= x2 && x < x1);
      if (inside) {
        chunk->Remove(op, nullptr);
        removed = true;
      }
    }
    chunk = next;
  }
  if (removed) CalculateGrctControllersTempoRectangles();
  return removed;
}

bool CQVFStaff::UpdateTempoControllerBehindPosX(CScoreOperator* op, int x, int, int bpm) {
  bool removed = false;
  CMeasureChunk* chunk = GetNextChunk(nullptr, 0);
  while (chunk != nullptr) {
    CMeasureChunk* next = GetNextChunk(chunk, 0);
    // Takes marks at x or further right, and only those whose BPM equals the given one exactly;
    // marks with another tempo survive.
    if (chunk->GetType() == CTempoMarkChunk::kType && GetChunkX(chunk) >= x &&
        static_cast<CTempoMarkChunk*>(chunk)->GetBPM() == bpm) {
      chunk->Remove(op, nullptr);
      removed = true;
    }
    chunk = next;
  }
  if (removed) CalculateGrctControllersTempoRectangles();
  return removed;
}

// ---------------------------------------------------------------------------
// Velocity rectangles

void CQVFStaff::RemoveGrctControllersPitchesRectangles() {
  const std::list<int> indices = m_VelocityRects;
  m_VelocityRects.clear();
  m_bVelocityBuilt = false;
  if (m_pVelocityPool == nullptr) return;
  for (int index : indices) {
    if (CVelocityControllerRect* rect = m_pVelocityPool->GetAt(index)) rect->SetStaff(nullptr);
    m_pVelocityPool->FreeRect(index);
  }
}

void CQVFStaff::CalculateGrctControllersPitchesRectangles() {
  RemoveGrctControllersPitchesRectangles();
  if (m_pVelocityPool == nullptr || m_pRectPool == nullptr) return;
  // Events without notes get no bar, and neither do other kinds of chunk.
  for (int index : m_ObjectRects) {
    CStaffRect* rect = m_pRectPool->GetAt(index);
    CChunk* chunk = rect != nullptr ? rect->GetChunk() : nullptr;
    if (chunk == nullptr || chunk->GetType() != CVerticalEventChunk::kType) continue;
    if (static_cast<CVerticalEventChunk*>(chunk)->GetNumberNotes() <= 0) continue;
    // Lies 4 left of the event. UpdateGrctControllerVerticalEvents adds 2 to it, which gives the x
    // where DrawVelocityControllers draws the bar, the event's left minus 2.
    const int left = rect->GetRect().left - 4;
    const int bar = m_pVelocityPool->GetNew();
    m_pVelocityPool->GetAt(bar)->Set(chunk, left, kVelocityTop, left, kVelocityBottom, left);
    m_VelocityRects.push_back(bar);
  }
  for (int index : m_VelocityRects) m_pVelocityPool->GetAt(index)->SetStaff(this);
  m_bVelocityBuilt = true;
}

// Stem times restart in each bar, so the end adds the full time of every bar entered after the
// first. Stems at 480 in one bar and 240 in the next, with a full time of 1920, give start 480 and
// end 2160. An empty list gives 0 and 0.
void CQVFStaff::CalculateStartEndTimes(const std::list<CStemChunk*>& stems, long& start, long& end) {
  start = end = 0;
  if (stems.empty()) return;
  start = stems.front()->GetTimePosNoGrace();
  end = stems.back()->GetTimePosNoGrace();
  if (measureOf(stems.back()) == measureOf(stems.front())) return;
  const CMeasure* current = measureOf(stems.front());
  for (const CStemChunk* stem : stems) {
    if (measureOf(stem) == current) continue;
    current = measureOf(stem);
    if (current != nullptr && current->GetSystem() != nullptr) end += current->GetSystem()->GetFullTime();
  }
}

void CQVFStaff::FillTableForDynamicChunks(const std::list<CStemChunk*>& stems, int beginVelocity, int endVelocity,
                                          std::map<int, int>& table) {
  if (beginVelocity == endVelocity || stems.empty()) return;
  long start = 0, end = 0;
  CalculateStartEndTimes(stems, start, end);
  long accumulator = 0;
  const CMeasure* current = measureOf(stems.front());
  for (CStemChunk* stem : stems) {
    // The accumulator must grow exactly as in CalculateStartEndTimes, so that the last stem lands
    // on the end time. It is updated before stems without a rectangle are skipped, or later bars
    // would fall short.
    if (measureOf(stem) != current) {
      current = measureOf(stem);
      if (current != nullptr && current->GetSystem() != nullptr) accumulator += current->GetSystem()->GetFullTime();
    }
    CVerticalEventChunk* event = stem->GetVerticalEvent();
    const int index = event != nullptr ? FindStaffRectForVerticalEvent(event) : -1;
    if (index < 0) continue;
    const long t = static_cast<long>(stem->GetTimePosNoGrace()) + accumulator - start;
    long ramp = beginVelocity;
    // A span of no duration would divide by zero; its events take the begin velocity.
    if (end - start > 0) {
      // From 60 to 100, a stem at 480 of 960 gets 480 * 40 / 960 = 20, hence 80. The step is
      // unsigned in effect, and the sign comes from the direction of the ramp.
      const long step = t * std::abs(endVelocity - beginVelocity) / (end - start);
      ramp = beginVelocity <= endVelocity ? beginVelocity + step : beginVelocity - step;
    }
    const int own = event->GetVelocity();
    // One velocity unit is 44 position units, the scale UpdateGrctControllerVerticalEvents divides
    // by.
    table[index] = GRCT_BAND_BOTTOM + 44 * static_cast<int>(own == kDefaultVelocity ? ramp : own);
  }
}

// Maps an index in m_pRectPool to the position of that event's velocity. Own velocities are
// entered first and the ramps afterwards, since a ramp has to overwrite what is already there.
std::map<int, int> CQVFStaff::GetVelocityTable() {
  std::map<int, int> table;
  if (m_pRectPool == nullptr) return table;
  for (int index : m_ObjectRects) {
    CStaffRect* rect = m_pRectPool->GetAt(index);
    CChunk* chunk = rect != nullptr ? rect->GetChunk() : nullptr;
    if (chunk == nullptr || chunk->GetType() != CVerticalEventChunk::kType) continue;
    auto* event = static_cast<CVerticalEventChunk*>(chunk);
    if (event->GetNumberNotes() > 0) table[index] = GRCT_BAND_BOTTOM + 44 * event->GetVelocity();
  }
  // Crescendo words and hairpins ramp the events they span.
  for (int index : m_ObjectRects) {
    CStaffRect* rect = m_pRectPool->GetAt(index);
    CChunk* chunk = rect != nullptr ? rect->GetChunk() : nullptr;
    if (chunk == nullptr) continue;
    const CDynamicsChunkData* data = nullptr;
    if (chunk->GetType() == CCrescendoChunk::kType)
      data = dynamic_cast<const CDynamicsChunkData*>(static_cast<CCrescendoChunk*>(chunk)->GetData());
    else if (chunk->GetType() == CHarpinChunk::kType)
      data = dynamic_cast<const CDynamicsChunkData*>(static_cast<CHarpinChunk*>(chunk)->GetLongChunkData());
    if (data != nullptr)
      FillTableForDynamicChunks(data->GetStemsList(), data->GetBeginVelocity(), data->GetEndVelocity(), table);
  }
  return table;
}

void CQVFStaff::DrawVelocityControllers(CScoreDC* dc) {
  if (IsOssia()) return;
  // These rectangles serve the hit test and the dragging; the drawing takes its heights from the
  // table, computed anew on each call, so a changed velocity shows without a rebuild.
  if (!m_bVelocityBuilt) CalculateGrctControllersPitchesRectangles();
  if (m_pRectPool == nullptr) return;
  const std::map<int, int> table = GetVelocityTable();
  dc->SetCurrentStaff(this);
  dc->SetupDrawingPositionForStaff();
  for (const auto& [index, position] : table)
    dc->DrawVLineForGrctController(m_pRectPool->GetAt(index)->GetRect().left - 2, position);
}

// Compares y as it comes, flags included, with the band stored in the rectangles, and returns the
// chunk of the first match or null.
CChunk* CQVFStaff::FindGrctVelocityControllerVerticalEvent(int x, int y) {
  if (m_pVelocityPool == nullptr) return nullptr;
  for (int index : m_VelocityRects) {
    CVelocityControllerRect* rect = m_pVelocityPool->GetAt(index);
    const CRect& r = rect->GetRect();
    if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom) return rect->GetChunk();
  }
  return nullptr;
}

// Sets the velocities of all bars between the two points to the straight line joining them, and
// returns whether any changed. Equal x values are refused, as the slope would divide by zero.
bool CQVFStaff::UpdateGrctControllerVerticalEvents(CScoreOperator* op, int x1, int y1, int x2, int y2) {
  if (x1 == x2 || m_pVelocityPool == nullptr) return false;
  y1 &= ~kPositionFlags;
  y2 &= ~kPositionFlags;
  // The points are swapped as pairs, so a leftward drag describes the same line.
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  bool changed = false;
  // Iterating over a copy keeps the loop valid even if m_VelocityRects changes while velocities
  // are being set.
  const std::list<int> indices = m_VelocityRects;
  for (int index : indices) {
    CVelocityControllerRect* rect = m_pVelocityPool->GetAt(index);
    const int c = rect->GetRect().left + 2;
    if (c < x1 || c > x2 || rect->GetChunk() == nullptr) continue;
    // From x 100, band bottom + 2200 to x 300, band bottom + 4400, a bar at 200 gets band bottom +
    // 3300, which is velocity 75. Clamping before the division keeps a drag outside the band from
    // giving a negative velocity.
    int y = static_cast<int>(y1 + static_cast<double>(y2 - y1) * (c - x1) / (x2 - x1));
    y = std::clamp(y, GRCT_BAND_BOTTOM, GRCT_BAND_TOP);
    const int velocity = (y - GRCT_BAND_BOTTOM) / 44;
    auto* event = static_cast<CVerticalEventChunk*>(rect->GetChunk());
    if (event->GetVelocity() != velocity) {
      event->SetVelocity(op, velocity);
      changed = true;
    }
  }
  return changed;
}

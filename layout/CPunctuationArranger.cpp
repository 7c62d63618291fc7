#include "layout/CPunctuationArranger.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"

namespace {

// A first try must leave at least a quarter of the scale to share out.
const int kLeastFreeOnFirstTry = 8192;
const double kWidening = 1.25;

// Chunks that spacing leaves where they are besides events and clefs: free
// texts and the ends of spanners, which follow the symbols they join.
bool KeepsItsPlace(unsigned long type) {
  static const unsigned long kKept[] = {
      MakeTypeCode("text"), MakeTypeCode("tup["), MakeTypeCode("tup]"), MakeTypeCode("slu["),
      MakeTypeCode("slu]"), MakeTypeCode("dyn["), MakeTypeCode("dyn]"), MakeTypeCode("cre["),
      MakeTypeCode("cre]"), MakeTypeCode("al8["), MakeTypeCode("al8]"), MakeTypeCode("tri["),
      MakeTypeCode("tri]"), MakeTypeCode("acc["), MakeTypeCode("acc]")};
  return type == CVerticalEventChunk::kType || type == CClefChunk::kType ||
         std::find(std::begin(kKept), std::end(kKept), type) != std::end(kKept);
}

bool IsEvent(const CMeasureChunk* chunk) { return chunk->GetType() == CVerticalEventChunk::kType; }

const CVerticalEventChunk* AsEvent(const CMeasureChunk* chunk) {
  return static_cast<const CVerticalEventChunk*>(chunk);
}

// An event's time without the shift that grace notes after the beat give it.
unsigned long EventTime(const CVerticalEventChunk* event) {
  return event->GetTimePos() - event->GetGraceOffset();
}

// size quarters of a notehead width nw in logical units, toward zero.
int Quarters(int size, int nw) { return size * nw / 4; }

// The most dots any voice of the event carries.
int DotsOf(const CVerticalEventChunk* event) {
  int dots = 0;
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice)
    if (const CDurationChunk* chunk = event->GetStem(voice)) dots = std::max(dots, chunk->GetNumDots());
  return dots;
}

// The room the event's lyric syllables take left and right of the event
// (logical units): each syllable stands centred under the notehead, a
// quarter notehead of white on either side, and a syllable followed by a
// hyphen keeps a notehead more on its right for the hyphen. nw: the
// notehead width in logical units; headWidth: the same in layout units.
void LyricRoom(const CVerticalEventChunk* event, int nw, int headWidth, int& left, int& right) {
  left = right = 0;
  if (headWidth <= 0) return;
  for (int verse = 0; verse < event->GetNumLyricLines(); ++verse) {
    const int width = event->GetLyricWidth(verse);
    if (width <= 0) continue;
    const int half = static_cast<int>(static_cast<long long>(width) * nw / headWidth / 2);
    left = std::max(left, half - nw / 2 + nw / 4);
    const int hyphen = event->GetLyric(verse).GetSeparator() == '-' ? nw : 0;
    right = std::max(right, half + nw / 2 + nw / 4 + hyphen);
  }
}

// The room the chord names standing over the event take left and right of
// it (logical units): a name drawn alone is centred on its x, which is the
// event's when it stands at the event's place (or nearest to it of the
// measure's events), with a quarter notehead of white on either side.
void ChordNameRoom(const CMeasure* measure, const CVerticalEventChunk* event, int nw, int headWidth, int& left,
                   int& right) {
  left = right = 0;
  if (headWidth <= 0) return;
  const CMeasureChunksStorageType& chunks = measure->GetChunks();
  for (const CMeasureChunk* chunk : chunks) {
    if (chunk->GetType() != CGuitarChordChunk::kType) continue;
    const int half = static_cast<const CGuitarChordChunk*>(chunk)->GetNameHalfWidth();
    if (half <= 0) continue;
    const CVerticalEventChunk* nearest = nullptr;
    for (const CMeasureChunk* other : chunks) {
      if (!IsEvent(other) || AsEvent(other)->IsGrace()) continue;
      if (nearest == nullptr || std::abs(other->GetLogicalPos() - chunk->GetLogicalPos()) <
                                    std::abs(nearest->GetLogicalPos() - chunk->GetLogicalPos()))
        nearest = AsEvent(other);
    }
    if (nearest != event) continue;
    const int room = static_cast<int>(static_cast<long long>(half) * nw / headWidth) + nw / 4;
    left = std::max(left, room);
    right = std::max(right, room);
  }
}

}  // namespace

CPunctuationArranger::CPunctuationArranger(CSystem* bar, CScoreOperator* op, bool allowWidening,
                                           int firstMeasure, int lastMeasure)
    : m_nFirstMeasure(unsigned(firstMeasure)),
      m_nLastMeasure(unsigned(lastMeasure)),
      m_bAllowWidening(allowWidening),
      m_nNeededWidth(0),
      m_pBar(bar),
      m_pOp(op) {
  const unsigned count = bar != nullptr ? unsigned(bar->GetNumOfMeasures()) : 0;
  // A bar without measures has no range to apply (its last index would
  // wrap round to the largest unsigned number).
  if (count == 0) {
    m_nFirstMeasure = 1;
    m_nLastMeasure = 0;
  } else {
    m_nLastMeasure = std::min(m_nLastMeasure, count - 1);
  }
}

CMeasure* CPunctuationArranger::Measure(int index) const {
  if (m_pBar == nullptr || index < 0 || index >= m_pBar->GetNumOfMeasures()) return nullptr;
  CMeasure* measure = m_pBar->GetMeasureRef(index);
  return measure != nullptr && !measure->IsOssia() ? measure : nullptr;
}

int CPunctuationArranger::StaffIndexOf(const CMeasure* measure) const {
  return m_pBar != nullptr ? m_pBar->FindMeasure(measure) : -1;
}

// ---------------------------------------------------------------------------
// Gathering

void CPunctuationArranger::GenerateTimeInfo() {
  m_timeSizes.clear();
  for (int i = 0; m_pBar != nullptr && i < m_pBar->GetNumOfMeasures(); ++i)
    if (CMeasure* measure = Measure(i)) GenerateTimeInfoForMeasure(measure);
}

void CPunctuationArranger::GenerateTimeInfoForMeasure(CMeasure* measure) {
  const int nw = measure->GetNoteheadWidthInLogicalUnits_Favourite();
  const int headWidth = measure->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE) * 9 / 8;
  m_nNoteheadWidth = std::max(m_nNoteheadWidth, nw);
  const int staff = StaffIndexOf(measure);
  const CMeasureChunksStorageType chunks = measure->GetChunks();
  for (CMeasureChunk* chunk : chunks) {
    if (!IsEvent(chunk) || AsEvent(chunk)->IsGrace()) continue;
    const CVerticalEventChunk* event = AsEvent(chunk);
    int left = Quarters(event->CalculateLeftSize(), nw);
    // The grace notes and clefs standing before the event need room too.
    for (CMeasureChunk* prev = measure->GetPrevChunk(chunk, 0); prev != nullptr;
         prev = measure->GetPrevChunk(prev, 0)) {
      if (IsEvent(prev)) {
        const CVerticalEventChunk* grace = AsEvent(prev);
        if (!grace->IsGrace()) break;
        left += Quarters(grace->CalculateLeftSize(), nw) + Quarters(grace->CalculateRightSize(), nw);
      } else if (prev->GetType() == CClefChunk::kType && prev->GetLogicalPos() != 0) {
        left += 3 * nw;
      }
    }
    int right = Quarters(event->CalculateRightSize(), nw);
    // Each dot takes half a notehead, after a quarter of white.
    if (const int dots = DotsOf(event); dots > 0) right += Quarters(1 + 2 * dots, nw);
    int lyricLeft = 0, lyricRight = 0;
    LyricRoom(event, nw, headWidth, lyricLeft, lyricRight);
    left = std::max(left, lyricLeft);
    right = std::max(right, lyricRight);
    int chordLeft = 0, chordRight = 0;
    ChordNameRoom(measure, event, nw, headWidth, chordLeft, chordRight);
    left = std::max(left, chordLeft);
    right = std::max(right, chordRight);
    const unsigned long time = EventTime(event);
    if (time == 0) left += 2 * nw;
    if (chunk == chunks.back()) right += nw;
    AddTimeInfo(time, left, right, staff, chunk->GetLogicalPos());
  }
}

void CPunctuationArranger::AddTimeInfo(unsigned long time, int left, int right, int staffIndex,
                                       int oldX) {
  for (CPATimeSize& entry : m_timeSizes) {
    if (entry.m_nTime != time) continue;
    entry.m_nLeftSize = std::max(entry.m_nLeftSize, left);
    entry.m_nRightSize = std::max(entry.m_nRightSize, right);
    if (staffIndex >= 0 && size_t(staffIndex) < entry.m_oldPositions.size() &&
        entry.m_oldPositions[size_t(staffIndex)] == kNoPosition)
      entry.m_oldPositions[size_t(staffIndex)] = oldX;
    return;
  }
  CPATimeSize entry{time, left, right, 0,
                    std::vector<int>(size_t(std::max(0, m_pBar->GetNumOfMeasures())), kNoPosition)};
  if (staffIndex >= 0 && size_t(staffIndex) < entry.m_oldPositions.size())
    entry.m_oldPositions[size_t(staffIndex)] = oldX;
  m_timeSizes.push_back(entry);
  m_timeSizes.sort([](const CPATimeSize& a, const CPATimeSize& b) { return a.m_nTime < b.m_nTime; });
}

// ---------------------------------------------------------------------------
// Positions

bool CPunctuationArranger::CalculatePositions() {
  int32_t total = 0;
  for (const CPATimeSize& entry : m_timeSizes) total += entry.m_nLeftSize + entry.m_nRightSize;
  unsigned long duration = m_pBar != nullptr ? m_pBar->GetFullTime() : 0;
  const CTimeSignatureChunk* signature = m_pBar != nullptr ? m_pBar->GetTimeSignature() : nullptr;
  if (m_pBar != nullptr && m_pBar->LockToTimeSignature() && signature != nullptr &&
      signature->GetTimeDuration() >= duration)
    duration = signature->GetTimeDuration();
  if (duration == 0) return false;
  const int32_t free = kScale - total;
  const double scale = double(free) / double(unsigned(duration));
  // Neighbouring events keep at least a notehead of white between their
  // symbols: on the first try the shortest step in time must get that much
  // of the shared room.
  m_nLackingWhite = 0;
  double white = 0.0;
  if (m_nNeededWidth == 0 && m_nNoteheadWidth > 0) {
    unsigned long shortest = duration, previousTime = 0;
    bool first = true;
    for (const CPATimeSize& entry : m_timeSizes) {
      if (!first && entry.m_nTime > previousTime) shortest = std::min(shortest, entry.m_nTime - previousTime);
      previousTime = entry.m_nTime;
      first = false;
    }
    if (!first && duration > previousTime) shortest = std::min(shortest, duration - previousTime);
    white = double(m_nNoteheadWidth) * double(duration) / double(std::max(shortest, 1ul));
  }
  m_bTooFull = free < 0 || (m_nNeededWidth == 0 && free < kLeastFreeOnFirstTry);
  if (m_bTooFull || free < white) {
    m_nNeededWidth = std::max(total, 1);
    m_nLackingWhite = int(std::min(std::ceil(white), double(kScale) * 1024));
    return false;
  }
  unsigned long previous = 0;
  double accumulator = 0.0;
  for (CPATimeSize& entry : m_timeSizes) {
    const double pos = double(entry.m_nTime - previous) * scale + accumulator + entry.m_nLeftSize;
    entry.m_nPosition = int(pos);
    previous = entry.m_nTime;
    accumulator = pos + entry.m_nRightSize;
  }
  return true;
}

int CPunctuationArranger::Punctuate() {
  GenerateTimeInfo();
  if (!CalculatePositions()) {
    if (m_nNeededWidth != 0 && m_bAllowWidening) {
      // The wider bar makes a notehead narrower on the logical scale, so the
      // sizes shrink when they are gathered again. A bar whose symbols fit
      // but whose events would stand too close grows by just the white it
      // lacks.
      // The sizes were taken on the favourite width: a laid-out bar's
      // current width (stretched or squeezed to its line) is not their scale.
      const double width = m_pBar->GetFavouriteWidth();
      double grown = (double(m_nNeededWidth) + m_nLackingWhite) / kScale * width;
      if (m_bTooFull) grown = std::max(grown, double(std::max(m_nNeededWidth, kScale)) / kScale * kWidening * width);
      m_pBar->Resize(m_pOp, int(std::min(std::ceil(grown), double(INT32_MAX / 2))));
    }
    // Without widening the second try runs on the same sizes and succeeds
    // whenever some room is left.
    GenerateTimeInfo();
    if (!CalculatePositions()) return 0;
  }
  Apply();
  return 1;
}

// ---------------------------------------------------------------------------
// Moving

bool CPunctuationArranger::MoveChunk(CMeasureChunk* chunk, int target, int& proposal) {
  if (chunk->GetLogicalPos() == target) return false;
  if (chunk->CanBeMovedTo(target, &proposal)) {
    chunk->MoveTo(m_pOp, target);
    return true;
  }
  if (chunk->GetLogicalPos() == proposal) return false;
  chunk->MoveTo(m_pOp, proposal);
  return true;
}

void CPunctuationArranger::Apply() {
  for (unsigned index = m_nFirstMeasure; index <= m_nLastMeasure; ++index) {
    CMeasure* measure = Measure(int(index));
    if (measure == nullptr) continue;
    bool moved = true;
    while (moved) {
      const bool events = ApplyInMeasureToVes(measure);
      const bool others = ApplyInMeasureToClefsGraces(measure);
      moved = events || others;
    }
    ApplyInMeasureToOthers(measure);
    ManageFullRestPos(measure);
  }
}

bool CPunctuationArranger::ApplyInMeasureToVes(CMeasure* measure) {
  // Every event's target is taken from its time before anything moves: a
  // move re-sorts the measure and recomputes its time positions, so an event
  // passing one that has not moved yet would otherwise swap their times.
  std::vector<std::pair<CMeasureChunk*, int>> targets;
  for (CMeasureChunk* chunk : measure->GetChunks()) {
    if (!IsEvent(chunk) || AsEvent(chunk)->IsGrace()) continue;
    const unsigned long time = EventTime(AsEvent(chunk));
    for (const CPATimeSize& entry : m_timeSizes) {
      if (entry.m_nTime != time) continue;
      targets.emplace_back(chunk, entry.m_nPosition);
      break;
    }
  }
  bool moved = false;
  int proposal = 0;
  for (const auto& [chunk, target] : targets) moved = MoveChunk(chunk, target, proposal) || moved;
  return moved;
}

bool CPunctuationArranger::ApplyInMeasureToClefsGraces(CMeasure* measure) {
  bool moved = false;
  const int staff = StaffIndexOf(measure);
  const CMeasureChunksStorageType chunks = measure->GetChunks();
  for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
    CMeasureChunk* chunk = *it;
    int target;
    if (IsEvent(chunk) && AsEvent(chunk)->IsGrace()) {
      target = CalculateNewPosForGrace(staff, static_cast<CVerticalEventChunk*>(chunk));
    } else if (chunk->GetType() == CClefChunk::kType) {
      target = CalculateNewPosForClef(staff, static_cast<CClefChunk*>(chunk));
    } else {
      continue;
    }
    int proposal = target;
    moved = MoveChunk(chunk, target, proposal) || moved;
  }
  return moved;
}

void CPunctuationArranger::ApplyInMeasureToOthers(CMeasure* measure) {
  const int staff = StaffIndexOf(measure);
  const CMeasureChunksStorageType chunks = measure->GetChunks();
  for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
    CMeasureChunk* chunk = *it;
    if (KeepsItsPlace(chunk->GetType())) continue;
    int target = CalculateNewPos(staff, chunk->GetLogicalPos());
    // A chord name over an event, or a dynamic mark under it, goes with it,
    // with the bar's first event too (which gives no proportion): the room
    // kept for a chord name holds, and a mark stays under its note.
    const bool chordName = chunk->GetType() == CGuitarChordChunk::kType;
    const bool dynamic = chunk->GetType() == CDynaSymbolChunk::kType;
    if (chordName || dynamic)
      for (const CPATimeSize& entry : m_timeSizes)
        if (staff >= 0 && size_t(staff) < entry.m_oldPositions.size() &&
            entry.m_oldPositions[size_t(staff)] == chunk->GetLogicalPos()) {
          target = entry.m_nPosition;
          // A mark stands where its event came to stand, which may be short
          // of the event's target.
          if (dynamic)
            for (CMeasureChunk* other : measure->GetChunks())
              if (IsEvent(other) && !AsEvent(other)->IsGrace() && EventTime(AsEvent(other)) == entry.m_nTime)
                target = other->GetLogicalPos();
        }
    int proposal = target;
    MoveChunk(chunk, target, proposal);
  }
}

void CPunctuationArranger::ManageFullRestPos(CMeasure* measure) {
  CDurationChunk* rest = measure->GetFullRest();
  CVerticalEventChunk* event = rest != nullptr ? rest->GetVerticalEvent() : nullptr;
  if (event != nullptr) event->MoveTo(m_pOp, kScale / 2);
}

// ---------------------------------------------------------------------------
// Targets

void CPunctuationArranger::GetPrevNextPos(int staffIndex, int x, int& prevOld, int& prevNew,
                                          int& nextOld, int& nextNew) {
  prevOld = prevNew = 0;
  nextOld = nextNew = kScale;
  for (const CPATimeSize& entry : m_timeSizes) {
    if (staffIndex < 0 || size_t(staffIndex) >= entry.m_oldPositions.size()) continue;
    const int old = entry.m_oldPositions[size_t(staffIndex)];
    if (old == kNoPosition) continue;
    if (old < x) {
      prevOld = old;
      prevNew = entry.m_nPosition;
    } else {
      nextOld = old;
      nextNew = entry.m_nPosition;
      break;
    }
  }
}

int CPunctuationArranger::CalculateNewPos(int staffIndex, int x) {
  int prevOld, prevNew, nextOld, nextNew;
  GetPrevNextPos(staffIndex, x, prevOld, prevNew, nextOld, nextNew);
  // Events around x that stood at one place give no proportion: x stays.
  if (nextOld == prevOld) return x;
  return int(double(x - prevOld) / double(nextOld - prevOld) * double(nextNew - prevNew) + prevNew);
}

int CPunctuationArranger::CalculateNewPosForClef(int staffIndex, CClefChunk* clef) {
  if (clef->GetLogicalPos() == 0) return 0;
  CMeasure* measure = clef->GetMeasure();
  const int nw = measure != nullptr ? measure->GetNoteheadWidthInLogicalUnits_Favourite() : 0;
  int prevOld, prevNew, nextOld, nextNew;
  GetPrevNextPos(staffIndex, clef->GetLogicalPos(), prevOld, prevNew, nextOld, nextNew);
  return std::max(prevNew + 1, nextNew - 2 * nw);
}

int CPunctuationArranger::CalculateNewPosForGrace(int, CVerticalEventChunk* grace) {
  if (const CVerticalEventChunk* next = grace->GetNextVE(true, false)) return next->GetLogicalPos() - 1;
  if (const CVerticalEventChunk* prev = grace->GetPrevVE(true, false)) return prev->GetLogicalPos() + 1;
  return grace->GetLogicalPos();
}

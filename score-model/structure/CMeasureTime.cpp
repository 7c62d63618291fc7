// CMeasure's time: the time positions of the vertical events from the four
// voice clocks (with grace notes and whole-bar rests), the check that the
// voices fill the bar, and the conversions between times and logical
// positions.
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <span>
#include <vector>

#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/IScoreMidiConversion.h"
#include "services/IPropertiesOwner.h"

namespace {

const unsigned int kUnplaced = 0xFFFFFFFFu;
// Document property: how grace notes are played (1: before the beat first).
const unsigned int kGracePlaybackProperty = 8320;
// Time signature limit of a bar without one.
const long long kNoLimit = 0x7FFFFFFF;
// How far a voice's end may miss the bar's length without being wrong.
const long long kErrorTolerance = 4;

bool IsRest(const CDurationChunk* chunk) { return chunk->GetType() == CDurationChunk::kRestType; }

// Half, whole and breve rests: they keep their own voice's clock.
bool IsLongRest(const CDurationChunk* chunk) { return IsRest(chunk) && chunk->GetDuration() <= QVF_HALF; }

bool IsWholeRest(const CDurationChunk* chunk) { return IsRest(chunk) && chunk->GetDuration() == QVF_WHOLE; }

// The vertical events of the measure in list order.
std::vector<CVerticalEventChunk*> TimeEventsOf(const CMeasureChunksStorageType& chunks) {
  std::vector<CVerticalEventChunk*> events;
  events.reserve(chunks.size());  // one allocation instead of one per doubling
  for (CMeasureChunk* chunk : chunks)
    if (chunk->GetType() == CVerticalEventChunk::kType) events.push_back(static_cast<CVerticalEventChunk*>(chunk));
  return events;
}

// The vertical events of a measure in list order, gathered once for a time
// set-up, with room for their voices' nominal lengths: on the caller's stack
// when they fit (a measure rarely holds more chunks), in vectors of their
// own otherwise.
class CGatheredEvents {
 public:
  explicit CGatheredEvents(const CMeasureChunksStorageType& chunks) {
    if (chunks.size() > kFixed) {
      m_More = TimeEventsOf(chunks);
      m_MoreLengths.assign(m_More.size() * VE_VOICE_COUNT, 0);
      m_Events = m_More;
      m_pLengths = m_MoreLengths.data();
      return;
    }
    size_t n = 0;
    for (CMeasureChunk* chunk : chunks)
      if (chunk->GetType() == CVerticalEventChunk::kType) m_Fixed[n++] = static_cast<CVerticalEventChunk*>(chunk);
    m_Events = std::span<CVerticalEventChunk* const>(m_Fixed.data(), n);
    m_pLengths = m_FixedLengths.data();
  }
  CGatheredEvents(const CGatheredEvents&) = delete;
  CGatheredEvents& operator=(const CGatheredEvents&) = delete;
  std::span<CVerticalEventChunk* const> Get() const { return m_Events; }
  // The nominal length of the event's voice, once set.
  int& Length(size_t event, int voice) { return m_pLengths[event * VE_VOICE_COUNT + static_cast<size_t>(voice)]; }
  const int* Lengths() const { return m_pLengths; }

 private:
  static constexpr size_t kFixed = 96;
  std::array<CVerticalEventChunk*, kFixed> m_Fixed;
  std::array<int, kFixed * VE_VOICE_COUNT> m_FixedLengths;
  std::vector<CVerticalEventChunk*> m_More;
  std::vector<int> m_MoreLengths;
  std::span<CVerticalEventChunk* const> m_Events;
  int* m_pLengths = nullptr;
};

}  // namespace

// What the set-up's voice clocks tell the error check of a bar locked to its
// signature, when they tell it all (see SetupTimePositions): whether a
// voice's chunk started off its voice's end, and each voice's end (-1 for a
// voice the measure does not use).
struct CMeasure::ClockedVoiceEnds {
  bool gap;
  long long ends[VE_VOICE_COUNT];
};

unsigned int CMeasure::GetTimeWidth() const {
  CTimeSignatureChunk* time = GetTimeSignature();
  return time != nullptr ? time->GetTimeDuration() : static_cast<unsigned int>(QVF_TIME_WHOLE);
}

// Time positions.

void CMeasure::ResetGraceNotesTimePositions() { ResetGraceNotesTimePositions(TimeEventsOf(m_Chunks)); }

void CMeasure::ResetGraceNotesTimePositions(const EventList& events) {
  for (CVerticalEventChunk* event : events) event->ResetGraceDurationData();
}

void CMeasure::SetupTimePositions(bool noGrace) {
  // The set-ups a piece batch holds back come first, in their order.
  CPieceBatch::FlushActive();
  long long clock[VE_VOICE_COUNT] = {0, 0, 0, 0};
  // The steps below add and remove no chunk: one list of the events serves
  // them all.
  CGatheredEvents gathered(m_Chunks);
  const EventList events = gathered.Get();
  ResetGraceNotesTimePositions(events);
  CTimeSignatureChunk* signature = GetTimeSignature();
  const long long limit = signature != nullptr ? signature->GetTimeDuration() : kNoLimit;
  CVerticalEventChunk* previous = nullptr;  // the last event holding more than long rests
  bool anyGrace = false;
  // The hidden velocity setting, read once for the measure at its first
  // chunk with velocity (-1 until then).
  int velocityAsMod = -1;
  // Whether the clocks below end each voice where the error check's own
  // walk would, so that a bar locked to its signature is checked from them
  // (CheckForErrors). They do in a measure of notes and short rests placed
  // at their voices' clocks: the walk then ends each voice at the start of
  // its last chunk plus its length, as the clocks do, and finds a gap or an
  // overlap where a voice's chunk starts off its clock. They may not, so the
  // walk runs, once the measure holds a grace event (placed after the clocks),
  // a chunk of negative length (an end of -1 reads as an unused voice), a
  // half, whole or breve rest (the clock adds at most the bar's length), an
  // event placed after the previous one's shortest note rather than at its
  // voices' clocks, a rest in voice 0 after another voice has begun (it may
  // stand for every voice and end them all), or a time beyond an event's
  // stored range.
  bool clocksTellEnds = true;
  bool gap = false;
  bool used[VE_VOICE_COUNT] = {false, false, false, false};
  for (size_t e = 0; e < events.size(); ++e) {
    CVerticalEventChunk* event = events[e];
    if (event->IsGrace()) {
      anyGrace = true;
      continue;
    }
    long long start = 0;
    bool any = false, onlyLongRests = true;
    int highestLongRestVoice = -1;
    for (int v = 0; v < VE_VOICE_COUNT; ++v) {
      CDurationChunk* chunk = event->GetStem(v);
      if (chunk == nullptr) continue;
      any = true;
      start = std::max(start, clock[v]);
      if (IsLongRest(chunk))
        highestLongRestVoice = v;
      else
        onlyLongRests = false;
    }
    // A voice still behind never places the event at or before the previous
    // one: it goes after the shortest note sounding there.
    if (previous != nullptr && previous->GetTimePos() >= static_cast<unsigned long long>(start)) {
      long long shortest = -1;
      for (int v = 0; v < VE_VOICE_COUNT; ++v) {
        if (previous->GetStem(v) == nullptr) continue;
        const long long end = static_cast<long long>(previous->GetTimePos()) + previous->GetVoiceTimeDur(v, true);
        if (shortest < 0 || end < shortest) shortest = end;
      }
      if (shortest > start) {
        start = shortest;
        clocksTellEnds = false;
      }
    }
    const long long time = any && onlyLongRests ? clock[highestLongRestVoice] : start;
    if (time > 0xFFFFFFFFLL) clocksTellEnds = false;
    event->SetTimePos(static_cast<unsigned int>(time));
    for (int v = 0; v < VE_VOICE_COUNT; ++v) {
      CDurationChunk* chunk = event->GetStem(v);
      if (chunk == nullptr) continue;
      // The nominal length depends on the stem's value, dots, tuplets and
      // tremolo alone: the error check below reads it again from here.
      const long long length = gathered.Length(e, v) = chunk->GetLogTimeDur(true);
      if (length < 0) clocksTellEnds = false;
      if (IsLongRest(chunk)) {
        clocksTellEnds = false;
        clock[v] += std::min(limit, length);
      } else {
        if (v == 0 && IsRest(chunk) && std::any_of(used + 1, used + VE_VOICE_COUNT, [](bool u) { return u; }))
          clocksTellEnds = false;
        if (used[v] && clock[v] != start) gap = true;
        clock[v] = start + length;
      }
      used[v] = true;
      if (chunk->HasVelocity()) {
        if (velocityAsMod < 0) velocityAsMod = CDurationChunk::VelocityAsModSetting() ? 1 : 0;
        chunk->RecalcMidiVelocityAsMod(velocityAsMod == 1);
      }
    }
    if (any && !onlyLongRests) previous = event;
  }
  m_nTimeLength = static_cast<unsigned int>(*std::max_element(std::begin(clock), std::end(clock)));
  if (m_pSystem != nullptr) m_pSystem->UpdateFullTime();
  // Grace notes are placed only where the measure holds some: without them
  // the placing moves nothing, and most measures have none.
  if (!noGrace && anyGrace) SetupGraceNotesTimePositions(events);
  bool wholeBarWrong = false;
  ClockedVoiceEnds clocked{gap, {-1, -1, -1, -1}};
  for (int v = 0; v < VE_VOICE_COUNT; ++v)
    if (used[v]) clocked.ends[v] = clock[v];
  m_bError = CheckForErrors(events, gathered.Lengths(), clocksTellEnds && !anyGrace ? &clocked : nullptr,
                            &wholeBarWrong);
  if (wholeBarWrong && m_pSystem != nullptr) m_pSystem->MakeAllMeasuresError();
  if (IScoreMidiConversion* conversion = IScoreMidiConversion::Get()) conversion->MeasureTimesChanged(this);
}

void CMeasure::SetupGraceNotesTimePositions() { SetupGraceNotesTimePositions(TimeEventsOf(m_Chunks)); }

void CMeasure::SetupGraceNotesTimePositions(const EventList& events) {
  for (CVerticalEventChunk* event : events)
    if (event->IsGrace()) event->SetTimePos(kUnplaced);
  IPropertiesOwner* properties = m_pSystem != nullptr ? GetDocProperties() : nullptr;
  if (properties == nullptr || properties->GetPropertyValue_int(kGracePlaybackProperty) == 1) {
    SetupGraceNotesTimePositionsBeforeBeat(events);
    SetupGraceNotesTimePositionsAfterBeat(events);
  } else {
    SetupGraceNotesTimePositionsAfterBeat(events);
    SetupGraceNotesTimePositionsBeforeBeat(events);
  }
}

void CMeasure::SetupGraceNotesTimePositionsAfterBeat() { SetupGraceNotesTimePositionsAfterBeat(TimeEventsOf(m_Chunks)); }

void CMeasure::SetupGraceNotesTimePositionsAfterBeat(const EventList& events) {
  for (size_t i = 0; i < events.size(); ++i) {
    CVerticalEventChunk* grace = events[i];
    if (!grace->IsGrace() || grace->GetTimePos() != kUnplaced) continue;
    CVerticalEventChunk* next = nullptr;
    for (size_t j = i + 1; j < events.size() && next == nullptr; ++j)
      if (!events[j]->IsGrace()) next = events[j];
    if (next == nullptr) continue;
    grace->SetTimePos(next->GetTimePos());
    const unsigned int delay = static_cast<unsigned int>(grace->GetMaxTimeDur(false));
    next->SetGraceOffset(next->GetGraceOffset() + delay);
    next->SetTimePos(next->GetTimePos() + delay);
  }
}

void CMeasure::SetupGraceNotesTimePositionsBeforeBeat() { SetupGraceNotesTimePositionsBeforeBeat(TimeEventsOf(m_Chunks)); }

void CMeasure::SetupGraceNotesTimePositionsBeforeBeat(const EventList& events) {
  CVerticalEventChunk* following = nullptr;
  for (size_t i = events.size(); i-- > 0;) {
    CVerticalEventChunk* grace = events[i];
    if (!grace->IsGrace()) {
      following = grace;
      continue;
    }
    if (grace->GetTimePos() != kUnplaced) continue;
    CDurationChunk* before[VE_VOICE_COUNT] = {nullptr, nullptr, nullptr, nullptr};
    long long nominalEnd[VE_VOICE_COUNT] = {0, 0, 0, 0};
    long long actualEnd[VE_VOICE_COUNT] = {0, 0, 0, 0};
    long long graceLength = 0;
    for (int v = 0; v < VE_VOICE_COUNT; ++v) {
      CDurationChunk* own = grace->GetStem(v);
      if (own == nullptr) continue;
      graceLength = std::max<long long>(graceLength, own->GetLogTimeDur(true));
      for (size_t j = i; j-- > 0;) {
        CDurationChunk* chunk = events[j]->GetStem(v);
        if (chunk == nullptr || events[j]->IsGrace()) continue;
        before[v] = chunk;
        // The nominal end counts from the note's own beat: a delay an
        // after-beat grace note gave it is no part of its written length.
        nominalEnd[v] = static_cast<long long>(chunk->GetTimePosNoGrace()) + chunk->GetLogTimeDur(true);
        actualEnd[v] = static_cast<long long>(events[j]->GetTimePos()) + chunk->GetLogTimeDur(false);
        break;
      }
    }
    long long end = following != nullptr ? following->GetTimePos() : m_nTimeLength;
    for (long long e : nominalEnd) end = std::max(end, e);
    long long start = end;
    for (int v = 0; v < VE_VOICE_COUNT; ++v)
      if (before[v] != nullptr && nominalEnd[v] == end) start = std::min(start, actualEnd[v]);
    if (start == 0) continue;
    const long long graceTime = start - graceLength;
    grace->SetTimePos(static_cast<unsigned int>(graceTime));
    for (int v = 0; v < VE_VOICE_COUNT; ++v)
      if (before[v] != nullptr && nominalEnd[v] == end) before[v]->SetLentTime(static_cast<unsigned int>(end - graceTime));
  }
}

// The error check.

bool CMeasure::CheckForErrors(bool* wholeBarWrong) const {
  const CGatheredEvents gathered(m_Chunks);
  return CheckForErrors(gathered.Get(), nullptr, nullptr, wholeBarWrong);
}

bool CMeasure::ErrorCheckReadsOwnMeasureOnly() const {
  if (m_pStaff == nullptr || m_pStaff->IsOssia() || m_pSystem == nullptr || m_bRepeatLastMeasure ||
      m_pSystem->GetMultiRest() != 0)
    return true;
  return m_pSystem->LockToTimeSignature() && GetTimeSignature() != nullptr;
}

bool CMeasure::CheckForErrors(const EventList& events, const int* lengths, const ClockedVoiceEnds* clocked,
                              bool* wholeBarWrong) const {
  if (m_pStaff == nullptr || m_pStaff->IsOssia() || m_pSystem == nullptr || m_bRepeatLastMeasure ||
      m_pSystem->GetMultiRest() != 0)
    return false;
  CTimeSignatureChunk* signature = GetTimeSignature();
  const bool locked = m_pSystem->LockToTimeSignature() && signature != nullptr;
  long long expected;
  if (locked) {
    expected = signature->GetTimeDuration();
  } else {
    if (m_pSystem->HasErrorsOver(m_pStaff->GetIndex())) return true;
    expected = m_pSystem->GetFullTime();
  }
  if (locked && clocked != nullptr) {
    // The set-up's clocks hold the ends the walk below would reach, and
    // where it would stop at a gap.
    if (clocked->gap) return true;
    if (expected == kUnplaced) return false;
    for (long long end : clocked->ends)
      if (end != -1 && std::llabs(end - expected) > kErrorTolerance) return true;
    return false;
  }
  long long ends[VE_VOICE_COUNT] = {-1, -1, -1, -1};
  int count = 0;
  bool wholeRest = false;
  for (size_t at = 0; at < events.size(); ++at) {
    CVerticalEventChunk* event = events[at];
    if (event->IsGrace()) continue;
    ++count;
    const long long time = static_cast<long long>(event->GetTimePos()) - event->GetGraceOffset();
    for (int v = 0; v < VE_VOICE_COUNT; ++v) {
      CDurationChunk* chunk = event->GetStem(v);
      if (chunk == nullptr) continue;
      const long long length = lengths != nullptr ? lengths[at * VE_VOICE_COUNT + static_cast<size_t>(v)]
                                                  : chunk->GetLogTimeDur(true);
      const long long e = ends[v];
      if (e == -1 && IsWholeRest(chunk)) {
        ends[v] = length;
        wholeRest = true;
      } else if (IsLongRest(chunk)) {
        ends[v] = std::max(e, 0LL) + length;
      } else if (v == 0 && IsRest(chunk) && event->GetVoicesCount(false) == 1 &&
                 std::all_of(ends + 1, ends + VE_VOICE_COUNT, [&](long long o) { return o == -1 || o == ends[0]; })) {
        // A rest in voice 0 alone stands for all voices.
        ends[0] = time + length;
        for (int o = 1; o < VE_VOICE_COUNT; ++o)
          if (ends[o] != -1) ends[o] = ends[0];
      } else {
        if (e != -1 && e != time) return true;  // a gap or an overlap in the voice
        ends[v] = time + length;
      }
    }
  }
  if (count == 1 && wholeRest) return false;
  if (expected == kUnplaced) return false;
  for (long long end : ends) {
    if (end == -1 || std::llabs(end - expected) <= kErrorTolerance) continue;
    if (locked) return true;
    if (wholeBarWrong != nullptr) *wholeBarWrong = true;
  }
  return false;
}

bool CMeasure::MarkedAfreshLaterInWalk(const CSystem* bar, unsigned long walk) const {
  // The part's finish in the load's walk gives the bars the signature
  // carried forward from an earlier bar, and the check runs under it. In a
  // locked bar the check only ever marks the measure itself: it marks no
  // whole bar wrong, and no check reads the marks of a locked bar (only an
  // unlocked bar's check reads those of the staves above). A measure that
  // has not finished yet in the walk (in a file as saved, the part comes
  // before its bars) is set up by its own finish later in the same walk,
  // which marks it afresh under the carried signature, whatever this check
  // would mark; a load whose batch lacks one of the part's measures fails
  // as a whole. A measure finished already (a batch of another order) keeps
  // its check.
  return walk != 0 && bar != nullptr && bar == m_pSystem && GetTimeSignature() != nullptr &&
         m_nFinishedInWalk != walk;
}

// Conversions.

int CMeasure::GetTimePosForLogPosDirect(int pos) const {
  return static_cast<int>(static_cast<long long>(GetTimeWidth()) * pos / QVF_LOGICAL_WIDTH);
}

int CMeasure::GetLogPosForTimePosDirect(unsigned int time) const {
  const long long width = GetTimeWidth();
  if (width < 1) return 0;
  return static_cast<int>(static_cast<long long>(time) * QVF_LOGICAL_WIDTH / width);
}

int CMeasure::GetXPosForTimePos(unsigned long time) const {
  long long x0 = 0, t0 = 0, x1 = QVF_LOGICAL_WIDTH, t1 = GetTimeWidth();
  for (CVerticalEventChunk* event : TimeEventsOf(m_Chunks)) {
    const long long t = event->GetTimePos();
    if (t >= static_cast<long long>(time)) {
      x1 = event->GetLogicalPos();
      t1 = t;
      break;
    }
    x0 = event->GetLogicalPos();
    t0 = t;
  }
  if (t1 == t0) return 0;
  const long long x = x0 + (static_cast<long long>(time) - t0) * (x1 - x0) / (t1 - t0);
  return x < 0 ? 0 : static_cast<int>(x);
}

int CMeasure::GetLogPosForTimePos(int time) const {
  const std::vector<CVerticalEventChunk*> events = TimeEventsOf(m_Chunks);
  long long x0 = 0, t0 = 0, x1 = QVF_LOGICAL_WIDTH, t1 = GetTimeWidth();
  const long long t = time;
  for (CVerticalEventChunk* event : events)
    if (static_cast<long long>(event->GetTimePos()) <= t) {
      x0 = event->GetLogicalPos();
      t0 = event->GetTimePos();
    }
  for (auto it = events.rbegin(); it != events.rend(); ++it)
    if (static_cast<long long>((*it)->GetTimePos()) >= t) {
      x1 = (*it)->GetLogicalPos();
      t1 = (*it)->GetTimePos();
    }
  if (x0 == x1) return static_cast<int>(x0);
  if (t1 - t0 < 1) return static_cast<int>((x0 + x1) / 2);
  return static_cast<int>(x0 + std::trunc(static_cast<double>(x1 - x0) *
                                          (static_cast<double>(t - t0) / static_cast<double>(t1 - t0))));
}

CVerticalEventChunk* CMeasure::FindVEforTime(unsigned int time, bool fromEnd) const {
  const std::vector<CVerticalEventChunk*> events = TimeEventsOf(m_Chunks);
  auto matches = [&](const CVerticalEventChunk* e) { return e->GetTimePos() == time; };
  if (fromEnd) {
    auto it = std::find_if(events.rbegin(), events.rend(), matches);
    return it != events.rend() ? *it : nullptr;
  }
  auto it = std::find_if(events.begin(), events.end(), matches);
  return it != events.end() ? *it : nullptr;
}

CVerticalEventChunk* CMeasure::FindVEforLogical(int pos, bool noGrace, bool fromEnd) const {
  const std::vector<CVerticalEventChunk*> events = TimeEventsOf(m_Chunks);
  auto matches = [&](const CVerticalEventChunk* e) { return e->GetLogicalPos() == pos && !(noGrace && e->IsGrace()); };
  if (fromEnd) {
    auto it = std::find_if(events.rbegin(), events.rend(), matches);
    return it != events.rend() ? *it : nullptr;
  }
  auto it = std::find_if(events.begin(), events.end(), matches);
  return it != events.end() ? *it : nullptr;
}

CVerticalEventChunk* CMeasure::FindVEforPercentTime(double percent, bool fromEnd) const {
  return FindVEforTime(static_cast<unsigned int>(std::ceil(GetTimeWidth() * percent)), fromEnd);
}

CVerticalEventChunk* CMeasure::FindClosestVerticalEvent(int x, int direction) const {
  CVerticalEventChunk* best = nullptr;
  long long bestDistance = 0;
  for (CVerticalEventChunk* event : TimeEventsOf(m_Chunks)) {
    const int pos = event->GetLogicalPos();
    if ((direction < 0 && pos > x) || (direction > 0 && pos < x)) continue;
    const long long distance = std::llabs(static_cast<long long>(pos) - x);
    if (best != nullptr && distance > bestDistance) break;
    if (best == nullptr || distance < bestDistance) {
      best = event;
      bestDistance = distance;
    }
  }
  return best;
}

void CMeasure::SetupLogicalPositions(CScoreOperator* op, CMeasure* reference) {
  if (reference == nullptr) return;
  std::vector<std::pair<CVerticalEventChunk*, int>> moves;
  for (CVerticalEventChunk* event : TimeEventsOf(m_Chunks))
    moves.emplace_back(event, reference->GetLogPosForTimePos(static_cast<int>(event->GetTimePos())));
  for (auto& [event, pos] : moves) event->MoveTo(op, pos);
}

int CMeasure::Recog_GetLogPosForX(int x, int right) const {
  // A measure without width beyond its opening has no logical scale.
  if (right == m_nRecogOpeningWidth) return 0;
  return static_cast<int>((static_cast<double>(x) - m_nRecogOpeningWidth) * 32768.0 /
                          (static_cast<double>(right) - m_nRecogOpeningWidth));
}

int CMeasure::Recog_GetLogPosForX(int x) const { return Recog_GetLogPosForX(x, GetFavouriteWidth()); }

int CMeasure::CalculateOptimalDurationDivision() const {
  long long division = 1;
  for (CVerticalEventChunk* event : TimeEventsOf(m_Chunks))
    for (int v = 0; v < VE_VOICE_COUNT; ++v) {
      CDurationChunk* chunk = event->GetStem(v);
      if (chunk == nullptr) continue;
      const int own = chunk->CalculateOptimalDurationDivision();
      if (own > 0) division = std::lcm(division, static_cast<long long>(own));
      if (division > 0x7FFFFFFF) return 0x7FFFFFFF;
    }
  return static_cast<int>(division);
}

// Stems of one voice along the measure and the staff.

namespace {

CDurationChunk* StemInVoice(const CDurationChunk* chunk, int voice, bool next, bool inMeasure) {
  if (chunk == nullptr || voice < 0 || voice >= VE_VOICE_COUNT) return nullptr;
  for (const CVerticalEventChunk* event = chunk->GetVerticalEvent(); event != nullptr;) {
    event = next ? event->GetNextVE(inMeasure, false) : event->GetPrevVE(inMeasure, false);
    if (event != nullptr && event->GetStem(voice) != nullptr) return event->GetStem(voice);
  }
  return nullptr;
}

}  // namespace

CDurationChunk* CMeasure::FindNextStemInVoice(const CDurationChunk* chunk, int voice) const {
  return StemInVoice(chunk, voice, true, true);
}

CDurationChunk* CMeasure::FindPrevStemInVoice(const CDurationChunk* chunk, int voice) const {
  return StemInVoice(chunk, voice, false, true);
}

CDurationChunk* CMeasure::GetNextStem(const CDurationChunk* chunk) const {
  if (chunk == nullptr) {
    auto* first = static_cast<CVerticalEventChunk*>(GetFirstChunk(CVerticalEventChunk::kType));
    return first != nullptr ? first->GetNextStem(nullptr) : nullptr;
  }
  const CVerticalEventChunk* event = chunk->GetVerticalEvent();
  if (event == nullptr || event->GetMeasure() != this) return nullptr;
  if (CDurationChunk* next = event->GetNextStem(chunk)) return next;
  const CVerticalEventChunk* following = event->GetNextVE(true, false);
  return following != nullptr ? following->GetNextStem(nullptr) : nullptr;
}

void CMeasure::FindNeighbours(const CDurationChunk* chunk, int voice, CDurationChunk*& before,
                              CDurationChunk*& after) const {
  before = nullptr;
  after = nullptr;
  if (chunk == nullptr || voice < 0 || voice >= VE_VOICE_COUNT) return;
  const CVerticalEventChunk* own = chunk->GetVerticalEvent();
  bool passed = false;
  for (CVerticalEventChunk* event : TimeEventsOf(m_Chunks)) {
    if (event == own) {
      passed = true;
      continue;
    }
    CDurationChunk* inVoice = event->GetStem(voice);
    if (inVoice == nullptr) continue;
    if (!passed) {
      before = inVoice;
    } else {
      after = inVoice;
      return;
    }
  }
}

CDurationChunk* CStaff::GetNextStem(const CDurationChunk* chunk) const {
  int i = 0;
  if (chunk != nullptr) {
    const CVerticalEventChunk* event = chunk->GetVerticalEvent();
    i = event != nullptr ? FindMeasure(event->GetMeasure()) : -1;
    if (i < 0) return nullptr;
  }
  for (; i < GetNumOfMeasures(); ++i, chunk = nullptr)
    if (const CMeasure* measure = GetMeasure(i))
      if (CDurationChunk* next = measure->GetNextStem(chunk)) return next;
  return nullptr;
}

CDurationChunk* CStaff::FindNextStemInVoice(const CDurationChunk* chunk, int voice) const {
  return StemInVoice(chunk, voice, true, false);
}

CDurationChunk* CStaff::FindPrevStemInVoice(const CDurationChunk* chunk, int voice) const {
  return StemInVoice(chunk, voice, false, false);
}

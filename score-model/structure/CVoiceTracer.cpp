/*
 * Finds the order in which an event's voices best carry on those of a neighbouring event.
 * ReorderVoices builds two sets of slots, the reference and the event's own, works out a default
 * order by pitch, and reuses the order stored on the event when both sets read as before.
 * Otherwise GeneratePerms splits the candidates into accepted and rejected, EvaluateMatchValue
 * scores the accepted ones against the reference, and the lowest score wins. The tracer keeps its
 * candidates until its destructor runs, so each event needs a fresh tracer.
 */
#include "score-model/structure/CVoiceTracer.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"

namespace {

// The weights rank the criteria within one slot: the largest distance costs 999 * 10 = 9990, less
// than one step of stem direction, and opposite stems cost 20000, less than one step of priority.
// An unpaired slot costs more than four paired ones together, and four unpaired ones, 40000000,
// still fit an int.
const int kNoVoiceCost = 10000000;
const int kDistanceWeight = 10;
const int kStemWeight = 10000;
const int kPriorityWeight = 100000;

// Everything the choice of an order reads, as numbers: the reference's
// voices (pitch range, stem direction, priority) and the event's own (pitch
// range, stem direction, and for each link that binds the chunk to a slot,
// that slot). Two equal views give the same order.
// At most five numbers for each reference slot and eight for each of the
// event's: kept on the stack while compared.
struct TracerView {
  // These 52 places must grow with the numbers ReadView adds for a slot.
  int values[4 * 5 + 4 * 8];
  size_t size = 0;
  void Add(std::initializer_list<int> more) {
    for (int v : more) values[size++] = v;
  }
  bool Equals(const std::vector<int>& other) const {
    return other.size() == size && std::equal(values, values + size, other.begin());
  }
};

// Whatever DefaultPermOf, BreaksALinkIn and EvaluateMatchValue read must appear here; an input
// left out would let an outdated order be reused when only that input changed. The leading 1 or 0
// tells a filled slot from an empty one.
void ReadView(TracerView& seen, const CVoicesStruct& reference, const CVoicesStruct& current) {
  // An unbound chunk reads as -1000 because 0 would look like a link to slot 0.
  const auto linkSlot = [](bool binds, int slot) { return binds ? slot : -1000; };
  for (int k = 0; k < 4; ++k) {
    const CVoiceStruct* r = reference.m_Slots[k];
    if (r != nullptr)
      seen.Add({1, r->m_nHi, r->m_nLo, r->m_nStemDir, r->m_nPriority});
    else
      seen.Add({0});
  }
  for (int k = 0; k < 4; ++k) {
    const CVoiceStruct* c = current.m_Slots[k];
    if (c == nullptr) {
      seen.Add({0});
      continue;
    }
    CDurationChunk* chunk = c->m_pChunk;
    const CBeamChunkData* beam = chunk->GetBeam();
    auto* stem = dynamic_cast<CStemChunk*>(chunk);
    const CLongChunkData* tremolo = stem != nullptr ? stem->GetLongTremolo() : nullptr;
    CDurationChunk* tied = chunk->GetProperlyTiedStem(0);
    const bool tiedBack = tied != nullptr && tied->GetProperlyTiedStem(1) != nullptr;
    seen.Add({1, c->m_nHi, c->m_nLo, c->m_nStemDir, chunk->GetPermanentVoice(),
              linkSlot(beam != nullptr && !chunk->IsFirstInBeam(), beam != nullptr ? beam->GetVoice() : 0),
              linkSlot(tremolo != nullptr && !chunk->IsFirstInTremolo(), tremolo != nullptr ? tremolo->GetVoice() : 0),
              linkSlot(tiedBack, tiedBack ? tied->GetVoice() : 0)});
  }
}

}  // namespace

bool CVoiceTracer::s_bSkipRepeatedWork = true;

// One voice.

CVoiceStruct::CVoiceStruct(CDurationChunk* chunk)
    : m_nHi(chunk->GetHiPitch()),
      m_nLo(chunk->GetLoPitch()),
      m_nTime(chunk->GetTimePos()),
      m_nEnd(chunk->GetTimePos() + static_cast<unsigned int>(chunk->GetLogTimeDur(true))),
      m_nPriority(-1),
      m_nStemDir(0),
      m_pChunk(chunk) {
  // A chunk without an event counts as not grace. Where the direction stays 0, an up and a down
  // stem are equally near, one step away each.
  const CVerticalEventChunk* event = chunk->GetVerticalEvent();
  if (chunk->GetType() == CDurationChunk::kStemType && chunk->GetDuration() > QVF_WHOLE &&
      (event == nullptr || !event->IsGrace()))
    m_nStemDir = chunk->IsInverted() ? -1 : 1;
}

// From 60..64 to 67..72 the gap is 3 and the result 9. The cap takes effect from a gap of 32
// (1024) and keeps the weighted distance below one stem step.
int CVoiceStruct::Dist(const CVoiceStruct* other) const {
  long long d = 0;
  if (m_nHi < other->m_nLo) d = static_cast<long long>(m_nHi - other->m_nLo) * (m_nHi - other->m_nLo);
  if (m_nLo > other->m_nHi) d = static_cast<long long>(m_nLo - other->m_nHi) * (m_nLo - other->m_nHi);
  return d >= 1000 ? 999 : static_cast<int>(d);
}

// Gives 0 for equal directions, 1 when just one side has none and 2 for opposite ones.
int CVoiceStruct::StemDirMatch(const CVoiceStruct* other) const { return std::abs(m_nStemDir - other->m_nStemDir); }

// The slots of one event.

CVoicesStruct::CVoicesStruct() : m_Slots{nullptr, nullptr, nullptr, nullptr}, m_Permutation{0, 1, 2, 3}, m_pEvent(nullptr) {}

CVoicesStruct::CVoicesStruct(CVerticalEventChunk* event, const int* permutation) : CVoicesStruct() {
  Fill(event, permutation);
}

CVoicesStruct::~CVoicesStruct() { Clear(); }

// The slots point into m_Held, so both are emptied together and no slot is left pointing to a
// destroyed voice.
void CVoicesStruct::Clear() {
  for (int k = 0; k < 4; ++k) {
    m_Slots[k] = nullptr;
    m_Held[k].reset();
  }
}

CVoiceStruct* CVoicesStruct::Hold(const CVoiceStruct& voice) {
  // A slot that is empty leaves a place free: there are as many places as
  // slots, and the slots (in any order) point to the places in use.
  for (std::optional<CVoiceStruct>& place : m_Held)
    if (!place.has_value()) return &place.emplace(voice);
  return nullptr;
}

void CVoicesStruct::Fill(CVerticalEventChunk* event, const int* permutation) {
  Clear();
  m_pEvent = event;
  m_bOwnOrder = event != nullptr;
  for (int k = 0; k < 4; ++k) {
    m_Permutation[k] = permutation != nullptr ? permutation[k] : k;
    if (m_Permutation[k] != k) m_bOwnOrder = false;
    // An entry of 4 or more names no voice and leaves slot k empty.
    CDurationChunk* chunk = event != nullptr && m_Permutation[k] < 4 ? event->GetStem(m_Permutation[k]) : nullptr;
    if (chunk != nullptr) m_Slots[k] = Hold(CVoiceStruct(chunk));
  }
  // The stored answers belong to the chunks of the former event.
  for (auto& row : m_LinkBreaks)
    for (signed char& asked : row) asked = 0;
}

void CVoicesStruct::CreateNextVoicesStruct(CVerticalEventChunk* current) {
  Fill(current != nullptr ? current->GetNextVE(false, false) : nullptr, nullptr);
}

void CVoicesStruct::CreatePreviousVoicesStruct(CVerticalEventChunk* current) {
  CVerticalEventChunk* previous = current->GetPrevVE(true, true);
  Fill(previous, nullptr);
  m_bOwnOrder = false;  // older chunks fill its empty slots
  if (previous == nullptr) return;
  const unsigned int t = previous->GetTimePos();
  // Going back from the nearest event, an empty slot takes the latest chunk that still sounds at
  // t. A chunk from 0 lasting 480 fills it for t = 240 but not for t = 480, where it has just
  // ended.
  for (CVerticalEventChunk* older = previous->GetPrevVE(true, true); older != nullptr;
       older = older->GetPrevVE(true, true)) {
    for (int k = 0; k < 4; ++k) {
      CDurationChunk* chunk = older->GetStem(k);
      if (m_Slots[k] != nullptr || chunk == nullptr) continue;
      if (chunk->GetTimePos() + static_cast<unsigned int>(chunk->GetLogTimeDur(false)) > t)
        m_Slots[k] = Hold(CVoiceStruct(chunk));
    }
  }
  SetTimePriorities(current->GetVoicesCount(false) - 1);
}

// Ranks the voices by their ends, earliest first; -1 puts empty slots in front, and equal ends
// share the lower rank. Ends 480 and 960 beside two empty slots rank 2 and 3. For an event of one
// voice d is 0, so these are the priorities, and the voice that ends first is the cheaper one to
// continue.
void CVoicesStruct::SetTimePriorities(int d) {
  long long ends[4];
  for (int k = 0; k < 4; ++k) ends[k] = m_Slots[k] != nullptr ? static_cast<long long>(m_Slots[k]->m_nEnd) : -1;
  long long sorted[4] = {ends[0], ends[1], ends[2], ends[3]};
  std::sort(sorted, sorted + 4);
  for (int k = 0; k < 4; ++k) {
    if (m_Slots[k] == nullptr) continue;
    const int index = static_cast<int>(std::find(sorted, sorted + 4, ends[k]) - sorted);
    m_Slots[k]->m_nPriority = std::max(index - d, 0);
  }
}

bool CVoicesStruct::HasEqualOrder(const CVoicesStruct* other) const {
  for (int k = 0; k < 4; ++k) {
    const CVoiceStruct* a = m_Slots[k];
    const CVoiceStruct* b = other->m_Slots[k];
    if ((a == nullptr) != (b == nullptr)) return false;
    if (a != nullptr && !a->IsEqualTo(b)) return false;
  }
  return true;
}

// The first chunk of a beam or tremolo may take another slot than its group's; the following ones
// are held to the voice the group reports. A tie binds only when the stem found in direction 0 has
// a tied stem in direction 1 itself.
bool CVoicesStruct::BreaksALinkIn(CDurationChunk* chunk, int slot) {
  if (chunk->GetPermanentVoice() != -1 && chunk->GetPermanentVoice() != slot) return true;
  if (chunk->GetBeam() != nullptr && !chunk->IsFirstInBeam() && chunk->GetBeam()->GetVoice() != slot) return true;
  auto* stem = dynamic_cast<CStemChunk*>(chunk);
  if (stem != nullptr && stem->GetLongTremolo() != nullptr && !chunk->IsFirstInTremolo() &&
      stem->GetLongTremolo()->GetVoice() != slot)
    return true;
  CDurationChunk* tied = chunk->GetProperlyTiedStem(0);
  return tied != nullptr && tied->GetProperlyTiedStem(1) != nullptr && tied->GetVoice() != slot;
}

bool CVoicesStruct::BreaksALink() const {
  for (int k = 0; k < 4; ++k)
    if (m_Slots[k] != nullptr && BreaksALinkIn(m_Slots[k]->m_pChunk, k)) return true;
  return false;
}

void CVoicesStruct::GeneratePerm(std::vector<CVoicesStruct*>& accepted, std::vector<CVoicesStruct*>& rejected, int a,
                                 int b, int c, int d) {
  const int permutation[4] = {a, b, c, d};
  CVoicesStruct* candidate = nullptr;
  bool breaks = false;  // or repeats an accepted order
  // Values outside 0..3 cannot index m_Slots, so such an order is built through Fill instead.
  const bool inRange = std::all_of(permutation, permutation + 4, [](int v) { return v >= 0 && v < 4; });
  if (m_bOwnOrder && inRange) {
    // The slots are this event's voices as they stand: the candidate's
    // voice for slot k is the one traced here for slot permutation[k]. An
    // order that puts the same chunks in the same slots as one accepted
    // before is not made at all: it could never win.
    const auto chunkIn = [&](int k) {
      const CVoiceStruct* voice = m_Slots[permutation[k]];
      return voice != nullptr ? voice->m_pChunk : nullptr;
    };
    const auto sameChunks = [&](const CVoicesStruct* other) {
      for (int k = 0; k < 4; ++k)
        if ((other->m_Slots[k] != nullptr ? other->m_Slots[k]->m_pChunk : nullptr) != chunkIn(k)) return false;
      return true;
    };
    // With one voice the 24 orders give just 4 different placements, with two voices 12. Only
    // accepted orders are compared, so a rejected placement may be listed more than once.
    if (std::any_of(accepted.begin(), accepted.end(), sameChunks)) return;
    candidate = new CVoicesStruct();
    candidate->m_pEvent = m_pEvent;
    for (int k = 0; k < 4; ++k) {
      const int voice = permutation[k];
      candidate->m_Permutation[k] = voice;
      if (m_Slots[voice] == nullptr) continue;
      candidate->m_Slots[k] = candidate->Hold(*m_Slots[voice]);
      candidate->m_Slots[k]->m_nPriority = -1;
      // Indexed by voice, then slot: at most 16 answers serve the up to 96 questions of the 24
      // orders.
      signed char& asked = m_LinkBreaks[voice][k];
      if (asked == 0) asked = BreaksALinkIn(m_Slots[voice]->m_pChunk, k) ? 1 : -1;
      if (asked > 0) breaks = true;
    }
  } else {
    candidate = new CVoicesStruct(m_pEvent, permutation);
    breaks = std::any_of(accepted.begin(), accepted.end(),
                         [&](const CVoicesStruct* other) { return other->HasEqualOrder(candidate); }) ||
             candidate->BreaksALink();
  }
  if (breaks)
    rejected.push_back(candidate);
  else
    accepted.push_back(candidate);
}

void CVoicesStruct::GeneratePerms(std::vector<CVoicesStruct*>& accepted, std::vector<CVoicesStruct*>& rejected) {
  // next_permutation reaches all orders only when it starts from the ascending one.
  int p[4] = {0, 1, 2, 3};
  do {
    GeneratePerm(accepted, rejected, p[0], p[1], p[2], p[3]);
  } while (std::next_permutation(p, p + 4));
}

// The tracer.

CVoiceTracer::~CVoiceTracer() {
  for (CVoicesStruct* s : m_Accepted) delete s;
  for (CVoicesStruct* s : m_Rejected) delete s;
}

void CVoiceTracer::GenerateDefaultPerm(CVerticalEventChunk* event, int* permutation) {
  const CVoicesStruct slots(event, nullptr);
  DefaultPermOf(slots, permutation);
}

// A bubble sort over the free slots that swaps local pointers and leaves own unchanged. Top
// pitches 60, 72, 67 and an empty slot give the permutation 1, 2, 0, 3.
void CVoiceTracer::DefaultPermOf(const CVoicesStruct& own, int* permutation) {
  const CVoiceStruct* slots[4] = {own.m_Slots[0], own.m_Slots[1], own.m_Slots[2], own.m_Slots[3]};
  int free[4];
  int n = 0;
  for (int k = 0; k < 4; ++k) {
    permutation[k] = k;
    // A permanent voice keeps its index out of the sort, so the others are exchanged around it.
    if (slots[k] != nullptr && slots[k]->m_pChunk->GetPermanentVoice() != -1) continue;
    free[n++] = k;
  }
  for (int i = 1; i < n; ++i) {
    for (int j = n - 1; j >= i; --j) {
      const int a = free[j - 1], b = free[j];
      const CVoiceStruct* va = slots[a];
      const CVoiceStruct* vb = slots[b];
      if (vb == nullptr) continue;
      if (va == nullptr || vb->m_nHi > va->m_nHi || (vb->m_nHi == va->m_nHi && vb->m_nStemDir == 1 && va->m_nStemDir != 1)) {
        std::swap(slots[a], slots[b]);
        std::swap(permutation[a], permutation[b]);
      }
    }
  }
}

// One pair with a gap of 3, opposite stems and priority 0 costs 90 + 20000; three unpaired slots
// bring the total to 30020090. Slots empty on both sides are charged too, so the order with the
// most pairs wins first.
int CVoiceTracer::EvaluateMatchValue(const CVoicesStruct* reference, const CVoicesStruct* candidate,
                                     const int* permutation) const {
  int score = 0;
  for (int k = 0; k < 4; ++k) {
    const CVoiceStruct* r = reference->m_Slots[k];
    const CVoiceStruct* c = candidate->m_Slots[k];
    if (r != nullptr && c != nullptr)
      score += kDistanceWeight * c->Dist(r) + kStemWeight * std::abs(r->m_nStemDir - c->m_nStemDir) +
               kPriorityWeight * r->m_nPriority;
    else
      score += kNoVoiceCost;
    // One point for each voice placed off the default order lets that order settle otherwise equal
    // scores.
    if (c != nullptr && candidate->m_Permutation[k] != permutation[k]) score += 1;
  }
  return score;
}

bool CVoiceTracer::ReorderVoices(CVerticalEventChunk* event, int* permutation) {
  CVoicesStruct reference;
  bool haveReference = false;
  // A grace event looks forward and any other one back; without such a neighbour the default order
  // stands.
  if (event->IsGrace() && event->GetNextVE(false, false) != nullptr) {
    reference.CreateNextVoicesStruct(event);
    haveReference = true;
  } else if (!event->IsGrace() && event->GetPrevVE(true, true) != nullptr) {
    reference.CreatePreviousVoicesStruct(event);
    haveReference = true;
  }
  CVoicesStruct current(event, nullptr);
  // Must come before the scoring, which compares candidates with this order; it also remains the
  // answer when no candidate is accepted.
  DefaultPermOf(current, permutation);
  CVerticalEventChunk::TracedVoices& traced = event->GetTracedVoices();
  if (!haveReference) {
    if (s_bSkipRepeatedWork) {
      traced.seen.clear();  // no view matches an empty one
      std::copy(permutation, permutation + 4, traced.order);
      traced.traced = true;
    }
    return true;
  }
  // An edit reorders every later bar of the staff, whose events mostly
  // read as they did the last time: their orders are taken as chosen then.
  TracerView seen;
  if (s_bSkipRepeatedWork) {
    ReadView(seen, reference, current);
    if (seen.Equals(traced.seen)) {
      std::copy(traced.order, traced.order + 4, permutation);
      return true;
    }
  }
  current.GeneratePerms(m_Accepted, m_Rejected);
  if (m_Accepted.empty()) {
    for (CVoicesStruct* s : m_Rejected) delete s;
    m_Rejected.clear();
  }
  const CVoicesStruct* best = nullptr;
  int bestScore = 0;
  for (const CVoicesStruct* candidate : m_Accepted) {
    const int score = EvaluateMatchValue(&reference, candidate, permutation);
    if (score == -1) continue;
    // The strict comparison keeps the first of equal candidates, which is why GeneratePerm may
    // drop a later repeat of an accepted placement.
    if (best == nullptr || score < bestScore) {
      best = candidate;
      bestScore = score;
    }
  }
  if (best != nullptr) std::copy(best->m_Permutation, best->m_Permutation + 4, permutation);
  if (s_bSkipRepeatedWork) {
    // Stores the view together with its order, even when that is the default one, so that the next
    // call can compare and reuse them.
    traced.seen.assign(seen.values, seen.values + seen.size);
    std::copy(permutation, permutation + 4, traced.order);
    traced.traced = true;
  }
  return true;
}

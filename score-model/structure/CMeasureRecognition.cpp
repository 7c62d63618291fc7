// The measure's share of the post-recognition pass: its chunks' own passes,
// the mean recognised notehead width, the joining of events the page showed
// at one x, the removal of events left without voices, the tidying of lyric
// lines, the tablature duration guess, and the noteheads of recognised ties.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <vector>

#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CGuessTABDuration.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/IRecognisedArc.h"
#include "services/CGProperties.h"

namespace {

// The hidden application setting of the joining tolerance (0..5; below 0 no
// joining).
const unsigned int HIDDEN_PROPERTY_RECOG_JOIN_TOLERANCE = 525;
// No distance yet: larger than every squared distance a note answers.
const int kNoDistance = 0x7FFFFFFF;

std::vector<CVerticalEventChunk*> Events(const CMeasureChunksStorageType& chunks) {
  std::vector<CVerticalEventChunk*> events;
  for (CMeasureChunk* chunk : chunks)
    if (chunk->GetType() == CVerticalEventChunk::kType) events.push_back(static_cast<CVerticalEventChunk*>(chunk));
  return events;
}

// The line is empty in every event.
bool LyricLineEmpty(const std::vector<CVerticalEventChunk*>& events, int line) {
  return std::all_of(events.begin(), events.end(),
                     [line](const CVerticalEventChunk* e) { return e->GetLyric(line).IsEmpty(); });
}

// The line of the event's only non-empty syllable; -1 when it has none or
// more than one.
int OnlyLyricLine(const CVerticalEventChunk* event) {
  int found = -1;
  for (int line = 0; line < event->GetNumLyricLines(); ++line) {
    if (event->GetLyric(line).IsEmpty()) continue;
    if (found != -1) return -1;
    found = line;
  }
  return found;
}

// Moves the syllable of line from into line to, which must be empty; from
// becomes empty.
void MoveSyllable(CVerticalEventChunk* event, int from, int to) {
  CLyricSyllabe syllable = event->GetLyric(from);
  syllable.SetVerse(to);
  event->SetLyricLineDirect(CLyricSyllabe(), from);
  event->SetLyricLineDirect(syllable, to);
}

}  // namespace

double CMeasure::CalcRecogNoteheadWidth() const {
  double sum = 0;
  int count = 0;
  for (CVerticalEventChunk* event : Events(m_Chunks)) {
    if (event->IsGrace()) continue;
    for (int voice = 0; voice < VE_VOICE_COUNT; ++voice)
      if (const auto* stem = dynamic_cast<const CStemChunk*>(event->GetStem(voice)))
        stem->CalcRecogNoteheadWidth(sum, count);
  }
  return count > 0 ? sum / count : static_cast<double>(m_nLineDistance);
}

void CMeasure::PostRecogRemoveEmptyVEs() {
  for (CVerticalEventChunk* event : Events(m_Chunks))
    if (event->GetVoicesCount(false) == 0) event->RemoveSelfFromMeasure(this, true, nullptr);
}

void CMeasure::PostRecogOptimizeLyric() {
  std::vector<CVerticalEventChunk*> events = Events(m_Chunks);
  int n = 0;
  for (const CVerticalEventChunk* event : events) n = std::max(n, event->GetNumLyricLines());
  // Empty lines sink to the bottom, in every event alike.
  for (int i = n - 2; i >= 0; --i) {
    if (!LyricLineEmpty(events, i)) continue;
    for (CVerticalEventChunk* event : events) {
      for (int j = i; j <= n - 2; ++j) {
        CLyricSyllabe below = event->GetLyric(j + 1);
        below.SetVerse(j);
        event->SetLyricLineDirect(CLyricSyllabe(), j + 1);
        event->SetLyricLineDirect(below, j);
      }
    }
  }
  for (CVerticalEventChunk* event : events) {
    event->OptimizeLyric();
    if (event->GetNumNonEmptyLyric() > 1) return;
  }
  // A single verse recognised on a lower line becomes the first verse.
  for (CVerticalEventChunk* event : events) {
    const int line = OnlyLyricLine(event);
    if (line < 1) continue;
    MoveSyllable(event, line, 0);
    event->OptimizeLyric();
  }
}

void CMeasure::PostRecogGuessTABDuration() {
  CGuessTABDuration guess;
  guess.CalculateForMeasure(this);
}

void CMeasure::PostRecogRecalculation(CScoreOperator* op) {
  std::vector<CMeasureChunk*> chunks(m_Chunks.begin(), m_Chunks.end());
  for (CMeasureChunk* chunk : chunks) chunk->PostRecogRecalculation();
  const int setting = g_Properties->GetHiddenPropertyValue_int(HIDDEN_PROPERTY_RECOG_JOIN_TOLERANCE);
  if (setting >= 0) {
    static const double kShare[] = {0, 1.0 / 8, 1.0 / 4, 1.0 / 2, 3.0 / 4, 1};
    const double share = kShare[std::min(setting, 5)];
    PostRecogJoinVEs(static_cast<int>(std::trunc(CalcRecogNoteheadWidth() * share + 0.5)), op);
  }
  PostRecogOptimizeLyric();
  SetupTimePositions(false);
}

void CMeasure::PostRecogJoinVEs(int tolerance, CScoreOperator* op) {
  if (m_nNumStaffLines > 5) return;
  std::vector<CVerticalEventChunk*> events = Events(m_Chunks);
  auto anchorAt = std::find_if(events.begin(), events.end(), [](const CVerticalEventChunk* e) {
    return !e->IsGrace() && !e->HasTabulatureStems();
  });
  if (anchorAt == events.end()) return;
  CVerticalEventChunk* anchor = *anchorAt;
  int joined = 0;
  for (auto it = anchorAt + 1; it != events.end(); ++it) {
    CVerticalEventChunk* event = *it;
    if (event->IsGrace() || event->GetVoicesCount(false) == 0) continue;
    const int gap = event->GetRecogPosLeft() - anchor->GetRecogPosRight();
    if (gap > tolerance || !event->CanBeJoinedWith(anchor)) {
      anchor = event;
      joined = 0;
      continue;
    }
    event->MoveAllLongSymbolBegsTo(op, anchor->GetLogicalPos() - 1, false, false);
    event->MoveAllLongSymbolEndsTo(op, anchor->GetLogicalPos() + 1, false, false);
    for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
      CDurationChunk* chunk = event->GetStem(voice);
      if (chunk == nullptr) continue;
      chunk->RemoveSelf(false);
      if (!chunk->InsertSelfToVE(anchor)) {
        // CanBeJoinedWith left room for every voice; a refusal would lose
        // the chunk, so it goes back where it was.
        chunk->InsertSelfToVE(event);
        continue;
      }
      chunk->SetParamDirect(STEM_PARAM_DRAW_PRIORITY, ++joined);
      anchor->SetupDravingPriorityByRecognition();
    }
    const int lines = std::max(anchor->GetNumLyricLines(), event->GetNumLyricLines());
    for (int line = 0; line < lines; ++line) {
      CLyricSyllabe syllable = anchor->GetLyric(line);
      if (syllable.JoinWith(event->GetLyric(line))) {
        syllable.SetVerse(line);
        anchor->SetLyricLineDirect(syllable, line);
      }
    }
  }
  PostRecogRemoveEmptyVEs();
}

void CMeasure::PostRecog_ManageTies(CScoreOperator* op) {
  for (CVerticalEventChunk* event : Events(m_Chunks))
    if (ContainsChunk(event)) event->PostRecog_ManageTies(op);
}

// Recognised ties.

CNoteChunk* CMeasure::Recog_FindNoteHeadForTie(const IRecognisedArc& arc, bool leftEnd, bool withNeighbours,
                                               int& distance, const std::vector<const IRecognisedArc*>* others) {
  int best = kNoDistance;
  CNoteChunk* found = nullptr;
  if (withNeighbours) {
    for (CMeasure* neighbour : {GetNextMeasure(), GetPrevMeasure()}) {
      if (neighbour == nullptr) continue;
      int d = kNoDistance;
      CNoteChunk* note = neighbour->Recog_FindNoteHeadForTie(arc, leftEnd, false, d, nullptr);
      if (note != nullptr && d < best) {
        best = d;
        found = note;
      }
    }
  }
  for (CVerticalEventChunk* event : Events(m_Chunks))
    if (CNoteChunk* note = event->Recog_FindNoteHeadForTie(arc, leftEnd, best)) found = note;
  found = Recog_ResolveDuplicateTies(arc, leftEnd, found, best, others);
  distance = best;
  return found;
}

CNoteChunk* CMeasure::Recog_ResolveDuplicateTies(const IRecognisedArc& arc, bool leftEnd, CNoteChunk* found,
                                                 int& distance, const std::vector<const IRecognisedArc*>* others) {
  if (found == nullptr || others == nullptr) return found;
  const IRecognisedArc* competitor = nullptr;
  int competitors = 0;
  for (const IRecognisedArc* other : *others) {
    if (other == nullptr || other == &arc) continue;
    int d = kNoDistance;
    if (Recog_FindNoteHeadForTie(*other, leftEnd, true, d, nullptr) != found) continue;
    competitor = other;
    ++competitors;
  }
  auto* stem = dynamic_cast<CStemChunk*>(found->GetParent());
  if (competitors != 1 || stem == nullptr) return found;
  // Every pair of two notes of the stem, both ways round: the cheapest
  // pairing in which both notes pass for their arcs decides.
  long long cheapest = kNoDistance;
  CNoteChunk* chosen = nullptr;
  int chosenDistance = distance;
  auto tryPair = [&](CNoteChunk* mine, CNoteChunk* theirs) {
    int own = 0, their = 0;
    if (!mine->Recog_IsNoteHeadForTie(arc, leftEnd, own) || !theirs->Recog_IsNoteHeadForTie(*competitor, leftEnd, their))
      return;
    const long long cost = static_cast<long long>(own) + their;
    if (cost >= cheapest) return;
    cheapest = cost;
    chosen = mine;
    chosenDistance = own;
  };
  const CStemNoteList& notes = stem->GetNotes().GetList();
  for (auto a = notes.begin(); a != notes.end(); ++a)
    for (auto b = std::next(a); b != notes.end(); ++b) {
      tryPair(*a, *b);
      tryPair(*b, *a);
    }
  if (chosen == nullptr) return found;
  distance = chosenDistance;
  return chosen;
}

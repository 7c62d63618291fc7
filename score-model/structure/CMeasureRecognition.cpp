// The measure's share of the post-recognition pass: its chunks' own passes,
// the mean recognised notehead width, the removal of events left without
// voices, the tidying of lyric lines, and the tablature duration guess.
#include <algorithm>
#include <vector>

#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/ITabDurationGuesser.h"

namespace {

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
  if (ITabDurationGuesser* guesser = ITabDurationGuesser::Installed()) guesser->CalculateForMeasure(this);
}

void CMeasure::PostRecogRecalculation(CScoreOperator* op) {
  (void)op;
  std::vector<CMeasureChunk*> chunks(m_Chunks.begin(), m_Chunks.end());
  for (CMeasureChunk* chunk : chunks) chunk->PostRecogRecalculation();
  PostRecogOptimizeLyric();
  SetupTimePositions(false);
}

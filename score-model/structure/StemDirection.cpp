/*
 * Judges stem directions by note steps and applies them to a group. DirectTogether checks every
 * stem before changing one, so a refused list stays untouched; it then takes a single verdict from
 * NotesCallForDown and turns only the stems that disagree.
 */
#include "score-model/structure/StemDirection.h"

#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

namespace {

// The middle line of every staff, whatever its number of lines.
const long long kMiddleLine = 0x8004;
const int kStepMask = 0xFFFF;

bool IsOrdinaryStem(const CDurationChunk* chunk) {
  return chunk != nullptr && chunk->GetType() == CDurationChunk::kStemType && chunk->IsNotVisiting() &&
         static_cast<const CStemChunk*>(chunk)->GetNumNotes() > 0;
}

}  // namespace

namespace stemdir {

bool HoldsOneVoice(const CMeasure* measure) {
  // Stays -1 until the first stem is met; a second slot in use ends the search.
  int used = -1;
  for (const CMeasureChunk* chunk : measure->GetChunks()) {
    if (chunk->GetType() != CVerticalEventChunk::kType) continue;
    const auto* event = static_cast<const CVerticalEventChunk*>(chunk);
    for (int slot = 0; slot < VE_VOICE_COUNT; ++slot) {
      if (event->GetStem(slot) == nullptr) continue;
      if (used >= 0 && used != slot) return false;
      used = slot;
    }
  }
  return true;
}

bool NotesCallForDown(const std::vector<CDurationChunk*>& stems) {
  // Each stem counts with the middle of its chord (its highest and lowest
  // note), once for every note it holds.
  long long sum = 0, count = 0;
  for (const CDurationChunk* chunk : stems) {
    if (chunk == nullptr || chunk->GetType() != CDurationChunk::kStemType) continue;
    const auto* stem = static_cast<const CStemChunk*>(chunk);
    const long long notes = stem->GetNumNotes();
    if (notes == 0) continue;
    // Twice the chord's middle, so that no half step is lost: 0x8003 and 0x8006 give 0x10009, just
    // above 2 * 0x8004 = 0x10008, which calls for down.
    const long long twice = (stem->GetMaxNotePitch() & kStepMask) + (stem->GetMinNotePitch() & kStepMask);
    sum += twice * notes;
    count += notes;
  }
  // The comparison is strict: a mean exactly on the middle line leaves the stems up.
  return count > 0 && sum > 2 * kMiddleLine * count;
}

bool DirectTogether(CScoreOperator* op, const std::vector<CDurationChunk*>& stems) {
  for (const CDurationChunk* chunk : stems)
    if (!IsOrdinaryStem(chunk)) return false;
  const bool down = NotesCallForDown(stems);
  for (CDurationChunk* chunk : stems) {
    auto* stem = static_cast<CStemChunk*>(chunk);
    const int height = stem->GetNormHeight();
    // A positive height points up. Only the sign changes, so the length stays, and a height of 0
    // is left alone.
    if (down ? height > 0 : height < 0) stem->SetHeight(op, -height);
  }
  return true;
}

}  // namespace stemdir

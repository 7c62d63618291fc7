/*
 * Handles a lyric syllable either as a free MIDI text event or as the view of a score note
 * position's first verse. The link to that position decides the path: linked events read and
 * change the score's syllable, unlinked ones split their own text into syllable and connector.
 * Insertion can likewise stay in the MIDI measure or go to the nearest note position, whose lyric
 * event is then returned.
 */
#include "midi/model/CMidiLyricText.h"

#include <algorithm>
#include <cstdlib>

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/CMidiSystem.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

namespace {

// The note position of the score measure whose time is nearest to pos
// (the earlier one at equal distance); null when it has none.
CVerticalEventChunk* ClosestVerticalEvent(CMeasure* measure, long pos) {
  CVerticalEventChunk* best = nullptr;
  long bestDistance = 0;
  for (CMeasureChunk* chunk = measure->GetFirstChunk(CVerticalEventChunk::kType); chunk != nullptr;
       chunk = measure->GetNextChunk(chunk, CVerticalEventChunk::kType)) {
    auto* event = static_cast<CVerticalEventChunk*>(chunk);
    // The position is made signed before subtracting, so one that lies before the wanted time
    // gives a negative difference rather than a wrapped one.
    long distance = std::labs(static_cast<long>(event->GetTimePos()) - pos);
    // The strict comparison keeps the first of two equally near positions: with 0 and 480, a time
    // of 240 picks 0.
    if (best == nullptr || distance < bestDistance) {
      best = event;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

CMidiLyricText::CMidiLyricText(unsigned int id) : CMidiMetaText(id, kLyric) {}

CMidiMetaText* CMidiLyricText::NewOfClass() const { return new CMidiLyricText(GetID()); }

CVerticalEventChunk* CMidiLyricText::GetCorrespondingVE() const {
  return dynamic_cast<CVerticalEventChunk*>(GetCorrespondingScoreObject());
}

void CMidiLyricText::SetCorrespondingVE(CVerticalEventChunk* event) { SetCorrespondingScoreObject(event); }

CMidiParam* CMidiLyricText::GetParam(int index) {
  // Parameter 2 is the time, which for a linked lyric follows from its note position.
  if (index == 2 && GetCorrespondingVE() != nullptr) return nullptr;
  return CMidiMetaText::GetParam(index);
}

CString CMidiLyricText::GetClearText() const {
  CString text = GetText();
  if (text.IsEmpty()) return CString("_");
  // The last character is cut off without a look at what it is: "la-" and "la " both give "la".
  if (text.GetLength() >= 2) return text.Left(text.GetLength() - 1);
  return text;
}

char CMidiLyricText::GetConnectorChar() const {
  CString text = GetText();
  if (text.IsEmpty() || text[text.GetLength() - 1] == ' ') return ' ';
  return '-';
}

CMidiSyllabe CMidiLyricText::GetSyllabe() const {
  long time = GetTime(MIDI_TIME_PLAYED);
  if (CVerticalEventChunk* event = GetCorrespondingVE()) {
    CMidiMeasure* measure = GetMeasure();
    long duration = 0;
    // The duration stays 0 while the event has no measure or the measure no system, as both are
    // needed to convert score time.
    if (measure != nullptr && measure->GetSystem() != nullptr)
      duration = measure->GetSystem()->GetMidiDuration(static_cast<unsigned long>(event->GetMaxTimeDur(true)));
    return CMidiSyllabe(time, duration, event->GetLyric(0));
  }
  return CMidiSyllabe(time, 0, GetClearText(), GetConnectorChar(), 0);
}

void CMidiLyricText::OpChangeText(CScoreOperator* op, const CString& text) {
  CVerticalEventChunk* event = GetCorrespondingVE();
  // The link decides where the text goes; a linked event leaves its own stored text alone here.
  if (event == nullptr) {
    CMidiMetaText::OpChangeText(op, text);
    return;
  }
  bool wordEnds = !text.IsEmpty() && text[text.GetLength() - 1] == ' ';
  event->SetLyricLine(op, 0, CLyricSyllabe(text.IsEmpty() ? CString("_") : text, wordEnds ? ' ' : '-', 0));
}

CMidiLyricText* CMidiLyricText::OpInsert(CScoreOperator* op, CMidiMeasure* measure, long time, const CString& text) {
  if (op == nullptr || measure == nullptr) return nullptr;
  op->BeginOperation(kOpInsertEvent);
  auto* event = CMidiOperations::OpInsertInternal<CMidiLyricText>(op, measure, time, 0xFF, kLyric);
  // The text is set as a second undoable step, inside the same operation as the insertion.
  if (event != nullptr) event->OpChangeText(op, text);
  op->FinishOperation();
  return event;
}

CMidiLyricText* CMidiLyricText::OpInsertToNearestVE(CScoreOperator* op, CMidiMeasure* measure, long time,
                                                    const CString& text) {
  if (op == nullptr || measure == nullptr) return nullptr;
  CMeasure* scoreMeasure = measure->GetCorrespondingScoreMeasure();
  if (scoreMeasure == nullptr || measure->GetSystem() == nullptr) return OpInsert(op, measure, time, text);
  // Note positions are measured in score time, so the MIDI time is converted before the distances
  // are compared.
  const long scoreTime = measure->GetSystem()->GetScoreTimePos(time);
  CVerticalEventChunk* target = ClosestVerticalEvent(scoreMeasure, scoreTime);
  // A temporary, unlinked event borrows the splitting of GetSyllabe: "la-" becomes the syllable
  // "la" with the connector '-'.
  CMidiLyricText syllable(MIDI_NO_ID);
  syllable.SetText(text);
  op->BeginOperation(kOpInsertEvent);
  // A negative score time is raised to 0 before the cast to unsigned, which would turn it into a
  // huge position.
  if (target == nullptr) {
    // A measure without note positions gets one at the time, holding a
    // whole rest, to sing the syllable.
    target = CVerticalEventChunk::Create(
        op, scoreMeasure, scoreMeasure->GetLogPosForTimePosDirect(static_cast<unsigned int>(std::max(scoreTime, 0L))));
    if (target != nullptr) CRestChunk::Create(op, target, 0, QVF_WHOLE);
  }
  // Even when no position could be created, the operation already begun has to be closed.
  if (target == nullptr) {
    op->FinishOperation();
    return nullptr;
  }
  target->SetLyricLine(op, 0, syllable.GetSyllabe());
  op->FinishOperation();
  return target->GetCorrespondingMidiLyric();
}

CMidiTrackEvent* CMidiLyricText::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  // The full text is passed on, connector included, and the copy is placed at the given time
  // without seeking a note position.
  return OpInsert(op, measure, time, GetText());
}

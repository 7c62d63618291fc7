// What the MIDI-to-score tests share: a score of one staff (unlinked) and
// a MIDI part of 4/4 bars at division 120, an operator without history,
// and the content of a score measure as text.
#pragma once

#include <sstream>
#include <string>

#include "midi/model/tests/ConversionSupport.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "score-model/elements/CTieChunkData.h"

// Each stem or rest of the measure in time order: "voice@position:code.dots"
// with "r" for a rest and "~" when its first note is tied to a following
// note; events separated by blanks.
inline std::string DescribeMeasure(CMeasure* measure) {
  std::ostringstream out;
  for (CMeasureChunk* c = measure->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
       c = measure->GetNextChunk(c, CVerticalEventChunk::kType)) {
    auto* event = static_cast<CVerticalEventChunk*>(c);
    for (int v = 0; v < 4; ++v) {
      CDurationChunk* stem = event->GetStem(v);
      if (stem == nullptr) continue;
      if (out.tellp() > 0) out << " ";
      out << v << "@" << event->GetLogicalPos() << ":" << stem->GetDuration() << "." << stem->GetNumDots();
      if (stem->GetType() == CDurationChunk::kRestType) out << "r";
      CNoteBaseChunk* note = stem->GetFirstNote();
      if (note != nullptr && note->GetTie(1) != nullptr) out << "~";
    }
  }
  return out.str();
}

struct ToScoreBench {
  ToScoreBench() : score(2), midi(2), op(&score.document, nullptr, &score.document.m_Generator) { score.SetupTimes(); }
  CMidiMeasure* MidiMeasure() const { return midi.Bar(0)->GetMeasure(0); }

  ScoreBench score;
  MidiFixture midi;
  CScoreOperator op;
};

// CScore2Midi: the conversion of score objects into their MIDI twins. The
// whole-score and single-element conversions belong to the conversion
// classes; what is declared here is the one call the dirty-measure rebuild
// makes on every event of a rebuilt measure and the tempo conversion the
// tempo events use.
#pragma once

#include "score-model/elements/CScoreUnits.h"

class CMidiTrackEvent;

class CScore2Midi {
 public:
  // Recomputes the event (times, lengths, values) from its score twin. Until
  // the conversion is built the event keeps what it has.
  static void ConvertScoreChunk(CMidiTrackEvent* event);
  // Beats of the dotted unit a minute for bpm quarters a minute (truncated).
  static int GetScoreTempoFromBPM(int bpm, QVF_DURATION unit, int dots);
};
